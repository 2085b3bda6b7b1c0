// Runs the built talvex-frame as a field engineer would and checks what it prints.

#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commands_data();
    void commands();
    void encodeRange_data();
    void encodeRange();
    void split();
    void analyseEscapedFrame_data();
    void analyseEscapedFrame();
    void databaseOption();
    void catalogImportExport();
    void help();

private:
    struct Run {
        // Stays -1 after a timeout, a failed start or a crash; no test expects that value, so each
        // of these fails the comparison.
        int status = -1;
        // Standard output split into lines, without an empty entry for the final line feed.
        QStringList out;
        QString err;
    };
    // An empty workDir means the shared m_dir.
    Run run(const QStringList &args, const QString &workDir = QString());

    QString m_program;
    QTemporaryDir m_dir;
};

namespace
{

// A whole frame as hex text, from start flag 7E to end flag 7E. Numbers of several bytes stand low
// byte first: site 12345678 appears as 78563412.
const QString kIdFrame =
    QStringLiteral("7E030178563412FF0100800102FF040300001B2200000000000000000000000000000000"
                   "000000000000000000070101000000000402010048807E");

} // namespace

TestCli::Run TestCli::run(const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir.isEmpty() ? m_dir.path() : workDir);
    p.start(m_program, args);
    Run r;
    // False also when the program could not be started. The second wait lets a killed process end
    // before the QProcess object is destroyed.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() means nothing after a crash, so a crash is reported as -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Splitting an empty string would give one empty line, so no output is handled apart. Just one
    // final line feed is cut, which keeps real blank lines in the comparison.
    r.out = out.isEmpty() ? QStringList() : out.chopped(out.endsWith(QLatin1Char('\n')) ? 1 : 0).split('\n');
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// When a check fails here, Qt Test skips the other tests of the class, so a missing program is
// reported once and not for every row.
void TestCli::initTestCase()
{
    const QString bin = qEnvironmentVariable("TALVEX_BIN_DIR");
    QVERIFY2(!bin.isEmpty(), "TALVEX_BIN_DIR is not set");
    m_program = QDir(bin).filePath(QStringLiteral("talvex-frame"));
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program));
    QVERIFY(m_dir.isValid());
}

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out"); // empty with status 0: only checked to be non-empty

    // The digits 1 to 9 in ASCII, the usual check input for CRCs; 31C3 is the known result for
    // CRC-16/XMODEM.
    QTest::newRow("crc") << QStringList{"crc", "313233343536373839"} << 0 << QStringList{"31C3"};
    QTest::newRow("crc lower case") << QStringList{"crc", "7e5e"} << 0 << QStringList{"906D"};
    QTest::newRow("crc not hex") << QStringList{"crc", "12ZZ"} << 2 << QStringList{};
    // Between the flags 5E becomes 5E5D and 7E becomes 5E7D; the outer two 7E are the frame's own
    // flags and stay single.
    QTest::newRow("escape") << QStringList{"escape", "7E015E7E027E"} << 0 << QStringList{"7E015E5D5E7D027E"};
    QTest::newRow("unescape") << QStringList{"unescape", "7E015E5D5E7D027E"} << 0
                              << QStringList{"7E015E7E027E"};
    // Each of the 1100 inner bytes doubles, giving 2202 bytes with the flags.
    QTest::newRow("escape beyond the send buffer")
        << QStringList{"escape", "7E" + QString("7E").repeated(1100) + "7E"} << 2 << QStringList{};
    QTest::newRow("catalog table") << QStringList{"catalog", "ResponseFlag"} << 0
                                   << QStringList{"00\t&Success",
                                                  "01\t&Executive Command was conditional",
                                                  "02\t&Command No. wrong",
                                                  "03\t&Length wrong",
                                                  "04\t&CRC checksum wrong",
                                                  "FF\t&Command"};
    QTest::newRow("catalog unknown table") << QStringList{"catalog", "Users"} << 2 << QStringList{};
    // Each object is a length that counts itself, a code with its low byte first, and the value:
    // 04 0300 05 is code 0003 with value 5. Code bytes 0131 read as 3101, which is printed as 0101
    // with "!" after the value and a reason. Code 9999 yields no line.
    QTest::newRow("resolve")
        << QStringList{"resolve", "01",
                       "04030005"
                       "07013178563412"
                       "04700101"
                       "04999900"}
        << 0
        << QStringList{
               "0003\t4\tEquipment Type\t5\t0\t",
               "0101\t7\tStation No.\t12345678!\t0\tMonitoring object labeling and monitoring the content "
               "is not targeted to meet the requirements",
               "0170\t4\tVoLTE\t1\t0\t"};
    // The object that type 01 resolves above gives no line for type 03, and that is still a
    // success.
    QTest::newRow("resolve for another type")
        << QStringList{"resolve", "03", "04700101"} << 0 << QStringList{};
    QTest::newRow("resolve bad type") << QStringList{"resolve", "1", "04700101"} << 2 << QStringList{};
    QTest::newRow("show") << QStringList{"show", "0101", "78563412"} << 0 << QStringList{"12345678\t0"};
    // The bytes read low byte first are 0x2DD60240, or 769000000, shown divided by a million.
    QTest::newRow("show scaled") << QStringList{"show", "0200", "4002D62D"} << 0
                                 << QStringList{"769.000000\t0"};
    QTest::newRow("show unknown code") << QStringList{"show", "FFFF", "00"} << 2 << QStringList{};
    QTest::newRow("show bad value") << QStringList{"show", "0101", "7856341"} << 2 << QStringList{};
    QTest::newRow("encode") << QStringList{"encode", "0101", "12345678"} << 0 << QStringList{"78563412"};
    // The reverse of the scaling above: 769.5 becomes 769500000, which is 0x2DDDA360, written low
    // byte first.
    QTest::newRow("encode scaled") << QStringList{"encode", "0200", "769.5"} << 0 << QStringList{"60A3DD2D"};
    // Two characters and 22 zero bytes make 24 bytes.
    QTest::newRow("encode string pads to Len")
        << QStringList{"encode", "0022", "AB"} << 0 << QStringList{"4142" + QString(44, '0')};
    QTest::newRow("encode not a number") << QStringList{"encode", "0200", "fast"} << 2 << QStringList{};
    QTest::newRow("hint accepted") << QStringList{"hint", "0200", "19", "770"} << 0
                                   << QStringList{"accepted"};
    // A rejected value is an answer, not an error: the text goes to standard output and the status
    // is 0.
    QTest::newRow("hint rejected") << QStringList{"hint", "0200", "19", "780"} << 0
                                   << QStringList{"Out of range, range:769 to 775"};
    // The limits belong to the equipment type, so the value refused for type 19 passes for type 5.
    QTest::newRow("hint other type") << QStringList{"hint", "0200", "5", "780"} << 0
                                     << QStringList{"accepted"};
    QTest::newRow("compose query") << QStringList{"compose", "--site",    "12345678", "--equipment",
                                                  "01",      "--command", "02",       "04030000"}
                                   << 0 << QStringList{"7E010178563412010100800102FF04030000523F7E"};
    // The frame carries the given counter plus one: 24574 gives 24575, which is 0x5FFF and is sent
    // as FF5F.
    QTest::newRow("compose counter wraps")
        << QStringList{"compose",   "--site", "12345678",  "--equipment", "01",
                       "--command", "02",     "--counter", "24574",       "04030000"}
        << 0 << QStringList{"7E01017856341201FF5F800102FF0403000060A97E"};
    QTest::newRow("compose without site")
        << QStringList{"compose", "--equipment", "01", "--command", "02"} << 2 << QStringList{};
    QTest::newRow("compose bad objects")
        << QStringList{"compose", "--site", "1", "--equipment", "01", "--command", "02", "04XX"} << 2
        << QStringList{};
    // The installer's figures, checked against an independent HMAC-SHA256 of "yyyymmdd".
    QTest::newRow("logo password of a date")
        << QStringList{"logo-password", "--date", "2026-12-21", "--key", "abc"} << 0
        << QStringList{"33640109"};
    // The result is text of eight digits; printed as a plain number it would lose the zero. The
    // options also come in the other order here.
    QTest::newRow("logo password keeps its leading zero")
        << QStringList{"logo-password", "--key", "key", "--date", "2026-01-05"} << 0
        << QStringList{"03142314"};
    QTest::newRow("logo password needs the key")
        << QStringList{"logo-password", "--date", "2026-12-21"} << 2 << QStringList{};
    QTest::newRow("logo password bad date")
        << QStringList{"logo-password", "--date", "2026-13-01", "--key", "abc"} << 2 << QStringList{};
    QTest::newRow("logo password key without value")
        << QStringList{"logo-password", "--key"} << 2 << QStringList{};
    QTest::newRow("missing argument") << QStringList{"show", "0101"} << 2 << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << QStringList{};
    QTest::newRow("describe unknown code") << QStringList{"describe", "FFFF"} << 2 << QStringList{};
    // The objects are given with 0170 first and must come out with 0003 first. The tabs after the
    // count keep that line at five columns like the others.
    QTest::newRow("objects by code") << QStringList{"objects", "01",
                                                    "04700101"
                                                    "04030005",
                                                    "--by-code"}
                                     << 0
                                     << QStringList{"04030005\t4\t0x0003\tEquipment Type\t5",
                                                    "04700101\t4\t0x0170\tVoLTE\t1", "Count:2\t\t\t\t"};
    QTest::newRow("analyse without start flag") << QStringList{"analyse", "0102"} << 2 << QStringList{};
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, out);
    const Run r = run(args);
    QCOMPARE(r.status, status);
    if (status == 0) {
        // Compared exactly, so a row with an empty list demands no output at all.
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY(!r.err.trimmed().isEmpty());
        // Every failing row expects an empty list: an error must not leave partial results on
        // standard output.
        QCOMPARE(r.out, out);
    }
}

