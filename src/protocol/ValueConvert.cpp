/*
 * Converts parameter values between their hex text and the text an operator reads or types,
 * steered by the ParamTypeInfo of the data type. For display, UnitScale works out a unit's factor
 * first, and ValueToDisplay or AppendDisplay then applies it; the two have to agree on the text,
 * the second writing it straight into a TextWriter. FromNormalToASC goes the other way: it scales
 * the typed number, checks it and lays out the bytes. Refusals leave through fail as
 * EConvertError, except that UnitScale stores its error for the display step.
 * AnalysisParameterHint tests typed values against range rules.
 */
#include "ValueConvert.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "HexDigit.h"
#include "ParamType.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

constexpr char kHexDigits[] = "0123456789ABCDEF";

[[noreturn]] void fail(const QString &message)
{
    throw EConvertError(message);
}

// An empty text passes here, unlike in parseHex.
void requireHex(const QString &s)
{
    for (QChar c : s) {
        if (hexDigit(c) < 0)
            fail(QStringLiteral("'%1' is not a valid hexadecimal value").arg(s));
    }
}

// The byte pairs of s in the opposite order (little-endian value to number high byte first).
QString reversePairs(const QString &s)
{
    // Odd lengths have to be refused before the loop: it handles two characters at a time, and the
    // last step would run past both buffers.
    if (s.size() % 2 != 0)
        fail(QStringLiteral("'%1' is not a whole number of bytes").arg(s));
    const qsizetype n = s.size();
    QString out(n, Qt::Uninitialized);
    const QChar *d = s.constData();
    QChar *o = out.data();
    // Pairs change places but the two digits inside a pair do not: "123456" becomes "563412".
    for (qsizetype i = 0; i < n; i += 2) {
        o[n - 2 - i] = d[i];
        o[n - 1 - i] = d[i + 1];
    }
    return out;
}

struct HexNumber {
    quint64 value = 0;
    bool wide = false; // more than 64 bits of significant digits
};

HexNumber parseHex(const QString &s)
{
    if (s.isEmpty())
        fail(QStringLiteral("'' is not a valid hexadecimal number"));
    HexNumber n;
    for (QChar c : s) {
        const int v = hexDigit(c);
        if (v < 0)
            fail(QStringLiteral("'%1' is not a valid hexadecimal number").arg(s));
        // Bits in the top digit are about to be shifted out, so the value no longer holds the
        // whole number. Leading zeros never set the flag, however many there are.
        if (n.value >> 60)
            n.wide = true;
        n.value = (n.value << 4) | quint64(v);
    }
    return n;
}

