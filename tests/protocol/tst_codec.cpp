/*
 * Checks the step between a true frame, written as hex text, and the escaped bytes sent on the
 * wire: the CRC table and CRC text, the escaping on sending, its removal on receiving, and the
 * plain hex conversions. Fixed rows of input and expected text come from the _data slot of the
 * same name. The round trip sends random frames out and back instead, so the two directions are
 * also held against each other.
 */
#include "FrameCodec.h"
#include "ProtocolTests.h"
#include "PublicU.h"

#include <QRandomGenerator>
#include <QTest>

class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void crcTable();
    void getCrc16_data();
    void getCrc16();
    void getCrc16RefusesNonHex();
    void sendTransFormat_data();
    void sendTransFormat();
    void sendTransFormatBufferLimit_data();
    void sendTransFormatBufferLimit();
    void sendTransFormatRefusesNonHex();
    void receiveTransFormat_data();
    void receiveTransFormat();
    void escapeRoundTrip();
    void hexBytes();
};

void TestCodec::crcTable()
{
    QCOMPARE(Crc16Tab[0], uint16_t(0x0000));
    QCOMPARE(Crc16Tab[1], uint16_t(0x1021));
    QCOMPARE(Crc16Tab[2], uint16_t(0x2042));
    QCOMPARE(Crc16Tab[3], uint16_t(0x3063));
    QCOMPARE(Crc16Tab[255], uint16_t(0x1EF0));
    // Every entry against the plain bitwise register.
    for (int i = 0; i < 256; ++i) {
        // The register starts with the byte in its top half. For i = 1 the bit reaches 0x8000
        // after seven shifts and the eighth gives 0x1021, as in entry 1.
        uint16_t reg = 0;
        reg ^= uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? uint16_t((reg << 1) ^ 0x1021) : uint16_t(reg << 1);
        QCOMPARE(Crc16Tab[size_t(i)], reg);
    }
}

void TestCodec::getCrc16_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("crc");
    QTest::newRow("check value of 123456789")
        << QStringLiteral("313233343536373839") << QStringLiteral("31C3");
    QTest::newRow("empty") << QString() << QStringLiteral("0000");
    QTest::newRow("trailing odd digit ignored")
        << QStringLiteral("3132333435363738394") << QStringLiteral("31C3");
    // A lone digit makes no full pair, so the result is that of an empty text.
    QTest::newRow("single digit") << QStringLiteral("7") << QStringLiteral("0000");
    QTest::newRow("lower case") << QStringLiteral("7e5e") << GetCRC16(QStringLiteral("7E5E"));
    // Drops the start flag (2 digits) and the CRC with the end flag (6 digits), leaving the span
    // the CRC covers. The frame carries the CRC low byte first as 4880, while GetCRC16 writes
    // 8048.
    QTest::newRow("identification frame")
        << kIdentificationFrame.mid(2, kIdentificationFrame.size() - 8) << QStringLiteral("8048");
}

void TestCodec::getCrc16()
{
    QFETCH(QString, hex);
    QFETCH(QString, crc);
    QCOMPARE(GetCRC16(hex), crc);
}

void TestCodec::getCrc16RefusesNonHex()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, GetCRC16(QStringLiteral("01G2")));
    QVERIFY_THROWS_EXCEPTION(EConvertError, GetCRC16(QStringLiteral("01 2")));
}

void TestCodec::sendTransFormat_data()
{
    QTest::addColumn<QString>("trueFrame");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("flag and escape bytes inside")
        << QStringLiteral("7E015E7E027E") << QStringLiteral("7E015E5D5E7D027E");
    // The first and last bytes become 7E whatever they were: 5E and 01 are replaced, while the 7E
    // between them is inside and goes out as 5E7D.
    QTest::newRow("outer bytes replaced, not escaped")
        << QStringLiteral("5EAA7E01") << QStringLiteral("7EAA5E7D7E");
    QTest::newRow("lower case inside still escaped")
        << QStringLiteral("7e017e5e7e") << QStringLiteral("7E015E7D5E5D7E");
    QTest::newRow("flags only") << QStringLiteral("7E7E") << QStringLiteral("7E7E");
    QTest::newRow("empty gives bare flags") << QString() << QStringLiteral("7E7E");
    QTest::newRow("nothing to escape") << QStringLiteral("7E0102037E") << QStringLiteral("7E0102037E");
}

void TestCodec::sendTransFormat()
{
    QFETCH(QString, trueFrame);
    QFETCH(QString, escaped);
    uint8_t buf[SendBufSize];
    int len = -1;
    QCOMPARE(SendTransFormatBuf(trueFrame, buf, len), escaped);
    // len counts bytes on the wire, escapes included, so it is half the digits of the escaped
    // text.
    QCOMPARE(len, escaped.size() / 2);
    QCOMPARE(BytesToHex(buf, len), escaped);
    QCOMPARE(BytesToHex(SendTransFormatBytes(trueFrame)), escaped);
}

