/*
 * Turns the argument list into a filled SimOptions. The options are declared and registered with a
 * QCommandLineParser, parsed once, and then checked one after another until the first that fails.
 * Defaults come from the struct's initial values, which a checked number replaces when its option
 * was given; most texts and flags are copied straight from the parser, empty or false when absent.
 * Small range checkers serve the numbers, and each error text passes through one lambda. No file
 * is opened here and nothing is printed: the caller gets the text and the ok flag.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cmath>

namespace
{

// Converts seconds, fractions allowed, to whole milliseconds: "2.5" gives 2500. The upper bound of
// one day keeps the product at 86400000 or less, which fits an int. On failure *ms keeps its old
// value, so the default stays in place.
bool seconds(const QString &text, int *ms)
{
    bool ok = false;
    const double s = text.toDouble(&ok);
    if (!ok || s < 0 || s > 86400)
        return false;
    *ms = int(std::lround(s * 1000));
    return true;
}

// Both bounds are inclusive. toInt reports text that is no number, or one too large for an int,
// through good's counterpart ok, so neither reaches the range test as a valid value; *out is
// written after both tests have passed.
bool integer(const QString &text, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

// The struct is filled while the checks run, so after a false return it can hold a mix of given
// and initial values; read it after true. On success *message is left as it was.
bool ParseSimOptions(const QStringList &arguments, SimOptions &o, QString *message, bool *ok)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Management server and virtual boosters for the Talvex client: accounts, folders and boosters in an\n"
        "SQLite file, the server's text protocol over TCP, and one booster on a pseudo-terminal."));
    // Without this mode the parser would take "-port" as the separate short options p, o, r and t;
    // with it, one dash and two dashes mean the same.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Help and version are ordinary options here, not the parser's built-in ones, so that their
    // text can go back to the caller through *message.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address to listen on (127.0.0.1)."),
                                    QStringLiteral("ADDR"));
    // The default in brackets is help text and sets nothing; the real value is the initial one in
    // SimOptions. A changed default has to be changed in both places. No option here is given a
    // parser default, so value() of an absent option is an empty string.
    const QCommandLineOption port(
        QStringLiteral("port"), QStringLiteral("TCP port (5212); 0 takes a free one."), QStringLiteral("N"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No line per request and reply."));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("Data file (accounts, equipment); seeded when new. Default: a "
                       "fresh temporary file."),
        QStringLiteral("PATH"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("Parameter catalog (LocalData.db in the working directory, "
                       "created when missing)."),
        QStringLiteral("PATH"));
    const QCommandLineOption maxPackage(
        QStringLiteral("max-package"),
        QStringLiteral("Largest frame in bytes announced with the site states (500)."), QStringLiteral("N"));
    const QCommandLineOption siteInterval(
        QStringLiteral("site-interval"),
        QStringLiteral("Seconds between site states (10); 0: only on request."), QStringLiteral("S"));
    const QCommandLineOption noticeInterval(QStringLiteral("notice-interval"),
                                            QStringLiteral("Seconds between server notices (off)."),
                                            QStringLiteral("S"));
    const QCommandLineOption noticeText(
        QStringLiteral("notice-text"), QStringLiteral("Text of the server notices."), QStringLiteral("TEXT"));
    const QCommandLineOption churn(QStringLiteral("churn"),
                                   QStringLiteral("Seconds between boosters going on or off line (off)."),
                                   QStringLiteral("S"));
    const QCommandLineOption reportInterval(QStringLiteral("report-interval"),
                                            QStringLiteral("Seconds between booster reports (off)."),
                                            QStringLiteral("S"));
    const QCommandLineOption burst(QStringLiteral("burst"),
                                   QStringLiteral("On SIGUSR1, N booster reports to every watching "
                                                  "connection in one write (off)."),
                                   QStringLiteral("N"));
    const QCommandLineOption serial(
        QStringLiteral("serial"), QStringLiteral("Serial booster: PATH becomes a link to a pseudo-terminal."),
        QStringLiteral("PATH"));
    const QCommandLineOption serialType(QStringLiteral("serial-type"),
                                        QStringLiteral("Equipment type of the serial booster, 1 to 20 (1)."),
                                        QStringLiteral("N"));
    const QCommandLineOption baudPacing(QStringLiteral("baud-pacing"),
                                        QStringLiteral("Serial booster sends its bytes as at 9600 baud."));
    const QCommandLineOption dropAfter(QStringLiteral("drop-after"),
                                       QStringLiteral("Close each connection after N replies."),
                                       QStringLiteral("N"));
    const QCommandLineOption split(QStringLiteral("split"),
                                   QStringLiteral("Send every message in small random pieces."));
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Put junk between messages."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("This booster never answers."),
                                    QStringLiteral("CODE"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Delay every reply by MS milliseconds."),
                                   QStringLiteral("MS"));
    const QCommandLineOption generate(
        QStringLiteral("generate"),
        QStringLiteral("Add ACCOUNTS accounts, each with FOLDERS folders and BOOSTERS "
                       "boosters (e.g. 2000:5:50)."),
        QStringLiteral("ACCOUNTS:FOLDERS:BOOSTERS"));
    const QCommandLineOption generatePassword(
        QStringLiteral("generate-password"),
        QStringLiteral("Password of the generated accounts (default: random, "
                       "printed)."),
        QStringLiteral("PW"));
    const QCommandLineOption generateOnly(QStringLiteral("generate-only"),
                                          QStringLiteral("Write the generated data and exit."));
    const QCommandLineOption encoding(
        QStringLiteral("encoding"),
        QStringLiteral("Wire text encoding (UTF-8; also UTF-16, Latin1, System)."), QStringLiteral("NAME"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the boosters' values (1)."),
                                  QStringLiteral("N"));
    const QCommandLineOption alarmFraction(QStringLiteral("alarm-fraction"),
                                           QStringLiteral("Share of boosters that start with alarms (0.25)."),
                                           QStringLiteral("F"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("Connections open at once (256); a newcomer beyond them takes the place of the oldest "
                       "connection without a login, or is closed at once."),
        QStringLiteral("N"));
    const QCommandLineOption loginTimeout(
        QStringLiteral("login-timeout"),
        QStringLiteral("Seconds a connection may stay without a login before it is closed (10); "
                       "keep-alives do not count; 0: never."),
        QStringLiteral("S"));
    const QCommandLineOption idleTimeout(
        QStringLiteral("idle-timeout"),
        QStringLiteral("Seconds without a complete request before a connection is closed (300); 0: never."),
        QStringLiteral("S"));
    const QCommandLineOption maxUnsent(
        QStringLiteral("max-unsent"),
        QStringLiteral("MiB of replies a peer may leave untaken, beyond the largest of them, before it is "
                       "dropped (16)."),
        QStringLiteral("MIB"));
    const QCommandLineOption maxInput(
        QStringLiteral("max-input"),
        QStringLiteral("MiB of unfinished input all connections may hold together (64)."),
        QStringLiteral("MIB"));
    // Options must be registered before parse() runs: the parser reports an unregistered name as
    // unknown. The lists are split into groups, and a new option has to join one of them; their
    // order is also the order in the help text.
    p.addOptions({maxConnections, loginTimeout, idleTimeout, maxUnsent, maxInput});
    const QCommandLineOption writeHistory(
        QStringLiteral("write-history"),
        QStringLiteral("Write a client history file of every stored booster and exit."),
        QStringLiteral("PATH"));
    const QCommandLineOption historyDays(
        QStringLiteral("days"), QStringLiteral("Days the written history covers (31)."), QStringLiteral("N"));
    p.addOptions({writeHistory, historyDays});
    const QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("Serve TLS with this certificate (PEM; the chain may follow it). Needs --tls-key."),
        QStringLiteral("PEM"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                                    QStringLiteral("Private key of --tls-cert (PEM, not encrypted)."),
                                    QStringLiteral("PEM"));
    p.addOptions({tlsCert, tlsKey});
    p.addOptions({help,       version,          listen,         port,       quiet,   data,           database,
                  maxPackage, siteInterval,     noticeInterval, noticeText, churn,   reportInterval, serial,
                  serialType, baudPacing,       dropAfter,      split,      garbage, silent,         delay,
                  generate,   generatePassword, generateOnly,   encoding,   seed,    alarmFraction,  burst});

    *ok = false;
    // Returns false so that a check can store the message and leave in one statement. *ok is
    // already false at this point, which marks the result as bad input rather than a request for
    // help.
    auto bad = [&](const QString &why) {
        *message = why + QStringLiteral("\n(talvex-sim --help lists the options)");
        return false;
    };
    // parse() reports unknown names and missing values but does not end the process, unlike
    // process(). The exit stays with the caller.
    if (!p.parse(arguments))
        return bad(p.errorText());
    // Tested before the values are checked, so "--help --port 99999" still shows the help. An
    // unknown option next to --help has already failed in parse().
    if (p.isSet(help)) {
        *ok = true;
        *message =
            p.helpText() +
            QStringLiteral("\nThe first line on stdout is \"listening on PORT\"; the demo logins follow.\n");
        return false;
    }
    if (p.isSet(version)) {
        *ok = true;
        *message = QStringLiteral("talvex-sim 0.1");
        return false;
    }
    // The program takes no bare words. Refusing them catches a value separated from its option by
    // mistake, such as "--quiet 5", where 5 would otherwise be ignored without notice.
    if (!p.positionalArguments().isEmpty())
        return bad(QStringLiteral("unexpected argument: ") + p.positionalArguments().first());

    // setAddress takes a numeric IPv4 or IPv6 address and looks up no host names, so a name such
    // as "myhost" ends here.
    if (p.isSet(listen) && !o.listen.setAddress(p.value(listen)))
        return bad(QStringLiteral("--listen: not an address: ") + p.value(listen));
    // Zero is let through on purpose: it asks the system for a free port. The range also
    // guarantees that the int fits the 16 bits of a TCP port.
    if (p.isSet(port) && !integer(p.value(port), 0, 65535, &o.port))
        return bad(QStringLiteral("--port: 0 to 65535"));
    o.quiet = p.isSet(quiet);
    o.dataPath = p.value(data);
    // Assigned only when given, because value() would be empty otherwise and wipe out the default
    // "LocalData.db". The data path above needs no such test, as its default is empty too and
    // stands for a temporary file.
    if (p.isSet(database))
        o.databasePath = p.value(database);
    if (p.isSet(maxPackage) && !integer(p.value(maxPackage), 17, 65535, &o.server.maxPackage))
        return bad(QStringLiteral("--max-package: 17 to 65535 bytes"));
    // Zero passes the check and reaches the server as 0 ms, where a timer with no positive
    // interval is not started. The same holds for the notice, churn and report intervals below.
    if (p.isSet(siteInterval) && !seconds(p.value(siteInterval), &o.server.siteIntervalMs))
        return bad(QStringLiteral("--site-interval: seconds"));
    if (p.isSet(noticeInterval) && !seconds(p.value(noticeInterval), &o.server.noticeIntervalMs))
        return bad(QStringLiteral("--notice-interval: seconds"));
    // Left empty when not given, in which case the server composes a text of its own with the time
    // and the number of connections.
    o.server.noticeText = p.value(noticeText);
    if (p.isSet(churn) && !seconds(p.value(churn), &o.server.churnMs))
        return bad(QStringLiteral("--churn: seconds"));
    if (p.isSet(reportInterval) && !seconds(p.value(reportInterval), &o.server.reportIntervalMs))
        return bad(QStringLiteral("--report-interval: seconds"));
    // Zero is refused although the option is off by default: leaving it out is the way to have no
    // burst.
    if (p.isSet(burst) && !integer(p.value(burst), 1, 1000000, &o.server.burstCount))
        return bad(QStringLiteral("--burst: 1 to 1000000 reports"));
    o.serialPath = p.value(serial);
    if (p.isSet(serialType) && !integer(p.value(serialType), 1, 20, &o.serialType))
        return bad(QStringLiteral("--serial-type: 1 to 20"));
    o.baudPacing = p.isSet(baudPacing);
    // FaultOptions uses 0 for "never", and this check does not accept 0, so that state is reached
    // by omitting the option. The upper bound, 1 << 30, is 1073741824 and fits an int.
    if (p.isSet(dropAfter) && !integer(p.value(dropAfter), 1, 1 << 30, &o.server.faults.dropAfter))
        return bad(QStringLiteral("--drop-after: a positive number"));
    o.server.faults.split = p.isSet(split);
    o.server.faults.garbage = p.isSet(garbage);
    o.silentCode = p.value(silent);
    // The unit is milliseconds, unlike the interval options; the largest delay, 600000, is ten
    // minutes.
    if (p.isSet(delay) && !integer(p.value(delay), 0, 600000, &o.server.faults.delayMs))
        return bad(QStringLiteral("--delay: milliseconds"));
    if (p.isSet(generate)) {
        // Static, so the pattern is compiled once. The anchors make the whole value count:
        // "2000:5:50" matches, while "2000:5" and "2000:5:50:1" do not. A minus sign does not
        // match either, so the numbers below are never negative.
        static const QRegularExpression re(QStringLiteral("^(\\d+):(\\d+):(\\d+)$"));
        const auto m = re.match(p.value(generate));
        if (!m.hasMatch())
            return bad(QStringLiteral("--generate: ACCOUNTS:FOLDERS:BOOSTERS"));
        o.generate = true;
        // For "2000:5:50" the three captures give 2000 accounts, 5 folders and 50 boosters.
        o.genAccounts = m.captured(1).toInt();
        o.genFolders = m.captured(2).toInt();
        o.genBoosters = m.captured(3).toInt();
        // At least one account is required, but folders and boosters may be 0, for accounts
        // without any equipment. The fields are already set when this test fails; the false return
        // tells the caller not to use them.
        if (o.genAccounts < 1 || o.genAccounts > 99999 || o.genFolders > 1000 || o.genBoosters > 9999)
            return bad(
                QStringLiteral("--generate: at most 99999 accounts, 1000 folders, 9999 boosters each"));
    }
    // An empty text stands for a random password. The value is taken whether or not --generate was
    // given.
    o.genPassword = p.value(generatePassword);
    o.historyPath = p.value(writeHistory);
    if (p.isSet(historyDays) && !integer(p.value(historyDays), 1, 400, &o.historyDays))
        return bad(QStringLiteral("--days: 1 to 400"));
    o.generateOnly = p.isSet(generateOnly);
    // Must come after the --generate block, which sets the flag tested here. Without generated
    // data there would be nothing to write before the exit.
    if (o.generateOnly && !o.generate)
        return bad(QStringLiteral("--generate-only needs --generate"));
    if (p.isSet(encoding)) {
        // encodingForName returns an empty optional for a name it does not know, so the value may
        // be read through *e only after the test.
        const auto e = QStringConverter::encodingForName(p.value(encoding).toUtf8().constData());
        if (!e)
            return bad(QStringLiteral("--encoding: unknown encoding ") + p.value(encoding));
        o.server.encoding = *e;
    }
    if (p.isSet(seed)) {
        bool good = false;
        // Parsed as an unsigned 64-bit number, since integer() would stop at the range of an int.
        // On failure toULongLong returns 0 and that is what o.seed then holds, which does no harm
        // as the parse ends with an error.
        o.seed = p.value(seed).toULongLong(&good);
        if (!good)
            return bad(QStringLiteral("--seed: a number"));
    }
    // Copied outside the block above so that the default seed reaches the server as well. Moving
    // it before the block would leave the server on the default when --seed is given.
    o.server.seed = o.seed;
    if (p.isSet(alarmFraction)) {
        bool good = false;
        o.alarmFraction = p.value(alarmFraction).toDouble(&good);
        // Both ends are allowed: 0 starts no booster with alarms, 1 starts them all so.
        if (!good || o.alarmFraction < 0 || o.alarmFraction > 1)
            return bad(QStringLiteral("--alarm-fraction: 0 to 1"));
    }
    if (p.isSet(maxConnections) && !integer(p.value(maxConnections), 1, 100000, &o.server.maxConnections))
        return bad(QStringLiteral("--max-connections: 1 to 100000"));
    // Zero is valid here and for the idle timeout and means never. Both are kept in milliseconds,
    // so the default of 10 seconds is 10000.
    if (p.isSet(loginTimeout) && !seconds(p.value(loginTimeout), &o.server.limits.loginTimeoutMs))
        return bad(QStringLiteral("--login-timeout: seconds"));
    if (p.isSet(idleTimeout) && !seconds(p.value(idleTimeout), &o.server.limits.idleTimeoutMs))
        return bad(QStringLiteral("--idle-timeout: seconds"));
    // Takes fractions: "0.5" gives 524288 bytes. The top value, 65536 MiB, is 68719476736 bytes,
    // too much for an int, hence the 64-bit target. Zero is refused, as it does not mean "no
    // limit" for these options.
    const auto mib = [](const QString &text, qint64 *bytes) {
        bool good = false;
        const double v = text.toDouble(&good);
        if (!good || v <= 0 || v > 65536)
            return false;
        *bytes = qint64(std::llround(v * 1024 * 1024));
        return true;
    };
    if (p.isSet(maxUnsent) && !mib(p.value(maxUnsent), &o.server.limits.maxUnsent))
        return bad(QStringLiteral("--max-unsent: MiB, more than 0"));
    // Goes to ServerOptions, not to the limits of one connection, because the amount is shared by
    // all connections; the server copies it into its input budget.
    if (p.isSet(maxInput) && !mib(p.value(maxInput), &o.server.maxInputTotal))
        return bad(QStringLiteral("--max-input: MiB, more than 0"));
    o.tlsCert = p.value(tlsCert);
    o.tlsKey = p.value(tlsKey);
    // True when exactly one of the two is empty. Both empty means plain TCP, both set means TLS;
    // the files themselves are read later by LoadServerTls.
    if (o.tlsCert.isEmpty() != o.tlsKey.isEmpty())
        return bad(QStringLiteral("--tls-cert and --tls-key go together"));
    *ok = true;
    return true;
}
