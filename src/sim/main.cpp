// talvex-sim: management server and virtual boosters for tests, demos and training.

#include "BoosterFleet.h"
#include "Catalog.h"
#include "HistoryFixture.h"
#include "PublicU.h"
#include "SerialBooster.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimSeed.h"
#include "SimServer.h"
#include "SimStore.h"
#include "SqliteDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The QByteArray from toLocal8Bit lives until the end of the full expression, so the pointer stays
// valid while fprintf reads it.
void printErr(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The handler writes to end 1 and the notifier in the event loop reads from end 0. Both stay -1
// until socketpair succeeds, and handlers are installed only after that, so onSignal never sees
// -1.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed: write is one, Qt calls
// are not. It therefore just passes the signal number on as one byte, and the real work happens in
// the notifier's slot.
void onSignal(int signal)
{
    const char c = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so the serial link is removed on the way out; SIGUSR1
// sends a report burst when one is configured.
void handleSignals(QCoreApplication &app, SimServer &server, int burstCount)
{
    // Without the pair no handler is installed, and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    // The app owns the notifier. Its slot refers to the server in main, which holds because the
    // slot runs only from the event loop and main leaves that loop before the server is destroyed.
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&server, burstCount] {
        char c = 0;
        if (::read(g_signalPipe[0], &c, 1) != 1)
            return;
        // Handlers exist for three signals only, so a byte other than SIGUSR1 means SIGINT or
        // SIGTERM. quit makes exec return in main, which then does the cleanup.
        if (c != char(SIGUSR1)) {
            QCoreApplication::quit();
            return;
        }
        // An exception must not pass through Qt's event loop. A failed burst is reported and the
        // server goes on running.
        try {
            server.burstReports(burstCount);
        } catch (const ESqliteError &e) {
            printErr(QStringLiteral("talvex-sim: burst: ") + e.text());
        } catch (const EConvertError &e) {
            printErr(QStringLiteral("talvex-sim: burst: ") + e.text());
        }
    });
    struct sigaction sa {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With no burst configured SIGUSR1 keeps its default action, which ends the process.
    if (burstCount > 0)
        sigaction(SIGUSR1, &sa, nullptr);
}

} // namespace