double parseDouble(const QString &s)
{
    // Plain integers, the usual display text, skip the locale parser.
    const QString t = s.trimmed();
    const qsizetype n = t.size();
    // Fifteen characters keep v below 10^15, which neither overflows qint64 nor loses digits as a
    // double. A lone "-", a "+" sign, a decimal point or an exponent falls through to the locale
    // parser, which accepts or refuses the text.
    if (n > 0 && n <= 15) {
        const QChar *d = t.constData();
        qsizetype i = d[0] == QLatin1Char('-') ? 1 : 0;
        qint64 v = 0;
        bool digits = i < n;
        for (; i < n && digits; ++i) {
            const char16_t c = d[i].unicode();
            digits = c >= u'0' && c <= u'9';
            v = v * 10 + (c - u'0');
        }
        if (digits)
            return d[0] == QLatin1Char('-') ? -double(v) : double(v);
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        fail(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

qint64 parseInteger(const QString &s)
{
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok, 10);
    if (!ok)
        fail(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

// Upper-case hex of v with at least digits digits.
QString hexPadded(quint64 v, int digits)
{
    // Filled from the end: 64 bits give at most 16 digits, at indexes 16 down to 1. The do loop
    // runs once even for 0, so that "0" comes out. digits is only a minimum; 0x1AB with 2 digits
    // stays "1AB".
    char buf[17];
    int n = 0;
    do {
        buf[16 - n++] = kHexDigits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    QString out;
    out.reserve(qMax(n, digits));
    for (int i = n; i < digits; ++i)
        out += QLatin1Char('0');
    for (int i = 16 - n + 1; i <= 16; ++i)
        out += QLatin1Char(buf[i]);
    return out;
}

QString hexByte(uint v)
{
    return hexPadded(v, 2);
}

QString scaleFactor(const Catalog &catalog, const QString &unit)
{
    const QString factor = catalog.GetProportional(unit);
    if (factor.isEmpty())
        fail(QStringLiteral("Unit %1 has no scale factor").arg(unit));
    return factor;
}

// True when v is the one byte "0" + last (the one-byte flags compare exactly).
inline bool isByte(const QString &v, char16_t last)
{
    return v.size() == 2 && v[0] == u'0' && v[1] == last;
}

// The number of a little-endian value (low byte first), as the reversed text reads it.
HexNumber parseHexLE(const QString &v)
{
    if (v.isEmpty())
        fail(QStringLiteral("'' is not a valid hexadecimal number"));
    if (v.size() % 2 != 0)
        fail(QStringLiteral("'%1' is not a whole number of bytes").arg(v));
    const QChar *d = v.constData();
    HexNumber n;
    // Reads from the last pair to the first, so "3412" gives 0x1234 without building the reversed
    // string.
    for (qsizetype i = v.size() - 2; i >= 0; i -= 2) {
        const int hi = hexDigit(d[i]);
        const int lo = hexDigit(d[i + 1]);
        if (hi < 0 || lo < 0)
            fail(QStringLiteral("'%1' is not a valid hexadecimal number").arg(v));
        // Same test as in parseHex, but a whole byte is shifted out per step, hence the top 8
        // bits.
        if (n.value >> 56)
            n.wide = true;
        n.value = (n.value << 8) | quint64((hi << 4) | lo);
    }
    return n;
}

// How a scaled unit turns the typed number into the raw one; factor 1 for plain units.
struct TypedScale {
    double factor = 1;
    // An empty text marks a plain unit; typedBound then prints the raw bound as it is.
    QString factorText;
};

// A raw bound in the operator's units: the typed number nearest to it that still converts
// (truncation toward zero decides), with the unit's decimals and no trailing zeros.
QString typedBound(qint64 raw, const TypedScale &scale, bool upper)
{
    if (scale.factorText.isEmpty())
        return QString::number(raw);
    const int decimals = GetDecimalPlaces(scale.factorText);
    const double unit = std::pow(10.0, decimals);
    // The bound counted in units of the last shown decimal. With factor "100" there are two
    // decimals, so raw 32767 gives 32767 steps and the text "327.67".
    double steps = double(raw) / scale.factor * unit;
    const double nearest = std::nearbyint(steps);
    // Division in binary can land just beside a whole step; without this snap, floor or ceil would
    // move the bound by one full step. Real fractions go inward: with factor "3" and one decimal,
    // an upper bound of 100 is 333.3 steps and reads "33.3".
    if (std::fabs(steps - nearest) <= 1e-9 * std::max(1.0, std::fabs(steps)))
        steps = nearest;
    else
        steps = upper ? std::floor(steps) : std::ceil(steps);
    QString text = QString::number(steps / unit, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A zero bound divided by a negative factor is a negative zero, which would print with its
    // sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Worded like the catalog's range hints, so the operator meets one form of refusal.
[[noreturn]] void failRange(const ParamTypeInfo &type, const TypedScale &scale)
{
    // Dividing by a negative factor turns the order round: raw 0 to 255 with factor -1 is typed as
    // -255 to 0.
    const bool flip = scale.factor < 0;
    fail(QStringLiteral("Out of range, range:%1 to %2")
             .arg(typedBound(flip ? type.max : type.min, scale, false),
                  typedBound(flip ? type.min : type.max, scale, true)));
}

bool isWholeNumberText(const QString &s)
{
    // Tells a whole number too large for qint64 from text that is no number, so that the first
    // gets the range message and the second the format message.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re.match(s.trimmed()).hasMatch();
}

QString integerToValue(const QString &text, const ParamTypeInfo &type, int digits, const TypedScale &scale)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok) {
        if (isWholeNumberText(text))
            failRange(type, scale); // beyond 64 bits
        fail(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    // The range check has to come before the narrowing below, which would otherwise wrap an
    // oversized number into a valid-looking one.
    if (v < type.min || v > type.max)
        failRange(type, scale);
    // Negative numbers of the narrower types in 32-bit two's complement; only the low digits stay.
    const quint64 bits = type.bytes == 8 ? quint64(v) : quint64(quint32(qint32(v)));
    // For -2 with four digits kept, the 32-bit pattern FFFFFFFE is cut to "FFFE" and goes out low
    // byte first as "FEFF". A single byte has nothing to reverse.
    const int keep = type.integerDigits();
    const QString hex = hexPadded(bits, digits).right(keep);
    return keep > 2 ? reversePairs(hex) : hex;
}

QByteArray valueBytes(const QString &v)
{
    if (v.size() % 2 != 0)
        fail(QStringLiteral("'%1' is not a whole number of bytes").arg(v));
    return HexToBytes(v);
}

QString latin1Trimmed(const QByteArray &bytes)
{
    // Strips blanks and control characters at both ends, including the zero bytes FromNormalToASC
    // pads with; those inside stay. The uchar cast matters, as codes from 0x80 up could be
    // negative as char and would be stripped too.
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && uchar(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && uchar(bytes[end - 1]) <= ' ')
        --end;
    return QString::fromLatin1(bytes.constData() + begin, end - begin);
}

// The state a one-byte value names: "00", "01" ... for all but the last, which takes the rest.
int stateIndex(const ParamTypeInfo &type, const QString &v)
{
    // With three states, "00" gives 0, "01" gives 1 and anything else, even an empty value, gives
    // 2. The result is used as an index, so a States type needs at least one state.
    for (int i = 0; i + 1 < type.stateCount; ++i) {
        if (isByte(v, char16_t(u'0' + i)))
            return i;
    }
    return type.stateCount - 1;
}

// The low bytes of a little-endian integer, sign-extended when the type is signed.
qint64 integerOf(const ParamTypeInfo &type, const QString &v)
{
    const quint64 n = parseHexLE(v).value;
    const int bits = 8 * type.bytes;
    // Bytes beyond the type's width are dropped. The 64-bit case is kept apart because shifting a
    // 64-bit number by 64 is undefined.
    const quint64 low = bits >= 64 ? n : n & ((quint64(1) << bits) - 1);
    // With 16 bits, "FEFF" reads as 0xFFFE; its top bit is set, so 0x10000 is taken off and -2
    // remains.
    if (type.isSigned && bits < 64 && (low >> (bits - 1)) != 0)
        return qint64(low) - qint64(quint64(1) << bits);
    return qint64(low);
}

// A value of the wide integer type, which shows at most 32 bits.
qint64 wideIntegerOf(const QString &v)
{
    const HexNumber n = parseHexLE(v);
    // Both tests are needed: a nine-byte value can have lost its high byte and look small, which
    // only the wide flag shows.
    if (n.wide || n.value > std::numeric_limits<quint32>::max())
        fail(QStringLiteral("Value %1 does not fit 32 bits").arg(v));
    return qint64(n.value);
}

// Short display texts over shared chunks: one allocation serves many values of a busy answer,
// each text a counted view ending in a zero (a change to one detaches it as usual).
class TextChunks
{
public:
    QString take(const char *latin1, qsizetype n)
    {
        // One extra character is counted for the closing zero. An abandoned chunk stays alive as
        // long as a text taken from it does.
        if (n + 1 > m_left)
            newChunk(std::max<qsizetype>(n + 1, kChunkChars));
        QChar *at = m_next;
        for (qsizetype i = 0; i < n; ++i)
            at[i] = QLatin1Char(latin1[i]);
        at[n] = QChar(0);
        m_next += n + 1;
        m_left -= n + 1;
        QString::DataPointer &dp = m_chunk.data_ptr();
        // The new QString adopts a reference without adding one, so it is counted here first.
        // Because m_chunk holds its own reference, the count stays above one while the chunk is
        // being filled, and changing a text copies it instead of writing over its neighbours.
        dp.d_ptr()->ref();
        return QString(QString::DataPointer(dp.d_ptr(), reinterpret_cast<char16_t *>(at), n));
    }

private:
    // Small, as a text made by appending to one of these keeps room for its offset in the chunk.
    static constexpr qsizetype kChunkChars = 256;
    void newChunk(qsizetype chars)
    {
        m_chunk = QString(chars, Qt::Uninitialized);
        // Fetched while the chunk has a single owner. Calling data() again after texts were handed
        // out would detach m_chunk and copy it, leaving m_next in the old buffer.
        m_next = m_chunk.data();
        m_left = chars;
    }
    QString m_chunk;
    QChar *m_next = nullptr;
    qsizetype m_left = 0;
};

QString chunkText(const char *latin1, qsizetype n)
{
    // One set per thread, as take moves its position without a lock. The texts hold references of
    // their own and can outlive the thread.
    thread_local TextChunks chunks;
    return chunks.take(latin1, n);
}

// Decimal text of n, small numbers without an allocation of their own.
QString displayNumber(qint64 n)
{
    if (n >= -128 && n <= 255)
        return NumberText(n);
    // The longest qint64 takes 20 characters with its sign, plus the closing zero.
    char buf[24];
    const int len = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
    return chunkText(buf, len);
}

// Gives the text before any scaling. Only States and Enumeration write alert, so the caller has to
// set it to 0 beforehand. An empty result can mean that there is nothing to show, and
// ValueToDisplay decides what stands in for it.
QString displayOf(const Catalog &catalog, const QString &code, const QString &v, const ParamTypeInfo &type,
                  uint8_t &alert)
{
    switch (type.form) {
    case ValueForm::Raw:
        return v;
    case ValueForm::States: {
        const ParamTypeState &state = type.states[size_t(stateIndex(type, v))];
        alert = state.alert;
        return staticText(state.shown);
    }
    case ValueForm::ReversedHex:
        // Checked here because reversePairs looks only at the length, not at the digits.
        requireHex(v);
        return HexDelLeft0(reversePairs(v));
    case ValueForm::Integer:
        return displayNumber(integerOf(type, v));
    case ValueForm::WideInteger:
        return displayNumber(wideIntegerOf(v));
    case ValueForm::String:
        return latin1Trimmed(valueBytes(v));
    case ValueForm::DateTime:
        // Cut by position, without a check: "20240131235959" becomes "2024-01-31 23:59:59", and a
        // shorter value leaves parts empty between the separators.
        return v.mid(0, 4) + QLatin1Char('-') + v.mid(4, 2) + QLatin1Char('-') + v.mid(6, 2) +
               QLatin1Char(' ') + v.mid(8, 2) + QLatin1Char(':') + v.mid(10, 2) + QLatin1Char(':') +
               v.mid(12, 2);
    case ValueForm::IpAddress: {
        const QByteArray bytes = valueBytes(v);
        QString out;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i)
                out += QLatin1Char('.');
            out += QString::number(uchar(bytes[i]));
        }
        return out;
    }
    case ValueForm::MacAddress: {
        requireHex(v);
        QString out;
        for (qsizetype i = 0; i < v.size(); i += 2) {
            if (i)
                out += QLatin1Char('-');
            out += v.mid(i, 2);
        }
        return out;
    }
    case ValueForm::EquipmentType: {
        // Read high byte first, unlike the Integer forms. Numbers beyond int give an empty text
        // instead of a wrapped lookup.
        const quint64 n = parseHex(v).value;
        return n <= quint64(std::numeric_limits<int>::max()) ? catalog.EquipmentTypeToName(int(n))
                                                             : QString();
    }
    case ValueForm::Enumeration: {
        const quint64 n = parseHex(v).value;
        // The code doubles as the alert level, cut to its low byte, and is set even when no name
        // is found for it.
        alert = uint8_t(n);
        return n <= quint64(std::numeric_limits<int>::max()) ? catalog.CodeToParamName(code, int(n))
                                                             : QString();
    }
    case ValueForm::Float:
        // An odd length gives an empty text here rather than the error reversePairs would raise.
        return v.size() % 2 ? QString() : HexToFloat(reversePairs(v), 2);
    }
    return v;
}

// Text of the general notation with 15 significant digits.
QString generalText(double v)
{
    QString s = QString::number(v, 'g', 15);
    // HexToFloat looks for the capital E to recognise an exponent, so this replacement has to stay
    // in step with it.
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

// Toward zero, except that a product a hair off a whole number (2147.483647 * 1000000 lands
// just below 2147483647 in binary) is that whole number.
double truncateScaled(double product)
{
    const double nearest = std::nearbyint(product);
    // The tolerance grows with the number but is at least 1e-12. So 1.15 * 100, which is slightly
    // below 115 in binary, gives 115, while 114.9 still gives 114. NaN and infinity fail the test
    // and pass through trunc unchanged.
    if (std::fabs(product - nearest) <= 1e-12 * std::max(1.0, std::fabs(product)))
        return nearest;
    return std::trunc(product);
}

// The conversion of a double beyond float's range is undefined; written out, it rounds as the
// hardware does: to the largest float up to half a step above it, to infinity beyond.
float toFloat(double v)
{
    constexpr double max = std::numeric_limits<float>::max();
    constexpr double roundsToInfinity = 0x1.ffffffp127; // max plus half of its last step
    // Infinity and NaN skip this branch; the plain conversion below is defined for them.
    if (std::isfinite(v) && std::fabs(v) > max) {
        const double clamped = std::fabs(v) >= roundsToInfinity ? HUGE_VAL : max;
        return float(std::copysign(clamped, v));
    }
    return float(v);
}

// The display of a well-formed value of a byte form written into out; false, with nothing
// written, for any other value (the general way then words the error).
bool appendPlain(TextWriter &out, const ParamTypeInfo &type, const QString &v)
{
    if (type.form != ValueForm::ReversedHex && type.form != ValueForm::String &&
        type.form != ValueForm::IpAddress)
        return false;
    // 512 digits are exactly the 256 bytes the buffer holds. All digits are checked before the
    // writer is touched, so a refusal leaves the output as it was.
    const qsizetype n = v.size();
    if (n == 0 || n % 2 != 0 || n > 512)
        return false;
    uint8_t bytes[256];
    const QChar *d = v.constData();
    for (qsizetype i = 0; i < n; i += 2) {
        const int hi = hexDigit(d[i]);
        const int lo = hexDigit(d[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i / 2] = uint8_t((hi << 4) | lo);
    }
    const qsizetype count = n / 2;
    switch (type.form) {
    case ValueForm::ReversedHex: {
        // Pairs last first, without leading zeros; "0" when nothing is left.
        char16_t *at = out.room(n);
        // "3400" is laid out as "0034", then moved left over its zeros to "34"; the writer is
        // advanced only by what remains.
        qsizetype k = 0;
        for (qsizetype i = n - 2; i >= 0; i -= 2) {
            at[k++] = d[i].unicode();
            at[k++] = d[i + 1].unicode();
        }
        qsizetype zeros = 0;
        while (zeros < k && at[zeros] == u'0')
            ++zeros;
        if (zeros == k) {
            at[0] = u'0';
            out.advance(1);
        } else {
            std::copy(at + zeros, at + k, at);
            out.advance(k - zeros);
        }
        return true;
    }
    case ValueForm::String: {
        qsizetype begin = 0;
        qsizetype end = count;
        while (begin < end && bytes[begin] <= ' ')
            ++begin;
        while (end > begin && bytes[end - 1] <= ' ')
            --end;
        // A blank text is left to ValueToDisplay, which for some types shows the value itself
        // instead.
        if (begin == end)
            return false;
        char16_t *at = out.room(end - begin);
        for (qsizetype i = begin; i < end; ++i)
            *at++ = char16_t(bytes[i]);
        out.advance(end - begin);
        return true;
    }
    case ValueForm::IpAddress: {
        // Room for three digits and a dot per byte; the first byte has no dot, so this is always
        // enough.
        char16_t *start = out.room(4 * count);
        char16_t *at = start;
        for (qsizetype i = 0; i < count; ++i) {
            if (i)
                *at++ = u'.';
            const uint b = bytes[i];
            if (b >= 100)
                *at++ = char16_t(u'0' + b / 100);
            // Tested on the whole byte, not on the tens digit, so the inner zero of 105 is written
            // too.
            if (b >= 10)
                *at++ = char16_t(u'0' + b / 10 % 10);
            *at++ = char16_t(u'0' + b % 10);
        }
        out.advance(at - start);
        return true;
    }
    default:
        return false;
    }
}

// The scaled display of a raw number into buf (64 characters); its length, -1 when too long.
int scaledText(char *buf, double raw, const UnitScaling &scale)
{
    // Raw 1234 with factor 100 and two decimals gives "12.34". snprintf returns the length it
    // would have needed, so 64 or more means that the text in buf was cut and must not be used.
    const int n = std::snprintf(buf, 64, "%.*f", scale.decimals, raw / scale.factor);
    return n < 0 || n >= 64 ? -1 : n;
}

} // namespace

QString NumberText(qint64 n)
{
    // Texts over static storage: copies of raw-data strings share nothing and count nothing.
    struct Table {
        // Five characters fit the longest text, "-128", and its closing zero; the zero fill
        // supplies that terminator for each entry.
        char16_t chars[384][5] = {};
        std::array<QString, 384> texts;
        Table()
        {
            for (int i = 0; i < 384; ++i) {
                const QByteArray digits = QByteArray::number(i - 128);
                for (qsizetype k = 0; k < digits.size(); ++k)
                    chars[i][k] = char16_t(digits[k]);
                // The strings point into chars of this same object, so a Table must not be copied
                // or moved after construction.
                texts[size_t(i)] =
                    QString::fromRawData(reinterpret_cast<const QChar *>(chars[i]), digits.size());
            }
        }
    };
    static const Table table;
    return n >= -128 && n <= 255 ? table.texts[size_t(n + 128)] : QString::number(n);
}

// The unit code is hexadecimal: "60" has no scale, while "61" and above do. An empty code counts
// as a plain unit, and one that is not hexadecimal raises an error.
bool IsScaledUnit(const QString &Proportional)
{
    if (Proportional.trimmed().isEmpty())
        return false;
    return parseHex(Proportional.trimmed()).value > 0x60;
}

// Keeps a failure in the result instead of raising it, so a bad unit stops only the values that
// really need the scale. scaled is set last; after a failure it is still false and error holds the
// text.
UnitScaling UnitScale(const Catalog &catalog, const QString &Proportional)
{
    UnitScaling scale;
    try {
        if (!IsScaledUnit(Proportional))
            return scale;
        const QString factor = scaleFactor(catalog, Proportional);
        scale.decimals = GetDecimalPlaces(factor);
        scale.factor = parseDouble(factor);
        scale.scaled = true;
    } catch (const EConvertError &e) {
        scale.error = e.text();
    }
    return scale;
}

// The order of the checks decides the outcome: types that take no scale return before the unit's
// error is looked at, and an empty display returns the raw value before any number is parsed from
// it. Only then does a stored scale error stop the conversion.
QString ValueToDisplay(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                       int DataType, uint8_t &AlertLevel, const UnitScaling &Scale)
{
    const ParamTypeInfo &type = paramTypeInfo(DataType);
    AlertLevel = 0;
    QString display = displayOf(catalog, Code, ParamSetValue, type, AlertLevel);
    if (!type.scaled)
        return display;
    if (display.isEmpty() && !type.emptyIsText)
        return ParamSetValue;
    if (!Scale.error.isEmpty())
        fail(Scale.error);
    if (Scale.scaled) {
        char buf[64];
        // The scaled form reads the display text back as a number, so a text that is not numeric
        // raises an error here.
        const int n = scaledText(buf, parseDouble(display), Scale);
        // Numbers too long for the buffer take the slower QString way, with the same decimals.
        if (n < 0)
            return QString::number(parseDouble(display) / Scale.factor, 'f', Scale.decimals);
        return chunkText(buf, n);
    }
    return display;
}

// Has to write what ValueToDisplay returns and set the same alert level. The quick ways cover
// states, plain byte forms and whole numbers; what they decline is passed to ValueToDisplay, so
// its rules for empty texts and errors still hold. A change to the display rules belongs in both.
void AppendDisplay(const Catalog &catalog, TextWriter &Out, const QString &Code, const QString &ParamSetValue,
                   int DataType, uint8_t &AlertLevel, const UnitScaling &Scale)
{
    const ParamTypeInfo &type = paramTypeInfo(DataType);
    // A display text that no scale touches (a scaled one that is empty shows the value instead).
    const bool unscaled = !type.scaled || (Scale.error.isEmpty() && !Scale.scaled);
    if (type.form == ValueForm::States && unscaled) {
        const ParamTypeState &state = type.states[size_t(stateIndex(type, ParamSetValue))];
        // An empty state text of a scalable type is not written here: the call further down
        // reaches ValueToDisplay, which may show the raw value in its place.
        if (!type.scaled || !state.shown.isEmpty()) {
            AlertLevel = state.alert;
            Out.append(state.shown);
            return;
        }
    }
    if (!type.isInteger()) {
        AlertLevel = 0;
        if (!unscaled || !appendPlain(Out, type, ParamSetValue))
            Out.append(ValueToDisplay(catalog, Code, ParamSetValue, DataType, AlertLevel, Scale));
        return;
    }
    // Whole numbers, most values of an answer, go in without a text of their own.
    AlertLevel = 0;
    // Decoding comes before the scale error is looked at, as in ValueToDisplay, so a bad value is
    // reported ahead of a bad unit.
    const qint64 v =
        type.form == ValueForm::Integer ? integerOf(type, ParamSetValue) : wideIntegerOf(ParamSetValue);
    char buf[64];
    if (type.scaled) {
        if (!Scale.error.isEmpty())
            fail(Scale.error);
        // The limits below match the 15 characters of parseDouble's short way, with the minus sign
        // counted as one of them.
        if (Scale.scaled) {
            // Exact below 15 digits, as the display text would be read back; beyond, read it back.
            const double number = v > -1e14 && v < 1e15 ? double(v) : parseDouble(QString::number(v));
            const int n = scaledText(buf, number, Scale);
            if (n < 0)
                Out.append(QString::number(number / Scale.factor, 'f', Scale.decimals));
            else
                Out.appendLatin1(buf, n);
            return;
        }
    }
    // Decimal digits from the end of buf.
    quint64 rest = v < 0 ? 0 - quint64(v) : quint64(v);
    // The magnitude was taken in unsigned arithmetic because the lowest qint64 has no positive
    // counterpart. Twenty digits at most and a sign fit easily in buf.
    char *at = buf + sizeof buf;
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (v < 0)
        *--at = '-';
    Out.appendLatin1(at, buf + sizeof buf - at);
}

// Works out the unit's scale on each call. For many values of one unit, call UnitScale once and
// pass its result to ValueToDisplay.
QString FromAscToNormal(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                        int DataType, uint8_t &AlertLevel, const QString &Proportional)
{
    return ValueToDisplay(catalog, Code, ParamSetValue, DataType, AlertLevel,
                          UnitScale(catalog, Proportional));
}

// Turns typed text into value hex of Len bytes where the form pads or cuts to a length. With
// factor "100", "12.34" becomes 1234, or 04D2, and a two-byte integer gives "D204". Raw values
// cannot be typed and give an empty string.
QString FromNormalToASC(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                        int DataType, const QString &Proportional, int Len)
{
    // One length byte counts the object: its value has at most 255 - 3 bytes. A catalog Len
    // of any other size would also overflow the digit count below.
    if (Len < 0 || Len > 0xFF - 3)
        fail(QStringLiteral("A value has 0 to 252 bytes, not %1").arg(Len));
    const ParamTypeInfo &type = paramTypeInfo(DataType);
    QString text = ParamSetValue;
    TypedScale scale;
    if (IsScaledUnit(Proportional)) {
        scale.factorText = scaleFactor(catalog, Proportional);
        scale.factor = parseDouble(scale.factorText);
        // Typing multiplies by the factor where display divides by it. truncateScaled keeps binary
        // noise from turning a typed 1.15 into 114 instead of 115.
        const double raw = truncateScaled(parseDouble(text) * scale.factor);
        // Within qint64, so that the conversion below is defined.
        if (!(raw >= -0x1p63 && raw < 0x1p63)) {
            if (type.isInteger())
                failRange(type, scale);
            fail(QStringLiteral("'%1' is out of range").arg(ParamSetValue));
        }
        // The scaled number goes on as text, so that the forms below parse scaled and plain input
        // in the same way.
        text = QString::number(qint64(raw));
    }
    const int digits = 2 * Len;

    switch (type.form) {
    case ValueForm::Raw:
        return QString();
    case ValueForm::States: {
        const QString t = text.trimmed();
        // The search stops at the last state, so a text that matches none of the earlier ones is
        // coded as the last, just as stateIndex reads values.
        int n = 0;
        while (n + 1 < type.stateCount && t != type.states[size_t(n)].typed)
            ++n;
        return hexPadded(uint(n), digits);
    }
    case ValueForm::Integer:
    case ValueForm::WideInteger:
        return integerToValue(text, type, digits, scale);
    case ValueForm::ReversedHex: {
        QString t = text.trimmed().toUpper();
        requireHex(t);
        // Zeros have to go in front before the reversal: with Len 2, "1a" becomes "001A" and then
        // "1A00". Padded afterwards, it would read back as 0x1A00.
        if (t.size() < digits)
            t.prepend(QString(qMin<qsizetype>(15, digits - t.size()), QLatin1Char('0')));
        if (t.size() > digits)
            fail(QStringLiteral("'%1' is longer than %2 digits").arg(text).arg(digits));
        return reversePairs(t);
    }
    case ValueForm::String: {
        QString hex;
        // The word NULL stands for no text and leaves only the zero bytes added below.
        if (text != QLatin1String("NULL")) {
            hex.reserve(text.size() * 2);
            for (QChar c : text) {
                if (c.unicode() > 0xFF)
                    fail(QStringLiteral("'%1' holds a character that has no one-byte code").arg(text));
                hex += hexByte(c.unicode());
            }
        }
        // Text is filled up on the right and cut at Len without an error: "AB" gives "41420000"
        // for Len 4 and "41" for Len 1.
        if (hex.size() < digits)
            hex += QString(digits - hex.size(), QLatin1Char('0'));
        return hex.left(digits);
    }
    case ValueForm::DateTime: {
        // Digits are taken by position, so the separators may be any single characters;
        // "2024-01-31 23:59:59" gives "20240131235959". The check sees hex digits only, not
        // whether the date exists.
        const QString out = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2) + text.mid(11, 2) +
                            text.mid(14, 2) + text.mid(17, 2);
        requireHex(out);
        return out;
    }
    case ValueForm::IpAddress: {
        QString out;
        for (const QString &part : text.split(QLatin1Char('.'))) {
            const qint64 v = parseInteger(part);
            if (v < 0 || v > 255)
                fail(QStringLiteral("'%1' is not a valid address part").arg(part));
            out += hexByte(uint(v));
        }
        return out;
    }
    case ValueForm::MacAddress: {
        const QString out = text.split(QLatin1Char('-')).join(QString()).toUpper();
        requireHex(out);
        return out;
    }
    case ValueForm::EquipmentType:
        return hexByte(uint(catalog.NameToEquipmentType(text)));
    case ValueForm::Enumeration: {
        const int n = catalog.ParamNameToCode(Code, text);
        if (n < 0)
            fail(QStringLiteral("'%1' is not a value of parameter %2").arg(text, Code));
        return hexByte(uint(n));
    }
    case ValueForm::Float:
        // FloatToHex writes the high byte first, so 1.0 with Len 4 is "3F800000" and leaves here
        // as "0000803F".
        return reversePairs(FloatToHex(toFloat(parseDouble(text)), Len));
    }
    return QString();
}

// Derives the number of decimals to show from a scale factor. A power of ten gives its exponent,
// so "100" gives 2; other whole factors give their digit count, so "250" gives 3. With a decimal
// point, the whole part plus one is counted: "2.5" becomes 3 and gives 1.
uint8_t GetDecimalPlaces(const QString &s)
{
    const QString t = s.trimmed();
    qint64 v;
    if (!t.contains(QLatin1Char('.'))) {
        v = parseInteger(t);
    } else {
        const double whole = std::trunc(parseDouble(t));
        // The largest double below 2^63 leaves room for the + 1; NaN fails the test too.
        if (!(whole >= -0x1p63 && whole < 0x1p63))
            fail(QStringLiteral("'%1' is not a usable scale factor").arg(s));
        v = qint64(whole) + 1;
    }
    const int d = int(QString::number(v).size());
    if (t.startsWith(QLatin1Char('1')) && v > 0) {
        // A positive qint64 has at most 19 digits, so the power stays within 10^18.
        quint64 power = 1;
        for (int i = 1; i < d; ++i)
            power *= 10;
        // With a leading 1, only an exact power of ten divides evenly: 100 % 100 is 0, but 150 %
        // 100 is 50 and keeps its three digits.
        if (quint64(v) % power == 0)
            return uint8_t(d - 1);
    }
    return uint8_t(d);
}

// Takes the high byte first, so "3FC00000" gives "1.5"; callers holding a low-byte-first value
// reverse it beforehand. p is the number of decimals kept, and missing decimals are not filled
// with zeros.
QString HexToFloat(const QString &s, int p)
{
    if (s.size() % 2 != 0)
        return QString();
    const QByteArray bytes = HexToBytes(s);
    unsigned char mem[4] = {0, 0, 0, 0};
    // Fills from the last byte, the lowest one, which relies on a little-endian host. Short input
    // leaves the high bytes zero, and of longer input only the last four bytes count.
    for (qsizetype i = 0; i < 4 && i < bytes.size(); ++i)
        mem[i] = uchar(bytes[bytes.size() - 1 - i]);
    float f;
    std::memcpy(&f, mem, sizeof f);

    QString text = generalText(double(f));
    // Cutting by position would take off the exponent, so such a text is returned whole.
    if (text.contains(QLatin1Char('E')))
        return text;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    const qsizetype keep = dot + 1 + p; // characters up to the last kept decimal
    // Holds one digit more than is kept, and that digit decides the rounding. With p 2,
    // "2.34500002861023" is cut to "2.345"; adding 0.01 gives "2.355", which is cut to "2.35".
    const QString cut = text.left(keep + 1);
    if (cut.size() == keep + 1 && cut.back() >= QLatin1Char('5') && cut.back() <= QLatin1Char('9')) {
        // Half away from zero; the sign decides the direction of the step.
        const double step = std::pow(10.0, -p);
        const double v = parseDouble(cut);
        text = generalText(v < 0 ? v - step : v + step);
    }
    // Cut at the first text's decimal point, so a carry into a new digit keeps one decimal less.
    return text.left(keep);
}

// Writes the k lowest bytes of the float, highest of them first, on a little-endian host. Only k =
// 4 carries the sign and exponent.
QString FloatToHex(float f, int k)
{
    if (k < 1 || k > 4)
        fail(QStringLiteral("A float value has 1 to 4 bytes, not %1").arg(k));
    unsigned char mem[4];
    std::memcpy(mem, &f, sizeof mem);
    QString out;
    out.reserve(2 * k);
    for (int i = k - 1; i >= 0; --i)
        out += hexByte(mem[i]);
    return out;
}

// "0010" gives "10", while an empty text or one of zeros alone gives "0", so the result is never
// empty.
QString HexDelLeft0(const QString &HexStr)
{
    qsizetype i = 0;
    while (i < HexStr.size() && HexStr[i] == QLatin1Char('0'))
        ++i;
    const QString rest = HexStr.mid(i).trimmed();
    return rest.isEmpty() ? QStringLiteral("0") : rest;
}

// Returns true when the value is refused, with the hint in ContentStr. False means that it was
// accepted or that no rule applies, and ContentStr is then left alone.
bool AnalysisParameterHint(const ParameterHintList &lstParameterHint, const QString &ParameterCode,
                           int EquipmentType, QString &ContentStr, const QString &NumValue)
{
    // The closing semicolon keeps a code from matching the start of a longer one in the rule's
    // list.
    const QString key = ParameterCode + QLatin1Char(';');
    const uint8_t type = uint8_t(EquipmentType & 0xFF);
    const TParameterHintInfo *rule = nullptr;
    for (const auto &r : lstParameterHint) {
        // The first match wins, so the order of the list matters. A rule with type 0 applies to
        // all equipment, and one placed early hides a more specific rule behind it.
        if (r->ParameterCodeStr.contains(key) && (r->EquipmentType == 0 || r->EquipmentType == type)) {
            rule = r.get();
            break;
        }
    }
    if (!rule)
        return false;

    bool accepted = false;
    QString range = rule->ValueRange;
    // Clauses are alternatives, and one that holds is enough: "<:10;>=<:20 30;" accepts 5 and 20
    // but refuses 15 and 30. Each clause needs its closing semicolon to be read; a range without
    // one accepts nothing.
    while (!accepted && range.contains(QLatin1Char(';'))) {
        const QString clause = range.left(range.indexOf(QLatin1Char(';')));
        const qsizetype colon = clause.indexOf(QLatin1Char(':'));
        const QString op = colon < 0 ? QString() : clause.left(colon);
        const QString operand = clause.mid(colon + 1).trimmed();
        QString low = operand;
        QString high;
        // Two-sided operators take their bounds from one operand parted by a blank, "20 30" giving
        // 20 and 30.
        if (const qsizetype blank = operand.indexOf(QLatin1Char(' ')); blank >= 0) {
            low = operand.left(blank);
            high = operand.mid(blank + 1).trimmed();
        }
        // Parsed only when a numeric operator asks for it, so "=" and "!=" also work on values
        // that are not numbers. Those two compare text: "5.0" does not equal "5".
        const auto num = [&] { return parseDouble(NumValue); };
        if (op == QLatin1String(">"))
            accepted = num() > parseDouble(operand);
        else if (op == QLatin1String(">="))
            accepted = num() >= parseDouble(operand);
        else if (op == QLatin1String("<"))
            accepted = num() < parseDouble(operand);
        else if (op == QLatin1String("<="))
            accepted = num() <= parseDouble(operand);
        else if (op == QLatin1String("><"))
            accepted = parseDouble(low) < num() && num() < parseDouble(high);
        else if (op == QLatin1String(">=<"))
            accepted = parseDouble(low) <= num() && num() < parseDouble(high);
        else if (op == QLatin1String("><="))
            accepted = parseDouble(low) < num() && num() <= parseDouble(high);
        else if (op == QLatin1String(">=<="))
            accepted = parseDouble(low) <= num() && num() <= parseDouble(high);
        else if (op == QLatin1String("="))
            accepted = NumValue == operand;
        else if (op == QLatin1String("!="))
            accepted = NumValue != operand;
        // The trim lets blanks stand between clauses; left in place, they would become part of the
        // next operator and it would match nothing.
        range = range.mid(range.indexOf(QLatin1Char(';')) + 1).trimmed();
    }
    if (accepted)
        return false;
    ContentStr = rule->HintContent;
    return true;
}

bool CheckIPAddress(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^((([1-9]?\\d)|(1\\d\\d)|(2[0-4]\\d)|(25[0-5]))\\.){3}"
                                                      "(([1-9]?\\d)|(1\\d\\d)|(2[0-4]\\d)|(25[0-5]))$"));
    return re.match(s).hasMatch();
}

QString ParamTypeDescription(int type)
{
    const QStringView text = paramTypeInfo(type).description;
    return text.isEmpty() ? QString() : staticText(text);
}

QStringList TypedValueNames(int type)
{
    const ParamTypeInfo &t = paramTypeInfo(type);
    QStringList names;
    // The names keep the order of the states, so a name's place in the list is the number
    // FromNormalToASC codes for it. Types without states give an empty list.
    for (int i = 0; i < t.stateCount; ++i)
        names << staticText(t.states[size_t(i)].typed);
    return names;
}
