/*
 * Turns a run of short-lived connections into a growing delay; connected() must precede each
 * dropped() for the run to build up.
 */
#include "ReconnectBackoff.h"

#include <algorithm>

int ReconnectBackoff::dropped(qint64 nowMs, int normalMs)
{
    const bool quick = m_connectedAt >= 0 && nowMs - m_connectedAt < m_windowMs;
    m_drops = quick ? m_drops + 1 : 1;
    // Used up here, so another drop without connected() restarts the count at 1.
    m_connectedAt = -1;
    if (m_drops < 2)
        return normalMs;
    // Shifting past the cap would overflow long before a day of drops.
    const int shift = std::min(m_drops - 2, 30);
    // Widened before shifting, as 1000 << 30 overflows int; a fourth quick drop gives 1000 << 2 =
    // 4000 ms.
    const qint64 backoff = std::min<qint64>(qint64(m_firstMs) << shift, m_maxMs);
    return int(std::max<qint64>(backoff, normalMs));
}

QString ReconnectBackoff::statusText(int delayMs) const
{
    if (m_drops < 2)
        return {};
    // Rounds up: 1500 ms shows as 2 s.
    const int seconds = (delayMs + 999) / 1000;
    return QStringLiteral("Server closed the connection %1 times in 1 minute; next attempt in %2 s")
        .arg(m_drops)
        .arg(seconds);
}

void ReconnectBackoff::reset()
{
    m_connectedAt = -1;
    m_drops = 0;
}
