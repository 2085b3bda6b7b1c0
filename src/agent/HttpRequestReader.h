#pragma once
// Reads one HTTP/1.x request head from a connection, piece by piece, within a size limit. The
// agent answers GET only and never reads a body, so the head is all there is to read.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

struct HttpRequest {
    QByteArray method;
    QByteArray target;                                // as sent
    QByteArray path;                                  // the target up to "?" or "#"
    QByteArray version;                               // "HTTP/1.0" or "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
};

class HttpRequestReader
{
public:
    static constexpr qsizetype kDefaultMaxBytes = 8192;

    enum class State { Incomplete, Complete, Invalid };

    explicit HttpRequestReader(qsizetype maxBytes = kDefaultMaxBytes) : m_max(maxBytes) {}

    // Takes the next bytes of the connection. Once Complete or Invalid, further bytes are ignored.
    State feed(QByteArrayView data);
    State state() const { return m_state; }
    // The answer to give an Invalid request: 400 malformed, 431 head too large, 505 version.
    int errorStatus() const { return m_error; }
    const HttpRequest &request() const { return m_request; }
    // Bytes taken so far (never more than the limit).
    qsizetype size() const { return m_buffer.size(); }

private:
    State fail(int status);
    State parseHead(QByteArrayView head);

    qsizetype m_max;
    QByteArray m_buffer;
    State m_state = State::Incomplete;
    int m_error = 0;
    HttpRequest m_request;
};
