#pragma once
// Hexadecimal digits of either case read without the Unicode tables.
#include <QChar>
#include <QStringView>

// The value of one digit; -1 for any other character.
inline int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The byte two digits give; -1 when either is not a digit.
inline int hexPair(QChar hi, QChar lo)
{
    const int h = hexDigit(hi);
    const int l = hexDigit(lo);
    return h < 0 || l < 0 ? -1 : (h << 4) | l;
}

// Every character a digit (true for an empty text). A loop, not a pattern: object lists run to
// tens of thousands of characters, beyond what a backtracking match takes.
inline bool isHexText(QStringView text)
{
    for (QChar c : text)
        if (hexDigit(c) < 0)
            return false;
    return true;
}

// Whole bytes: an even number of digits.
inline bool isHexBytes(QStringView text)
{
    return text.size() % 2 == 0 && isHexText(text);
}
