/*
 * Turns fields into CSV text and back, sharing no state between calls: line() joins what field()
 * has quoted where needed, and parse() walks the text once, with the quoted flag deciding whether
 * a comma or line break separates or is data.
 */
#include "Csv.h"

namespace Csv
{

QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString line(const QStringList &fields)
{
    QString out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += field(fields[i]);
    }
    return out + QLatin1String("\r\n");
}

QList<QStringList> parse(QStringView text)
{
    QList<QStringList> records;
    QStringList record;
    QString current;
    bool quoted = false;
    bool any = false; // something of the current record was read
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one literal quote and is stepped over
                // as a pair, so "a""b" reads as a"b; a single one ends the quoting.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            record << current;
            current.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            // A blank line therefore comes out as a record holding one empty field.
            record << current;
            records << record;
            record.clear();
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    // Picks up a last record that has no line break. After "a," current is empty but any is set,
    // so the empty second field is kept.
    if (any || !current.isEmpty()) {
        record << current;
        records << record;
    }
    return records;
}

} // namespace Csv
