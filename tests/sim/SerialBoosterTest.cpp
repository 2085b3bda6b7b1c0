// The simulator's booster on the pseudo-terminal under the server's fault options, and the
// outside signal levels its boosters give the antenna position tool.
#include "FrameCodec.h"
#include "FrameModel.h"
#include "PublicU.h"
#include "ShippedCatalog.h"
#include "SimLog.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "VirtualBooster.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// The client end of the pseudo-terminal: raw bytes, each read kept as it came.
class LineEnd
{
public:
    // Returns false when the device cannot be opened. The notifier reads on the event loop, so
    // bytes arrive only while a QTRY macro or processEvents runs it.
    bool open(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Raw mode passes each byte as it is. The default line mode would hold bytes back until a
        // newline, echo them and translate some of them, which would spoil binary frames.
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                // The time of the first byte counts from the clock that write starts, so write has
                // to come before any answer is timed.
                if (reads.isEmpty())
                    firstByteMs = clock.elapsed();
                reads << QByteArray(buf, n);
            }
        });
        return true;
    }
    void write(const QByteArray &bytes)
    {
        clock.start();
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    QByteArray all() const { return reads.join(); }
    // True once a start flag and a later closing flag arrived.
    bool frameComplete() const
    {
        // The search runs over all reads joined, so a frame that came in several pieces is still
        // found.
        const QByteArray b = all();
        const qsizetype start = b.indexOf('\x7E');
        return start >= 0 && b.indexOf('\x7E', start + 1) > start;
    }
    ~LineEnd()
    {
        // The notifier watches the descriptor, so it goes before the descriptor is closed.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    QByteArrayList reads;
    QElapsedTimer clock;
    qint64 firstByteMs = -1;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Protocol and bearer 01, the station, any equipment, the serial, network flag 80, apply flag
// 01, the command, response FF, the objects.
QString body(const QString &site, const QString &serial, const QString &command, const QString &objects)
{
    return "0101" + site + "FF" + serial + "8001" + command + "FF" + objects;
}

// The check code covers the body without the flags and is sent low byte first: a code of "12AB" is
// appended as "AB12".
QString withFlags(const QString &body)
{
    const QString crc = GetCRC16(body);
    return "7E" + body + crc.mid(2, 2) + crc.left(2) + "7E";
}

// The property query of the add-equipment window, asking for the Norvane ID Code only.
const QString kQuery = withFlags(body("78563412", "0100", "02", "1B2200" + QString(48, '0')));

} // namespace

class SerialBoosterTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void faults_data();
    void faults();
    void antennaLevels();
    void propertySet();
};

// The arguments are added to the common command line. faults() picks its extra checks by the row
// name, so renaming a row silently drops its check.
void SerialBoosterTest::faults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("split") << QStringList{"--split"};
    QTest::newRow("garbage") << QStringList{"--garbage"};
    QTest::newRow("delay") << QStringList{"--delay", "400"};
    QTest::newRow("silent") << QStringList{"--silent", "NV01-900001"};
}

