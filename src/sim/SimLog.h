#pragma once
// One line per event on stdout, flushed at once (tests and operators read it live). Failures
// the simulator survives also go to the category "talvex.sim" (stderr, even when quiet).

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcSim)

namespace SimLog
{
void setQuiet(bool quiet);
bool quiet();
// Always printed (start-up lines).
void always(const QString &line);
// Printed unless quiet (requests, replies, booster events).
void line(const QString &line);
// Long texts (large lists) shortened for the log.
QString shorten(const QString &text, int max = 400);
// "RSS 123.4 MiB": the simulator's resident memory, or "RSS unknown" where it cannot be read.
QString residentMemory();
} // namespace SimLog
