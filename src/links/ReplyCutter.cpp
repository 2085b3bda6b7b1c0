#include "ReplyCutter.h"

#include <algorithm>
#include <utility>

namespace
{
// Drop the consumed head once it is both large and most of the buffer, so compaction costs
// stay proportional to the text consumed.
constexpr qsizetype kCompactMin = 8192;
// Replies of at least this many characters may take over the buffer's storage.
constexpr qsizetype kHandOverMin = 64 * 1024;
} // namespace

void ReplyCutter::append(const QString &text)
{
    compact();
    m_buffer += text;
}

void ReplyCutter::clear()
{
    forgetScan();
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

ReplyCutter::Piece ReplyCutter::pieceAt(qsizetype pos) const
{
    const QChar *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    Piece p;
    qsizetype from = pos; // where the search for the missing "*" goes on
    if (pos == m_scanPos) {
        p = m_scanPiece;
        from = m_scanned;
    }
    if (p.star < 0) {
        p.star = m_buffer.indexOf(QLatin1Char('*'), from);
        from = p.star < 0 ? size : p.star + 1;
        // The piece begins after the first "*" (the whole rest when there is none).
        p.begin = p.star < 0 ? pos : p.star + 1;
    }
    // Blanks skipped; text appended since the last look may continue them.
    while (p.begin < size && isBlank(data[p.begin]))
        ++p.begin;
    p.end = m_buffer.indexOf(QLatin1Char('*'), std::max(p.begin, from));
    if (p.end < 0) {
        m_scanPos = pos;
        m_scanPiece = p;
        m_scanned = size;
    }
    return p;
}

CutResult ReplyCutter::next(CutReply &reply)
{
    const qsizetype size = m_buffer.size();
    const QChar *data = m_buffer.constData();
    const Piece p = pieceAt(m_offset);
    const qsizetype n = p.begin;
    const qsizetype end = p.end;
    if (end < 0)
        return CutResult::Incomplete;

    if (!p.complete()) {
        // The "*" that ended the short piece becomes the next start candidate.
        m_offset = n;
        return CutResult::Invalid;
    }

    reply.code = m_buffer.mid(n, 2);
    m_offset = end + 1;
    while (m_offset < size && isBlank(data[m_offset]))
        ++m_offset;
    qsizetype b = n + 2;
    qsizetype e = end;
    while (b < e && isBlank(data[b]))
        ++b;
    while (e > b && isBlank(data[e - 1]))
        --e;
    if (m_offset == size && e - b >= kHandOverMin && (e - b) * 2 >= m_buffer.capacity()) {
        // A large reply that is all the buffer holds takes the buffer's storage instead of a
        // copy: a zero over the character after it ends it.
        QString whole = std::exchange(m_buffer, {});
        clear();
        char16_t *chars = reinterpret_cast<char16_t *>(whole.data());
        chars[e] = 0;
        QString::DataPointer &dp = whole.data_ptr();
        dp.d_ptr()->ref();
        reply.payload = QString(QString::DataPointer(dp.d_ptr(), chars + b, e - b));
        return CutResult::Complete;
    }
    reply.payload = m_buffer.mid(b, e - b);
    if (m_offset == size)
        clear();
    return CutResult::Complete;
}

QStringView ReplyCutter::nextReply() const
{
    for (Piece p = pieceAt(m_offset); p.end >= 0; p = pieceAt(p.begin))
        if (p.complete())
            return QStringView(m_buffer).mid(p.begin, p.end - p.begin);
    return {};
}

ReplyCutter::Piece ReplyCutter::unfinished(qsizetype *from) const
{
    qsizetype pos = m_offset;
    for (;;) {
        const Piece p = pieceAt(pos);
        if (p.end < 0) {
            if (from)
                *from = pos;
            return p;
        }
        pos = p.complete() ? p.end + 1 : p.begin;
    }
}

QStringView ReplyCutter::unfinishedCode() const
{
    const Piece p = unfinished();
    if (p.star < 0)
        return {};
    return QStringView(m_buffer).mid(p.begin, std::min<qsizetype>(2, m_buffer.size() - p.begin));
}

void ReplyCutter::dropUnfinished()
{
    qsizetype from = 0;
    const Piece p = unfinished(&from);
    forgetScan();
    m_buffer.truncate(p.star < 0 ? from : p.star);
    if (m_offset >= m_buffer.size())
        clear();
}

void ReplyCutter::compact()
{
    if (m_offset >= kCompactMin && m_offset * 2 >= m_buffer.size()) {
        forgetScan();
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}
