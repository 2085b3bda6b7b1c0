// Every parameter of the shipped catalog: a value shown and typed back gives the same bytes.

#include "Catalog.h"
#include "ProtocolTests.h"
#include "ValueConvert.h"

#include <QTest>
#include <algorithm>

// Qt Test runs initTestCase() ahead of the _data slots, so the rows can be built from the loaded
// catalog; if it fails, the tests are not run at all. scaledTypedNumbers() covers what a shown
// value cannot: typed decimals whose raw number depends on how the product is rounded or cut.
class TestRoundTrip : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void everyCatalogParameter_data();
    void everyCatalogParameter();
    void scaledTypedNumbers_data();
    void scaledTypedNumbers();
};

namespace
{

// Sample values of a type over len bytes; empty when the type has no sample set here.
QStringList samples(const Catalog &catalog, const QString &code, int type, int len)
{
    // Two hex digits make one byte, so the pattern is repeated to at least 2 * len digits and cut
    // there: 78563412 over 3 bytes gives 785634.
    const auto fill = [len](const char *bytePattern) {
        QString v;
        while (v.size() < 2 * len)
            v += QLatin1String(bytePattern);
        return v.left(2 * len);
    };
    switch (type) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
        return {"00", "01"};
    case 0x09:
        return {"00", "01", "02"};
    case 0x10:
        return {fill("00"), fill("78563412"), fill("01")};
    case 0x11:
        // As a signed byte, 80 is the lowest value, -128, and F6 is -10.
        return {"00", "7F", "80", "F6"};
    case 0x12:
        return {"00", "01", "FF"};
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x27:
        // Low byte first: 3412 is 0x1234, or 4660. FFFF is -1 for the signed type 14 and 65535 for
        // the others.
        return {"0000", "3412", "FFFF", "0100"};
    case 0x19:
        // Typed numbers stop at the signed 32-bit limit.
        return {"00000000", "4002D62D", "FFFFFF7F", "01000000", "3F42DF2D"};
    case 0x21:
        // The text AB-1 followed by zero bytes; a 2-byte parameter gets just AB.
        return {fill("00"), (QStringLiteral("41422D31") + fill("00")).left(2 * len)};
    case 0x23:
        return {"C0A80001", "00000000", "FFFFFFFF"};
    case 0x24:
        return {"001122AABBCC"};
    case 0x31: {
        QStringList values;
        // The part of an entry before # is its decimal number, so 10 becomes the byte 0A.
        for (const QString &entry : catalog.lstCodeNameParam.value(code))
            values << QStringLiteral("%1")
                          .arg(entry.section(QLatin1Char('#'), 0, 0).toInt(), 2, 16, QLatin1Char('0'))
                          .toUpper();
        return values;
    }
    default:
        // everyCatalogParameter() fails on an empty list, so a type new to the catalog has to be
        // given samples above.
        return {};
    }
}

} // namespace

void TestRoundTrip::initTestCase()
{
    QString error;
    QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
}

void TestRoundTrip::everyCatalogParameter_data()
{
    QTest::addColumn<QString>("code");
    QStringList codes = m_catalog.lstParamProperty.keys();
    // Sorting keeps the row order the same from run to run, whatever order keys() gives.
    std::sort(codes.begin(), codes.end());
    for (const QString &code : codes)
        QTest::newRow(qPrintable(code)) << code;
}

void TestRoundTrip::everyCatalogParameter()
{
    QFETCH(QString, code);
    const TParameterRecord rec = m_catalog.lstParamProperty.value(code);
    bool ok = false;
    const int type = rec.ParamType.toInt(&ok, 16);
    QVERIFY(ok);
    // Len is hex text and counts three bytes more than the value has: "07" gives 4.
    const int len = rec.Len.toInt(&ok, 16) - 3;
    QVERIFY(ok && len > 0);
    // This has to return before samples() is called, which finds no entries for such a code and
    // would make the test fail.
    if (type == 0x31 && m_catalog.lstCodeNameParam.value(code).isEmpty()) {
        // No enumeration: nothing to show, and no text to type.
        uint8_t alert = 0;
        QCOMPARE(FromAscToNormal(m_catalog, code, QStringLiteral("01"), type, alert, rec.ParamUnit),
                 QString());
        QCOMPARE(int(alert), 1);
        QVERIFY_THROWS_EXCEPTION(EConvertError,
                                 FromNormalToASC(m_catalog, code, QString(), type, rec.ParamUnit, len));
        return;
    }
    const QStringList values = samples(m_catalog, code, type, len);
    QVERIFY2(!values.isEmpty(), qPrintable(QStringLiteral("no samples for type %1").arg(rec.ParamType)));

    const bool scaled = IsScaledUnit(rec.ParamUnit);
    // Without a factor neither direction can be computed, so both must refuse and there is no
    // round trip to check.
    if (scaled && m_catalog.GetProportional(rec.ParamUnit).isEmpty()) {
        uint8_t alert = 0;
        QVERIFY_THROWS_EXCEPTION(EConvertError,
                                 FromAscToNormal(m_catalog, code, values[0], type, alert, rec.ParamUnit));
        QVERIFY_THROWS_EXCEPTION(
            EConvertError, FromNormalToASC(m_catalog, code, QStringLiteral("1"), type, rec.ParamUnit, len));
        return;
    }
    for (const QString &value : values) {
        uint8_t alert = 0;
        const QString text = FromAscToNormal(m_catalog, code, value, type, alert, rec.ParamUnit);
        const QString back = FromNormalToASC(m_catalog, code, text, type, rec.ParamUnit, len);
        // If entries 1 and 3 have the same name, 3 comes back as 1, so the bytes may differ and
        // the shown texts are compared instead.
        if (type == 0x31) {
            // Two entries may share a name: the first one's number comes back.
            uint8_t again = 0;
            QCOMPARE(FromAscToNormal(m_catalog, code, back, type, again, rec.ParamUnit), text);
        } else {
            QCOMPARE(back, value);
        }
    }
}

void TestRoundTrip::scaledTypedNumbers_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    // Decimal texts that are not exact in binary still give the intended raw number
    // (5.7 * 10 is 56.99999999999999 in binary).
    QTest::newRow("5.7 by 10") << 0x16 << "A4" << 2 << "5.7"
                               << "3900";
    // 0.29 * 100 is just under 29 in binary; plain truncation would give 28, byte 1C.
    QTest::newRow("0.29 by 100") << 0x12 << "62" << 1 << "0.29"
                                 << "1D";
    QTest::newRow("1.13 by 100") << 0x16 << "62" << 2 << "1.13"
                                 << "7100";
    QTest::newRow("769.3 MHz") << 0x19 << "67" << 4 << "769.3"
                               << "2096DA2D";
    // 769.0000019 by 1000000 is 769000001.9; the fraction is dropped and 769000001 is 0x2DD60241,
    // sent low byte first.
    QTest::newRow("extra decimals truncated") << 0x19 << "67" << 4 << "769.0000019"
                                              << "4102D62D";
    // -12.9 becomes -12, byte F4. Rounding down would give -13, byte F3.
    QTest::newRow("negative truncated toward zero") << 0x11 << "A4" << 1 << "-1.29"
                                                    << "F4";
}

void TestRoundTrip::scaledTypedNumbers()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(int, len);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QCOMPARE(FromNormalToASC(m_catalog, QStringLiteral("0200"), typed, type, unit, len), value);
}

TALVEX_TEST_CLASS(TestRoundTrip)

#include "tst_roundtrip.moc"
