#include "FrameCodec.h"

#include "HexDigit.h"
#include "PublicU.h"

namespace
{

constexpr std::array<uint16_t, 256> makeCrc16Tab()
{
    std::array<uint16_t, 256> tab{};
    for (int i = 0; i < 256; ++i) {
        uint16_t reg = uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? uint16_t((reg << 1) ^ 0x1021) : uint16_t(reg << 1);
        tab[size_t(i)] = reg;
    }
    return tab;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// ASCII letters to upper case without the Unicode tables; other characters as QChar does.
inline QChar upper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return u >= u'a' && u <= u'z' ? QChar(char16_t(u - 32)) : c;
    return c.toUpper();
}

[[noreturn]] void throwBadPair(const QString &text, qsizetype pos)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal byte").arg(text.mid(pos, 2)));
}

// Byte of the pair at pos; raises for a non-hex pair.
inline uint8_t pairAt(const QChar *d, const QString &text, qsizetype pos)
{
    const int v = hexPair(d[pos], d[pos + 1]);
    if (v < 0)
        throwBadPair(text, pos);
    return uint8_t(v);
}

// Escapes the inside of a true frame into out (which must hold 2 * pairs bytes); returns the
// byte count. Works on byte values, so lower-case input escapes as upper-case does.
qsizetype escapeInto(const QString &source, uint8_t *out)
{
    const qsizetype pairs = source.size() / 2;
    const QChar *d = source.constData();
    qsizetype n = 0;
    out[n++] = 0x7E;
    for (qsizetype i = 1; i + 1 < pairs; ++i) {
        const uint8_t b = pairAt(d, source, i * 2);
        if (b == 0x5E || b == 0x7E) {
            out[n++] = 0x5E;
            out[n++] = b == 0x5E ? 0x5D : 0x7D;
        } else {
            out[n++] = b;
        }
    }
    out[n++] = 0x7E;
    return n;
}

// Upper bound of the escaped size: every inside byte doubled plus two flags.
qsizetype escapedBound(const QString &source)
{
    const qsizetype pairs = source.size() / 2;
    return pairs > 2 ? 2 * (pairs - 2) + 2 : 2;
}

} // namespace

const std::array<uint16_t, 256> Crc16Tab = makeCrc16Tab();

uint16_t Crc16(const uint8_t *data, qsizetype size)
{
    uint16_t value = 0;
    for (qsizetype i = 0; i < size; ++i)
        value = uint16_t(Crc16Tab[((value >> 8) ^ data[i]) & 0xFF] ^ (value << 8));
    return value;
}

QString GetCRC16(const QString &HexStr)
{
    const qsizetype pairs = HexStr.size() / 2;
    const QChar *d = HexStr.constData();
    uint16_t value = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const uint8_t b = pairAt(d, HexStr, i * 2);
        value = uint16_t(Crc16Tab[((value >> 8) ^ b) & 0xFF] ^ (value << 8));
    }
    QString out(4, Qt::Uninitialized);
    QChar *o = out.data();
    o[0] = QLatin1Char(kHexDigits[(value >> 12) & 0xF]);
    o[1] = QLatin1Char(kHexDigits[(value >> 8) & 0xF]);
    o[2] = QLatin1Char(kHexDigits[(value >> 4) & 0xF]);
    o[3] = QLatin1Char(kHexDigits[value & 0xF]);
    return out;
}

QString SendTransFormatBuf(const QString &SourceStr, uint8_t *Buf, int &Len)
{
    Len = 0;
    const qsizetype bound = escapedBound(SourceStr);
    qsizetype n = 0;
    if (bound <= SendBufSize) {
        n = escapeInto(SourceStr, Buf);
    } else {
        // The bound is pessimistic; escape aside and refuse only a frame that really overflows.
        QByteArray tmp(bound, Qt::Uninitialized);
        n = escapeInto(SourceStr, reinterpret_cast<uint8_t *>(tmp.data()));
        if (n > SendBufSize)
            throw EConvertError(QStringLiteral("Frame of %1 bytes does not fit the %2-byte send buffer")
                                    .arg(n)
                                    .arg(SendBufSize));
        memcpy(Buf, tmp.constData(), size_t(n));
    }
    Len = int(n);
    return BytesToHex(Buf, n);
}

QByteArray SendTransFormatBytes(const QString &SourceStr)
{
    QByteArray out(escapedBound(SourceStr), Qt::Uninitialized);
    out.truncate(escapeInto(SourceStr, reinterpret_cast<uint8_t *>(out.data())));
    return out;
}

QString ReceiveTransFormat(const QString &SourceStr)
{
    const QChar *d = SourceStr.constData();
    const qsizetype size = SourceStr.size();
    // What remains after the first pair is trimmed at both ends; the trailing part only
    // shrinks, so trimming it once is the same.
    qsizetype end = size;
    while (end > 0 && d[end - 1].unicode() <= ' ')
        --end;

    QString out(size, Qt::Uninitialized);
    QChar *o = out.data();
    qsizetype w = 0;
    qsizetype pos = 0;
    bool first = true;
    // Takes the next pair (or the single last character) into pair; returns its length.
    const auto nextPair = [&](QChar *pair) -> int {
        if (!first) {
            while (pos < end && d[pos].unicode() <= ' ')
                ++pos;
        }
        const qsizetype limit = first ? size : end;
        first = false;
        int n = 0;
        while (n < 2 && pos < limit)
            pair[n++] = upper(d[pos++]);
        return n;
    };
    QChar pair[2];
    for (;;) {
        const int n = nextPair(pair);
        if (n == 0)
            break;
        if (n == 2 && pair[0] == u'5' && pair[1] == u'E') {
            const int m = nextPair(pair);
            if (m == 2 && pair[0] == u'7' && pair[1] == u'D') {
                o[w++] = u'7';
                o[w++] = u'E';
            } else if (m == 2 && pair[0] == u'5' && pair[1] == u'D') {
                o[w++] = u'5';
                o[w++] = u'E';
            } else {
                for (int i = 0; i < m; ++i)
                    o[w++] = pair[i];
            }
        } else {
            o[w++] = pair[0];
            if (n == 2)
                o[w++] = pair[1];
        }
        if (pos >= end)
            break;
    }
    out.truncate(w);
    return out;
}

QString BytesToHex(const uint8_t *data, qsizetype size)
{
    QString out(size * 2, Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        o[2 * i] = QLatin1Char(kHexDigits[data[i] >> 4]);
        o[2 * i + 1] = QLatin1Char(kHexDigits[data[i] & 0xF]);
    }
    return out;
}

QString BytesToHex(const QByteArray &bytes)
{
    return BytesToHex(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size());
}

QByteArray HexToBytes(const QString &hex)
{
    const qsizetype pairs = hex.size() / 2;
    QByteArray out(pairs, Qt::Uninitialized);
    const QChar *d = hex.constData();
    for (qsizetype i = 0; i < pairs; ++i)
        out[i] = char(pairAt(d, hex, i * 2));
    return out;
}
