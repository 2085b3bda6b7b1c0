// What the installed client relies on beyond its windows: the log as a capture file and as a
// rotated text file, settings given for one run, and its files kept per user when the program
// folder cannot be written.

#include "ClientConfig.h"
#include "ClientPaths.h"
#include "LogCapture.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <unistd.h>

namespace
{

// Kept in upper case because framesOfLog() compares it as text with toHex().toUpper(). Its 42 hex
// digits make 21 bytes, which is not a multiple of four, so a capture block has to pad it.
const QString kQuery = QStringLiteral("7E010178563412010100800102FF04030000523F7E");
// A frame with 5E and 7E inside, escaped as on the line.
const QString kEscaped = QStringLiteral("7E01017856341201020100010200040300015E5D5E7DAABB7E");

} // namespace

// Follows the log through its forms: displayed lines go through FramesOfLog, the frames it returns
// go through PcapngOfFrames, and CommLogFile is tested apart with plain text lines.
class TestLogCapture : public QObject
{
    Q_OBJECT
private slots:
    void framesOfLog_data()
    {
        // Each row holds the log as the window shows it: a header line with time and direction,
        // then the frame in hex on the next line.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected"); // per frame: time, direction, hex; "|" between
        QTest::newRow("sent to the server") << QStringList{"10:11:12->Client->Server (Norvane ID Code:A1  "
                                                           "StationNo.:0x12345678  EquipmentNo.:1  "
                                                           "SerialId:1)",
                                                           kQuery}
                                            << "10:11:12 sent " + kQuery;
        // The frame ends at its closing 7E, so the note in brackets is left out, and the bytes
        // stay escaped as they were logged.
        QTest::newRow("received, escaped with the true frame after it")
            << QStringList{"08:00:01->Receive (Equipment:Roof  EquipmentIP:1.2.3.4  EquipmentPort:5)",
                           kEscaped + "(Truly 7E0101...7E)"}
            << "08:00:01 received " + kEscaped;
        QTest::newRow("serial, bad CRC note after the frame")
            << QStringList{"23:59:59->Equipment->Client (StationNo.:0x1  EquipmentNo.:1  SerialId:2)",
                           kQuery + "  Check code error"}
            << "23:59:59 received " + kQuery;
        // Hex counts as a frame only right after a header that names a direction, and such a
        // header counts only when hex follows. This row breaks the rule both ways, so the expected
        // text is empty.
        QTest::newRow("other lines are no frames")
            << QStringList{"09:00:00->Server Connected", kQuery, "09:00:01->Response error:Other Error",
                           "09:00:02->Client->Server (x)", "no frame here"}
            << "";
        QTest::newRow("two frames in a row")
            << QStringList{"01:02:03->Client->Equipment (StationNo.:0x1)", kQuery,
                           "01:02:04->Equipment->Client (StationNo.:0x1)", kEscaped}
            << "01:02:03 sent " + kQuery + "|01:02:04 received " + kEscaped;
    }
    void framesOfLog()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QStringList got;
        // The log lines carry only a time of day, so the caller supplies the date that every frame
        // must come back with.
        for (const LoggedFrame &f : FramesOfLog(lines, QDate(2026, 3, 4))) {
            QCOMPARE(f.time.date(), QDate(2026, 3, 4));
            got << f.time.toString("hh:mm:ss") + (f.sent ? " sent " : " received ") +
                       f.bytes.toHex().toUpper();
        }
        QCOMPARE(got.join('|'), expected);
    }

    // The file is well-formed pcapng: block lengths chain up, and the capture tool reads every
    // packet with its time, comment and the frame decoded by the plugin.
    void pcapngOpensInCaptureTool()
    {
        const QList<LoggedFrame> frames =
            FramesOfLog({"10:11:12->Client->Server (Norvane ID Code:A1)", kQuery,
                         "10:11:13->Receive (Equipment:Roof)", kEscaped},
                        QDate(2026, 3, 4));
        QCOMPARE(frames.size(), 2);
        const QByteArray file = PcapngOfFrames(frames);
        qsizetype at = 0;
        QList<quint32> types;
        // 12 bytes is the smallest pcapng block: type, length and the length repeated at the end,
        // four bytes each.
        while (at + 12 <= file.size()) {
            const quint32 len = qFromLittleEndian<quint32>(file.constData() + at + 4);
            QVERIFY(len % 4 == 0 && at + len <= file.size());
            // The length stands at both ends of a block so that readers can walk the file
            // backwards too; the two must agree.
            QCOMPARE(qFromLittleEndian<quint32>(file.constData() + at + len - 4), len);
            types << qFromLittleEndian<quint32>(file.constData() + at);
            at += len;
        }
        // Ending exactly at the file size shows that no stray bytes follow the last block.
        QCOMPARE(at, file.size());
        // A section header, one interface description, then one enhanced packet block for each of
        // the two frames.
        QCOMPARE(types, (QList<quint32>{0x0A0D0D0A, 1, 6, 6}));

        const QString tshark = QStandardPaths::findExecutable("tshark");
        if (tshark.isEmpty()) {
            // On a build server a missing tshark must not pass unnoticed, so it fails there; on a
            // developer's machine the rest of the test is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("tshark is not installed");
            QSKIP("tshark is not installed (apt-get install tshark)");
        }
        QTemporaryDir dir;
        QFile out(dir.filePath("log.pcapng"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes Qt's write buffer, so tshark, a separate process, sees the whole file.
        out.close();
        QProcess p;
        // Loads the plugin from the path compiled in as TALVEX_DISSECTOR_LUA. The order of the -e
        // options is the order of the columns in the rows compared below.
        p.start(tshark, {"-X", "lua_script:" + QStringLiteral(TALVEX_DISSECTOR_LUA), "-r", out.fileName(),
                         "-T", "fields", "-E", "separator=|", "-e", "frame.time_epoch", "-e", "frame.comment",
                         "-e", "talvexframe.site", "-e", "talvexframe.escaped", "-e", "talvexframe.crc_ok"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
        // Built from local time, so the expected seconds follow the time zone of the machine. The
        // second frame was logged at 10:11:13, hence t0 + 1.
        const qint64 t0 = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)).toSecsSinceEpoch();
        QCOMPARE(rows.size(), 2);
        // The site bytes 78563412 are shown as 12345678, low byte first. The last two columns are
        // the escaped and crc_ok flags, which are 0 and 1 here and the reverse for the second
        // frame.
        QCOMPARE(
            rows[0],
            QStringLiteral("%1.000000000|sent: Client->Server (Norvane ID Code:A1)|12345678|0|1").arg(t0));
        QCOMPARE(rows[1],
                 QStringLiteral("%1.000000000|received: Receive (Equipment:Roof)|12345678|1|0").arg(t0 + 1));
    }

    void logFileRotates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("comm.log");
        // The limit is 100 bytes. Each line below has 32 characters and a newline, so three take
        // 99 bytes and a fourth would make 132, which forces a rotation several times within
        // twelve lines.
        CommLogFile log(path, 100);
        QStringList written;
        for (int i = 0; i < 12; ++i) {
            written << QStringLiteral("line %1 of the communication log").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(log.append(written.last()));
            // Checked after each append, so the file may not go over the limit even for a moment
            // between two lines.
            QVERIFY(QFileInfo(path).size() <= 100);
        }
        // Read while the log object still exists, so appended lines must reach the disk without
        // waiting for its destructor.
        QFile current(path), older(path + ".1");
        QVERIFY(current.open(QIODevice::ReadOnly));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QVERIFY(older.size() <= 100);
        // The two files together end with the latest lines, oldest first, none lost between them.
        const QStringList kept =
            QString::fromUtf8(older.readAll() + current.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(kept, written.mid(written.size() - kept.size()));
        // Without a minimum, the comparison above would also hold for two empty files.
        QVERIFY(kept.size() >= 3);
        // Only one older file is kept; a further rotation replaces it.
        QVERIFY(!QFile::exists(path + ".2"));
    }
};

// Checks that setOverride() shadows the saved value for one ClientConfig object only, while other
// keys are still saved as usual.
class TestClientConfigOverride : public QObject
{
    Q_OBJECT
private slots:
    // --server: the address of one run is read back, and writes go nowhere near the file.
    void overrideLeavesFileAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ClientConfig.ini");
        {
            // The inner scope closes the file, so its text is on disk before ClientConfig opens
            // the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Set]\r\nServerIp=saved.example\r\nServerPort=5212\r\n");
        }
        ClientConfig ini(path);
        ini.setOverride("Set", "ServerIp", "10.0.0.5");
        ini.setOverride("Set", "ServerPort", "6000");
        // Section and key are asked for in lower case on purpose: overrides are found whatever the
        // case.
        QCOMPARE(ini.ReadString("set", "serverip", ""), QString("10.0.0.5"));
        QCOMPARE(ini.ReadInteger("Set", "ServerPort", 0), 6000);
        // Writing an overridden key succeeds and changes what this object reads back, but the
        // saved address stays.
        QVERIFY(ini.WriteString("Set", "ServerIp", "typed.example"));
        QCOMPARE(ini.ReadString("Set", "ServerIp", ""), QString("typed.example"));
        // This key has no override, so it does go to the file.
        QVERIFY(ini.WriteString("Set", "UserName", "dave"));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte for byte: the CRLF line ends and the order of the keys survive, and the
        // new key is added at the end of its section.
        QCOMPARE(f.readAll(),
                 QByteArray("[Set]\r\nServerIp=saved.example\r\nServerPort=5212\r\nUserName=dave\r\n"));
        // A fresh object has no overrides and sees the saved address again.
        QCOMPARE(ClientConfig(path).ReadString("Set", "ServerIp", ""), QString("saved.example"));
    }
};

class TestReadOnlyProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    // An installed client's folder (/usr/bin) takes no files: settings, router file and logo go to
    // the per-user folder, which is made and written.
    void filesGoPerUser()
    {
        // Must come before writableLocation() is asked: test mode points it to a separate place,
        // so the removeRecursively() calls below do not delete the real settings of whoever runs
        // the test.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        const QString program = dir.filePath("usr/bin");
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        // Root writes through permission bits: then take a folder no one can write in.
        QString readOnly = program;
        // access() returns 0 when writing is allowed, which root gets despite the missing write
        // bits. No files can be created in /proc/self, even by root.
        if (::access(qPrintable(program), W_OK) == 0)
            readOnly = QStringLiteral("/proc/self");
        const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // Starts without the per-user folder, so the write below proves that it gets made.
        QDir(user).removeRecursively();

        const QString folder = ClientFilesFolderFor(readOnly);
        QCOMPARE(folder, QDir::cleanPath(user));
        ClientConfig ini(QDir(folder).filePath("ClientConfig.ini"));
        QVERIFY2(ini.WriteString("Set", "UserName", "dave"), qPrintable(ini.lastError()));
        // A second object reads the value from disk, not from the memory of the one that wrote it.
        QCOMPARE(ClientConfig(QDir(folder).filePath("ClientConfig.ini")).ReadString("Set", "UserName", ""),
                 QString("dave"));
        // QDir::Hidden is needed because the probe's name starts with a dot and would otherwise
        // not be listed. Neither the settings nor a leftover probe may be there.
        QVERIFY(QDir(readOnly)
                    .entryList({"ClientConfig.ini", ".talvex-write-probe-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
        // Gives the owner write permission back before QTemporaryDir removes the tree at the end
        // of the scope.
        QFile::setPermissions(program,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(user).removeRecursively();
    }
};

// The classes are defined in a .cpp, so the moc file is included below; Qt Test finds the private
// slots through it.
TALVEX_TEST_CLASS(TestLogCapture)
TALVEX_TEST_CLASS(TestClientConfigOverride)
TALVEX_TEST_CLASS(TestReadOnlyProgramFolder)
#include "tst_installed.moc"