void TestCodec::sendTransFormatBufferLimit_data()
{
    QTest::addColumn<int>("insideBytes");
    QTest::addColumn<QString>("insideByte");
    QTest::addColumn<bool>("fits");
    // The two flags take 2 of the 2048 bytes, so 2046 + 2 fits exactly and 2047 + 2 does not. An
    // escaped byte takes two places: 1023 * 2 + 2 fits, 1024 * 2 + 2 does not.
    QTest::newRow("2046 plain inside bytes fill the buffer") << 2046 << QStringLiteral("01") << true;
    QTest::newRow("2047 plain inside bytes overflow") << 2047 << QStringLiteral("01") << false;
    QTest::newRow("1023 escaped bytes fill the buffer") << 1023 << QStringLiteral("7E") << true;
    QTest::newRow("1024 escaped bytes overflow") << 1024 << QStringLiteral("5E") << false;
}

void TestCodec::sendTransFormatBufferLimit()
{
    QFETCH(int, insideBytes);
    QFETCH(QString, insideByte);
    QFETCH(bool, fits);
    const QString frame = QStringLiteral("7E") + insideByte.repeated(insideBytes) + QStringLiteral("7E");
    // Guard bytes after the buffer must stay untouched whatever happens.
    uint8_t buf[SendBufSize + 16];
    memset(buf, 0xA5, sizeof buf);
    int len = -1;
    if (fits) {
        const QString out = SendTransFormatBuf(frame, buf, len);
        QCOMPARE(len, SendBufSize);
        QCOMPARE(out.size(), 2 * SendBufSize);
        QCOMPARE(buf[SendBufSize - 1], uint8_t(0x7E));
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, SendTransFormatBuf(frame, buf, len));
        // len was set to -1 above, so 0 shows that the refused call reset it.
        QCOMPARE(len, 0);
    }
    for (int i = SendBufSize; i < SendBufSize + 16; ++i)
        QCOMPARE(buf[i], uint8_t(0xA5));
}

void TestCodec::sendTransFormatRefusesNonHex()
{
    uint8_t buf[SendBufSize];
    int len = -1;
    QVERIFY_THROWS_EXCEPTION(EConvertError, SendTransFormatBuf(QStringLiteral("7E01XY7E"), buf, len));
    QVERIFY_THROWS_EXCEPTION(EConvertError, SendTransFormatBytes(QStringLiteral("7E01XY7E")));
}

void TestCodec::receiveTransFormat_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("trueFrame");
    QTest::newRow("both escapes") << QStringLiteral("7E015E5D5E7D027E") << QStringLiteral("7E015E7E027E");
    QTest::newRow("blanks between pairs")
        << QStringLiteral("7E 01  5E 7D 02 7E  ") << QStringLiteral("7E017E027E");
    // An escape before a byte other than 5D or 7D is dropped and the byte kept, so 5E41 gives 41.
    QTest::newRow("escape then other byte keeps the byte")
        << QStringLiteral("7E5E417E") << QStringLiteral("7E417E");
    QTest::newRow("escape at the very end dropped") << QStringLiteral("7E015E") << QStringLiteral("7E01");
    QTest::newRow("escape then blank then pair") << QStringLiteral("7E5E 7D7E") << QStringLiteral("7E7E7E");
    QTest::newRow("lower case escapes") << QStringLiteral("7e5e7d5e5d7e") << QStringLiteral("7E7E5E7E");
    // Unlike GetCRC16 and HexToBytes, receiving keeps half a pair at the end.
    QTest::newRow("odd trailing digit kept") << QStringLiteral("7E017") << QStringLiteral("7E017");
    QTest::newRow("empty") << QString() << QString();
}

void TestCodec::receiveTransFormat()
{
    QFETCH(QString, received);
    QFETCH(QString, trueFrame);
    QCOMPARE(ReceiveTransFormat(received), trueFrame);
}

void TestCodec::escapeRoundTrip()
{
    // Inside bytes drawn mostly from the two special values so that runs of escapes occur.
    QRandomGenerator rng(20240611);
    // The generator has a fixed seed, so a failing round comes back on the next run.
    const uint8_t specials[] = {0x5E, 0x7E, 0x5D, 0x7D};
    for (int round = 0; round < 300; ++round) {
        QByteArray inside(int(rng.bounded(0, 60)), Qt::Uninitialized);
        for (char &c : inside)
            c = char(rng.bounded(2) ? specials[rng.bounded(4)] : uint8_t(rng.bounded(256)));
        const QString frame = QStringLiteral("7E") + BytesToHex(inside) + QStringLiteral("7E");
        const QByteArray wire = SendTransFormatBytes(frame);
        // The two flags must be the only 7E bytes on the wire; one inside the frame could not be
        // told from a flag.
        QCOMPARE(wire.count(char(0x7E)), 2);
        QCOMPARE(ReceiveTransFormat(BytesToHex(wire)), frame);
    }
}

void TestCodec::hexBytes()
{
    // The explicit length keeps the leading zero byte, which would otherwise end the C string.
    QCOMPARE(HexToBytes(QStringLiteral("00ff7E")), QByteArray("\x00\xff\x7e", 3));
    QCOMPARE(HexToBytes(QStringLiteral("0A1")), QByteArray("\x0a", 1));
    QCOMPARE(BytesToHex(QByteArray("\x00\xab\x7e", 3)), QStringLiteral("00AB7E"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, HexToBytes(QStringLiteral("0g")));
}

TALVEX_TEST_CLASS(TestCodec)

#include "tst_codec.moc"