// Builds the parts in order of dependence: options, catalog, data file, fleet, server, then the
// serial booster. Exit codes are 2 for bad arguments, 1 for a failed start, 0 for runs that only
// print, generate or write history, and otherwise the event loop's own code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvex-sim"));

    SimOptions options;
    QString message;
    bool good = false;
    // False covers two cases: with good set the message is what the user asked for and goes to
    // stdout with code 0, otherwise it is an error for stderr with code 2.
    if (!ParseSimOptions(app.arguments(), options, &message, &good)) {
        if (good) {
            std::fputs(message.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
            return 0;
        }
        printErr(message);
        return 2;
    }
    SimLog::setQuiet(options.quiet);

    Catalog catalog;
    try {
        catalog = LoadCatalogFile(options.databasePath);
    } catch (const ECatalogError &e) {
        printErr(QStringLiteral("talvex-sim: catalog %1: %2").arg(options.databasePath, e.text()));
        return 1;
    }

    // Kept in a variable because the demo login hints further down are taken from the same text.
    const QString seed = SimSeedSql();
    SimStore store;
    try {
        store.open(options.dataPath, seed);
    } catch (const ESqliteError &e) {
        printErr(QStringLiteral("talvex-sim: data file: ") + e.text());
        return 1;
    }

    QStringList startLines;
    if (options.generate) {
        QString password = options.genPassword;
        // Without a given password the first 12 characters of a new salt serve as one. The line
        // built below prints it, as it could not be known otherwise.
        if (password.isEmpty())
            password = SimStore::newSalt().left(12);
        QElapsedTimer clock;
        clock.start();
        GenerateCounts counts;
        try {
            counts = store.generate(options.genAccounts, options.genFolders, options.genBoosters, password);
        } catch (const ESqliteError &e) {
            printErr(QStringLiteral("talvex-sim: generating: ") + e.text());
            return 1;
        }
        // Collected here and logged after the "listening" line, unless the run ends with
        // generating. The inner %1 is filled before its text replaces %5, so 3 skipped accounts in
        // 40 ms read "in 40 ms (3 existed already)".
        startLines << QStringLiteral("generated %1 accounts (scale...), %2 folders, %3 boosters in %4 ms%5; "
                                     "their password: %6")
                          .arg(counts.accounts)
                          .arg(counts.folders)
                          .arg(counts.boosters)
                          .arg(clock.elapsed())
                          .arg(counts.skipped ? QStringLiteral(" (%1 existed already)").arg(counts.skipped)
                                              : QString())
                          .arg(password);
        if (options.generateOnly) {
            for (const QString &l : startLines)
                SimLog::always(l);
            SimLog::always(QStringLiteral("data file: ") + store.path());
            SimLog::always(QStringLiteral("memory: ") + SimLog::residentMemory());
            return 0;
        }
    }

    FleetOptions fleetOptions;
    fleetOptions.seed = options.seed;
    fleetOptions.alarmFraction = options.alarmFraction;
    fleetOptions.silentCode = options.silentCode;
    BoosterFleet fleet(catalog, fleetOptions);
    // Writing history is a run of its own that ends before any port is opened. It comes after
    // generating, so the store passed in already holds the generated boosters.
    if (!options.historyPath.isEmpty()) {
        try {
            const HistoryFixtureResult r =
                WriteHistoryFixture(options.historyPath, options.historyDays, store, fleet, options.seed);
            SimLog::always(QStringLiteral("history: %1 boosters, %2 answers over %3 days in %4")
                               .arg(r.boosters)
                               .arg(r.answers)
                               .arg(options.historyDays)
                               .arg(options.historyPath));
        } catch (const ESqliteError &e) {
            printErr(QStringLiteral("talvex-sim: history file: ") + e.text());
            return 1;
        }
        return 0;
    }
    // Must come before the server is constructed, as the constructor is given options.server.
    // Without a certificate tls stays unset.
    if (!options.tlsCert.isEmpty()) {
        QSslConfiguration tls;
        QString why;
        if (!LoadServerTls(options.tlsCert, options.tlsKey, tls, &why)) {
            printErr(QStringLiteral("talvex-sim: ") + why);
            return 1;
        }
        options.server.tls = tls;
    }
    SimServer server(store, fleet, options.server);
    if (!server.listen(options.listen, quint16(options.port))) {
        printErr(QStringLiteral("talvex-sim: cannot listen on %1:%2: %3")
                     .arg(options.listen.toString())
                     .arg(options.port)
                     .arg(server.errorString()));
        return 1;
    }
    BoosterNetwork network;
    // A wildcard address can be listened on but is no destination, so boosters then connect
    // through loopback. Any other address is used as it is.
    network.serverIp = options.listen.isLoopback() || options.listen == QHostAddress::Any ||
                               options.listen == QHostAddress::AnyIPv4
                           ? QStringLiteral("127.0.0.1")
                           : options.listen.toString();
    // Asked of the listening server, not taken from options.port: a socket bound to port 0 gets a
    // free port from the system. For the same reason the fleet receives its network only after
    // listen.
    network.serverPort = server.port();
    fleet.setNetwork(network);

    std::unique_ptr<SerialBooster> serialBooster;
    if (!options.serialPath.isEmpty()) {
        // The type is padded to two digits: type 7 gives "NV07-900001", type 12 gives
        // "NV12-900001".
        const QString code = QStringLiteral("NV%1-900001").arg(options.serialType, 2, 10, QLatin1Char('0'));
        auto booster = std::make_shared<VirtualBooster>(catalog, code, options.serialType, options.seed,
                                                        options.alarmFraction, network);
        // The fleet and the serial link get the same object, so both work on one booster's state.
        fleet.adopt(booster);
        SerialOptions so;
        so.linkPath = options.serialPath;
        so.baudPacing = options.baudPacing;
        so.reportIntervalMs = options.server.reportIntervalMs;
        so.faults = options.server.faults;
        so.silent = fleet.isSilent(code);
        serialBooster = std::make_unique<SerialBooster>(booster, so);
        QString error;
        if (!serialBooster->open(&error)) {
            printErr(QStringLiteral("talvex-sim: serial booster: ") + error);
            return 1;
        }
        startLines << QStringLiteral("serial booster on %1 (%2): type %3, Norvane ID Code %4, station %5")
                          .arg(options.serialPath, serialBooster->slaveName())
                          .arg(options.serialType)
                          .arg(code, booster->siteNumber());
    }

    // Logged only once the serial booster is open too, so whoever waits for this line finds the
    // port bound and the link in place.
    SimLog::always(QStringLiteral("listening on %1").arg(server.port()));
    if (options.server.tls)
        SimLog::always(QStringLiteral("TLS only, certificate: %1 (issued by %2)")
                           .arg(options.server.tls->localCertificate().subjectDisplayName(),
                                options.server.tls->localCertificate().issuerDisplayName()));
    // The first word of a hint is the account name. The data file may be an older one without that
    // account, so only hints whose account exists are shown.
    for (const QString &hint : SeedLoginHints(seed))
        if (store.accountExists(hint.section(QLatin1Char(' '), 0, 0)))
            SimLog::always(QStringLiteral("demo login: ") + hint);
    SimLog::always(QStringLiteral("data file: %1%2")
                       .arg(store.path(), store.seeded() ? QStringLiteral(" (new, seeded)") : QString()));
    // Up to four significant digits without trailing zeros: 1572864 bytes give "1.5".
    const auto mib = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'g', 4); };
    SimLog::always(
        QStringLiteral("limits: %1 connections, login within %2 s, idle %3 s, requests up to %4 MiB, "
                       "unsent replies up to %5 MiB beyond the largest, unfinished input of all "
                       "connections up to %6 MiB")
            .arg(options.server.maxConnections)
            .arg(double(options.server.limits.loginTimeoutMs) / 1000)
            .arg(double(options.server.limits.idleTimeoutMs) / 1000)
            .arg(mib(options.server.limits.maxRequest), mib(options.server.limits.maxUnsent),
                 mib(options.server.maxInputTotal)));
    for (const QString &l : startLines)
        SimLog::always(l);
    SimLog::always(QStringLiteral("memory: ") + SimLog::residentMemory());

    // A signal that arrives before exec is not lost: its byte waits in the socket until the loop
    // runs.
    handleSignals(app, server, options.server.burstCount);
    const int rc = app.exec();
    // Does nothing when no serial path was given, as the pointer is then null.
    serialBooster.reset(); // removes the link
    return rc;
}
