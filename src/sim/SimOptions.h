#pragma once
// Command line of talvex-sim.

#include "SerialBooster.h"
#include "SimServer.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

struct SimOptions {
    QHostAddress listen = QHostAddress::LocalHost;
    int port = 5212;
    bool quiet = false;
    QString dataPath; // empty: a temporary file
    QString databasePath = QStringLiteral("LocalData.db");
    ServerOptions server;
    QString serialPath; // empty: no serial booster
    int serialType = 1;
    bool baudPacing = false;
    QString silentCode;
    quint64 seed = 1;
    double alarmFraction = 0.25;
    bool generate = false;
    int genAccounts = 0, genFolders = 0, genBoosters = 0;
    QString genPassword; // empty: a random one, printed
    bool generateOnly = false;
    QString historyPath; // --write-history: write this history file and exit
    int historyDays = 31;
    QString tlsCert, tlsKey; // PEM files; both set: the server speaks TLS only
};

// Parses the arguments (argv[0] first). False with *message set for --help/--version (ok true)
// or for bad input (ok false).
bool ParseSimOptions(const QStringList &arguments, SimOptions &options, QString *message, bool *ok);
