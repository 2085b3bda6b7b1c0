/*
 * Fixes, row by row, the text shown for raw parameter values in hex and the hex made from typed
 * text, including the input that must be refused with EConvertError. A _data slot fills a table
 * and its partner fetches the columns by name and type, so a column changed in one has to be
 * changed in the other. Conversions look up names and unit factors in one catalog, loaded before
 * any table is built. Further slots check the helpers for floats, leading zeros, IP addresses and
 * range hints. The last slot compares the two ways of producing display text with each other.
 */
#include "Catalog.h"
#include "FrameCodec.h"
#include "ProtocolTests.h"
#include "ValueConvert.h"

#include <QTest>

// The slots share m_catalog, which initTestCase() fills. Some tables already read names from it
// while they are built, and that works because Qt Test calls initTestCase() first and gives up on
// the class if it fails.
class TestValueConvert : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void toDisplay_data();
    void toDisplay();
    void toValue_data();
    void toValue();
    void refused_data();
    void refused();
    void integerRange_data();
    void integerRange();
    void decimalPlaces_data();
    void decimalPlaces();
    void hexToFloat_data();
    void hexToFloat();
    void floatToHex();
    void hexDelLeft0_data();
    void hexDelLeft0();
    void parameterHint_data();
    void parameterHint();
    void parameterHintRefusesNonNumbers();
    void checkIPAddress_data();
    void checkIPAddress();
    void typeDescription();
    void appendDisplayAsValueToDisplay();
};

void TestValueConvert::initTestCase()
{
    QString error;
    QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
}

// Enumerated parameter of the shipped catalog used below: its first entry.
static QString firstEnumCode(const Catalog &catalog)
{
    // ParamType is compared as hex text, "31", not as a number. Codes whose enumeration is empty
    // are passed over, because they have no name that could be typed; if no code qualifies, the
    // result is an empty string.
    for (auto it = catalog.lstParamProperty.constBegin(); it != catalog.lstParamProperty.constEnd(); ++it) {
        if (it->ParamType == QLatin1String("31") && !catalog.lstCodeNameParam.value(it.key()).isEmpty())
            return it.key();
    }
    return QString();
}

