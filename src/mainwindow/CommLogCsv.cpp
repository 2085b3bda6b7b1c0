/*
 * Turns the plain text of the communication log into CSV. entries() walks the text line by line
 * and groups the lines into entries, fields() makes one ten-column record of an entry and has the
 * frame decoded for the last six columns, and toCsv() puts the header line and these records
 * together. The column order is held twice, in header() and in fields(), and the two have to
 * change together.
 */
#include "CommLogCsv.h"

#include "Csv.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "ValueConvert.h"

#include <QRegularExpression>

namespace CommLogCsv
{

namespace
{
const QRegularExpression kStamp(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)->(.*)$"));
// A frame line: escaped hex from a flag to a flag, with the unescaped frame in "(Truly …)".
const QRegularExpression kFrame(QStringLiteral("^(7E[0-9A-F]*7E)(?:\\(Truly (7E[0-9A-F]*7E)\\))?"));

QString directionOf(const QString &text)
{
    if (text.startsWith(QLatin1String("Client->")))
        return QStringLiteral("sent");
    if (text.startsWith(QLatin1String("Receive (")) || text.startsWith(QLatin1String("Equipment->Client")))
        return QStringLiteral("received");
    return {};
}
} // namespace

QList<Entry> entries(const QString &logText)
{
    QList<Entry> out;
    for (const QString &line : logText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = kStamp.match(line);
        if (m.hasMatch()) {
            Entry e;
            e.time = m.captured(1);
            e.text = m.captured(2);
            e.direction = directionOf(e.text);
            out.append(e);
            continue;
        }
        // Drops blank lines, and lines ahead of the first time stamp, which have no entry to
        // continue.
        if (out.isEmpty() || line.isEmpty())
            continue;
        Entry &e = out.last();
        e.text += QLatin1Char('\n') + line;
        // Only an entry whose stamp line gave a direction can take a frame, so hexadecimal text
        // inside a notice stays text, and the first frame line wins.
        if (e.frame.isEmpty() && !e.direction.isEmpty()) {
            const QRegularExpressionMatch f = kFrame.match(line);
            if (f.hasMatch())
                e.frame = f.hasCaptured(2) ? f.captured(2) : f.captured(1);
        }
    }
    return out;
}

QStringList header()
{
    return {QStringLiteral("time"),   QStringLiteral("direction"), QStringLiteral("text"),
            QStringLiteral("frame"),  QStringLiteral("site"),      QStringLiteral("device"),
            QStringLiteral("serial"), QStringLiteral("command"),   QStringLiteral("response"),
            QStringLiteral("objects")};
}

QStringList fields(const Catalog &catalog, const Entry &entry)
{
    QStringList f{entry.time, entry.direction, entry.text, entry.frame};
    if (entry.frame.isEmpty())
        return f << QString() << QString() << QString() << QString() << QString() << QString();
    try {
        // Resolved before anything is appended, so an exception leaves f at four columns and the
        // handler's six empty ones bring it to ten.
        const TOnePackRecord r = ResolveOnePackRecord(catalog, entry.frame);
        f << r.SiteNum << QString::number(r.EquipmentNum) << QString::number(r.SerialId) << r.OperateFlag
          << r.ResponseFlag << r.ObjStr;
    } catch (const EConvertError &) {
        // A frame too damaged to split keeps only its text.
        f << QString() << QString() << QString() << QString() << QString() << QString();
    }
    return f;
}

QString toCsv(const Catalog &catalog, const QString &logText)
{
    QString out = Csv::line(header());
    for (const Entry &e : entries(logText))
        out += Csv::line(fields(catalog, e));
    return out;
}

} // namespace CommLogCsv