void TestCli::encodeRange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // empty: refused
    QTest::addColumn<QString>("error");

    // 0470 is a one-byte attenuation; 0200 a centre frequency in MHz over four bytes.
    QTest::newRow("lowest") << "0470"
                            << "0"
                            << "00" << QString();
    QTest::newRow("highest") << "0470"
                             << "255"
                             << "FF" << QString();
    // Cut down to one byte, 300 would be sent as 2C, which is 44.
    QTest::newRow("above one byte") << "0470"
                                    << "300" << QString() << "Out of range, range:0 to 255";
    // The first value that no longer fits; cut to one byte it would become 00.
    QTest::newRow("just above") << "0470"
                                << "256" << QString() << "Out of range, range:0 to 255";
    QTest::newRow("negative") << "0470"
                              << "-5" << QString() << "Out of range, range:0 to 255";
    // 3000 MHz is 3000000000 after scaling, above the largest signed 32-bit number, 2147483647.
    // The limit is shown in the unit the user typed.
    QTest::newRow("scaled, in MHz") << "0200"
                                    << "3000" << QString() << "Out of range, range:0 to 2147.483647";
}

void TestCli::encodeRange()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, error);
    const Run r = run({"encode", code, text});
    if (!value.isEmpty()) {
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList{value});
        return;
    }
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QStringList());
    // The whole error output is compared, so a further line or warning fails the row.
    QCOMPARE(r.err, QStringLiteral("talvex-frame: ") + error + QLatin1Char('\n'));
}

