/*
 * Whole lines go to stdout through always(), which flushes after each; line() calls it while the
 * quiet flag is off. That flag is one global for the process.
 */
#include "SimLog.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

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
    // With max 400, a text of 1000 characters becomes its first 400 plus "... (1000 characters)",
    // so the result is somewhat longer than max.
    return text.left(max) + QStringLiteral("... (%1 characters)").arg(text.size());
}

QString residentMemory()
{
    // Second field of statm: resident pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return QStringLiteral("RSS unknown");
    // value(1) yields an empty array when the field is missing; the conversion then fails and the
    // answer is "RSS unknown".
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    if (!ok)
        return QStringLiteral("RSS unknown");
    // 2560 pages of 4096 bytes are 10485760 bytes, shown as 10.0 MiB.
    const double bytes = double(pages) * double(::sysconf(_SC_PAGESIZE));
    return QStringLiteral("RSS %1 MiB").arg(bytes / (1024 * 1024), 0, 'f', 1);
}

} // namespace SimLog
