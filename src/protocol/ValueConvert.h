#pragma once
// Conversion of one parameter value between its bytes (hex text) and the text shown and typed,
// the value-range rules applied before a set, and the IPv4 test.

#include "PublicU.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>

class Catalog;

// Value hex text to display text. Code: four-digit parameter code; DataType: the catalog type
// read as hex; Proportional: the unit code (two hex digits). AlertLevel receives the level.
// Names and scale factors come from catalog. Raises EConvertError when the value is not what
// the type needs.
QString FromAscToNormal(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                        int DataType, uint8_t &AlertLevel, const QString &Proportional);

// Display text to value hex text; Len is the value's byte count (catalog Len - 3), 0 to 252.
// Raises EConvertError when the text is not what the type needs, and for a number (after
// scaling) that an integer type's bytes cannot hold: "Out of range, range:LOW to HIGH", the
// bounds in the units the operator types.
QString FromNormalToASC(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                        int DataType, const QString &Proportional, int Len);

// Decimals used to show values of a scale factor ("10" 1, "255" 3, "0.01" 1). Raises
// EConvertError for a text that is no number or whose whole part does not fit 64 bits.
uint8_t GetDecimalPlaces(const QString &s);

// Hex text of a single-precision number (high byte first) to text with at most p decimals;
// "" for an odd number of digits.
QString HexToFloat(const QString &s, int p);

// The first k bytes (1 to 4) of f's little-endian memory form, written high byte first.
QString FloatToHex(float f, int k);

// The text without its leading "0" characters, trimmed; "0" when nothing is left.
QString HexDelLeft0(const QString &HexStr);

// True when NumValue breaks the rule that applies to ParameterCode and EquipmentType; the
// rule's hint text then goes to ContentStr. Raises EConvertError for a non-numeric operand.
bool AnalysisParameterHint(const ParameterHintList &lstParameterHint, const QString &ParameterCode,
                           int EquipmentType, QString &ContentStr, const QString &NumValue);

// True when s is a dotted IPv4 address without leading zeros.
bool CheckIPAddress(const QString &s);

// What the packet resolver shows for a value type; empty for type 0x31 (the caller lists the
// enumeration names) and for unknown types.
QString ParamTypeDescription(int type);
// The texts an operator picks from for the one-byte state types 01 to 09, value 0 first;
// empty for other types.
QStringList TypedValueNames(int type);

// True when a unit code names a scaled unit (above 0x60); raises for a code that is not hex.
bool IsScaledUnit(const QString &Proportional);

// Decimal text of n; for -128..255 a text over static storage that copies without cost.
QString NumberText(qint64 n);

// A unit's scale worked out once, for callers that convert many values of one parameter.
// error holds the conversion error that a scaled display raises (no factor, bad unit code).
struct UnitScaling {
    bool scaled = false;
    double factor = 1;
    int decimals = 0;
    QString error;
};
UnitScaling UnitScale(const Catalog &catalog, const QString &Proportional);

// FromAscToNormal with the unit's scale already worked out.
QString ValueToDisplay(const Catalog &catalog, const QString &Code, const QString &ParamSetValue,
                       int DataType, uint8_t &AlertLevel, const UnitScaling &Scale);

// n characters from src to dst (not overlapping) in a few fixed-size moves: the texts of an
// answer are short, and a library call per text costs more than the copy.
inline void copyChars(char16_t *dst, const char16_t *src, qsizetype n)
{
    const auto move = [&](qsizetype at, auto block) {
        std::memcpy(&block, src + at, sizeof block);
        std::memcpy(dst + at, &block, sizeof block);
    };
    if (n >= 8) {
        struct Block {
            char16_t c[8];
        };
        for (qsizetype at = 0; at < n - 8; at += 8)
            move(at, Block());
        move(n - 8, Block()); // the last eight, overlapping what went before
    } else if (n >= 4) {
        move(0, uint64_t());
        move(n - 4, uint64_t());
    } else if (n >= 2) {
        move(0, uint32_t());
        move(n - 2, uint32_t());
    } else if (n == 1) {
        dst[0] = src[0];
    }
}

// Texts written one after another at the end of a QString through a cursor: no call into the
// string per piece. The string's size stands at its room until finish().
class TextWriter
{
public:
    TextWriter(QString &target, qsizetype room) : m_target(target)
    {
        m_used = target.size();
        grow(room);
    }
    // Room for n characters at the end, to be taken with advance().
    char16_t *room(qsizetype n)
    {
        if (m_used + n > m_room)
            grow(n);
        return m_chars + m_used;
    }
    void advance(qsizetype n) { m_used += n; }
    void append(QStringView text)
    {
        copyChars(room(text.size()), text.utf16(), text.size());
        m_used += text.size();
    }
    void append(char16_t c) { *room(1) = c, ++m_used; }
    void appendLatin1(const char *latin1, qsizetype n)
    {
        char16_t *at = room(n);
        for (qsizetype i = 0; i < n; ++i)
            at[i] = char16_t(uchar(latin1[i]));
        m_used += n;
    }
    qsizetype size() const { return m_used; }
    const char16_t *chars() const { return m_chars; }
    void truncate(qsizetype n) { m_used = n; }
    void finish() { m_target.resize(m_used); }

private:
    void grow(qsizetype n)
    {
        m_room = std::max(m_used + n, 2 * m_room);
        m_target.resize(m_room);
        m_chars = reinterpret_cast<char16_t *>(m_target.data());
    }
    QString &m_target;
    char16_t *m_chars = nullptr;
    qsizetype m_used = 0;
    qsizetype m_room = 0;
};

// ValueToDisplay writing the display text at the end of Out instead of returning it; Out must
// not hold ParamSetValue's characters. Raises as ValueToDisplay does, Out then unspecified.
void AppendDisplay(const Catalog &catalog, TextWriter &Out, const QString &Code, const QString &ParamSetValue,
                   int DataType, uint8_t &AlertLevel, const UnitScaling &Scale);