// The alert column is the level the conversion has to report along with the text. In these rows it
// is 1 for states such as OFF, Disable, Alert and Bypass, 2 for Sleep and 0 for the rest.
void TestValueConvert::toDisplay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alert");

    QTest::newRow("00 source data") << 0x00 << "00"
                                    << "ABCD"
                                    << "ABCD" << 0;
    QTest::newRow("01 off") << 0x01 << "00"
                            << "00"
                            << "OFF" << 1;
    // A byte other than 00 counts as on, not just 01.
    QTest::newRow("01 on") << 0x01 << "00"
                           << "05"
                           << "ON" << 0;
    // The value is matched against the text 00, not against the number zero, so two zero bytes do
    // not match and show ON.
    QTest::newRow("01 compares one byte exactly") << 0x01 << "00"
                                                  << "0000"
                                                  << "ON" << 0;
    QTest::newRow("02 disable") << 0x02 << "00"
                                << "00"
                                << "Disable" << 1;
    // The two leading blanks belong to the text. toValue_data() expects the same text, blanks
    // included, to turn back into 00.
    QTest::newRow("03 normal keeps its blanks") << 0x03 << "00"
                                                << "00"
                                                << "  Normal" << 0;
    QTest::newRow("03 alert") << 0x03 << "00"
                              << "01"
                              << "  Alert" << 1;
    QTest::newRow("04 bypass") << 0x04 << "00"
                               << "01"
                               << "Bypass" << 1;
    QTest::newRow("07 losing lock") << 0x07 << "00"
                                    << "01"
                                    << "Losinglock" << 1;
    QTest::newRow("08 success") << 0x08 << "00"
                                << "00"
                                << "Success" << 0;
    QTest::newRow("09 active") << 0x09 << "00"
                               << "00"
                               << "Active" << 0;
    QTest::newRow("09 sleep") << 0x09 << "00"
                              << "01"
                              << "Sleep" << 2;
    // 00 and 01 have names of their own; 07 stands here for the remaining values, which fall
    // through to OFF.
    QTest::newRow("09 off") << 0x09 << "00"
                            << "07"
                            << "OFF" << 1;
    // The bytes are turned round and their hex digits are shown as they are: 78 56 34 12 reads
    // 12345678, with no conversion to decimal.
    QTest::newRow("10 station number") << 0x10 << "00"
                                       << "78563412"
                                       << "12345678" << 0;
    // Turned round, this is 00010000. Only the zeros in front go; the ones behind are part of the
    // number.
    QTest::newRow("10 leading zeros removed") << 0x10 << "00"
                                              << "00000100"
                                              << "10000" << 0;
    QTest::newRow("10 all zero") << 0x10 << "00"
                                 << "00000000"
                                 << "0" << 0;
    // F6 is 246 unsigned and 246 - 256 = -10 signed. The next row shows the same byte under the
    // unsigned type 12.
    QTest::newRow("11 negative") << 0x11 << "00"
                                 << "F6"
                                 << "-10" << 0;
    QTest::newRow("12 unsigned") << 0x12 << "00"
                                 << "F6"
                                 << "246" << 0;
    // Low byte first, FEFF is 0xFFFE, which is 65534 - 65536 = -2 as a signed 16-bit number.
    QTest::newRow("14 negative") << 0x14 << "00"
                                 << "FEFF"
                                 << "-2" << 0;
    QTest::newRow("16 little-endian") << 0x16 << "00"
                                      << "3412"
                                      << "4660" << 0;
    QTest::newRow("27 like 16") << 0x27 << "00"
                                << "FFFF"
                                << "65535" << 0;
    // Showing covers the full unsigned 32 bits, whereas a typed number of this type stops at
    // 2147483647; see integerRange_data().
    QTest::newRow("19 unsigned 32") << 0x19 << "00"
                                    << "FFFFFFFF"
                                    << "4294967295" << 0;
    // 0x2DD60240 is 769000000, and divided by 1000000 that is 769. The six decimals are the count
    // that decimalPlaces_data() expects for this factor.
    QTest::newRow("19 scaled MHz") << 0x19 << "67"
                                   << "4002D62D"
                                   << "769.000000" << 0;
    QTest::newRow("16 scaled by 10") << 0x16 << "A4"
                                     << "3412"
                                     << "466.0" << 0;
    // The raw number is divided by the factor, so a factor below one makes it larger: 5 / 0.01 =
    // 500.
    QTest::newRow("12 scaled by 0.01") << 0x12 << "63"
                                       << "05"
                                       << "500.0" << 0;
    // 255 / 255 = 1, shown with three decimals because 255 is not a power of ten.
    QTest::newRow("12 scaled by 255") << 0x12 << "64"
                                      << "FF"
                                      << "1.000" << 0;
    QTest::newRow("41 negative") << 0x41 << "00"
                                 << "FEFFFFFF"
                                 << "-2" << 0;
    // An eight-byte value is shown as long as its upper four bytes are zero. The next larger
    // number, 4294967296, is in the table of refusals.
    QTest::newRow("42 within 32 bits") << 0x42 << "00"
                                       << "FFFFFFFF00000000"
                                       << "4294967295" << 0;
    QTest::newRow("21 string") << 0x21 << "00"
                               << "41420000"
                               << "AB" << 0;
    // The blank in front and the line feed and zero byte behind are removed, but the carriage
    // return between A and B stays.
    QTest::newRow("21 blanks and controls trimmed") << 0x21 << "00"
                                                    << "20410D420A00"
                                                    << "A\rB" << 0;
    QTest::newRow("21 all zero") << 0x21 << "00"
                                 << "0000"
                                 << "" << 0;
    // The hex digits are the decimal digits of the date: byte 11 is day 11, not 17. The conversion
    // only has to put separators between them.
    QTest::newRow("22 date time") << 0x22 << "00"
                                  << "20240611083005"
                                  << "2024-06-11 08:30:05" << 0;
    QTest::newRow("23 address") << 0x23 << "00"
                                << "C0A80001"
                                << "192.168.0.1" << 0;
    QTest::newRow("24 mac") << 0x24 << "00"
                            << "001122AABBCC"
                            << "00-11-22-AA-BB-CC" << 0;
    // The expected name is taken from the catalog, so the row checks the way from byte to name and
    // does not depend on the wording.
    QTest::newRow("30 equipment type") << 0x30 << "00"
                                       << "01" << m_catalog.EquipmentTypeToName(1) << 0;
    QTest::newRow("30 unnamed type is empty") << 0x30 << "00"
                                              << "FE"
                                              << "" << 0;
    // Turned round, the bytes are 3F8CCCCD, the float nearest to 1.1. It is not exact in binary
    // and is rounded to two decimals.
    QTest::newRow("71 float 1.10") << 0x71 << "00"
                                   << "CDCC8C3F"
                                   << "1.10" << 0;
    // 4016147B is slightly above 2.345, so two decimals give 2.35.
    QTest::newRow("71 float 2.35") << 0x71 << "00"
                                   << "7B141640"
                                   << "2.35" << 0;
    // 12.5 is exact in binary and keeps its short text; no zero is added to fill two decimals.
    QTest::newRow("71 float 12.5") << 0x71 << "00"
                                   << "00004841"
                                   << "12.5" << 0;
    // Three digits are not whole bytes. Type 71 hands the value back unchanged here, while the
    // integer type 16 refuses an odd count.
    QTest::newRow("71 odd digits give raw value") << 0x71 << "00"
                                                  << "ABC"
                                                  << "ABC" << 0;
    QTest::newRow("unknown type shows hex") << 0x55 << "00"
                                            << "1234"
                                            << "1234" << 0;
}

