/*
 * Pins how the number parsers treat extreme factor texts, lengths and float texts: each row names
 * the exact result expected or marks that the text must be refused. The rows share one catalog
 * loaded from the shipped data. The scaled-value rows overwrite a factor in it, so the factor map
 * is copied after loading and put back after each row. Where a table has a refusal marker, the
 * test body accepts EConvertError only in rows that carry it.
 */
#include "Catalog.h"
#include "ProtocolTests.h"
#include "ValueConvert.h"

#include <QTest>

// Number texts a damaged or hostile catalog can hold, through every parse that reads them. The
// sanitizer build turns undefined behaviour on any of these rows into a failure of its own.
class TestHostileNumbers : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    // The factor map as loaded. Qt containers share their data until one side is written, so
    // keeping this copy costs little.
    QHash<QString, QString> m_factors;

private slots:
    void initTestCase();
    void cleanup();
    void decimalPlaces_data();
    void decimalPlaces();
    void scaledThroughCatalog_data();
    void scaledThroughCatalog();
    void valueLength_data();
    void valueLength();
    void typedFloat_data();
    void typedFloat();
};

void TestHostileNumbers::initTestCase()
{
    QString error;
    // QVERIFY2 returns on failure, so the factors are copied only from a catalog that did load.
    QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
    m_factors = m_catalog.lstProportionalNameParam;
}

void TestHostileNumbers::cleanup()
{
    // Qt Test calls this after each data row, not just after each function, so a planted factor
    // cannot leak into the next row.
    m_catalog.lstProportionalNameParam = m_factors;
}

// decimals -1: the text is refused with EConvertError.
void TestHostileNumbers::decimalPlaces_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("decimals");
    // Powers of ten expect their exponent (100 gives 2, 10^18 gives 18), while this row and the
    // next expect the number of characters: 19 digits plus the minus sign make 20.
    QTest::newRow("lowest 64-bit integer, 20 characters") << "-9223372036854775808" << 20;
    QTest::newRow("highest 64-bit integer") << "9223372036854775807" << 19;
    QTest::newRow("10^18, the widest power of ten") << "1000000000000000000" << 18;
    QTest::newRow("10^19 does not fit") << "10000000000000000000" << -1;
    QTest::newRow("twenty nines") << "99999999999999999999" << -1;
    // 2^63 is one more than a signed 64-bit integer holds, whereas -2^63 in the next row is
    // exactly its lowest value. That is why only the positive text is refused.
    QTest::newRow("2^63 with a decimal point") << "9223372036854775808.0" << -1;
    QTest::newRow("-2^63 with a decimal point") << "-9223372036854775808.0" << 20;
    // Doubles just below 2^63 lie 1024 apart, so this is 2^63 - 1024, the last one that still
    // converts to a 64-bit integer.
    QTest::newRow("largest double below 2^63") << "9223372036854774784.0" << 19;
    QTest::newRow("exponent beyond 64 bits") << "1.0e30" << -1;
    QTest::newRow("twenty nines and a half") << "99999999999999999999.5" << -1;
    QTest::newRow("tiny fraction") << "0.000000000000000000001" << 1;
    QTest::newRow("negative fraction") << "-1.5" << 1;
    QTest::newRow("blanks around") << "  100  " << 2;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("lone point") << "." << -1;
    QTest::newRow("lone minus") << "-" << -1;
    QTest::newRow("not a number") << "nan" << -1;
    QTest::newRow("infinity with a point") << "inf.0" << -1;
    QTest::newRow("hex") << "0x10" << -1;
}

void TestHostileNumbers::decimalPlaces()
{
    QFETCH(QString, factor);
    QFETCH(int, decimals);
    try {
        const int got = GetDecimalPlaces(factor);
        // In a refusal row a normal return fails here as well, because a real count does not equal
        // -1.
        QCOMPARE(got, decimals);
    } catch (const EConvertError &e) {
        QVERIFY2(decimals == -1, qPrintable(e.text()));
    }
}

// A planted factor of unit 61 on the scaled type 19: the display and the typed value either
// convert or are refused with EConvertError; display "" stands for the refusal.
void TestHostileNumbers::scaledThroughCatalog_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("typed");
    // The stored bytes 01000000 are 1 with the low byte first, and 1 / 1000 shows as 0.001. The
    // other way, a typed 1 becomes 1 * 1000 = 0x3E8, written in four bytes as E8030000.
    QTest::newRow("ordinary factor") << "1000"
                                     << "0.001"
                                     << "E8030000";
    // 1 / -2^63 is about -1.084e-19, which at 20 decimal places rounds to the digits shown. Typing
    // 1 would give -2^63, far beyond four bytes, so only the display converts.
    QTest::newRow("20-character integer factor") << "-9223372036854775808"
                                                 << "-0.00000000000000000011"
                                                 << "";
    QTest::newRow("factor beyond 64 bits") << "99999999999999999999"
                                           << ""
                                           << "";
    QTest::newRow("factor 1e30 with a point") << "1.0e30"
                                              << ""
                                              << "";
    QTest::newRow("no number") << "ten"
                               << ""
                               << "";
}

