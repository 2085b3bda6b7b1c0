#pragma once
// At most one desktop notification per interval: the first new alarm is shown at once, the ones
// that follow within the interval are summed up into one notification when it has passed, so an
// alarm storm gives one line ("3 new alarms") instead of a flood.

#include <QString>
#include <QtGlobal>
#include <optional>

class NotifyLimiter
{
public:
    static constexpr qint64 kDefaultIntervalMs = 10000;

    explicit NotifyLimiter(qint64 intervalMs = kDefaultIntervalMs) : m_interval(intervalMs) {}

    // A new alarm at nowMs (any monotonic clock in milliseconds); the text to show now, if any.
    std::optional<QString> offer(const QString &boosterName, qint64 nowMs);
    // The summary due at nowMs, if the interval has passed and alarms are waiting.
    std::optional<QString> poll(qint64 nowMs);
    // When the waiting alarms are due (nullopt: none waiting).
    std::optional<qint64> dueAt() const;
    int waiting() const { return m_waiting; }
    qint64 intervalMs() const { return m_interval; }

    static QString summary(int count, const QString &singleName);

private:
    QString take(qint64 nowMs);

    qint64 m_interval;
    std::optional<qint64> m_lastShown;
    int m_waiting = 0;
    QString m_waitingName; // the one waiting alarm's booster, for a summary of one
};
