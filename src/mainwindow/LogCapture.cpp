/*
 * Turns communication log text into frames, writes those frames as a pcapng byte stream, and keeps
 * a size-limited copy of log lines on disk. FramesOfLog pairs each usable header line with the
 * frame line below it, and its result is the input of PcapngOfFrames. The capture is built from
 * the bottom up: little-endian integers, then padded options, then blocks that carry their length
 * at both ends. CommLogFile shares no state with these two and holds its file open between calls.
 */
#include "LogCapture.h"

#include <QRegularExpression>
#include <QtEndian>

namespace
{

constexpr quint32 kLinkUser0 = 147;

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void pad4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

// The length field holds the unpadded size, as readers skip the padding themselves: the 14 bytes
// of "booster frames" are written as length 14, the text and two zero bytes.
void option(QByteArray &out, quint16 code, const QByteArray &value)
{
    put16(out, code);
    put16(out, quint16(value.size()));
    out.append(value);
    pad4(out);
}

// One block: type, total length, body, total length.
QByteArray block(quint32 type, const QByteArray &body)
{
    QByteArray out;
    // 12 is the type plus the two length words. The body must already be padded to four bytes.
    const quint32 total = quint32(12 + body.size());
    put32(out, type);
    put32(out, total);
    out.append(body);
    put32(out, total);
    return out;
}

} // namespace

QList<LoggedFrame> FramesOfLog(const QStringList &lines, const QDate &date)
{
    static const QRegularExpression head(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)->(.*)$"));
    // Lazy, in whole byte pairs, so the match ends at the first closing 7E on a byte boundary:
    // "7E01027E0D" gives 7E01027E.
    static const QRegularExpression frame(QStringLiteral("^7E(?:[0-9A-F]{2})*?7E"));
    QList<LoggedFrame> frames;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch h = head.match(lines[i]);
        if (!h.hasMatch())
            continue;
        const QString header = h.captured(4);
        const bool sent = header.startsWith(QLatin1String("Client->"));
        const bool received = header.startsWith(QLatin1String("Receive")) ||
                              header.startsWith(QLatin1String("Equipment->Client"));
        if (!sent && !received)
            continue;
        const QRegularExpressionMatch f = frame.match(lines[i + 1]);
        if (!f.hasMatch())
            continue;
        LoggedFrame logged;
        logged.time =
            QDateTime(date, QTime(h.captured(1).toInt(), h.captured(2).toInt(), h.captured(3).toInt()));
        logged.sent = sent;
        logged.bytes = QByteArray::fromHex(f.captured(0).toLatin1());
        logged.header = header;
        frames.append(logged);
        // Skips the frame line just used. A header without a frame doesn't get here, so the line
        // after it is still tried as a header.
        ++i;
    }
    return frames;
}

QByteArray PcapngOfFrames(const QList<LoggedFrame> &frames)
{
    QByteArray shb;
    put32(shb, 0x1A2B3C4D); // byte-order magic
    put16(shb, 1);
    put16(shb, 0);
    put32(shb, 0xFFFFFFFF); // section length unknown
    put32(shb, 0xFFFFFFFF);
    option(shb, 4, QByteArrayLiteral("talvex-client communication log")); // shb_userappl
    put32(shb, 0);                                                        // end of options
    QByteArray out = block(0x0A0D0D0A, shb);

    QByteArray idb;
    put16(idb, quint16(kLinkUser0));
    put16(idb, 0);
    put32(idb, 0); // no snapshot limit
    option(idb, 2, QByteArrayLiteral("booster frames"));
    put32(idb, 0);
    out += block(1, idb);

    for (const LoggedFrame &f : frames) {
        QByteArray epb;
        // pcapng counts in microseconds unless the interface says otherwise, split into a high and
        // a low word.
        const quint64 us = quint64(f.time.toMSecsSinceEpoch()) * 1000;
        put32(epb, 0);
        put32(epb, quint32(us >> 32));
        put32(epb, quint32(us));
        put32(epb, quint32(f.bytes.size()));
        put32(epb, quint32(f.bytes.size()));
        epb.append(f.bytes);
        pad4(epb);
        option(epb, 1,
               ((f.sent ? QStringLiteral("sent: ") : QStringLiteral("received: ")) + f.header).toUtf8());
        QByteArray flags;
        put32(flags, f.sent ? 2 : 1); // outbound / inbound
        option(epb, 2, flags);
        put32(epb, 0);
        out += block(6, epb);
    }
    return out;
}

CommLogFile::CommLogFile(const QString &path, qint64 limit) : m_file(path), m_limit(limit) {}

bool CommLogFile::openFile()
{
    return m_file.isOpen() || m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

bool CommLogFile::append(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    if (!openFile())
        return false;
    // An empty file takes a line of any length. With limit 100 and 90 bytes present, 10 more still
    // fit and 11 start a new file.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_limit) {
        m_file.close();
        const QString older = m_file.fileName() + QStringLiteral(".1");
        // QFile::rename doesn't overwrite, so the older copy has to go first.
        QFile::remove(older);
        QFile::rename(m_file.fileName(), older);
        if (!openFile())
            return false;
    }
    const bool ok = m_file.write(bytes) == bytes.size();
    m_file.flush();
    return ok;
}
