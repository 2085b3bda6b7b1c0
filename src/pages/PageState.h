#pragma once
// What the values on the page in front are worth: waiting for an answer, current, not current
// after the server link dropped, off line, or no answer. One state at a time; the heading note
// says which.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class PageState : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Waiting, Current, NotCurrent, OffLine, NoAnswer, FlagError };
    Q_ENUM(State)

    // A quick answer should not make the heading flicker: the waiting note comes after this.
    static inline int WaitingNoteDelayMs = 1000;

    explicit PageState(QObject *parent = nullptr);

    State state() const { return m_state; }
    // When the state began; for Current, when the values shown were received.
    QDateTime since() const { return m_since; }
    // The heading's note on the values ("   Values of 10:01:15"); empty while idle and during
    // the first moment of a wait.
    QString note() const;
    // The values shown are kept but no longer stand for the booster: they are shown greyed.
    bool valuesGreyed() const { return m_state == State::NotCurrent || m_state == State::OffLine; }

    // Another booster, or none: nothing is known of its values yet.
    void reset();
    // A query or set went out to the booster.
    void queried(const QDateTime &at);
    void answered(const QDateTime &received);
    void noAnswer(const QDateTime &at);
    // The booster answered, but its NP or response flag says error (reason: the flag's meaning).
    void flagError(const QString &reason, const QDateTime &at);
    void linkLost(const QDateTime &at);
    void wentOffline(const QDateTime &since);
    void cameOnline();

signals:
    // The state or its note changed.
    void changed();

private:
    void enter(State state, const QDateTime &since);

    State m_state = State::Idle;

    QString m_reason;
    QDateTime m_since;
    QTimer m_waitingNote;
};
