#pragma once
// The history file's one schema, shared by the client's store and the simulator's fixture.

#include <QString>

namespace HistorySchema
{

// Samples keyed by booster and time first, so one booster's month is one range of the table.
// code 0 rows carry only the booster's alarm state (an answer without any recorded value).
// The time index serves the start-up pruning.
inline const QString CreateSql =
    QStringLiteral("CREATE TABLE IF NOT EXISTS samples ("
                   " booster TEXT NOT NULL,"
                   " t INTEGER NOT NULL,"    // seconds since 1970 UTC
                   " code INTEGER NOT NULL," // parameter code, 0 for a state-only row
                   " value INTEGER,"         // raw value as a signed number; NULL on state-only rows
                   " alarm INTEGER NOT NULL DEFAULT 0," // 0 normal, 1 alert, 2 oscillation
                   " PRIMARY KEY (booster, t, code)) WITHOUT ROWID;"
                   "CREATE INDEX IF NOT EXISTS samples_t ON samples (t);"
                   // Alarm events: raised, cleared, acknowledged; read back by booster or by time.
                   "CREATE TABLE IF NOT EXISTS events ("
                   " id INTEGER PRIMARY KEY,"
                   " booster TEXT NOT NULL,"
                   " t INTEGER NOT NULL,"              // seconds since 1970 UTC
                   " kind INTEGER NOT NULL,"           // 1 raised, 2 cleared, 3 acknowledged
                   " alarms TEXT NOT NULL DEFAULT ''," // parameter codes in alarm, ","-separated
                   " operator TEXT NOT NULL DEFAULT '',"
                   " note TEXT NOT NULL DEFAULT '');"
                   "CREATE INDEX IF NOT EXISTS events_booster ON events (booster, t);"
                   "CREATE INDEX IF NOT EXISTS events_t ON events (t);"
                   // The alarm book: standing alarms with their acknowledgement, per server and
                   // account. Made here too when an older file lacks it.
                   "CREATE TABLE IF NOT EXISTS alarm_book ("
                   " server TEXT NOT NULL,"
                   " account TEXT NOT NULL,"
                   " booster TEXT NOT NULL,"
                   " name TEXT NOT NULL DEFAULT '',"
                   " alarms TEXT NOT NULL DEFAULT ''," // parameter codes in alarm, ","-separated
                   " first_seen INTEGER NOT NULL,"     // seconds since 1970 UTC
                   " last_seen INTEGER NOT NULL,"
                   " ack_by TEXT NOT NULL DEFAULT '',"
                   " ack_at INTEGER NOT NULL DEFAULT 0,"
                   " ack_note TEXT NOT NULL DEFAULT '',"
                   " PRIMARY KEY (server, account, booster)) WITHOUT ROWID;");

inline const QString PutStandingSql = QStringLiteral(
    "INSERT OR REPLACE INTO alarm_book (server, account, booster, name, alarms, first_seen, last_seen,"
    " ack_by, ack_at, ack_note) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");

inline const QString InsertSql = QStringLiteral(
    "INSERT OR REPLACE INTO samples (booster, t, code, value, alarm) VALUES (?1, ?2, ?3, ?4, ?5)");

inline const QString InsertEventSql = QStringLiteral(
    "INSERT INTO events (booster, t, kind, alarms, operator, note) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");

} // namespace HistorySchema
