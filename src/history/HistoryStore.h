#pragma once
// The local history of measured values: samples of the report's parameter codes and the
// booster's alarm state, one SQLite file in WAL mode, thirteen months kept.
//
// Errors: every call may throw ESqliteError.

#include "SqliteDb.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

enum class AlarmState : int { Normal = 0, Alert = 1, Oscillation = 2 };

struct HistorySample {
    quint16 code = 0; // parameter code, e.g. 0x0542
    qint64 value = 0; // raw value read as a signed little-endian number
};

// What one decoded answer leaves in the history.
struct HistoryAnswer {
    QString booster; // equipment code
    qint64 time = 0; // seconds since 1970 UTC
    QList<HistorySample> samples;
    AlarmState state = AlarmState::Normal;
};

// One booster's month, reduced to half days (local time).
struct HistoryMonth {
    int halfDays = 0;  // two per day of the month
    QStringList lines; // code ":" one pair per half day, "--" where the half day has no sample
    std::array<int, 3> stateHalfDays{}; // half days whose worst state was normal, alert, oscillation
    bool empty() const { return lines.isEmpty() && stateHalfDays == std::array<int, 3>{}; }
};

// One alarm event of a booster.
struct AlarmEvent {
    enum Kind : int { Raised = 1, Cleared = 2, Acknowledged = 3 };
    QString booster;
    qint64 time = 0; // seconds since 1970 UTC
    Kind kind = Raised;
    QStringList alarms; // parameter codes in alarm ("0354"); empty for a clear
    QString operatorName;
    QString note;
    bool operator==(const AlarmEvent &) const = default;
};

// A standing alarm of the alarm book, as kept between sessions.
struct StandingAlarm {
    QString booster; // equipment code
    QString name;
    QStringList alarms;
    qint64 firstSeen = 0; // seconds since 1970 UTC
    qint64 lastSeen = 0;
    QString ackBy; // empty: not acknowledged
    qint64 ackAt = 0;
    QString ackNote;
    bool operator==(const StandingAlarm &) const = default;
};

class HistoryStore
{
public:
    static constexpr int kRetentionMonths = 13;
    // Marks a half day without a sample in a month line.
    static constexpr QLatin1StringView kGap{"--"};

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // History.db in the per-user data folder (created when missing).
    static QString defaultPath();

    // Opens (creating when missing) in WAL mode with the schema in place; a file of the former
    // layout (a row per value) is converted first. OneThread: only the calling thread uses it.
    void open(const QString &path, SqliteDb::Threads threads = SqliteDb::Threads::Shared);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    QString path() const { return m_db.path(); }

    // Drops answers and events older than the retention window before now; gives the rows removed.
    int prune(const QDateTime &now = QDateTime::currentDateTime());

    // One answer in one transaction.
    void write(const HistoryAnswer &answer);
    // Many answers in one transaction (fixtures, imports).
    void writeAll(const QList<HistoryAnswer> &answers);

    bool hasSamples(const QString &booster);
    // The month of year/month (1..12) in local time for one booster.
    HistoryMonth month(const QString &booster, int year, int month);
    // Every row of one booster's month in time order: (time, code, value); state-only rows left out.
    struct Row {
        qint64 time;
        quint16 code;
        qint64 value;
    };
    QList<Row> monthRows(const QString &booster, int year, int month);

    void writeEvent(const AlarmEvent &event);
    // Events in [from, to) in the order written; booster empty: every booster.
    QList<AlarmEvent> events(qint64 from, qint64 to, const QString &booster = {});

    // The alarm book of one server and account: put replaces the booster's entry, drop removes it.
    void putStanding(const QString &server, const QString &account, const StandingAlarm &alarm);
    void dropStanding(const QString &server, const QString &account, const QString &booster);
    QList<StandingAlarm> standing(const QString &server, const QString &account);

    SqliteDb &db() { return m_db; }

private:
    void insert(const HistoryAnswer &answer);
    void convertSampleRows();

    SqliteDb m_db;
    std::unique_ptr<SqliteStatement> m_insert;
    std::unique_ptr<SqliteStatement> m_insertEvent;
    std::unique_ptr<SqliteStatement> m_putStanding;
    QByteArray m_vals; // the answer's values as JSON, kept to reuse its buffer
};

// Half-day boundaries of a month in local time, as seconds since 1970: halfDays + 1 values.
QList<qint64> halfDayBounds(int year, int month);
