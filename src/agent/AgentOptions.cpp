/*
 * Turns argv, an optional INI settings file and the environment into a filled AgentOptions, or
 * into a message that ends the run. parseAgentOptions first gathers the raw text of each key in
 * one table, from the settings file and then from the command line, and only afterwards checks and
 * converts it, so both sources pass the same checks. The first failed check returns at once and
 * leaves options partly filled, so a caller may use them only when the outcome is Run. The
 * password comes last, from readPasswordFile or the environment.
 */
#include "AgentOptions.h"

#include "ServerAddress.h"
#include "WebhookQueue.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <sys/stat.h>

#ifndef TALVEX_VERSION
// Has to be a string literal, also when the build defines it: the --version text is made by
// joining adjacent literals.
#define TALVEX_VERSION "0"
#endif

namespace
{

// The settings file's value of a key: in section [agent] or at the top.
QVariant configValue(QSettings &settings, const QString &key)
{
    // QSettings names a key inside a section "section/key". When a key stands in both places, the
    // one in [agent] wins.
    const QString inSection = QStringLiteral("agent/") + key;
    return settings.contains(inSection) ? settings.value(inSection) : settings.value(key);
}

// Looks in the same two places as configValue. Keep them in step, or a key could be reported as
// present and then read as empty.
bool configHas(QSettings &settings, const QString &key)
{
    return settings.contains(QStringLiteral("agent/") + key) || settings.contains(key);
}

// QSettings hands over an INI value with bare commas as a string list and any other value as one
// string, so both forms are taken. "A, B" and "A B" each give two entries; empty pieces are
// dropped. A comma or blank always separates here, even inside quotes.
QStringList listOf(const QVariant &value)
{
    QStringList out;
    const QStringList parts =
        value.typeId() == QMetaType::QStringList ? value.toStringList() : QStringList{value.toString()};
    for (const QString &part : parts)
        out += part.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    return out;
}

// Case and surrounding blanks do not matter. All other text is false, including the empty string
// that stands for a missing key.
bool truthy(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") ||
           t == QLatin1String("on");
}

// Takes the bare reason; the program name is put in front here, so callers leave it out.
AgentOptionsResult refused(const QString &why)
{
    return {AgentOptionsResult::Outcome::Refused, QStringLiteral("talvex-agent: ") + why};
}

} // namespace

QString AgentOptions::listenText() const
{
    const QString host = listenAddress.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + listenAddress.toString() + QLatin1Char(']')
                             : listenAddress.toString();
    return host + QLatin1Char(':') + QString::number(listenPort);
}

// Type and mode are checked before the file is opened. *password is written only at the very end,
// so it keeps its old value on each failure.
QString readPasswordFile(const QString &path, QString *password)
{
    struct stat st {
    };
    // stat() takes bytes in the file system's encoding, not a QString. It follows symbolic links,
    // so the checks below apply to the target.
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return QStringLiteral("password file %1 cannot be read").arg(path);
    // Turns away directories, devices and pipes; opening a pipe could block until somebody writes
    // to it.
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("password file %1 is not a plain file").arg(path);
    // One group or other bit is enough to refuse: 0640 leaves 040 and is refused, 0600 and 0400
    // leave nothing and pass. The message shows the mode as four octal digits, such as 0640.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("password file %1 may be read or changed by group or others (mode %2); "
                              "allow its owner only: chmod 600 %1")
            .arg(path)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("password file %1 cannot be read: %2").arg(path, file.errorString());
    // The read is capped, so naming a huge file by mistake costs little. The password line has to
    // fit in these 4096 bytes.
    QByteArray text = file.read(4096);
    // Without a newline the whole text is the password, so a file written without a final line end
    // works too.
    const qsizetype eol = text.indexOf('\n');
    if (eol >= 0)
        text.truncate(eol);
    // Handles files with CRLF line ends: "abc\r\n" is "abc\r" after the cut above and "abc" after
    // this one. Other blanks stay, since they may belong to the password.
    if (text.endsWith('\r'))
        text.chop(1);
    *password = QString::fromUtf8(text);
    return {};
}

