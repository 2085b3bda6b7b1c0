#pragma once
// The one settings object of the run (FParamIni) and the settings other layers take from it.

#include "ClientConfig.h"

struct SessionState;
struct TlsSettings;

#include <memory>

// Section every client setting lives in.
inline const QString SettingsSection = QStringLiteral("Set");

// Created by OpenClientSettings before the windows, released when closing is confirmed.
inline std::unique_ptr<ClientConfig> FParamIni;

// Opens ClientConfig.ini in the client files folder (or at path) and applies its settings: the
// session.ServerPort, and ExtraComPorts and ServerTls, which the lower layers keep as globals.
void OpenClientSettings(SessionState &session, const QString &path = QString());
void ReleaseClientSettings();

// Settings with their defaults; defaults too when FParamIni is released.
QString ReadSetting(const QString &key, const QString &defaultValue);
int ReadSettingInt(const QString &key, int defaultValue);
bool ReadSettingBool(const QString &key, bool defaultValue);
void WriteSetting(const QString &key, const QString &value);
void WriteSettingInt(const QString &key, int value);

// "ExtraComPorts": ";"-separated port paths beside the machine's own (pseudo-terminals).
QStringList ReadExtraComPorts();

// "UseTls" (0/1, default 0), "TlsCaFile" (PEM; empty: the system's store), "TlsPinSha256" (hex).
TlsSettings ReadTlsSettings();
