#pragma once
// How long to wait before reconnecting to a server that keeps closing the connection soon after
// it was made. A connection that lasted less than a minute counts as one more drop in a row;
// from the second such drop on the wait doubles (1, 2, 4 … s, at most 60 s), never shorter than
// the normal reconnect interval. One that lasted longer starts the count again.

#include <QString>
#include <QtGlobal>

class ReconnectBackoff
{
public:
    static constexpr int kFirstMs = 1000;
    static constexpr int kMaxMs = 60000;
    static constexpr int kWindowMs = 60000;

    // Tests shorten the intervals.
    explicit ReconnectBackoff(int firstMs = kFirstMs, int maxMs = kMaxMs, int windowMs = kWindowMs)
        : m_firstMs(firstMs), m_maxMs(maxMs), m_windowMs(windowMs)
    {
    }

    // A connection was made at nowMs (any monotonic clock in ms).
    void connected(qint64 nowMs) { m_connectedAt = nowMs; }
    // The server closed the connection made last at nowMs. Returns the wait before the next
    // attempt: normalMs for a single drop, the back-off for repeated ones.
    int dropped(qint64 nowMs, int normalMs);
    // Drops in a row so far (0 after reset()).
    int drops() const { return m_drops; }
    // Why the wait is longer than usual; empty unless the drops repeat.
    QString statusText(int delayMs) const;
    void reset();

    int firstMs() const { return m_firstMs; }
    int maxMs() const { return m_maxMs; }
    int windowMs() const { return m_windowMs; }

private:
    int m_firstMs;
    int m_maxMs;
    int m_windowMs;
    qint64 m_connectedAt = -1;
    int m_drops = 0;
};
