// The command line and settings file of the agent, and where its password may come from.
#include "AgentOptions.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
QProcessEnvironment envWith(const QString &password)
{
    QProcessEnvironment env;
    if (!password.isNull())
        env.insert("TALVEX_PASSWORD", password);
    return env;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text,
                  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    QFile::setPermissions(path, permissions);
    return path;
}
} // namespace

class TestAgentOptions : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("says");
        QTest::newRow("password on the command line")
            << QStringList{"--server", "h", "--user", "u", "--password", "pw"} << "x"
            << "never taken from the command line";
        QTest::newRow("password= on the command line")
            << QStringList{"--server", "h", "--user", "u", "--password=pw"} << "x"
            << "never taken from the command line";
        QTest::newRow("no password") << QStringList{"--server", "h", "--user", "u"} << QString()
                                     << "no password";
        QTest::newRow("no server") << QStringList{"--user", "u"} << "x"
                                   << "--server";
        QTest::newRow("no user") << QStringList{"--server", "h"} << "x"
                                 << "--user";
        QTest::newRow("bad port") << QStringList{"--server", "h:99999", "--user", "u"} << "x"
                                  << "--server";
        QTest::newRow("https webhook")
            << QStringList{"--server", "h", "--user", "u", "--webhook", "https://a/"} << "x"
            << "only http://";
        QTest::newRow("listen on a name")
            << QStringList{"--server", "h", "--user", "u", "--listen", "example.org:1"} << "x"
            << "--listen";
        QTest::newRow("interval zero")
            << QStringList{"--server", "h", "--user", "u", "--sample-interval", "0"} << "x"
            << "--sample-interval";
        QTest::newRow("pin without tls")
            << QStringList{"--server", "h", "--user", "u", "--tls-pin", QString(64, 'a')} << "x"
            << "need --tls";
        QTest::newRow("short pin") << QStringList{"--server", "h",         "--user", "u",
                                                  "--tls",    "--tls-pin", "abcd"}
                                   << "x"
                                   << "--tls-pin";
        QTest::newRow("unknown option") << QStringList{"--server", "h", "--user", "u", "--verbose"} << "x"
                                        << "verbose";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(QString, says);
        AgentOptions o;
        const AgentOptionsResult r =
            parseAgentOptions(QStringList{"talvex-agent"} + arguments, envWith(password), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Refused);
        QVERIFY2(r.message.contains(says), qPrintable(r.message));
    }

    void defaults()
    {
        AgentOptions o;
        const AgentOptionsResult r =
            parseAgentOptions({"talvex-agent", "--server", "10.0.0.5", "--user", "demo"}, envWith("demo"), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Run);
        QCOMPARE(o.serverHost, QString("10.0.0.5"));
        QCOMPARE(o.serverPort, 5212);
        QCOMPARE(o.password, QString("demo"));
        QCOMPARE(o.listenText(), QString("127.0.0.1:9712"));
        QVERIFY(!o.listensBeyondLoopback());
        QCOMPARE(o.sampleSeconds, 600);
        QVERIFY(o.webhooks.isEmpty());
        QVERIFY(!o.tls.useTls);
    }

    void passwordFile_data()
    {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("owner read only") << int(QFile::ReadOwner) << true;
        QTest::newRow("group may read") << int(QFile::ReadOwner | QFile::ReadGroup) << false;
        QTest::newRow("others may read") << int(QFile::ReadOwner | QFile::ReadOther) << false;
        QTest::newRow("group may write") << int(QFile::ReadOwner | QFile::WriteGroup) << false;
    }
    void passwordFile()
    {
        QFETCH(int, permissions);
        QFETCH(bool, accepted);
        const QString path = writeFile(dir, "pw", "s3cret pass\nignored\n", QFile::Permissions(permissions));
        AgentOptions o;
        const AgentOptionsResult r =
            parseAgentOptions({"talvex-agent", "--server", "h", "--user", "u", "--password-file", path},
                              envWith("from-env"), o);
        QCOMPARE(r.outcome == AgentOptionsResult::Outcome::Run, accepted);
        if (accepted)
            QCOMPARE(o.password, QString("s3cret pass")); // the file wins over the environment
        else
            QVERIFY2(r.message.contains("chmod 600"), qPrintable(r.message));
    }

    void settingsFile()
    {
        const QString pw = writeFile(dir, "agent.password", "from-file");
        const QString ini =
            writeFile(dir, "agent.ini",
                      "[agent]\nserver=sim.example.org:6000\nuser=field\nlisten=0.0.0.0:9100\n"
                      "webhook=http://a/one http://b/two\nsample-interval=120\ntls=true\n"
                      "password-file=" +
                          pw.toUtf8() + "\n");
        AgentOptions o;
        AgentOptionsResult r = parseAgentOptions({"talvex-agent", "--config", ini}, envWith(QString()), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Run);
        QCOMPARE(o.serverHost, QString("sim.example.org"));
        QCOMPARE(o.serverPort, 6000);
        QCOMPARE(o.user, QString("field"));
        QCOMPARE(o.password, QString("from-file"));
        QCOMPARE(o.listenText(), QString("0.0.0.0:9100"));
        QVERIFY(o.listensBeyondLoopback());
        QCOMPARE(o.webhooks, (QList<QUrl>{QUrl("http://a/one"), QUrl("http://b/two")}));
        QCOMPARE(o.sampleSeconds, 120);
        QVERIFY(o.tls.useTls);
        // The command line wins over the file.
        AgentOptions o2;
        r = parseAgentOptions({"talvex-agent", "--config", ini, "--user", "demo", "--webhook", "http://c/"},
                              envWith(QString()), o2);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Run);
        QCOMPARE(o2.user, QString("demo"));
        QCOMPARE(o2.webhooks, QList<QUrl>{QUrl("http://c/")});
    }

    void settingsFileWithPasswordRefused()
    {
        const QString ini = writeFile(dir, "bad.ini", "server=h\nuser=u\npassword=demo\n");
        AgentOptions o;
        const AgentOptionsResult r = parseAgentOptions({"talvex-agent", "--config", ini}, envWith("x"), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Refused);
        QVERIFY2(r.message.contains("holds a password"), qPrintable(r.message));
    }

    void helpAndVersion()
    {
        AgentOptions o;
        AgentOptionsResult r = parseAgentOptions({"talvex-agent", "--help"}, envWith(QString()), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Exit);
        for (const char *option :
             {"--server", "--user", "--password-file", "--listen", "--webhook", "--sample-interval",
              "--history", "--config", "--tls", "--tls-ca", "--tls-pin", "TALVEX_PASSWORD"})
            QVERIFY2(r.message.contains(option), option);
        r = parseAgentOptions({"talvex-agent", "--version"}, envWith(QString()), o);
        QCOMPARE(r.outcome, AgentOptionsResult::Outcome::Exit);
        QVERIFY(r.message.startsWith("talvex-agent "));
    }
};

TALVEX_TEST_CLASS(TestAgentOptions)
#include "tst_AgentOptions.moc"
