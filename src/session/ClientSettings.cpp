#include "ClientSettings.h"

#include "ClientPaths.h"
#include "ComPortList.h"
#include "PublicU.h"
#include "TlsConfig.h"

void OpenClientSettings(SessionState &session, const QString &path)
{
    FParamIni = std::make_unique<ClientConfig>(
        path.isEmpty() ? ClientFilePath(QStringLiteral("ClientConfig.ini")) : path);
    session.ServerPort = ReadSettingInt(QStringLiteral("ServerPort"), 5212);
    ExtraComPorts = ReadExtraComPorts();
    ServerTls = ReadTlsSettings();
}

void ReleaseClientSettings()
{
    FParamIni.reset();
}

QString ReadSetting(const QString &key, const QString &defaultValue)
{
    return FParamIni ? FParamIni->ReadString(SettingsSection, key, defaultValue) : defaultValue;
}

int ReadSettingInt(const QString &key, int defaultValue)
{
    return FParamIni ? FParamIni->ReadInteger(SettingsSection, key, defaultValue) : defaultValue;
}

bool ReadSettingBool(const QString &key, bool defaultValue)
{
    return FParamIni ? FParamIni->ReadBool(SettingsSection, key, defaultValue) : defaultValue;
}

void WriteSetting(const QString &key, const QString &value)
{
    if (FParamIni)
        FParamIni->WriteString(SettingsSection, key, value);
}

void WriteSettingInt(const QString &key, int value)
{
    if (FParamIni)
        FParamIni->WriteInteger(SettingsSection, key, value);
}

QStringList ReadExtraComPorts()
{
    QStringList ports;
    for (const QString &p : ReadSetting(QStringLiteral("ExtraComPorts"), QString()).split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty())
            ports << p.trimmed();
    return ports;
}

TlsSettings ReadTlsSettings()
{
    TlsSettings tls;
    tls.useTls = ReadSettingBool(QStringLiteral("UseTls"), false);
    tls.caFile = ReadSetting(QStringLiteral("TlsCaFile"), QString()).trimmed();
    tls.pinSha256 = ReadSetting(QStringLiteral("TlsPinSha256"), QString()).trimmed();
    return tls;
}
