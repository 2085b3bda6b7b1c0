#include "ClientPaths.h"
#include "SessionTests.h"
#include "TClientConfig.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath("ClientConfig.ini"); }

private slots:
    void init() { QFile::remove(path()); }

    void missingFileGivesDefaultsAndStaysMissing()
    {
        TClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "UserName", "dflt"), QString("dflt"));
        QCOMPARE(ini.ReadInteger("Set", "ServerPort", 5212), 5212);
        QCOMPARE(ini.ReadBool("Set", "AlarmFlash", false), false);
        QVERIFY(!QFile::exists(path()));
    }

    void valueForms_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");  // read with default -1
        QTest::addColumn<bool>("boolean"); // read with default false
        QTest::newRow("decimal") << QByteArray("5213") << "5213" << 5213 << true;
        QTest::newRow("zero") << QByteArray("0") << "0" << 0 << false;
        QTest::newRow("two is true") << QByteArray("2") << "2" << 2 << true;
        QTest::newRow("hex 0x") << QByteArray("0x1F") << "0x1F" << 31 << true;
        QTest::newRow("hex dollar") << QByteArray("$ff") << "$ff" << 255 << true;
        QTest::newRow("negative") << QByteArray("-7") << "-7" << -7 << true;
        QTest::newRow("blanks around") << QByteArray("  42  ") << "42" << 42 << true;
        QTest::newRow("not a number") << QByteArray("abc") << "abc" << -1 << false;
        QTest::newRow("trailing junk") << QByteArray("12ab") << "12ab" << -1 << false;
        QTest::newRow("bare prefix") << QByteArray("0x") << "0x" << -1 << false;
        QTest::newRow("true word") << QByteArray("true") << "true" << -1 << false;
        QTest::newRow("empty") << QByteArray("") << "" << -1 << false;
        QTest::newRow("quoted text") << QByteArray("\"my host\"") << "my host" << -1 << false;
        QTest::newRow("too big") << QByteArray("99999999999") << "99999999999" << -1 << false;
    }
    void valueForms()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        writeAll(path(), "[Set]\nValue=" + stored + "\n");
        TClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "Value", "none"), text);
        QCOMPARE(ini.ReadInteger("Set", "Value", -1), integer);
        QCOMPARE(ini.ReadBool("Set", "Value", false), boolean);
    }

    void sectionsAndKeysIgnoreCase()
    {
        writeAll(path(), "[other]\nUserName=wrong\n[SET]\nusername = right\n");
        TClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "UserName", ""), QString("right"));
        QCOMPARE(ini.ReadString("Other", "USERNAME", ""), QString("wrong"));
    }

    void firstWriteCreatesFile()
    {
        TClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "alice"));
        QVERIFY(ini.WriteInteger("Set", "ServerPort", 5300));
        QVERIFY(ini.WriteBool("Set", "AlarmFlash", true));
        QCOMPARE(readAll(path()), QByteArray("[Set]\nUserName=alice\nServerPort=5300\nAlarmFlash=1\n"));
        // Another reader sees the values at once: nothing waits for a save step.
        TClientConfig other(path());
        QCOMPARE(other.ReadString("Set", "UserName", ""), QString("alice"));
        QCOMPARE(other.ReadInteger("Set", "ServerPort", 0), 5300);
        QCOMPARE(other.ReadBool("Set", "AlarmFlash", false), true);
    }

    void foreignContentKept()
    {
        const QByteArray original = "; written by hand\r\n"
                                    "[Printer]\r\n"
                                    "Name = Lab \xb2 1\r\n"
                                    "\r\n"
                                    "[Set]\r\n"
                                    "UserName=bob\r\n"
                                    "Mystery=keep me\r\n"
                                    "\r\n"
                                    "[Tail]\r\n"
                                    "X=1\r\n";
        writeAll(path(), original);
        TClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "carol"));
        QVERIFY(ini.WriteString("Set", "ServerIp", "10.0.0.9"));
        QVERIFY(ini.WriteString("Tail", "Y", "2"));
        QVERIFY(ini.WriteString("New", "Z", "3"));
        QCOMPARE(readAll(path()), QByteArray("; written by hand\r\n"
                                             "[Printer]\r\n"
                                             "Name = Lab \xb2 1\r\n"
                                             "\r\n"
                                             "[Set]\r\n"
                                             "UserName=carol\r\n"
                                             "Mystery=keep me\r\n"
                                             "ServerIp=10.0.0.9\r\n"
                                             "\r\n"
                                             "[Tail]\r\n"
                                             "X=1\r\n"
                                             "Y=2\r\n"
                                             "[New]\r\n"
                                             "Z=3\r\n"));
    }

    void lineBreaksCannotAddKeys()
    {
        TClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "eve\nRemoteMode=0"));
        TClientConfig again(path());
        QCOMPARE(again.ReadString("Set", "RemoteMode", "none"), QString("none"));
        QCOMPARE(again.ReadString("Set", "UserName", ""), QString("eve RemoteMode=0"));
    }

    void unwritableFileKeepsValueForTheRun()
    {
        // A folder where the file should be makes every write fail, whoever runs the test.
        QVERIFY(QDir().mkpath(path()));
        TClientConfig ini(path());
        QVERIFY(!ini.WriteString("Set", "UserName", "dave"));
        QVERIFY(!ini.lastError().isEmpty());
        QCOMPARE(ini.ReadString("Set", "UserName", ""), QString("dave"));
        QVERIFY(QDir(path()).removeRecursively());
    }

    void folderRule()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(ClientFilesFolderFor(dir.path()), QDir::cleanPath(dir.path()));
        // A regular file cannot hold files: the per-user folder takes over and exists.
        const QString notAFolder = dir.filePath("plain-file");
        writeAll(notAFolder, "x");
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QCOMPARE(ClientFilesFolderFor(notAFolder), QDir::cleanPath(user));
        QVERIFY(QFileInfo(user).isDir());
        QCOMPARE(ClientFilesFolderFor(dir.filePath("missing")), QDir::cleanPath(user));
    }
};

SESSION_TEST(TestSettings)
#include "tst_settings.moc"
