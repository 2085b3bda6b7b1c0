#pragma once
// Incremental cutting of server replies ("*" code body "*") out of the received text.
//
// The text waits in one buffer with a read offset: consuming a reply moves the offset, and the
// consumed head is dropped only now and then, so the work per reply does not grow with the
// amount of text still waiting.

#include <QString>

enum class CutResult {
    Complete,   // one reply cut: code and payload are set
    Incomplete, // no complete reply yet; the buffer is unchanged
    Invalid,    // a piece too short for a code was dropped up to its closing "*"
};

struct CutReply {
    QString code;    // the first two characters, as received
    QString payload; // the rest, trimmed
};

class ReplyCutter
{
public:
    void append(const QString &text);
    // One step of the cutter: at most one reply per call.
    CutResult next(CutReply &reply);

    // The text not yet consumed (RecServerPackStr).
    QString pending() const { return m_buffer.mid(m_offset); }
    qsizetype pendingSize() const { return m_buffer.size() - m_offset; }
    // True when next() would cut a reply now (short pieces before it are skipped).
    bool hasComplete() const { return !nextReply().isEmpty(); }
    // The text of the reply next() would cut now, code and payload as received (untrimmed);
    // empty when there is none.
    QStringView nextReply() const;
    // The code of the reply still being received at the end (as far as it came); empty when the
    // text ends with a complete reply or holds no "*".
    QStringView unfinishedCode() const;
    void clear();
    // Drops an unfinished reply at the end (from its "*" on) and any text without a "*" after
    // the last complete reply; complete replies stay for later steps. Used when the connection
    // that was sending them is gone, so the next connection's first reply cannot complete it.
    void dropUnfinished();

    // Blanks and control characters, as the server's trimming treats them.
    static bool isBlank(QChar c) { return c.unicode() <= 0x20; }
    static QString trimmed(const QString &text);

private:
    // Where the piece that a step from pos would look at lies: star is the first "*" at or after
    // pos (-1: none), [begin, end) its text after leading blanks, end its closing "*" (-1: none).
    struct Piece {
        qsizetype star = -1;
        qsizetype begin = 0;
        qsizetype end = -1;
        bool complete() const { return end >= 0 && end - begin >= 2; }
    };
    Piece pieceAt(qsizetype pos) const;
    // The piece at the end that waits for its closing "*", walked to with the cutter's steps;
    // from: where the step that found it began.
    Piece unfinished(qsizetype *from = nullptr) const;
    void compact();
    void forgetScan() const { m_scanPos = -1; }

    QString m_buffer;
    qsizetype m_offset = 0;
    // What the last look from m_scanPos found: its piece, and that the text before m_scanned
    // holds no "*" it still waits for. A reply arriving in many reads is then scanned once, not
    // once per read; appending keeps this, anything else that changes the buffer forgets it.
    mutable qsizetype m_scanPos = -1;
    mutable Piece m_scanPiece;
    mutable qsizetype m_scanned = 0;
};