void TestHostileNumbers::scaledThroughCatalog()
{
    QFETCH(QString, factor);
    QFETCH(QString, display);
    QFETCH(QString, typed);
    m_catalog.lstProportionalNameParam[QStringLiteral("61")] = factor;
    uint8_t alert = 0;
    try {
        QCOMPARE(FromAscToNormal(m_catalog, QStringLiteral("0000"), QStringLiteral("01000000"), 0x19, alert,
                                 QStringLiteral("61")),
                 display);
    } catch (const EConvertError &e) {
        QVERIFY2(display.isEmpty(), qPrintable(e.text()));
    }
    // A try block of its own, so that a refused display does not skip the typed direction; the two
    // can differ within one row.
    try {
        QCOMPARE(FromNormalToASC(m_catalog, QStringLiteral("0000"), QStringLiteral("1"), 0x19,
                                 QStringLiteral("61"), 4),
                 typed);
    } catch (const EConvertError &e) {
        QVERIFY2(typed.isEmpty(), qPrintable(e.text()));
    }
}

// The value length comes from the catalog's Len: digits -1 stands for the refusal.
void TestHostileNumbers::valueLength_data()
{
    QTest::addColumn<int>("len");
    QTest::addColumn<int>("digits");
    QTest::newRow("no bytes") << 0 << 0;
    QTest::newRow("one byte") << 1 << 2;
    // An object's length byte also counts itself and the two code bytes: 252 + 3 = 255 still fits,
    // 253 + 3 does not.
    QTest::newRow("largest a length byte allows") << 252 << 504;
    QTest::newRow("one more") << 253 << -1;
    QTest::newRow("largest int, its digits overflow") << 2147483647 << -1;
    // Doubled, this is 2147483648, one past the largest int, so a digit count worked out in int
    // before the range check would overflow.
    QTest::newRow("half of it, digits just overflow") << 1073741824 << -1;
    QTest::newRow("minus one") << -1 << -1;
    // Written as a subtraction because 2147483648 is not an int literal, and the value's type has
    // to match the int column.
    QTest::newRow("lowest int") << -2147483647 - 1 << -1;
}

void TestHostileNumbers::valueLength()
{
    QFETCH(int, len);
    QFETCH(int, digits);
    try {
        const QString value =
            FromNormalToASC(m_catalog, QStringLiteral("0000"), QStringLiteral("A"), 0x21, QString(), len);
        QCOMPARE(int(value.size()), digits);
        // With zero bytes there is no first character to look at; otherwise the text must begin
        // with 41, the code of "A".
        if (digits > 0)
            QVERIFY(value.startsWith(QLatin1String("41")));
    } catch (const EConvertError &e) {
        QVERIFY2(digits == -1, qPrintable(e.text()));
    }
}

// Typed numbers beyond single precision become its largest number or infinity, as the
// hardware rounds, instead of an undefined conversion.
void TestHostileNumbers::typedFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    // The expected bytes are the IEEE single with its low byte first: 1.5 is 0x3FC00000, so
    // 0000C03F. Likewise FFFF7F7F is the largest finite float and 0000807F is infinity.
    QTest::newRow("1.5") << "1.5"
                         << "0000C03F";
    QTest::newRow("largest float") << "3.4028234663852886e38"
                                   << "FFFF7F7F";
    QTest::newRow("a hair above, rounds down") << "3.4028235e38"
                                               << "FFFF7F7F";
    // Exactly midway between the largest float and the next step, 2^128. Ties go to the even
    // neighbour, which here means infinity; the row above lies under the midpoint and falls back.
    QTest::newRow("half a step above, rounds up") << "3.4028235677973366e38"
                                                  << "0000807F";
    QTest::newRow("1e39") << "1e39"
                          << "0000807F";
    QTest::newRow("-1e39") << "-1e39"
                           << "000080FF";
    QTest::newRow("largest double") << "1.7976931348623157e308"
                                    << "0000807F";
    QTest::newRow("below the smallest") << "1e-50"
                                        << "00000000";
}

void TestHostileNumbers::typedFloat()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    // No catch here: each row is expected to convert, so the table has no refusal marker.
    QCOMPARE(FromNormalToASC(m_catalog, QStringLiteral("0000"), text, 0x71, QString(), 4), value);
}

TALVEX_TEST_CLASS(TestHostileNumbers)
#include "tst_hostilenumbers.moc"
