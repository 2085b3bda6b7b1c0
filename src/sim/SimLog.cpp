/*
 * Writes log lines to stdout as UTF-8 and flushes after each one, with one process-wide quiet flag
 * that silences line() but not always().
 */
#include "SimLog.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcSim, "talvex.sim")

namespace
{
bool g_quiet = false;
}

namespace SimLog
{

void setQuiet(bool quiet)
{
    g_quiet = quiet;
}

bool quiet()
{
    return g_quiet;
}

void always(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void line(const QString &text)
{
    if (!g_quiet)
        always(text);
}

QString shorten(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    // The count is that of the whole text, so the log shows how much was cut.
    return text.left(max) + QStringLiteral("... (%1 characters)").arg(text.size());
}

} // namespace SimLog