void TestValueConvert::toDisplay()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(int, alert);
    // 99 is not an expected level in the table, so a conversion that leaves the alert unset fails,
    // even where 0 is expected.
    uint8_t level = 99;
    QCOMPARE(FromAscToNormal(m_catalog, QStringLiteral("0000"), value, type, level, unit), text);
    // QCOMPARE needs both sides of one type, so the uint8_t is widened to match the int column.
    QCOMPARE(int(level), alert);
}

// The len column is the size of the parameter in bytes. Most types fill it exactly, by padding or
// cutting; the rows below also show types that ignore it or give nothing.
void TestValueConvert::toValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");

    QTest::newRow("01 off") << 0x01 << "00" << 1 << "OFF"
                            << "00";
    // Only OFF gives 00. Unknown text is not refused for this type but counts as on.
    QTest::newRow("01 anything else") << 0x01 << "00" << 1 << "whatever"
                                      << "01";
    QTest::newRow("03 shown text with blanks gives 0") << 0x03 << "00" << 1 << "  Normal"
                                                       << "00";
    QTest::newRow("03 alert") << 0x03 << "00" << 1 << "  Alert"
                              << "01";
    QTest::newRow("08 failure") << 0x08 << "00" << 1 << "Failure"
                                << "01";
    QTest::newRow("09 sleep") << 0x09 << "00" << 1 << "Sleep"
                              << "01";
    // Typed OFF becomes 02, although 07 is shown as OFF too. Such a value therefore does not come
    // back as the byte it was.
    QTest::newRow("09 other") << 0x09 << "00" << 1 << "OFF"
                              << "02";
    QTest::newRow("10 station number") << 0x10 << "00" << 4 << "12345678"
                                       << "78563412";
    // The digits are filled with zeros in front to 2 * len, giving 00010000, and then the bytes
    // are turned round.
    QTest::newRow("10 padded") << 0x10 << "00" << 4 << "10000"
                               << "00000100";
    QTest::newRow("11 negative") << 0x11 << "00" << 1 << "-10"
                                 << "F6";
    // The type fixes the size here: one byte comes out although len asks for two.
    QTest::newRow("11 always one byte") << 0x11 << "00" << 2 << "-10"
                                        << "F6";
    QTest::newRow("12 unsigned") << 0x12 << "00" << 1 << "246"
                                 << "F6";
    QTest::newRow("14 negative") << 0x14 << "00" << 2 << "-2"
                                 << "FEFF";
    QTest::newRow("16 little-endian") << 0x16 << "00" << 2 << "4660"
                                      << "3412";
    // With the low byte first, the padding zero goes behind the 05.
    QTest::newRow("18 small number padded") << 0x18 << "00" << 2 << "5"
                                            << "0500";
    QTest::newRow("19 four bytes") << 0x19 << "00" << 4 << "2147483647"
                                   << "FFFFFF7F";
    // 769.5 * 1000000 = 769500000, which is 0x2DDDA360.
    QTest::newRow("19 scaled MHz") << 0x19 << "67" << 4 << "769.5"
                                   << "60A3DD2D";
    // The raw number would be 769000000.9. The fraction is cut, not rounded, so the result equals
    // that of 769 exactly.
    QTest::newRow("19 scaled truncates") << 0x19 << "67" << 4 << "769.0000009"
                                         << "4002D62D";
    QTest::newRow("16 scaled by 10") << 0x16 << "A4" << 2 << "466.0"
                                     << "3412";
    QTest::newRow("41 negative") << 0x41 << "00" << 4 << "-2"
                                 << "FEFFFFFF";
    // The sign has to fill all eight bytes; extending it over just 32 bits would leave the upper
    // four zero.
    QTest::newRow("42 negative over 64 bits") << 0x42 << "00" << 8 << "-1"
                                              << "FFFFFFFFFFFFFFFF";
    // 2 to the power of 32 sets the fifth byte. Typing accepts the full signed 64-bit range, while
    // toDisplay refuses this very value; see refused_data().
    QTest::newRow("42 beyond 32 bits") << 0x42 << "00" << 8 << "4294967296"
                                       << "0000000001000000";
    // Short text is filled with zero bytes up to len. The next row cuts text that is too long
    // without refusing it.
    QTest::newRow("21 string padded") << 0x21 << "00" << 4 << "AB"
                                      << "41420000";
    QTest::newRow("21 string cut") << 0x21 << "00" << 2 << "ABC"
                                   << "4142";
    // The typed word NULL stands for an empty string. Taken as ordinary text it would give 4E55.
    QTest::newRow("21 NULL means empty") << 0x21 << "00" << 2 << "NULL"
                                         << "0000";
    QTest::newRow("22 date time") << 0x22 << "00" << 7 << "2024-06-11 08:30:05"
                                  << "20240611083005";
    QTest::newRow("23 address") << 0x23 << "00" << 4 << "192.168.0.1"
                                << "C0A80001";
    // Blanks around the parts are dropped here, although CheckIPAddress() refuses an address that
    // starts with one.
    QTest::newRow("23 parts trimmed") << 0x23 << "00" << 4 << "10. 0 .0.255"
                                      << "0A0000FF";
    QTest::newRow("24 mac") << 0x24 << "00" << 6 << "00-11-22-AA-BB-CC"
                            << "001122AABBCC";
    QTest::newRow("30 equipment type") << 0x30 << "00" << 1 << m_catalog.EquipmentTypeToName(1) << "01";
    // Booster names repeat under type + 128; the entry first in table order wins.
    QTest::newRow("30 first entry of a shared name")
        << 0x30 << "00" << 1 << m_catalog.EquipmentTypeToName(130) << "82";
    // An unknown equipment name falls back to 00, unlike an unknown name of an enumerated
    // parameter, which is refused.
    QTest::newRow("30 unknown name") << 0x30 << "00" << 1 << "no such booster"
                                     << "00";
    QTest::newRow("71 float") << 0x71 << "00" << 4 << "1.1"
                              << "CDCC8C3F";
    // A shorter len keeps the low end of the float: the last two bytes of 3F8CCCCD are CCCD, sent
    // low byte first as CDCC.
    QTest::newRow("71 float two bytes") << 0x71 << "00" << 2 << "1.1"
                                        << "CDCC";
    // No bytes can be made for this type from typed text. The answer is an empty string, not an
    // exception, and the unknown type below behaves alike.
    QTest::newRow("00 gives no value") << 0x00 << "00" << 2 << "1234"
                                       << "";
    QTest::newRow("unknown type gives no value") << 0x55 << "00" << 2 << "1234"
                                                 << "";
}

