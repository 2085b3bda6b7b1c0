#include "HttpRequestReader.h"

namespace
{

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView s)
{
    if (s.isEmpty())
        return false;
    for (const char c : s)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Visible ASCII: no blanks, no control characters, nothing above 0x7E.
bool isVisible(QByteArrayView s)
{
    for (const char c : s)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7F)
            return false;
    return true;
}

QByteArrayView trimmedBlanks(QByteArrayView s)
{
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

// Where the head ends (the index after its blank line) and the length of the line break that
// ended the line before it; -1 when the blank line has not come yet. Bare line feeds count too.
qsizetype headEnd(const QByteArray &buffer, qsizetype from)
{
    for (qsizetype i = buffer.indexOf('\n', from); i >= 0; i = buffer.indexOf('\n', i + 1)) {
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n')
            return i + 2;
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

} // namespace

HttpRequestReader::State HttpRequestReader::fail(int status)
{
    m_error = status;
    m_request = {};
    m_state = State::Invalid;
    return m_state;
}

HttpRequestReader::State HttpRequestReader::feed(QByteArrayView data)
{
    if (m_state != State::Incomplete)
        return m_state;
    // Blank lines before the request line are skipped, as clients may send one after a body.
    while (m_buffer.isEmpty() && !data.isEmpty() && (data.front() == '\r' || data.front() == '\n'))
        data = data.sliced(1);
    const qsizetype before = m_buffer.size();
    const qsizetype room = m_max - before;
    m_buffer.append(data.first(qMin(room, data.size())));
    // The blank line may straddle the pieces: look again from a little before the new bytes.
    const qsizetype end = headEnd(m_buffer, qMax<qsizetype>(0, before - 3));
    if (end < 0)
        return data.size() > room || m_buffer.size() >= m_max ? fail(431) : m_state;
    return parseHead(QByteArrayView(m_buffer).first(end));
}

HttpRequestReader::State HttpRequestReader::parseHead(QByteArrayView head)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (head[i] != '\n')
            continue;
        QByteArrayView line = head.sliced(start, i - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = i + 1;
    }
    // The last line is the blank one that ended the head.
    if (lines.size() < 2 || !lines.last().isEmpty())
        return fail(400);
    lines.removeLast();

    const QByteArrayView requestLine = lines.first();
    const qsizetype sp1 = requestLine.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : requestLine.indexOf(' ', sp1 + 1);
    if (sp1 <= 0 || sp2 < 0 || requestLine.indexOf(' ', sp2 + 1) >= 0)
        return fail(400);
    const QByteArrayView method = requestLine.first(sp1);
    const QByteArrayView target = requestLine.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = requestLine.sliced(sp2 + 1);
    if (!isToken(method) || target.isEmpty() || !isVisible(target))
        return fail(400);
    if (!version.startsWith("HTTP/") || version.size() != 8 || version[6] != '.' ||
        !(version[5] >= '0' && version[5] <= '9') || !(version[7] >= '0' && version[7] <= '9'))
        return fail(400);
    if (version != "HTTP/1.0" && version != "HTTP/1.1")
        return fail(505);

    HttpRequest request;
    request.method = method.toByteArray();
    request.target = target.toByteArray();
    request.version = version.toByteArray();
    qsizetype pathEnd = target.size();
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (target[i] == '?' || target[i] == '#') {
            pathEnd = i;
            break;
        }
    }
    request.path = target.first(pathEnd).toByteArray();

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A folded line (starting with a blank) or a name with blanks is refused outright.
        if (colon <= 0 || !isToken(line.first(colon)))
            return fail(400);
        const QByteArrayView value = trimmedBlanks(line.sliced(colon + 1));
        for (const char c : value)
            if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7F)
                return fail(400);
        request.headers.append({line.first(colon).toByteArray().toLower(), value.toByteArray()});
    }
    m_request = std::move(request);
    m_state = State::Complete;
    return m_state;
}
