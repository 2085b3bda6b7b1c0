/*
 * Judges dotted IPv4 text by splitting it at the dots and checking each part alone, so half-typed
 * text stays editable.
 */
#include "Ipv4Validator.h"

#include <QStringList>

QValidator::State Ipv4Validator::validate(QString &input, int &) const
{
    const QStringList parts = input.split(QLatin1Char('.'));
    if (parts.size() > 4)
        return Invalid;
    bool complete = parts.size() == 4;
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            // An empty part only lowers the verdict: "10..0.1" is Intermediate, not Invalid.
            complete = false;
            continue;
        }
        if (part.size() > 3)
            return Invalid;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        if (part.toInt() > 255)
            return Invalid;
    }
    return complete ? Acceptable : Intermediate;
}