void TestValueConvert::toValue()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(int, len);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(FromNormalToASC(m_catalog, QStringLiteral("0000"), text, type, unit, len), value);
}

// toDisplay selects the direction: true reads input as a raw value, false as typed text. The code
// column matters to the enumerated row, which needs a parameter that has names.
void TestValueConvert::refused_data()
{
    QTest::addColumn<bool>("toDisplay");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("input");

    // Taken from a parameter with a filled enumeration, so that the row fails on the unknown name
    // and not because there are no names at all.
    const QString enumCode = firstEnumCode(m_catalog);
    QTest::newRow("value not hex") << true << "0000" << 0x12 << "00"
                                   << "G1";
    QTest::newRow("empty number value") << true << "0000" << 0x16 << "00"
                                        << "";
    // Two digits make a byte, so three cannot be split into whole bytes.
    QTest::newRow("odd number value") << true << "0000" << 0x16 << "00"
                                      << "123";
    QTest::newRow("42 value beyond 32 bits") << true << "0000" << 0x42 << "00"
                                             << "0000000001000000";
    // The unit counts as scaled but the catalog gives no factor for it. Showing the unscaled
    // number would be wrong by an unknown factor, so it is refused.
    QTest::newRow("scaled unit without factor") << true << "0000" << 0x16 << "A5"
                                                << "0100";
    QTest::newRow("typed text not a number") << false << "0000" << 0x12 << "00"
                                             << "12a";
    QTest::newRow("19 typed above signed 32 bits") << false << "0000" << 0x19 << "00"
                                                   << "2147483648";
    QTest::newRow("16 typed below signed 32 bits") << false << "0000" << 0x16 << "00"
                                                   << "-2147483649";
    // This is one above 9223372036854775807, the largest signed 64-bit number.
    QTest::newRow("42 typed beyond 64 bits") << false << "0000" << 0x42 << "00"
                                             << "9223372036854775808";
    QTest::newRow("typed scaled unit without factor") << false << "0000" << 0x16 << "A5"
                                                      << "1";
    QTest::newRow("scaled text not a number") << false << "0000" << 0x19 << "67"
                                              << "abc";
    QTest::newRow("31 name not in the enumeration") << false << enumCode << 0x31 << "00"
                                                    << "no such value";
    QTest::newRow("23 address part above 255") << false << "0000" << 0x23 << "00"
                                               << "10.0.0.256";
    QTest::newRow("10 typed text not hex") << false << "0000" << 0x10 << "00"
                                           << "12G4";
    // Nine digits do not fit the 4 bytes, or eight digits, that refused() passes as len.
    QTest::newRow("10 typed text too long") << false << "0000" << 0x10 << "00"
                                            << "123456789";
    QTest::newRow("24 typed mac not hex") << false << "0000" << 0x24 << "00"
                                          << "00-11-22-AA-BB-CG";
    // The character has no one-byte code, and the row demands a refusal instead of a substitute
    // character.
    QTest::newRow("21 character without one-byte code") << false << "0000" << 0x21 << "00"
                                                        << "A\u4E2D";
    QTest::newRow("71 typed text not a number") << false << "0000" << 0x71 << "00"
                                                << "one";
}