void SerialBoosterTest::faults()
{
    QFETCH(QStringList, args);
    if (!QFileInfo(SimProcess::program()).isExecutable())
        QSKIP("talvex-sim is not built");
    QTemporaryDir dir;
    const QString path = dir.filePath("booster");
    SimProcess sim;
    QVERIFY2(sim.start(QStringList{"--site-interval", "0", "--serial", path} + args), qPrintable(sim.output));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    LineEnd line;
    QVERIFY(line.open(path));
    line.write(SendTransFormatBytes(kQuery));
    const QString fault = QTest::currentDataTag();

    if (fault == "silent") {
        QVERIFY2(sim.waitForLine("serial: silent, no answer", 10000), qPrintable(sim.output));
        QCoreApplication::processEvents();
        QCOMPARE(line.all(), QByteArray());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(line.frameComplete(), 10000);
    const QByteArray bytes = line.all();
    const qsizetype start = bytes.indexOf('\x7E');
    const QByteArray frame = bytes.mid(start, bytes.indexOf('\x7E', start + 1) - start + 1);
    const TOnePackRecord r = ResolveOnePackRecord(m_catalog, ReceiveTransFormat(BytesToHex(frame)));
    QCOMPARE(r.CrcCheckHex, QStringLiteral("%1%2")
                                .arg(r.CheckCode[1], 2, 16, QLatin1Char('0'))
                                .arg(r.CheckCode[0], 2, 16, QLatin1Char('0'))
                                .toUpper());
    QCOMPARE(r.ObjStr.left(6), QStringLiteral("1B2200"));
    QCOMPARE(QString::fromLatin1(HexToBytes(r.ObjStr.mid(6)).left(11)), QStringLiteral("NV01-900001"));

    QCOMPARE(start > 0, fault == "garbage"); // junk before the frame, never a flag
    if (fault == "split")
        QVERIFY2(line.reads.size() >= 2, "the answer came in one piece");
    if (fault == "delay")
        QVERIFY2(line.firstByteMs >= 400, qPrintable(QString::number(line.firstByteMs)));
}

void SerialBoosterTest::antennaLevels()
{
    SimLog::setQuiet(true);
    VirtualBooster b(m_catalog, QStringLiteral("NV01-ANT"), 1, 1, 0.0);
    const QString bands[] = {"0542", "0562", "0572", "0582"};
    QString query;
    for (const QString &c : bands)
        query += "04" + c.mid(2, 2) + c.left(2) + "00";
    QList<QList<int>> byPosition;
    for (int measure = 0; measure < 6; ++measure) {
        const QString answer = b.answer(b.commandFrame("02", query, uint16_t(measure)));
        const TOnePackRecord r = ResolveOnePackRecord(m_catalog, answer);
        CommPackList items = ResolveCommPack(m_catalog, r.ObjStr, "01");
        QList<int> levels;
        for (const auto &i : items) {
            QVERIFY2(i.ErrorHint().isEmpty(), qPrintable(i.ParamCode() + " " + i.ErrorHint()));
            levels << i.DestContent().toInt();
        }
        QCOMPARE(levels.size(), 4);
        for (int v : levels)
            QVERIFY(v < -64 && v > -120);
        byPosition << levels;
    }
    QCOMPARE(b.antennaPosition(), 6);
    // Five places in a round, each different, the third the strongest on every band.
    QCOMPARE(byPosition[5], byPosition[0]);
    for (int p = 0; p < 5; ++p) {
        for (int q = p + 1; q < 5; ++q)
            QVERIFY(byPosition[p] != byPosition[q]);
        if (p != 2)
            for (int band = 0; band < 4; ++band)
                QVERIFY(byPosition[2][band] > byPosition[p][band]);
    }
    // Other queries leave the position where it is.
    b.answer(b.commandFrame("02", "04030000", 9));
    QCOMPARE(b.antennaPosition(), 6);
}

void SerialBoosterTest::propertySet()
{
    SimLog::setQuiet(true);
    VirtualBooster b(m_catalog, QStringLiteral("NV01-PROP"), 1, 1, 0.0);
    // Station No., Control Center Port, IP Access.
    const QString query = withFlags(body("78563412", "0100", "02",
                                         "07010100000000"
                                         "0531010000"
                                         "04380100"));
    auto values = [&](const QString &answer) {
        QStringList out;
        const TOnePackRecord r = ResolveOnePackRecord(m_catalog, answer);
        for (qsizetype pos = 0; pos + 6 <= r.ObjStr.size();) {
            const int len = r.ObjStr.mid(pos, 2).toInt(nullptr, 16);
            out << r.ObjStr.mid(pos + 2, 4) + "=" + r.ObjStr.mid(pos + 6, 2 * len - 6);
            pos += 2 * len;
        }
        return out;
    };
    const QStringList before = values(b.answer(query));
    QCOMPARE(before.size(), 3);
    const QString site = before[0].mid(5);

    // A set addressed by the station number read back: new station, port and IP access.
    const QString set = withFlags(body(site, "0200", "03",
                                       "07010118134509"
                                       "0531017017"
                                       "04380100"));
    const QString applied = b.answer(set);
    QCOMPARE(ResolveOnePackRecord(m_catalog, applied).OperateFlag, QStringLiteral("03"));
    QCOMPARE(ResolveOnePackRecord(m_catalog, applied).ResponseFlag, QStringLiteral("00"));
    QCOMPARE(values(b.answer(query)), (QStringList{"0101=18134509", "3101=7017", "3801=00"}));

    // A bad check code changes nothing and is answered with the check-code error.
    QString broken = withFlags(body("18134509", "0300", "03", "0531017117"));
    broken.replace(broken.size() - 6, 2, broken.mid(broken.size() - 6, 2) == "00" ? "01" : "00");
    const TOnePackRecord refused = ResolveOnePackRecord(m_catalog, b.answer(broken));
    QCOMPARE(refused.ResponseFlag, QStringLiteral("04"));
    QCOMPARE(refused.ObjStr, QString());
    QCOMPARE(values(b.answer(query))[1], QStringLiteral("3101=7017"));
}

TALVEX_TEST_CLASS(SerialBoosterTest)
#include "SerialBoosterTest.moc"
