/*
 * Cuts requests from received text and puts together and takes apart the texts of messages;
 * append() and next() share one buffer and a read position, so a request may arrive over several
 * calls.
 */
#include "SimMessage.h"

void MessageCutter::append(const QString &text)
{
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer += text;
}

// With "x*A*01ab*" the first pass finds "A", too short for a code, and moves to its closing "*";
// the second returns code "01" with body "ab". Blanks around the text between the asterisks are
// trimmed off.
std::optional<SimRequest> MessageCutter::next()
{
    for (;;) {
        const qsizetype start = m_buffer.indexOf(QLatin1Char('*'), m_pos);
        if (start < 0) {
            m_buffer.clear(); // nothing but junk
            m_pos = 0;
            return std::nullopt;
        }
        const qsizetype end = m_buffer.indexOf(QLatin1Char('*'), start + 1);
        if (end < 0) {
            m_pos = start;
            return std::nullopt;
        }
        const QString inner = m_buffer.mid(start + 1, end - start - 1).trimmed();
        if (inner.size() < 2) {
            m_pos = end; // the closing "*" may open the next message
            continue;
        }
        m_pos = end + 1;
        return SimRequest{inner.left(2).toUpper(), inner.mid(2)};
    }
}

namespace SimWire
{

QString compose(const QString &code, const QString &body)
{
    return QLatin1Char('*') + code + body + QLatin1Char('*');
}

std::optional<QStringList> fields(const QString &body, int count)
{
    QStringList parts = body.split(FieldSep);
    if (parts.size() < count)
        return std::nullopt;
    // The separator inside the last field (an address, a password) belongs to that field.
    while (parts.size() > count) {
        // "a;@b;@c" with count 2 gives "a" and "b;@c"; count must be at least 1.
        const QString extra = parts.takeAt(count);
        parts[count - 1] += FieldSep + extra;
    }
    return parts;
}

QString joinRows(const QList<QStringList> &rows)
{
    QStringList texts;
    texts.reserve(rows.size());
    for (const QStringList &row : rows) {
        QStringList cleaned;
        cleaned.reserve(row.size());
        for (const QString &f : row)
            cleaned << clean(f);
        texts << cleaned.join(FieldSep);
    }
    return texts.join(RowSep);
}

// "a;@b*" becomes "a; @b_": the inserted blank breaks the separator and leaves the text readable.
QString clean(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('*'), QLatin1Char('_'));
    out.replace(FieldSep, QStringLiteral("; @"));
    out.replace(RowSep, QStringLiteral("## @@"));
    return out;
}

} // namespace SimWire