void TestValueConvert::refused()
{
    QFETCH(bool, toDisplay);
    QFETCH(QString, code);
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(QString, input);
    // The level is there because the call needs it; after an exception it is not examined.
    uint8_t level = 0;
    if (toDisplay)
        QVERIFY_THROWS_EXCEPTION(EConvertError, FromAscToNormal(m_catalog, code, input, type, level, unit));
    else
        QVERIFY_THROWS_EXCEPTION(EConvertError, FromNormalToASC(m_catalog, code, input, type, unit, 4));
}

// An empty value column marks a row that must be refused, and then range holds the limits that the
// message has to name. For accepted rows the range is not looked at.
void TestValueConvert::integerRange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("len");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // empty: refused with the range
    QTest::addColumn<QString>("range");

    // Both ends convert; one raw step past either end is refused, nothing wraps.
    const auto bounds = [](const char *name, int type, const QString &unit, int len, const QString &low,
                           const QString &lowValue, const QString &high, const QString &highValue,
                           const QString &below, const QString &above, const QString &range) {
        // Qt's byte array makes the + below join texts; two plain char pointers cannot be added.
        const QByteArray n(name);
        QTest::newRow(n + " lowest") << type << unit << len << low << lowValue << range;
        QTest::newRow(n + " highest") << type << unit << len << high << highValue << range;
        QTest::newRow(n + " below") << type << unit << len << below << QString() << range;
        QTest::newRow(n + " above") << type << unit << len << above << QString() << range;
    };
    // One signed byte runs from -128, stored as 80, to 127, stored as 7F. The steps beyond, -129
    // and 128, would wrap to 7F and 80 if they were merely cut to a byte.
    bounds("11", 0x11, "00", 1, "-128", "80", "127", "7F", "-129", "128", "-128 to 127");
    bounds("12", 0x12, "00", 1, "0", "00", "255", "FF", "-1", "256", "0 to 255");
    bounds("14", 0x14, "00", 2, "-32768", "0080", "32767", "FF7F", "-32769", "32768", "-32768 to 32767");
    for (int type : {0x16, 0x17, 0x18, 0x27})
        bounds(QByteArray::number(type, 16), type, "00", 2, "0", "0000", "65535", "FFFF", "-1", "65536",
               "0 to 65535");
    // The largest value is FFFFFF7F, low byte first. Negative numbers are refused too, so typed
    // values cover half of what the four bytes can hold.
    bounds("19", 0x19, "00", 4, "0", "00000000", "2147483647", "FFFFFF7F", "-1", "2147483648",
           "0 to 2147483647");
    bounds("41", 0x41, "00", 4, "-2147483648", "00000080", "2147483647", "FFFFFF7F", "-2147483649",
           "2147483648", "-2147483648 to 2147483647");
    // The two outer numbers do not even fit a signed 64-bit integer, yet the refusal has to name
    // the range like any other and not call the text malformed.
    bounds("42", 0x42, "00", 8, "-9223372036854775808", "0000000000000080", "9223372036854775807",
           "FFFFFFFFFFFFFF7F", "-9223372036854775809", "9223372036854775808",
           "-9223372036854775808 to 9223372036854775807");
    // Scaled units: the range holds for the raw number, the message speaks in typed units.
    bounds("12 by 10", 0x12, "A4", 1, "0", "00", "25.5", "FF", "-0.1", "25.6", "0 to 25.5");
    bounds("11 by 10", 0x11, "A4", 1, "-12.8", "80", "12.7", "7F", "-12.9", "12.8", "-12.8 to 12.7");
    bounds("19 MHz", 0x19, "67", 4, "0", "00000000", "2147.483647", "FFFFFF7F", "-0.000001", "2147.483648",
           "0 to 2147.483647");
    // With the factor 0.01, one raw step is 100 typed units: 25500 gives 255, 25600 gives 256 and
    // -100 gives -1.
    bounds("12 by 0.01", 0x12, "63", 1, "0", "00", "25500", "FF", "-100", "25600", "0 to 25500");
    // 65535 / 255 = 257. The outer values are chosen to survive truncation: 257.004 * 255 =
    // 65536.02 becomes 65536, and -0.004 * 255 = -1.02 becomes -1.
    bounds("16 by 255", 0x16, "64", 2, "0", "0000", "257", "FFFF", "-0.004", "257.004", "0 to 257");
    // The typed number is truncated before the check.
    QTest::newRow("12 by 10 truncated into range") << 0x12 << "A4" << 1 << "25.59"
                                                   << "FF"
                                                   << "0 to 25.5";
    // Scaled, this is 1e36. Casting such a double to an integer has no defined result in C++, so
    // the row demands the normal range refusal.
    QTest::newRow("19 MHz far beyond 64 bits")
        << 0x19 << "67" << 4 << "1e30" << QString() << "0 to 2147.483647";
}