void TestCli::split()
{
    const Run r = run({"split", kIdFrame});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.size(), 17);
    QCOMPARE(r.out.first(), QStringLiteral("StartFlag: 7E"));
    QVERIFY(r.out.contains(QStringLiteral("SiteNum: 12345678")));
    QVERIFY(r.out.contains(QStringLiteral("EquipmentNum: 255")));
    QVERIFY(r.out.contains(QStringLiteral("AttributeName: Query")));
    QVERIFY(r.out.contains(QStringLiteral("CrcCheckHex: 8048")));
    // The same two bytes as in CrcCheckHex, here in the order they are sent. With 17 lines, index
    // 15 is the one just before the end flag.
    QCOMPARE(r.out.at(15), QStringLiteral("CheckCode: 48 80"));
    QCOMPARE(r.out.last(), QStringLiteral("EndFlag: 7E"));
    const Run a = run({"analyse", kIdFrame});
    QCOMPARE(a.status, 0);
    QCOMPARE(a.out.first(), QStringLiteral("Access layer(AP)"));
    QVERIFY(a.out.contains(QStringLiteral("    Results: OK")));
    const Run d = run({"describe", "0101"});
    QCOMPARE(d.status, 0);
    QCOMPARE(d.out.first(), QStringLiteral("Code String: 0101"));
}

