#include "Catalog.h"
#include "ClientConfig.h"
#include "ClientPaths.h"
#include "ClientSettings.h"
#include "PublicU.h"
#include "SessionTests.h"
#include "SettingsInteger.h"
#include "TfrmMain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// with content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: after a failure the calling test is marked as failed but
// runs on. The file is closed on return, so the data is on disk before the caller opens it.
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
    const Catalog m_catalog; // empty: nothing here reads catalog names

    QTemporaryDir dir;
    QString path() const { return dir.filePath("ClientConfig.ini"); }

private slots:
    // Removing a file that does not exist merely returns false, which is fine here.
    void init() { QFile::remove(path()); }

    // Each read falls back to the default it was given, and reading alone must not create the
    // file.
    void missingFileGivesDefaultsAndStaysMissing()
    {
        ClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "UserName", "dflt"), QString("dflt"));
        QCOMPARE(ini.ReadInteger("Set", "ServerPort", 5212), 5212);
        QCOMPARE(ini.ReadBool("Set", "AlarmFlash", false), false);
        QVERIFY(!QFile::exists(path()));
    }

    // One stored text is read in three ways. Defaults of -1 and false mark a refused number, which
    // is why the negative row uses -7.
    void valueForms_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");  // read with default -1
        QTest::addColumn<bool>("boolean"); // read with default false
        QTest::newRow("decimal") << QByteArray("5213") << "5213" << 5213 << true;
        QTest::newRow("zero") << QByteArray("0") << "0" << 0 << false;
        // As a boolean, each number other than 0 counts as true.
        QTest::newRow("two is true") << QByteArray("2") << "2" << 2 << true;
        QTest::newRow("hex 0x") << QByteArray("0x1F") << "0x1F" << 31 << true;
        QTest::newRow("hex dollar") << QByteArray("$ff") << "$ff" << 255 << true;
        QTest::newRow("negative") << QByteArray("-7") << "-7" << -7 << true;
        QTest::newRow("blanks around") << QByteArray("  42  ") << "42" << 42 << true;
        QTest::newRow("not a number") << QByteArray("abc") << "abc" << -1 << false;
        QTest::newRow("trailing junk") << QByteArray("12ab") << "12ab" << -1 << false;
        QTest::newRow("bare prefix") << QByteArray("0x") << "0x" << -1 << false;
        // Booleans are read as numbers, so the word gives the default and not true.
        QTest::newRow("true word") << QByteArray("true") << "true" << -1 << false;
        QTest::newRow("empty") << QByteArray("") << "" << -1 << false;
        // The surrounding quotes are removed from the text that is returned.
        QTest::newRow("quoted text") << QByteArray("\"my host\"") << "my host" << -1 << false;
        // Too large for an int: the text stays readable, but the number falls back to the default
        // and does not wrap.
        QTest::newRow("too big") << QByteArray("99999999999") << "99999999999" << -1 << false;
    }
    void valueForms()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        writeAll(path(), "[Set]\nValue=" + stored + "\n");
        ClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "Value", "none"), text);
        QCOMPARE(ini.ReadInteger("Set", "Value", -1), integer);
        QCOMPARE(ini.ReadBool("Set", "Value", false), boolean);
    }

    void integerForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("number");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "5300" << true << 5300;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("leading zeros") << "0000000000000000000042" << true << 42;
        QTest::newRow("blanks around") << " \t42 " << true << 42;
        QTest::newRow("plus") << "+5" << true << 5;
        QTest::newRow("minus") << "-7" << true << -7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("hex 0x") << "0x1F" << true << 31;
        QTest::newRow("hex 0X") << "0X1f" << true << 31;
        QTest::newRow("hex dollar") << "$ff" << true << 255;
        QTest::newRow("hex largest") << "0x7FFFFFFF" << true << 2147483647;
        QTest::newRow("sign before 0x") << "+0x10" << false << 0;
        QTest::newRow("minus before dollar") << "-$10" << false << 0;
        QTest::newRow("sign after 0x") << "0x-10" << false << 0;
        QTest::newRow("sign after dollar") << "$+1f" << false << 0;
        QTest::newRow("blank after prefix") << "0x 10" << false << 0;
        QTest::newRow("blank after sign") << "- 5" << false << 0;
        QTest::newRow("blank between digits") << "1 2" << false << 0;
        QTest::newRow("prefix twice") << "0x0x1" << false << 0;
        QTest::newRow("dollar then 0x") << "$0x1" << false << 0;
        QTest::newRow("bare 0x") << "0x" << false << 0;
        QTest::newRow("bare dollar") << "$" << false << 0;
        QTest::newRow("bare sign") << "-" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("word") << "abc" << false << 0;
        QTest::newRow("trailing junk") << "12ab" << false << 0;
        QTest::newRow("hex letter in decimal") << "1f" << false << 0;
        QTest::newRow("not a hex digit") << "0x1g" << false << 0;
        QTest::newRow("fraction") << "1.5" << false << 0;
        QTest::newRow("one past largest") << "2147483648" << false << 0;
        QTest::newRow("one past smallest") << "-2147483649" << false << 0;
        QTest::newRow("hex past largest") << "0x80000000" << false << 0;
        QTest::newRow("far too many digits") << "99999999999999999999999" << false << 0;
    }
    void integerForm()
    {
        QFETCH(QString, stored);
        QFETCH(bool, number);
        QFETCH(int, value);
        const std::optional<int> parsed = parseSettingsInteger(stored);
        QCOMPARE(parsed.has_value(), number);
        if (number)
            QCOMPARE(*parsed, value);

        // The settings object and the main window read the file the same way.
        const int expected = number ? value : 5212;
        writeAll(path(), "[Set]\nServerPort=" + stored.toUtf8() + "\n");
        ClientConfig ini(path());
        QCOMPARE(ini.ReadInteger("Set", "ServerPort", 5212), expected);
        QCOMPARE(ini.ReadBool("Set", "ServerPort", false), number && value != 0);
        struct IniHost : IMainHost {
            const ClientConfig &ini;
            explicit IniHost(const ClientConfig &file) : ini(file) {}
            QString readSetting(const QString &key, const QString &def) const override
            {
                return ini.ReadString("Set", key, def);
            }
        } host(ini);
        SessionState session;
        TfrmMain main(session, m_catalog);
        main.setHost(&host);
        session.ServerPort = 0;
        main.LoadSettings();
        QCOMPARE(session.ServerPort, expected);
    }

    void sectionsAndKeysIgnoreCase()
    {
        // The first section holds the same key, so a search that ignored sections would return
        // "wrong". Blanks around the equals sign are not part of key or value.
        writeAll(path(), "[other]\nUserName=wrong\n[SET]\nusername = right\n");
        ClientConfig ini(path());
        QCOMPARE(ini.ReadString("Set", "UserName", ""), QString("right"));
        QCOMPARE(ini.ReadString("Other", "USERNAME", ""), QString("wrong"));
    }

    void firstWriteCreatesFile()
    {
        ClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "alice"));
        QVERIFY(ini.WriteInteger("Set", "ServerPort", 5300));
        QVERIFY(ini.WriteBool("Set", "AlarmFlash", true));
        // Comparing all bytes fixes the format: one section header, keys in the order written, a
        // boolean as 1 and plain line feeds in a new file.
        QCOMPARE(readAll(path()), QByteArray("[Set]\nUserName=alice\nServerPort=5300\nAlarmFlash=1\n"));
        // Another reader sees the values at once: nothing waits for a save step.
        ClientConfig other(path());
        QCOMPARE(other.ReadString("Set", "UserName", ""), QString("alice"));
        QCOMPARE(other.ReadInteger("Set", "ServerPort", 0), 5300);
        QCOMPARE(other.ReadBool("Set", "AlarmFlash", false), true);
    }

    // Changing a few values must leave comments, unknown keys, blank lines, spacing and line ends
    // as they were.
    void foreignContentKept()
    {
        // The byte b2 on its own is not valid UTF-8, so decoding the file and encoding it again
        // would damage that line.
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
        ClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "carol"));
        QVERIFY(ini.WriteString("Set", "ServerIp", "10.0.0.9"));
        QVERIFY(ini.WriteString("Tail", "Y", "2"));
        QVERIFY(ini.WriteString("New", "Z", "3"));
        // UserName changes in place, ServerIp goes after the last key of its section and before
        // the blank line, Y ends up below X, and the unknown section New is added at the end. The
        // added lines take the file's own CR LF ends.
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

    // A line break within a value would start a second line and so a new key when read back. It is
    // stored as a blank, which keeps the value on one line.
    void lineBreaksCannotAddKeys()
    {
        ClientConfig ini(path());
        QVERIFY(ini.WriteString("Set", "UserName", "eve\nRemoteMode=0"));
        ClientConfig again(path());
        QCOMPARE(again.ReadString("Set", "RemoteMode", "none"), QString("none"));
        QCOMPARE(again.ReadString("Set", "UserName", ""), QString("eve RemoteMode=0"));
    }

    void unwritableFileKeepsValueForTheRun()
    {
        // A folder where the file should be makes every write fail, whoever runs the test.
        QVERIFY(QDir().mkpath(path()));
        ClientConfig ini(path());
        // A failed write returns false and leaves a message in lastError(), yet the same object
        // goes on giving the new value.
        QVERIFY(!ini.WriteString("Set", "UserName", "dave"));
        QVERIFY(!ini.lastError().isEmpty());
        QCOMPARE(ini.ReadString("Set", "UserName", ""), QString("dave"));
        // init() can remove files but not folders, so the tests after this one would find the
        // folder in the way.
        QVERIFY(QDir(path()).removeRecursively());
    }

    // Each session reads its own file into its own values: nothing is shared between two.
    void sessionsKeepTheirOwnSettings()
    {
        const QString other = dir.filePath("Other.ini");
        writeAll(path(), "[Set]\nServerPort=6001\nExtraComPorts= /tmp/ttyA ;;/tmp/ttyB\nUseTls=1\n"
                         "TlsPinSha256=ab:CD\nBaudRate=19200\n");
        writeAll(other, "[Set]\nServerPort=0x1772\n");
        SessionState first, second;
        ClientSettings firstSettings, secondSettings;
        firstSettings.open(first, path());
        secondSettings.open(second, other);
        QCOMPARE(first.ServerPort, 6001);
        QCOMPARE(first.ExtraComPorts, (QStringList{"/tmp/ttyA", "/tmp/ttyB"}));
        QVERIFY(first.ServerTls.useTls);
        QCOMPARE(first.ServerTls.pinSha256, QString("ab:CD"));
        QCOMPARE(second.ServerPort, 6002);
        QVERIFY(second.ExtraComPorts.isEmpty());
        QVERIFY(!second.ServerTls.useTls);
        QCOMPARE(secondSettings.readInt("BaudRate", 9600), 9600);

        // A write reaches its own file only; once released, reads give defaults and writes go
        // nowhere.
        secondSettings.write("UserName", "night shift");
        QCOMPARE(firstSettings.read("UserName", "none"), QString("none"));
        QVERIFY(readAll(other).contains("UserName=night shift"));
        firstSettings.release();
        QVERIFY(!firstSettings.isOpen());
        QCOMPARE(firstSettings.readInt("BaudRate", 9600), 9600);
        const QByteArray before = readAll(path());
        firstSettings.write("UserName", "late");
        QCOMPARE(readAll(path()), before);
    }

    void folderRule()
    {
        // Points the standard locations at test folders, so the user's real configuration folder
        // is not touched. It has to come before writableLocation() is asked.
        QStandardPaths::setTestModeEnabled(true);
        QCOMPARE(ClientFilesFolderFor(dir.path()), QDir::cleanPath(dir.path()));
        // A regular file cannot hold files: the per-user folder takes over and exists.
        const QString notAFolder = dir.filePath("plain-file");
        writeAll(notAFolder, "x");
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QCOMPARE(ClientFilesFolderFor(notAFolder), QDir::cleanPath(user));
        QVERIFY(QFileInfo(user).isDir());
        // A folder that does not exist counts as unusable too and leads to the same per-user
        // folder.
        QCOMPARE(ClientFilesFolderFor(dir.filePath("missing")), QDir::cleanPath(user));
    }
};

TALVEX_TEST_CLASS(TestSettings)
#include "tst_settings.moc"