void TestValueConvert::integerRange()
{
    QFETCH(int, type);
    QFETCH(QString, unit);
    QFETCH(int, len);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, range);
    if (!value.isEmpty()) {
        QCOMPARE(FromNormalToASC(m_catalog, QStringLiteral("0000"), text, type, unit, len), value);
        return;
    }
    // Written out as try and catch because the text of the exception is compared, which
    // QVERIFY_THROWS_EXCEPTION cannot do. If nothing is thrown, QFAIL reports the hex that came
    // out.
    try {
        const QString sent = FromNormalToASC(m_catalog, QStringLiteral("0000"), text, type, unit, len);
        QFAIL(qPrintable(QStringLiteral("converted to %1").arg(sent)));
    } catch (const EConvertError &e) {
        QCOMPARE(e.text(), QStringLiteral("Out of range, range:") + range);
    }
}

// For 10, 100 and 1000000 the result is the number of zeros, so one raw step stays visible. 255
// and 150 are not powers of ten and get three decimals, the fraction 0.01 gets one, and 1 needs
// none.
void TestValueConvert::decimalPlaces_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<int>("decimals");
    QTest::newRow("10") << "10" << 1;
    QTest::newRow("100") << "100" << 2;
    QTest::newRow("1000000") << "1000000" << 6;
    QTest::newRow("255") << "255" << 3;
    QTest::newRow("0.01") << "0.01" << 1;
    QTest::newRow("1") << "1" << 0;
    QTest::newRow("150 is no power of ten") << "150" << 3;
}

void TestValueConvert::decimalPlaces()
{
    QFETCH(QString, factor);
    QFETCH(int, decimals);
    QCOMPARE(int(GetDecimalPlaces(factor)), decimals);
}

// The hex is written high byte first here, as FloatToHex() returns it. Type 71 values hold the
// same bytes the other way round: 3F8CCCCD here is CDCC8C3F there.
void TestValueConvert::hexToFloat_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.1 rounds to two decimals") << "3F8CCCCD" << 2 << "1.10";
    QTest::newRow("2.345 rounds half up") << "4016147B" << 2 << "2.35";
    QTest::newRow("short form kept") << "41480000" << 2 << "12.5";
    QTest::newRow("integer") << "40000000" << 2 << "2";
    // The nearest float is a little closer to zero than -2.35, so dropping digits would give
    // -2.34. Rounding has to work on the size of the number and keep the sign.
    QTest::newRow("negative rounds away from zero") << FloatToHex(-2.35f, 4) << 2 << "-2.35";
    // Rounding 9.996 to two decimals carries into a second integer digit, and the expected text
    // then has one decimal, not two.
    QTest::newRow("carry into a new digit") << FloatToHex(9.996f, 4) << 2 << "10.0";
    QTest::newRow("three decimals") << FloatToHex(0.1234f, 4) << 3 << "0.123";
    // The helper itself answers with an empty string. For the same kind of input,
    // FromAscToNormal() returns the raw digits.
    QTest::newRow("odd digits") << "3F8CCCC" << 2 << "";
}

void TestValueConvert::hexToFloat()
{
    QFETCH(QString, hex);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(HexToFloat(hex, decimals), text);
}

void TestValueConvert::floatToHex()
{
    QCOMPARE(FloatToHex(1.1f, 4), QStringLiteral("3F8CCCCD"));
    // The second argument is a byte count taken from the low end: 3F8CCCCD with 2 gives CCCD. The
    // next line takes the last byte of 41480000.
    QCOMPARE(FloatToHex(1.1f, 2), QStringLiteral("CCCD"));
    QCOMPARE(FloatToHex(12.5f, 1), QStringLiteral("00"));
    // A float has four bytes, so 5 cannot be filled and 0 would give nothing; both are refused.
    QVERIFY_THROWS_EXCEPTION(EConvertError, FloatToHex(1.0f, 5));
    QVERIFY_THROWS_EXCEPTION(EConvertError, FloatToHex(1.0f, 0));
}

// Zeros are removed only in front, so 00010200 keeps its last two. If nothing is left, or nothing
// was there, a single 0 is returned so that a number is still shown.
void TestValueConvert::hexDelLeft0_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("leading zeros") << "00010200"
                                   << "10200";
    QTest::newRow("all zeros") << "0000"
                               << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("trailing blank trimmed") << "0012 "
                                            << "12";
}

void TestValueConvert::hexDelLeft0()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(HexDelLeft0(in), out);
}