void TestCli::analyseEscapedFrame_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("unescaped");
    // The identification frame with the bytes 5E 7E in the value of 0022, as the line carries it.
    const QString escaped = QStringLiteral("7E030178563412FF0100800102FF040300001B22004E5E5D5E7D41"
                                           "0000000000000000000000000000000000000000"
                                           "07010100000000040201004E9C7E");
    QTest::newRow("escaped valid frame") << escaped << "    Results: OK" << true;
    QString bad = escaped;
    bad.replace(bad.size() - 10, 2, QStringLiteral("05"));
    QTest::newRow("escaped but still bad") << bad << "    Results: Error(Reference value F74D)" << false;
}

void TestCli::analyseEscapedFrame()
{
    QFETCH(QString, frame);
    QFETCH(QString, result);
    QFETCH(bool, unescaped);
    const Run a = run({"analyse", frame});
    QCOMPARE(a.status, 0);
    QCOMPARE(a.err, QString());
    const qsizetype check = a.out.indexOf(QStringLiteral("  Check unit: 9C4E"));
    QVERIFY(check > 0);
    QCOMPARE(a.out.mid(check + 3, 1), QStringList{result});
    QCOMPARE(a.out.at(check + 4) == QLatin1String("    escaped frame, analysed unescaped"), unescaped);
}

void TestCli::databaseOption()
{
    // A fresh working folder, so that a LocalData.db created there by mistake can be seen.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString store = QDir(m_dir.path()).filePath(QStringLiteral("other/store.db"));
    // Only the folder is made here; the store file itself has to come from the program, already
    // filled with the rows counted below.
    QVERIFY(QDir().mkpath(QFileInfo(store).path()));
    const Run r = run({"--database", store, "catalog", "CommError"}, work.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.size(), 7);
    QVERIFY(QFile::exists(store));
    QVERIFY(!QFile::exists(QDir(work.path()).filePath(QStringLiteral("LocalData.db"))));

    // Commands that need no catalog leave the working folder alone.
    QCOMPARE(run({"crc", "01"}, work.path()).status, 0);
    QVERIFY(!QFile::exists(QDir(work.path()).filePath(QStringLiteral("LocalData.db"))));
    QCOMPARE(run({"--database"}, work.path()).status, 2);
}

// Each step is a new process, so an edit can reach the next one only through the store in the
// working folder.
void TestCli::catalogImportExport()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const Run exported = run({"catalog-export", "UnitName"}, work.path());
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out.value(0), QStringLiteral("Code,Name"));
    // Returns the path of the written file, or an empty string if it cannot be opened. The file is
    // closed when the lambda returns, before the program reads it.
    const auto write = [&work](const QString &name, const QStringList &lines) {
        QFile f(QDir(work.path()).filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write((lines.join('\n') + '\n').toUtf8());
        return f.fileName();
    };

    // A repeated key: refused with its line, nothing written.
    const QString dup = write("dup.csv", exported.out + QStringList{exported.out.at(1)});
    const Run refused = run({"catalog-import", "UnitName", dup}, work.path());
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(QStringLiteral("line %1: duplicate key").arg(exported.out.size() + 1)),
             qPrintable(refused.err));
    QCOMPARE(run({"catalog-export", "UnitName"}, work.path()).out, exported.out);

    // An edited name is taken and read by the next command's catalog load.
    QStringList edited = exported.out;
    // CSV quoting doubles the inner quotes: the stored name is &deci, "B", with a comma that must
    // not split the field.
    edited[1] = QStringLiteral("\"01\",\"&deci, \"\"B\"\"\"");
    const Run taken = run({"catalog-import", "UnitName", write("edited.csv", edited)}, work.path());
    QCOMPARE(taken.status, 0);
    // The count leaves out the header line.
    QCOMPARE(taken.out, QStringList{QStringLiteral("UnitName: %1 rows imported").arg(edited.size() - 1)});
    QCOMPARE(run({"catalog", "UnitName"}, work.path()).out.value(0), QStringLiteral("01\t&deci, \"B\""));
    QCOMPARE(run({"catalog-import", "NoSuchTable", dup}, work.path()).status, 2);
}

void TestCli::help()
{
    const Run r = run({"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.first().startsWith(QStringLiteral("Usage: talvex-frame")));
    // Without arguments the program fails, whereas asking for help succeeds.
    QCOMPARE(run({}).status, 2);
}

TALVEX_TEST_CLASS(TestCli)
#include "tst_cli.moc"
