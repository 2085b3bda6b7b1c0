/*
 * Counts alarms in m_waiting until the interval since m_lastShown has passed; then take() turns
 * the count into one text and restarts the interval, whether offer() or poll() got there first.
 */
#include "NotifyLimiter.h"

QString NotifyLimiter::summary(int count, const QString &singleName)
{
    if (count == 1)
        return QStringLiteral("New alarm: %1").arg(singleName);
    return QStringLiteral("%1 new alarms").arg(count);
}

std::optional<QString> NotifyLimiter::offer(const QString &boosterName, qint64 nowMs)
{
    // Counted before the time check, so that take() includes this alarm. Only the first waiting
    // name is kept, as just a summary of one uses it.
    if (m_waiting++ == 0)
        m_waitingName = boosterName;
    if (m_lastShown && nowMs - *m_lastShown < m_interval)
        return std::nullopt;
    // The interval is over: this one goes out together with any still waiting.
    return take(nowMs);
}

std::optional<QString> NotifyLimiter::poll(qint64 nowMs)
{
    // Shown at 0, interval 10000, alarms at 3000 and 5000: poll(10000) gives "2 new alarms".
    if (m_waiting == 0 || !m_lastShown || nowMs - *m_lastShown < m_interval)
        return std::nullopt;
    return take(nowMs);
}

QString NotifyLimiter::take(qint64 nowMs)
{
    const QString text = summary(m_waiting, m_waitingName);
    m_waiting = 0;
    m_waitingName.clear();
    m_lastShown = nowMs;
    return text;
}

std::optional<qint64> NotifyLimiter::dueAt() const
{
    if (m_waiting == 0 || !m_lastShown)
        return std::nullopt;
    return *m_lastShown + m_interval;
}
