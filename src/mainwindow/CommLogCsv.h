#pragma once
// The communication log as CSV: one record per log entry with its time, its direction (sent,
// received, or empty for a notice), its text, and for a frame its decoded header fields.

#include <QList>
#include <QString>
#include <QStringList>

class Catalog;

namespace CommLogCsv
{

struct Entry {
    QString time;      // "hh:mm:ss"
    QString direction; // "sent", "received" or empty
    QString text;      // the entry's lines joined with "\n"
    QString frame;     // the frame's true hexadecimal text; empty when the entry has none
};

// The log's plain text ("hh:mm:ss->" begins an entry; lines without it continue the entry).
QList<Entry> entries(const QString &logText);
QStringList header();
// One record: time, direction, text, frame, then site, device, serial, command, response, objects.
QStringList fields(const Catalog &catalog, const Entry &entry);
QString toCsv(const Catalog &catalog, const QString &logText);

} // namespace CommLogCsv
