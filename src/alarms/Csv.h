#pragma once
// Comma-separated text as spreadsheets read it: a field with a comma, quote or line break is
// quoted, quotes doubled; lines end with CRLF.

#include <QList>
#include <QString>
#include <QStringList>

namespace Csv
{

QString field(const QString &text);
// One line with its CRLF.
QString line(const QStringList &fields);
// Every record of a text (quoted fields may hold line breaks); a trailing line break ends the
// last record and adds none.
QList<QStringList> parse(QStringView text);

} // namespace Csv
