#pragma once
// The command line of talvex-agent and its settings file (the same keys, INI), and where the
// password comes from: the environment or a file only the agent's user may read, never the
// command line.

#include "TlsConfig.h"

#include <QHostAddress>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

struct AgentOptions {
    static constexpr int kDefaultServerPort = 5212;
    static constexpr int kDefaultListenPort = 9712;
    static constexpr int kDefaultSampleSeconds = 600;

    QString serverHost;
    int serverPort = kDefaultServerPort;
    QString user;
    QString password;
    QHostAddress listenAddress = QHostAddress::LocalHost;
    int listenPort = kDefaultListenPort;
    QList<QUrl> webhooks;
    int sampleSeconds = kDefaultSampleSeconds;
    QString historyPath;                                   // empty: the per-user default
    QString databasePath = QStringLiteral("LocalData.db"); // the parameter catalog
    TlsSettings tls;
    QString configPath;

    // The listen address reaches beyond this machine.
    bool listensBeyondLoopback() const { return !listenAddress.isLoopback(); }
    QString listenText() const;
};

struct AgentOptionsResult {
    enum class Outcome { Run, Exit, Refused };
    Outcome outcome = Outcome::Run;
    QString message; // --help / --version text, or why the options are refused
};

// arguments: argv with the program first. The password is read here, from TALVEX_PASSWORD of
// env or from the password file (refused when group or others may read or write it).
AgentOptionsResult parseAgentOptions(const QStringList &arguments, const QProcessEnvironment &env,
                                     AgentOptions &options);

// Why a password file may not be used (missing, not a plain file, readable by group or others);
// empty when it may. On success *password holds its first line.
QString readPasswordFile(const QString &path, QString *password);
