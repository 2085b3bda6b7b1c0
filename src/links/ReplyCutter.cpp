#include "ReplyCutter.h"

namespace
{
// Drop the consumed head once it is both large and most of the buffer, so compaction costs
// stay proportional to the text consumed.
constexpr qsizetype kCompactMin = 8192;
} // namespace

void ReplyCutter::append(const QString &text)
{
    compact();
    m_buffer += text;
}

void ReplyCutter::clear()
{
    m_buffer.clear();
    m_offset = 0;
}

QString ReplyCutter::trimmed(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

CutResult ReplyCutter::next(CutReply &reply)
{
    const qsizetype size = m_buffer.size();
    const QChar *data = m_buffer.constData();
    const qsizetype star = m_buffer.indexOf(QLatin1Char('*'), m_offset);
    // N begins after the first "*" (the whole buffer when there is none), leading blanks skipped.
    qsizetype n = star < 0 ? m_offset : star + 1;
    while (n < size && isBlank(data[n]))
        ++n;
    const qsizetype end = m_buffer.indexOf(QLatin1Char('*'), n);
    if (end < 0)
        return CutResult::Incomplete;

    if (end - n < 2) {
        // The "*" that ended the short piece becomes the next start candidate.
        m_offset = n;
        return CutResult::Invalid;
    }

    reply.code = m_buffer.mid(n, 2);
    reply.payload = trimmed(m_buffer.mid(n + 2, end - n - 2));
    m_offset = end + 1;
    while (m_offset < size && isBlank(data[m_offset]))
        ++m_offset;
    if (m_offset == size)
        clear();
    return CutResult::Complete;
}

bool ReplyCutter::hasComplete() const
{
    const QChar *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype pos = m_offset;
    for (;;) {
        const qsizetype star = m_buffer.indexOf(QLatin1Char('*'), pos);
        qsizetype n = star < 0 ? pos : star + 1;
        while (n < size && isBlank(data[n]))
            ++n;
        const qsizetype end = m_buffer.indexOf(QLatin1Char('*'), n);
        if (end < 0)
            return false;
        if (end - n >= 2)
            return true;
        pos = n;
    }
}

void ReplyCutter::dropUnfinished()
{
    // Walks the buffer with the cutter's own steps, without consuming anything.
    const QChar *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype pos = m_offset;
    for (;;) {
        const qsizetype star = m_buffer.indexOf(QLatin1Char('*'), pos);
        qsizetype n = star < 0 ? pos : star + 1;
        while (n < size && isBlank(data[n]))
            ++n;
        const qsizetype end = m_buffer.indexOf(QLatin1Char('*'), n);
        if (end < 0) {
            m_buffer.truncate(star < 0 ? pos : star);
            break;
        }
        pos = end - n < 2 ? n : end + 1;
    }
    if (m_offset >= m_buffer.size())
        clear();
}

void ReplyCutter::compact()
{
    if (m_offset >= kCompactMin && m_offset * 2 >= m_buffer.size()) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}
