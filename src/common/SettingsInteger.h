#pragma once
// The integer form of the client settings file, shared by the settings object and the main
// window (which reads its settings through a text callback and cannot see the settings layer).

#include <QString>
#include <QStringView>

#include <limits>
#include <optional>

// Decimal digits with an optional sign, or hexadecimal digits after "0x" or "$"; blanks around
// the value are ignored. Anything else, a sign before a hexadecimal prefix or a value outside
// int is no number: callers fall back to their default.
inline std::optional<int> parseSettingsInteger(QStringView text)
{
    QStringView t = text.trimmed();
    int base = 10;
    if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.mid(2);
        base = 16;
    } else if (t.startsWith(u'$')) {
        t = t.mid(1);
        base = 16;
    }
    bool negative = false;
    if (base == 10 && (t.startsWith(u'-') || t.startsWith(u'+'))) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    // Digits checked one by one: the library conversions also take blanks, signs and a second
    // "0x" after the prefix.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 v = 0;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        v = v * base + digit;
        if (v > limit)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}
