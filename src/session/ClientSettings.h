#pragma once
// The settings file of a client session (ClientConfig.ini, section "Set") and the settings other
// layers take from it. ClientSession owns the one of the run; tests make their own.

#include "ClientConfig.h"

struct SessionState;
struct TlsSettings;

#include <QStringList>
#include <memory>

// Section every client setting lives in.
inline const QString SettingsSection = QStringLiteral("Set");

class ClientSettings
{
public:
    // Opens ClientConfig.ini in the client files folder (or at path) and applies its settings to
    // the session: ServerPort, ExtraComPorts and ServerTls.
    void open(SessionState &session, const QString &path = QString());
    // Once closing is confirmed: later reads give the defaults, writes go nowhere.
    void release() { m_ini.reset(); }
    bool isOpen() const { return m_ini != nullptr; }
    // The open file, for values of this run only (setOverride); null when not open.
    ClientConfig *file() const { return m_ini.get(); }

    // Settings with their defaults; defaults too when not open.
    QString read(const QString &key, const QString &defaultValue) const;
    int readInt(const QString &key, int defaultValue) const;
    bool readBool(const QString &key, bool defaultValue) const;
    void write(const QString &key, const QString &value);
    void writeInt(const QString &key, int value);

    // "ExtraComPorts": ";"-separated port paths beside the machine's own (pseudo-terminals).
    QStringList extraComPorts() const;
    // "UseTls" (0/1, default 0), "TlsCaFile" (PEM; empty: the system's store), "TlsPinSha256" (hex).
    TlsSettings tls() const;

private:
    std::unique_ptr<ClientConfig> m_ini;
};
