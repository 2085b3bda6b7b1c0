#include "PageState.h"

namespace
{
QString clock(const QDateTime &t)
{
    return t.toString(QStringLiteral("hh:mm:ss"));
}
} // namespace

PageState::PageState(QObject *parent) : QObject(parent)
{
    m_waitingNote.setSingleShot(true);
    connect(&m_waitingNote, &QTimer::timeout, this, [this] {
        if (m_state == State::Waiting)
            emit changed();
    });
}

QString PageState::note() const
{
    switch (m_state) {
    case State::Idle:
        return {};
    case State::Waiting:
        return m_waitingNote.isActive() ? QString()
                                        : QStringLiteral("   Waiting for the booster's answer\u2026");
    case State::Current:
        return QStringLiteral("   Values of ") + clock(m_since);
    case State::NotCurrent:
        return QStringLiteral("   Not current since ") + clock(m_since);
    case State::OffLine:
        return QStringLiteral("   Off line since ") + clock(m_since);
    case State::NoAnswer:
        return QStringLiteral("   No answer from the booster since ") + clock(m_since);
    case State::FlagError:
        return QStringLiteral("   ") + m_reason + QStringLiteral(" at ") + clock(m_since);
    }
    return {};
}

void PageState::enter(State state, const QDateTime &since)
{
    if (state == m_state && since == m_since)
        return;
    m_state = state;
    m_since = since;
    if (state == State::Waiting)
        m_waitingNote.start(WaitingNoteDelayMs);
    else
        m_waitingNote.stop();
    emit changed();
}

void PageState::reset()
{
    enter(State::Idle, QDateTime());
}

void PageState::queried(const QDateTime &at)
{
    // Every new request restarts the wait, so the note's delay counts from the last one.
    m_state = State::Idle;
    enter(State::Waiting, at);
}

void PageState::answered(const QDateTime &received)
{
    enter(State::Current, received);
}

void PageState::noAnswer(const QDateTime &at)
{
    // A lost link or a booster off line says more than a silent booster; a second silence does
    // not move the time on.
    if (m_state == State::NotCurrent || m_state == State::OffLine || m_state == State::NoAnswer)
        return;
    enter(State::NoAnswer, at);
}

void PageState::flagError(const QString &reason, const QDateTime &at)
{
    // A lost link or a booster off line stays what the heading says.
    if (m_state == State::NotCurrent || m_state == State::OffLine)
        return;
    m_reason = reason;
    m_state = State::Idle;
    enter(State::FlagError, at);
}

void PageState::linkLost(const QDateTime &at)
{
    // Another drop before the values were read again keeps the first time.
    if (m_state != State::NotCurrent)
        enter(State::NotCurrent, at);
}

void PageState::wentOffline(const QDateTime &since)
{
    if (m_state != State::OffLine)
        enter(State::OffLine, since);
}

void PageState::cameOnline()
{
    if (m_state == State::OffLine)
        reset();
}
