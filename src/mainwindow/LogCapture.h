#pragma once
// The communication log outside the window: its frames as a capture file the capture tool opens
// (one packet per logged frame, link type USER0, the direction in the packet's comment and
// flags), and a copy of every log line in a text file that starts over at a size limit.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

struct LoggedFrame {
    QDateTime time;
    bool sent = false; // from the client, else to it
    QByteArray bytes;  // as on the line (escaped)
    QString header;    // the log line naming the frame
};

// The frames of log lines as the log shows them ("hh:mm:ss->" + header, the frame on the next
// line), dated on date.
QList<LoggedFrame> FramesOfLog(const QStringList &lines, const QDate &date);

// A pcapng file of the frames.
QByteArray PcapngOfFrames(const QList<LoggedFrame> &frames);

// Appends lines to a text file; a line that would take it past limit bytes first moves the file
// to path + ".1" (replacing the older one), so at most two files of about limit bytes exist.
class CommLogFile
{
public:
    static constexpr qint64 DefaultLimit = 10 * 1024 * 1024;
    explicit CommLogFile(const QString &path, qint64 limit = DefaultLimit);
    // False when the file cannot be written; errorString() says why.
    bool append(const QString &line);
    QString path() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

private:
    bool openFile();
    QFile m_file;
    qint64 m_limit;
};