AgentOptionsResult parseAgentOptions(const QStringList &arguments, const QProcessEnvironment &env,
                                     AgentOptions &options)
{
    // Runs before the parser, which would only call the option unknown. The prefix includes the
    // equals sign, so --password-file and --password-file=FILE are let through.
    for (const QString &a : arguments.mid(1)) {
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
            return refused(QStringLiteral("the password is never taken from the command line (any user "
                                          "could read it in the process list); set TALVEX_PASSWORD or "
                                          "use --password-file FILE"));
    }

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Logs in to the management server like the client, keeps the boosters' on-line and alarm states, "
        "samples their status values into the history, serves them as metrics on GET /metrics (health on "
        "GET /healthz) and posts fleet events as JSON to webhooks.\n\nThe password comes from the "
        "environment "
        "variable TALVEX_PASSWORD or from --password-file (a file only its owner may read); never from the "
        "command line. A settings file (--config, INI) takes the same keys as the options, without the "
        "dashes "
        "(server=, user=, listen=, webhook=, password-file=, ...), at the top or in section [agent]; options "
        "given on the command line win."));
    // Help and version are ordinary options here because their text goes back to the caller in the
    // result instead of being printed by the parser.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Management server, host or host:port (port 5212)."),
                                    QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Account to log in with."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("Read the password from the first line of FILE "
                                                         "(mode 600 or stricter)."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port of the metrics server "
                                                   "(127.0.0.1:9712). Another address than loopback is "
                                                   "logged at start."),
                                    QStringLiteral("ADDR:PORT"));
    const QCommandLineOption webhook(QStringLiteral("webhook"),
                                     QStringLiteral("POST every fleet event as JSON to this http:// URL; "
                                                    "may be given more than once."),
                                     QStringLiteral("URL"));
    const QCommandLineOption interval(QStringLiteral("sample-interval"),
                                      QStringLiteral("Query every on-line booster's status values once in S "
                                                     "seconds (600), spread evenly, at most one booster a "
                                                     "second."),
                                      QStringLiteral("S"));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("History file of the sampled values (the per-user "
                                                    "History.db)."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Parameter catalog store (LocalData.db in the working "
                                                     "folder, made from the built-in catalog when missing)."),
                                      QStringLiteral("PATH"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("Settings file (INI)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption tls(
        QStringLiteral("tls"), QStringLiteral("Speak TLS to the server, with full certificate and host name "
                                              "verification."));
    const QCommandLineOption tlsCa(QStringLiteral("tls-ca"),
                                   QStringLiteral("PEM file of the authorities to trust (only these)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption tlsPin(QStringLiteral("tls-pin"),
                                    QStringLiteral("SHA-256 fingerprint of the server's certificate, hex."),
                                    QStringLiteral("HEX"));
    p.addOptions({help, version, server, user, passwordFile, listen, webhook, interval, history, database,
                  config, tls, tlsCa, tlsPin});
    // parse() reports an unknown option or a missing value by returning false; process() would
    // print the error and end the program itself.
    if (!p.parse(arguments))
        return refused(p.errorText() + QStringLiteral(" (see --help)"));
    // Answered before the settings file is read or a server demanded, so help and version work on
    // an otherwise incomplete command line.
    if (p.isSet(help))
        return {AgentOptionsResult::Outcome::Exit, p.helpText()};
    if (p.isSet(version))
        return {AgentOptionsResult::Outcome::Exit, QStringLiteral("talvex-agent " TALVEX_VERSION)};
    if (!p.positionalArguments().isEmpty())
        return refused(
            QStringLiteral("unexpected argument %1 (see --help)").arg(p.positionalArguments().first()));

    // The settings file first; the command line then replaces what it names.
    QHash<QString, QStringList> values;
    // The options a settings file may also set. help, version and config are left out, so a
    // settings file cannot name another one. These are pointers because the loops below recognise
    // webhook and tls by address. A new option of this kind must be added both here and to
    // addOptions.
    const QList<const QCommandLineOption *> keyed{&server,  &user,     &passwordFile, &listen,
                                                  &webhook, &interval, &history,      &database,
                                                  &tls,     &tlsCa,    &tlsPin};
    if (p.isSet(config)) {
        options.configPath = p.value(config);
        // Checked by hand because QSettings treats a missing file as an empty one and reports no
        // error.
        if (!QFileInfo(options.configPath).isReadable())
            return refused(QStringLiteral("settings file %1 cannot be read").arg(options.configPath));
        QSettings settings(options.configPath, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return refused(
                QStringLiteral("settings file %1 is not a valid INI file").arg(options.configPath));
        // Refused even when the password would come from elsewhere. The key password-file is a
        // different one and stays allowed.
        if (configHas(settings, QStringLiteral("password")))
            return refused(QStringLiteral("settings file %1 holds a password; put it in a file of its own "
                                          "(password-file=, mode 600) or in TALVEX_PASSWORD")
                               .arg(options.configPath));
        for (const QCommandLineOption *o : keyed) {
            // The long name without dashes doubles as the settings key, so renaming an option also
            // renames its key.
            const QString key = o->names().first();
            // An absent key is left out of the table instead of stored empty, because
            // values.contains() later decides whether a default stays.
            if (!configHas(settings, key))
                continue;
            const QVariant v = configValue(settings, key);
            values.insert(key, o == &webhook ? listOf(v) : QStringList{v.toString().trimmed()});
        }
    }
    // insert() replaces the whole entry: with two webhooks in the file and one on the command
    // line, only the one from the command line is used.
    for (const QCommandLineOption *o : keyed) {
        if (!p.isSet(*o))
            continue;
        const QString key = o->names().first();
        // --tls carries no value, so "1" stands in for it, which truthy() reads as on.
        values.insert(key, o == &tls ? QStringList{QStringLiteral("1")} : p.values(*o));
    }
    // The last value wins when an option is repeated: --user a --user b gives b. A key missing
    // from the table gives an empty string.
    const auto one = [&values](const QCommandLineOption &o) {
        const QStringList v = values.value(o.names().first());
        return v.isEmpty() ? QString() : v.last();
    };

    const ServerAddress address = parseServerAddress(one(server));
    // Tested before the parse result, so a missing server gets its own message and not an address
    // error.
    if (one(server).trimmed().isEmpty())
        return refused(QStringLiteral("--server HOST[:PORT] is needed"));
    if (!address.ok())
        return refused(QStringLiteral("--server: ") + address.error);
    options.serverHost = address.host;
    options.serverPort = address.port > 0 ? address.port : AgentOptions::kDefaultServerPort;

    options.user = one(user).trimmed();
    if (options.user.isEmpty())
        return refused(QStringLiteral("--user NAME is needed"));

    // Without the key, the defaults from AgentOptions stay: loopback and port 9712.
    if (values.contains(QStringLiteral("listen"))) {
        const ServerAddress at = parseServerAddress(one(listen));
        QHostAddress host;
        // setAddress() accepts only literal addresses and looks up no names, so localhost is
        // translated by hand and other host names are refused.
        if (!at.ok() ||
            !host.setAddress(at.host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : at.host))
            return refused(QStringLiteral("--listen takes an IP address and a port, e.g. 127.0.0.1:9712"));
        options.listenAddress = host;
        options.listenPort = at.port > 0 ? at.port : AgentOptions::kDefaultListenPort;
    }

    // The caller's object may already hold webhooks, and the loop below only appends.
    options.webhooks.clear();
    for (const QString &text : values.value(QStringLiteral("webhook"))) {
        // Strict mode makes a malformed URL invalid instead of quietly repairing it. A single bad
        // URL refuses the whole run.
        const QUrl url(text, QUrl::StrictMode);
        const QString why = WebhookQueue::checkUrl(url);
        if (!why.isEmpty())
            return refused(QStringLiteral("--webhook: ") + why);
        options.webhooks.append(url);
    }

    if (values.contains(QStringLiteral("sample-interval"))) {
        bool ok = false;
        const int s = one(interval).trimmed().toInt(&ok);
        // toInt() rejects trailing text, so "10m" is refused. The upper limit also keeps the
        // interval within an int once AgentSession turns it into milliseconds: 86400 s is
        // 86,400,000 ms.
        if (!ok || s < 1 || s > 86400)
            return refused(QStringLiteral("--sample-interval takes seconds from 1 to 86400"));
        options.sampleSeconds = s;
    }
    if (values.contains(QStringLiteral("history")))
        options.historyPath = one(history);
    if (values.contains(QStringLiteral("database")))
        options.databasePath = one(database);

    options.tls.useTls = truthy(one(tls));
    options.tls.caFile = one(tlsCa);
    options.tls.pinSha256 = one(tlsPin);
    if (!options.tls.pinSha256.isEmpty() && TlsConfig::normalizedPin(options.tls.pinSha256).isEmpty())
        return refused(QStringLiteral("--tls-pin takes the 64 hex digits of a SHA-256 fingerprint"));
    // Refused instead of ignored: without TLS neither setting has an effect, and the user would
    // believe the server was being verified.
    if ((!options.tls.caFile.isEmpty() || !options.tls.pinSha256.isEmpty()) && !options.tls.useTls)
        return refused(QStringLiteral("--tls-ca and --tls-pin need --tls"));

    // Read last, so the file is touched only when the other options are valid. A password file
    // takes precedence over TALVEX_PASSWORD.
    const QString file = one(passwordFile);
    if (!file.isEmpty()) {
        const QString why = readPasswordFile(file, &options.password);
        if (!why.isEmpty())
            return refused(why);
    } else if (env.contains(QStringLiteral("TALVEX_PASSWORD"))) {
        options.password = env.value(QStringLiteral("TALVEX_PASSWORD"));
    } else {
        return refused(QStringLiteral("no password: set TALVEX_PASSWORD or use --password-file FILE"));
    }
    // The default result means Run, with an empty message.
    return {};
}
