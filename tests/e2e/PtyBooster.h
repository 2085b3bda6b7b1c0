#pragma once
// A booster on a pseudo-terminal, played by the test: the client opens the terminal's link path
// as its serial port. It answers like the simulator's boosters, and can misbehave as a line
// does: frames in pieces that arrive apart, noise between frames, no answer to the first
// identification queries, and a hang-up (the terminal goes away).

#include "Catalog.h"
#include "VirtualBooster.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>

class QSocketNotifier;

class PtyBooster : public QObject
{
    Q_OBJECT
public:
    // Longer than the serial port's silence, so every piece reaches the client as a chunk of
    // its own.
    static constexpr int kPieceGapMs = 150;

    PtyBooster(const QString &code, int type, QObject *parent = nullptr);
    ~PtyBooster() override;

    // A new terminal, with linkPath pointing at it (an earlier link is replaced). False with
    // error set when the system refuses.
    bool open(const QString &linkPath, QString *error = nullptr);
    // Both ends closed: the client's reads fail. The link stays and points nowhere.
    void hangUp();

    // Each frame written in this many pieces (1: whole).
    int pieces = 1;
    // Noise, a lone flag pair and a piece too short to be a frame, before every frame.
    bool junk = false;
    // Identification queries left unanswered before the first answer.
    int silentIdentifications = 0;
    // Identified, but no answer to any command.
    bool silentCommands = false;

    int identificationQueries() const { return m_identifications; }
    int commandsAnswered() const { return m_answered; } // identification queries apart
    int identificationAnswers() const { return m_identificationAnswers; }

signals:
    void identificationQueried(int count);
    void commandAnswered(int count);

private:
    void onReadable();
    void handleFrame(const QByteArray &escaped);
    void write(const QString &trueFrame);
    void pump();

    // Made at the first frame: its values come from the catalog, which the client loads at login.
    Catalog m_catalog; // the booster's own, as the simulator has
    std::unique_ptr<VirtualBooster> m_booster;
    QString m_code;
    int m_type;
    int m_master = -1;
    int m_slave = -1; // kept open, so the line stays up while the client reopens its port
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_input;
    std::deque<QByteArray> m_output;
    QTimer m_gap;
    int m_identifications = 0;
    int m_answered = 0;
    int m_identificationAnswers = 0;
};
