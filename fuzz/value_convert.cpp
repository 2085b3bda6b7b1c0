// Value conversion in both directions for every type code and unit code.
//
// Invariants beyond "no crash":
// - display -> value -> display gives the display text back, and value -> display -> value
//   the value, for the forms whose text says all of the value (integers, reversed hex,
//   addresses, strings) in unscaled units; the second conversion of a text the first one
//   produced never fails (integers shown above the signed 32-bit range are not taken back);
// - a scale factor's decimal count fits a 64-bit integer's digits (at most 20);
// - a single-precision number shown with at most p decimals has at most p of them.
//
// Input: type code, unit selector (0: none, else the unit code's two hex digits), value length
// in bytes, then the text, used as value hex text and as typed text.

#include "FuzzSupport.h"
#include "ParamType.h"
#include "PublicU.h"
#include "ValueConvert.h"

#include <limits>

namespace
{

const QString Code = QStringLiteral("0101");

bool roundTrips(const ParamTypeInfo &type)
{
    switch (type.form) {
    case ValueForm::Integer:
    case ValueForm::WideInteger:
    case ValueForm::ReversedHex:
    case ValueForm::IpAddress:
    case ValueForm::MacAddress:
    case ValueForm::String:
        return type.known;
    default:
        return false;
    }
}

QString toDisplay(const QString &value, int type, const QString &unit)
{
    uint8_t alert = 0;
    return FromAscToNormal(fuzzCatalog(), Code, value, type, alert, unit);
}

// The text the first conversion gave must convert again.
template <class F> QString again(F f, const QString &what)
{
    try {
        return f();
    } catch (const EConvertError &e) {
        invariantBroken("a converted text did not convert back", what + QStringLiteral(": ") + e.text());
    }
}

void valueFirst(const QString &value, int type, const QString &unit)
{
    const ParamTypeInfo &info = paramTypeInfo(type);
    QString shown;
    try {
        shown = toDisplay(value, type, unit);
    } catch (const EConvertError &) {
        return;
    }
    const int len = int(value.size() / 2);
    // Station numbers are short; longer ones pad with at most 15 zeros.
    const int maxLen = info.form == ValueForm::ReversedHex ? 8 : 64;
    if (!roundTrips(info) || value.size() % 2 || len < 1 || len > maxLen || shown == QLatin1String("NULL"))
        return;
    // Typed integers keep to the signed 32-bit range; larger ones are shown but not taken.
    if (info.isInteger() && shown.toLongLong() > std::numeric_limits<qint32>::max())
        return;
    const QString what = QStringLiteral("type %1 value '%2' shown '%3'").arg(type).arg(value, shown);
    const QString sent =
        again([&] { return FromNormalToASC(fuzzCatalog(), Code, shown, type, unit, len); }, what);
    const QString back =
        again([&] { return toDisplay(sent, type, unit); }, what + QStringLiteral(" sent ") + sent);
    // Hex digits are shown as received and sent in upper case.
    const bool hexForm = info.form == ValueForm::MacAddress || info.form == ValueForm::ReversedHex;
    FUZZ_REQUIRE(back.compare(shown, hexForm ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0,
                 what + QStringLiteral(" sent '") + sent + QStringLiteral("' back '") + back + '\'');
}

void textFirst(const QString &text, int type, const QString &unit, int len)
{
    const ParamTypeInfo &info = paramTypeInfo(type);
    QString sent;
    try {
        sent = FromNormalToASC(fuzzCatalog(), Code, text, type, unit, len);
    } catch (const EConvertError &) {
        return;
    }
    // Strings trim what they show, so only the shown text round trips (valueFirst). Wide
    // integers take typed numbers beyond the 32 bits they show.
    if (!roundTrips(info) || info.form == ValueForm::String || info.form == ValueForm::WideInteger ||
        (info.form == ValueForm::ReversedHex && len > 8))
        return;
    const QString what =
        QStringLiteral("type %1 len %2 text '%3' sent '%4'").arg(type).arg(len).arg(text, sent);
    const QString shown = again([&] { return toDisplay(sent, type, unit); }, what);
    const QString resent =
        again([&] { return FromNormalToASC(fuzzCatalog(), Code, shown, type, unit, len); }, what);
    FUZZ_REQUIRE(resent == sent,
                 what + QStringLiteral(" shown '") + shown + QStringLiteral("' resent ") + resent);
}

bool scaled(const QString &unit)
{
    try {
        return IsScaledUnit(unit);
    } catch (const EConvertError &) {
        return true;
    }
}

} // namespace

const bool fuzzLoadsCatalog = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int type = data[0];
    const QString unit = data[1] ? QString::asprintf("%02X", data[1]) : QString();
    const int len = 1 + data[2] % 32;
    const QString text = fuzzText(data + 3, size - 3);

    if (scaled(unit)) {
        // Scaled values round to the factor's decimals: both directions run, no round trip.
        try {
            toDisplay(text, type, unit);
        } catch (const EConvertError &) {
        }
        try {
            FromNormalToASC(fuzzCatalog(), Code, text, type, unit, len);
        } catch (const EConvertError &) {
        }
    } else {
        valueFirst(text, type, unit);
        textFirst(text, type, unit, len);
    }

    try {
        const int decimals = GetDecimalPlaces(text);
        FUZZ_REQUIRE(decimals <= 20, text + QStringLiteral(" gives ") + QString::number(decimals));
    } catch (const EConvertError &) {
    }

    const int p = data[2] % 7;
    try {
        const QString f = HexToFloat(text, p);
        const qsizetype dot = f.indexOf(QLatin1Char('.'));
        if (!f.contains(QLatin1Char('E')) && dot >= 0)
            FUZZ_REQUIRE(f.size() - dot - 1 <= p, text + QStringLiteral(" shown ") + f);
    } catch (const EConvertError &) {
    }
    return 0;
}
