#pragma once
// Wire messages of the management server: "*" + two-character code + body + "*".

#include <QString>
#include <QStringList>
#include <optional>

struct SimRequest {
    QString code; // two characters, upper case
    QString body;
};

// Cuts requests out of the received text as it arrives. Text before a "*" is junk; a piece
// shorter than a code between two "*" is dropped and its closing "*" starts the next message.
class MessageCutter
{
public:
    void append(const QString &text);
    // The next complete request, or nothing while the buffer holds only an incomplete one.
    std::optional<SimRequest> next();
    // The text not cut yet (an incomplete request).
    QString pending() const { return m_buffer.mid(m_pos); }
    qsizetype pendingSize() const { return m_buffer.size() - m_pos; }

private:
    // Requests are cut from m_pos on; the text before it is dropped once at the end of a turn,
    // not after every request (many small requests in one large read stay linear).
    QString m_buffer;
    qsizetype m_pos = 0;
};

namespace SimWire
{
inline const QString FieldSep = QStringLiteral(";@");
inline const QString RowSep = QStringLiteral("##@@");
inline const QString MailSep = QStringLiteral("%@%");

QString compose(const QString &code, const QString &body);
// Fields of a request body: count fields (extra separators stay in the last one), or nothing
// when the body has fewer.
std::optional<QStringList> fields(const QString &body, int count);
QString joinRows(const QList<QStringList> &rows);
// A text placed in a reply field must not end the message or split its fields.
QString clean(const QString &text);
} // namespace SimWire