// In a rule, a semicolon closes every code in the list. A range is a row of clauses, each an
// operator, a colon, one or two numbers and a closing semicolon; one clause that holds is enough
// to accept a value. Equipment type 0 applies to any type.
static ParameterHintList makeRules()
{
    ParameterHintList rules;
    auto add = [&](const char *codes, uint8_t type, const char *range, const char *hint) {
        // The list owns its rules through unique pointers, hence the move below.
        auto r = std::make_unique<TParameterHintInfo>();
        r->ParameterCodeStr = QLatin1String(codes);
        r->EquipmentType = type;
        r->ValueRange = QLatin1String(range);
        r->HintContent = QLatin1String(hint);
        rules.push_back(std::move(r));
    };
    // This rule and the next share their codes. For type 19 the one made for it decides: 772.5
    // passes, though the any-type rule would reject it.
    add("0200;0201;", 19, ">=<=:769 775;", "range 769 to 775");
    add("0200;0201;", 0, ">=<=:100 200;", "any type 100 to 200");
    // The closing semicolon is left out on purpose. No clause is recognised, so even 1.5, which
    // lies between the numbers, is rejected.
    add("0300;", 0, ">=<=:1 2", "no clause");
    // Two clauses as alternatives: 11 passes the first and -5 the second, while 5 passes neither.
    add("0301;", 0, ">:10;<:0;", "outside 0 to 10");
    add("0302;", 0, "=:7;", "exactly 7");
    add("0303;", 0, "!=:7;", "not 7");
    add("0304;", 0, "><:1 3;", "open 1 to 3");
    add("0305;", 0, ">=<:1 3;", "half open 1 to 3");
    add("0306;", 0, "><=:1 3;", "half open 1 to 3 upper");
    add("0307;", 0, "<=:5;", "at most 5");
    add("0308;", 0, "~:5;", "unknown operator");
    return rules;
}

// An empty hint means the value is accepted; otherwise it is the text that must be reported on
// rejection.
void TestValueConvert::parameterHint_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("hint"); // empty: accepted

    QTest::newRow("low bound") << "0200" << 19 << "769"
                               << "";
    QTest::newRow("inside") << "0200" << 19 << "772.5"
                            << "";
    QTest::newRow("high bound") << "0201" << 19 << "775"
                                << "";
    QTest::newRow("below") << "0200" << 19 << "768.9"
                           << "range 769 to 775";
    QTest::newRow("above") << "0200" << 19 << "776"
                           << "range 769 to 775";
    // 256 + 19 = 275 has 19 in its low 8 bits, so the rule for type 19 applies.
    QTest::newRow("type by low 8 bits") << "0200" << 256 + 19 << "776"
                                        << "range 769 to 775";
    QTest::newRow("other type takes the any-type rule") << "0200" << 20 << "150"
                                                        << "";
    QTest::newRow("any-type rule rejects") << "0200" << 20 << "772"
                                           << "any type 100 to 200";
    QTest::newRow("code without rule") << "0999" << 19 << "1"
                                       << "";
    // 020 is the beginning of 0200, but the search includes the semicolon and 020; does not occur.
    // Without it, a short code would pick up a stranger's rule.
    QTest::newRow("code needs its separator") << "020" << 19 << "1"
                                              << "";
    QTest::newRow("range without separator rejects") << "0300" << 1 << "1.5"
                                                     << "no clause";
    QTest::newRow("first alternative") << "0301" << 1 << "11"
                                       << "";
    QTest::newRow("second alternative") << "0301" << 1 << "-5"
                                        << "";
    QTest::newRow("no alternative") << "0301" << 1 << "5"
                                    << "outside 0 to 10";
    QTest::newRow("equal as text") << "0302" << 1 << "7"
                                   << "";
    // The = operator compares characters, not numbers, so 7.0 differs from 7.
    QTest::newRow("equal compares text") << "0302" << 1 << "7.0"
                                         << "exactly 7";
    QTest::newRow("differs") << "0303" << 1 << "8"
                             << "";
    QTest::newRow("open range excludes bound") << "0304" << 1 << "3"
                                               << "open 1 to 3";
    QTest::newRow("half open includes low") << "0305" << 1 << "1"
                                            << "";
    // Of >=<, the first sign belongs to the lower number and the second to the upper: 1 is
    // included and 3 is not.
    QTest::newRow("half open excludes high") << "0305" << 1 << "3"
                                             << "half open 1 to 3";
    QTest::newRow("upper half open includes high") << "0306" << 1 << "3"
                                                   << "";
    QTest::newRow("at most") << "0307" << 1 << "5"
                             << "";
    QTest::newRow("unknown operator rejects") << "0308" << 1 << "5"
                                              << "unknown operator";
}

void TestValueConvert::parameterHint()
{
    QFETCH(QString, code);
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, hint);
    const ParameterHintList rules = makeRules();
    QString content = QStringLiteral("untouched");
    // The function returns true when the value is rejected, so the expected result is true exactly
    // where a hint is given.
    QCOMPARE(AnalysisParameterHint(rules, code, type, content, value), !hint.isEmpty());
    // The preset text shows that an accepted value leaves content as it was; callers cannot expect
    // it to be cleared.
    QCOMPARE(content, hint.isEmpty() ? QStringLiteral("untouched") : hint);
}

void TestValueConvert::parameterHintRefusesNonNumbers()
{
    const ParameterHintList rules = makeRules();
    QString content;
    // Text that is not a number is refused with an exception, separate from the true or false that
    // reports the range check.
    QVERIFY_THROWS_EXCEPTION(EConvertError, AnalysisParameterHint(rules, "0200", 19, content, "abc"));
    // The shipped rules, as loaded from the catalog.
    QVERIFY(!m_catalog.lstParameterHint1.empty());
    // False means accepted: 770 lies within 769 to 775. The call with 780 then has to fill content
    // with the hint from the catalog.
    QVERIFY(!AnalysisParameterHint(m_catalog.lstParameterHint1, "021F", 19, content, "770"));
    QVERIFY(AnalysisParameterHint(m_catalog.lstParameterHint1, "021F", 19, content, "780"));
    QCOMPARE(content, QStringLiteral("Out of range, range:769 to 775"));
}

