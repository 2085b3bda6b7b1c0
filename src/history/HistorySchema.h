#pragma once
// The history file's one schema, shared by the client's store and the simulator's fixture.

#include <QString>

namespace HistorySchema
{

// One row per recorded answer: its values as a JSON object of parameter code (decimal) to raw
// value, "{}" for an answer that carried only the booster's alarm state. A row per value cost the
// writer eighteen key and index inserts per answer. Rows are appended in the order written, so a
// batch of answers of many boosters fills few table pages; the (booster, t) index finds one
// booster's month, the time index serves the start-up pruning.
inline const QString CreateAnswersSql =
    QStringLiteral("CREATE TABLE IF NOT EXISTS answers ("
                   " id INTEGER PRIMARY KEY,"
                   " booster TEXT NOT NULL,"
                   " t INTEGER NOT NULL,"               // seconds since 1970 UTC
                   " alarm INTEGER NOT NULL DEFAULT 0," // 0 normal, 1 alert, 2 oscillation
                   " vals TEXT NOT NULL DEFAULT '{}');" // {"code":value,...}
                   "CREATE UNIQUE INDEX IF NOT EXISTS answers_booster ON answers (booster, t);"
                   "CREATE INDEX IF NOT EXISTS answers_t ON answers (t);");

// The view "samples" shows the answers as one row per value (code 0 and value NULL: a
// state-only answer), as the file was laid out before; the client itself reads the answers.
inline const QString CreateSql =
    CreateAnswersSql +
    QStringLiteral("CREATE VIEW IF NOT EXISTS samples (booster, t, code, value, alarm) AS"
                   " SELECT a.booster, a.t, CAST(v.key AS INTEGER), v.value, a.alarm"
                   " FROM answers a, json_each(a.vals) v"
                   " UNION ALL SELECT booster, t, 0, NULL, alarm FROM answers WHERE vals = '{}';"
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

// A second answer of the same booster in the same second: its values replace those of the same
// codes, the others stay, and its alarm state is the one kept.
inline const QString InsertSql =
    QStringLiteral("INSERT INTO answers (booster, t, alarm, vals) VALUES (?1, ?2, ?3, ?4)"
                   " ON CONFLICT (booster, t) DO UPDATE SET alarm = excluded.alarm,"
                   " vals = json_patch(vals, excluded.vals)");

// Files written before the answers table held one row per value in a table "samples".
inline const QString MigrateSamplesSql =
    QStringLiteral("INSERT INTO answers (booster, t, alarm, vals)"
                   " SELECT booster, t, max(alarm),"
                   " json_group_object(code, value) FILTER (WHERE code <> 0 AND value IS NOT NULL)"
                   " FROM samples GROUP BY booster, t;"
                   "DROP TABLE samples;");

inline const QString InsertEventSql = QStringLiteral(
    "INSERT INTO events (booster, t, kind, alarms, operator, note) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");

} // namespace HistorySchema