// Valid means exactly four decimal parts from 0 to 255. A lone 0 is fine, but 010 is not, and
// neither are blanks or an empty last part.
void TestValueConvert::checkIPAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("top of range") << "10.0.0.255" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("part above 255") << "10.0.0.256" << false;
    QTest::newRow("leading zero") << "010.0.0.1" << false;
    QTest::newRow("three parts and a dot") << "10.0.0." << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << false;
    QTest::newRow("blank") << " 1.2.3.4" << false;
}

void TestValueConvert::checkIPAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CheckIPAddress(text), valid);
}

void TestValueConvert::typeDescription()
{
    QCOMPARE(ParamTypeDescription(0x00), QStringLiteral("Source Data"));
    QCOMPARE(ParamTypeDescription(0x09), QStringLiteral("uint1"));
    // The escape is the full-width tilde, which is part of the text. An ordinary ~ would not
    // compare equal.
    QCOMPARE(ParamTypeDescription(0x17),
             QStringLiteral("uint2 0\uFF5E65535  17:Work Channel 18:shift Frequency Channel"));
    QCOMPARE(ParamTypeDescription(0x42), QStringLiteral("uint8 -2^63\uFF5E2^63-1"));
    // A type without a description gives an empty string. That includes 31, although the
    // conversions know that type.
    QCOMPARE(ParamTypeDescription(0x31), QString());
    QCOMPARE(ParamTypeDescription(0x13), QString());
}

// Writing the display into a text gives what ValueToDisplay returns, alert level and refusal
// included, for every value type, plain and scaled units, and well- and ill-formed values.
void TestValueConvert::appendDisplayAsValueToDisplay()
{
    // Besides ordinary values of one to eight bytes, the list has an empty text, odd digit counts,
    // lower case, characters that are not hex, an inner blank and a value of ten bytes. Most types
    // thus meet both values they can show and values they must treat specially.
    const QStringList values{"",
                             "0",
                             "01",
                             "00",
                             "02",
                             "09",
                             "FF",
                             "ab",
                             "XY",
                             "000",
                             "7F000001",
                             "20414200",
                             "2041 20",
                             "0000",
                             "3412",
                             "FFFFFFFF",
                             "0000000000000000",
                             "FFFFFFFFFFFFFFFF",
                             "0102030405060708090A",
                             "20202020",
                             "00000080"};
    // Known and unknown types alike: 256 types, 3 units and 21 values make 16128 comparisons. They
    // run in one slot without data rows, so each message names its own combination.
    for (int type = 0; type < 0x100; ++type) {
        for (const QString &unit : {QStringLiteral("00"), QStringLiteral("61"), QStringLiteral("6Z")}) {
            // Worked out once per unit and given to both functions. It stands outside the try
            // blocks, so an exception here is not mistaken for a refused value.
            const UnitScaling scale = UnitScale(m_catalog, unit);
            for (const QString &value : values) {
                const QString where =
                    QStringLiteral("type %1 unit %2 value '%3'").arg(type, 0, 16).arg(unit, value);
                QString expected;
                uint8_t expectedAlert = 0;
                try {
                    expected =
                        ValueToDisplay(m_catalog, QStringLiteral("0101"), value, type, expectedAlert, scale);
                } catch (const EConvertError &e) {
                    // A refusal is turned into text, so that one comparison covers both outcomes,
                    // the wording of the exception included.
                    expected = QStringLiteral("error: ") + e.text();
                }
                // The writer starts on a text that is not empty, which shows that it appends and
                // leaves what was there alone.
                QString out = QStringLiteral("pre");
                QString got;
                uint8_t alert = 0;
                try {
                    TextWriter writer(out, 8);
                    AppendDisplay(m_catalog, writer, QStringLiteral("0101"), value, type, alert, scale);
                    // out is examined after finish(), when the writer has completed its text.
                    writer.finish();
                    QVERIFY2(out.startsWith(QLatin1String("pre")), qPrintable(where));
                    // Skips the three characters of pre, leaving just what was appended.
                    got = out.mid(3);
                } catch (const EConvertError &e) {
                    got = QStringLiteral("error: ") + e.text();
                    // After a refusal the level is not compared, so it is set to match. If just
                    // one of the two functions throws, the text comparison below still fails.
                    alert = expectedAlert;
                }
                QVERIFY2(got == expected,
                         qPrintable(where + QStringLiteral(": ") + got + QStringLiteral(" / ") + expected));
                QVERIFY2(alert == expectedAlert, qPrintable(where));
            }
        }
    }
}

TALVEX_TEST_CLASS(TestValueConvert)

#include "tst_valueconvert.moc"
