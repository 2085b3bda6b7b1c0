/*
 * Runs a client's SQL on an SQLite connection so that it reaches just the rows its account may
 * touch. The constructor puts temporary views and triggers in front of the stored tables;
 * sim_may_touch filters their rows, while an authorizer refuses direct access to the tables and
 * other kinds of action. A request opens a savepoint, holds a Scope while run prepares and steps
 * the SQL, then releases the savepoint or rolls back. The current user, the deadline and the first
 * refusal are members that Scope sets and the SQLite callbacks read.
 */
#include "GuardedSql.h"

#include "SqliteDb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

namespace
{

// decide compares against these names, so they must match GuardSchema: a view missing here could
// not be read by a client.
const char *const ViewNames[] = {"UserEquipment", "RecycleUserEquipment"};
// The tables behind the views. A client statement that names one directly is refused; the views
// read them and the triggers write them.
const char *const StoredNames[] = {"StoredEquipment", "StoredRecycle"};
// Writing to a stored table is allowed just from inside one of these triggers, so a new trigger in
// GuardSchema must be listed here too.
const char *const TriggerNames[] = {"UserEquipmentInsert",        "UserEquipmentUpdate",
                                    "UserEquipmentDelete",        "RecycleUserEquipmentInsert",
                                    "RecycleUserEquipmentUpdate", "RecycleUserEquipmentDelete"};

// Functions a statement may call: none of them reaches a file or the connection.
const char *const AllowedFunctions[] = {
    "abs",     "avg",          "char",   "coalesce", "count",  "date",         "datetime",  "format",
    "glob",    "group_concat", "hex",    "ifnull",   "iif",    "instr",        "julianday", "length",
    "like",    "lower",        "ltrim",  "max",      "min",    "nullif",       "printf",    "quote",
    "replace", "round",        "rtrim",  "strftime", "substr", "substring",    "sum",       "time",
    "total",   "trim",         "typeof", "unicode",  "upper",  "sim_may_touch"};

// The comparison ignores ASCII case, as SQLite does for names. A null name matches nothing, which
// decide relies on because SQLite passes null for arguments an action does not have.
template <size_t N> bool among(const char *name, const char *const (&list)[N])
{
    if (!name)
        return false;
    for (const char *item : list)
        if (sqlite3_stricmp(name, item) == 0)
            return true;
    return false;
}

// The views and triggers the client's statements go through (see the header). They also keep
// one booster per equipment code and booster names unique within an account.
const char *const GuardSchema = R"SQL(
CREATE TEMP VIEW UserEquipment AS
    SELECT Id, SortOrder, UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress,
           AddTime, EquipmentType
    FROM main.StoredEquipment WHERE sim_may_touch(UserName);
CREATE TEMP TRIGGER UserEquipmentInsert INSTEAD OF INSERT ON UserEquipment BEGIN
    SELECT RAISE(ABORT, 'row of another account') WHERE NOT sim_may_touch(NEW.UserName);
    SELECT RAISE(ABORT, 'equipment code registered already') WHERE IFNULL(NEW.EquipmentCode, '') <> ''
        AND EXISTS (SELECT 1 FROM StoredEquipment WHERE EquipmentCode = NEW.EquipmentCode);
    SELECT RAISE(ABORT, 'booster name used already') WHERE IFNULL(NEW.EquipmentCode, '') <> ''
        AND EXISTS (SELECT 1 FROM StoredEquipment WHERE UserName = NEW.UserName AND EquipmentCode <> ''
                    AND EquipmentName = NEW.EquipmentName);
    INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, EquipmentCode, EquipmentName,
                                 InstallAddress, AddTime, EquipmentType)
    VALUES (COALESCE(NEW.SortOrder, (SELECT IFNULL(MAX(SortOrder), 0) + 1 FROM StoredEquipment)),
            NEW.UserName, IFNULL(NEW.FolderClassify, ''), IFNULL(NEW.EquipmentCode, ''),
            IFNULL(NEW.EquipmentName, ''), IFNULL(NEW.InstallAddress, ''), IFNULL(NEW.AddTime, ''),
            IFNULL(NEW.EquipmentType, '00'));
END;
CREATE TEMP TRIGGER UserEquipmentUpdate INSTEAD OF UPDATE ON UserEquipment BEGIN
    SELECT RAISE(ABORT, 'row of another account') WHERE NOT sim_may_touch(NEW.UserName);
    SELECT RAISE(ABORT, 'equipment code registered already') WHERE IFNULL(NEW.EquipmentCode, '') <> ''
        AND EXISTS (SELECT 1 FROM StoredEquipment WHERE EquipmentCode = NEW.EquipmentCode AND Id <> OLD.Id);
    SELECT RAISE(ABORT, 'booster name used already') WHERE IFNULL(NEW.EquipmentCode, '') <> ''
        AND EXISTS (SELECT 1 FROM StoredEquipment WHERE UserName = NEW.UserName AND EquipmentCode <> ''
                    AND EquipmentName = NEW.EquipmentName AND Id <> OLD.Id);
    UPDATE StoredEquipment SET SortOrder = IFNULL(NEW.SortOrder, OLD.SortOrder), UserName = NEW.UserName,
        FolderClassify = NEW.FolderClassify, EquipmentCode = NEW.EquipmentCode,
        EquipmentName = NEW.EquipmentName, InstallAddress = NEW.InstallAddress, AddTime = NEW.AddTime,
        EquipmentType = NEW.EquipmentType
    WHERE Id = OLD.Id;
END;
CREATE TEMP TRIGGER UserEquipmentDelete INSTEAD OF DELETE ON UserEquipment BEGIN
    DELETE FROM StoredEquipment WHERE Id = OLD.Id;
END;
CREATE TEMP VIEW RecycleUserEquipment AS
    SELECT Id, UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime,
           DelTime, EquipmentType
    FROM main.StoredRecycle WHERE sim_may_touch(UserName);
CREATE TEMP TRIGGER RecycleUserEquipmentInsert INSTEAD OF INSERT ON RecycleUserEquipment BEGIN
    SELECT RAISE(ABORT, 'row of another account') WHERE NOT sim_may_touch(NEW.UserName);
    INSERT INTO StoredRecycle (UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress,
                               AddTime, DelTime, EquipmentType)
    VALUES (NEW.UserName, IFNULL(NEW.FolderClassify, ''), IFNULL(NEW.EquipmentCode, ''),
            IFNULL(NEW.EquipmentName, ''), IFNULL(NEW.InstallAddress, ''), IFNULL(NEW.AddTime, ''),
            IFNULL(NEW.DelTime, ''), IFNULL(NEW.EquipmentType, '00'));
END;
CREATE TEMP TRIGGER RecycleUserEquipmentUpdate INSTEAD OF UPDATE ON RecycleUserEquipment BEGIN
    SELECT RAISE(ABORT, 'row of another account') WHERE NOT sim_may_touch(NEW.UserName);
    UPDATE StoredRecycle SET UserName = NEW.UserName, FolderClassify = NEW.FolderClassify,
        EquipmentCode = NEW.EquipmentCode, EquipmentName = NEW.EquipmentName,
        InstallAddress = NEW.InstallAddress, AddTime = NEW.AddTime, DelTime = NEW.DelTime,
        EquipmentType = NEW.EquipmentType
    WHERE Id = OLD.Id;
END;
CREATE TEMP TRIGGER RecycleUserEquipmentDelete INSTEAD OF DELETE ON RecycleUserEquipment BEGIN
    DELETE FROM StoredRecycle WHERE Id = OLD.Id;
END;
)SQL";

// The first half of a refusal message; authorize adds the object's name, as in "read of
// StoredEquipment". Action codes without a text of their own appear as numbers.
QString actionName(int action)
{
    switch (action) {
    case SQLITE_ATTACH:
        return QStringLiteral("ATTACH");
    case SQLITE_DETACH:
        return QStringLiteral("DETACH");
    case SQLITE_PRAGMA:
        return QStringLiteral("PRAGMA");
    case SQLITE_TRANSACTION:
        return QStringLiteral("transaction control");
    case SQLITE_SAVEPOINT:
        return QStringLiteral("savepoint");
    case SQLITE_FUNCTION:
        return QStringLiteral("function");
    case SQLITE_READ:
        return QStringLiteral("read of");
    case SQLITE_INSERT:
        return QStringLiteral("insert into");
    case SQLITE_UPDATE:
        return QStringLiteral("update of");
    case SQLITE_DELETE:
        return QStringLiteral("delete from");
    default:
        return QStringLiteral("action %1 on").arg(action);
    }
}

} // namespace

// RAII: the authorizer and the time limit apply while a request's SQL is prepared and run.
struct GuardedSql::Scope {
    GuardedSql &g;
    // Must be entered after the savepoint is opened, because the authorizer set here would refuse
    // that statement as well.
    Scope(GuardedSql &guard, const QString &user, bool super) : g(guard)
    {
        g.m_active = true;
        g.m_user = user;
        g.m_super = super;
        // Cleared at the start, so that a refusal from an earlier request is not reported for this
        // one.
        g.m_denied.clear();
        // One deadline for the whole request: all its statements share the time, they do not get
        // the full limit each.
        g.m_deadline = QDateTime::currentMSecsSinceEpoch() + g.m_timeLimitMs;
        sqlite3_set_authorizer(g.m_db.handle(), &GuardedSql::authorize, &g);
        // SQLite calls progress about once per 1000 virtual machine instructions, so the clock is
        // not read at every step.
        sqlite3_progress_handler(g.m_db.handle(), 1000, &GuardedSql::progress, &g);
    }
    // Runs when run throws too, before the caller's catch block is entered. Without that, the
    // authorizer would still be in force and refuse the ROLLBACK TO of rollbackRequest.
    ~Scope()
    {
        sqlite3_set_authorizer(g.m_db.handle(), nullptr, nullptr);
        sqlite3_progress_handler(g.m_db.handle(), 0, nullptr, nullptr);
        g.m_active = false;
        g.m_user.clear();
        g.m_super = false;
    }
};

GuardedSql::GuardedSql(SqliteDb &db) : m_db(db)
{
    // No writable schema, no shadow-table tricks, whatever the statements try.
    sqlite3_db_config(m_db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Registered without the deterministic flag, because the answer for the same name changes with
    // the user of the request. SQLite keeps the pointer to this object and hands it back at each
    // call.
    const int rc = sqlite3_create_function_v2(m_db.handle(), "sim_may_touch", 1, SQLITE_UTF8, this,
                                              &GuardedSql::mayTouchFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw ESqliteError(QStringLiteral("cannot register the row filter"), rc);
    // The views and triggers are temporary: they belong to this connection alone, and the database
    // file does not receive them.
    m_db.exec(QString::fromUtf8(GuardSchema));
}

// Registering null callbacks removes the function. An open connection would otherwise keep a
// pointer to the destroyed object and call through it when a view is used.
GuardedSql::~GuardedSql()
{
    if (m_db.isOpen())
        sqlite3_create_function_v2(m_db.handle(), "sim_may_touch", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

// The row filter in the views and triggers. Outside a Scope it answers 0, so the views then look
// empty and inserts through them abort. A NULL user name is accepted for a super user only.
void GuardedSql::mayTouchFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *self = static_cast<GuardedSql *>(sqlite3_user_data(context));
    bool allowed = false;
    if (self->m_active && argc == 1) {
        if (self->m_super) {
            allowed = true;
        } else if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
            // The byte count is asked for after the text, since fetching the text may convert the
            // value to UTF-8 and change its length.
            allowed = self->mayTouch(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
        }
    }
    sqlite3_result_int(context, allowed ? 1 : 0);
}

// Called by SQLite while it compiles a statement. Only the first refusal is kept, to name the
// cause where SQLite's own message would be general.
int GuardedSql::authorize(void *self, int action, const char *a1, const char *a2, const char *db,
                          const char *inner)
{
    auto *g = static_cast<GuardedSql *>(self);
    const int verdict = g->decide(action, a1, a2, db, inner);
    // For a function call a1 is null and a2 holds the name, hence the fallback to a2.
    if (verdict != SQLITE_OK && g->m_denied.isEmpty())
        g->m_denied = QStringLiteral("%1 %2").arg(actionName(action), QString::fromUtf8(a1   ? a1
                                                                                        : a2 ? a2
                                                                                             : ""));
    return verdict;
}

// Decides by action, object, database and inner, the innermost view or trigger the access comes
// from; inner is null for the client's own text. Whatever is not listed is denied.
int GuardedSql::decide(int action, const char *a1, const char *a2, const char *db, const char *inner) const
{
    const bool fromGuard = among(inner, ViewNames) || among(inner, TriggerNames);
    const bool tempView = db && sqlite3_stricmp(db, "temp") == 0 && among(a1, ViewNames);
    const bool stored = db && sqlite3_stricmp(db, "main") == 0 && among(a1, StoredNames);
    switch (action) {
    case SQLITE_SELECT:
    // No table is named in these two actions; each column read behind them arrives as its own
    // SQLITE_READ.
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Selecting from UserEquipment asks twice: for the view in temp, and for StoredEquipment
        // in main with the view as inner. Both pass. The same read of StoredEquipment written by
        // the client has no inner and is denied.
        return tempView || (stored && fromGuard) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Stricter than reading: a view as inner is not enough to write to a stored table, it
        // takes a trigger.
        return tempView || (stored && among(inner, TriggerNames)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return among(a2, AllowedFunctions) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY; // schema changes, ATTACH, PRAGMA, transactions, ...
    }
}

// A nonzero result makes SQLite interrupt the statement, so sqlite3_step fails in run. The reason
// goes into m_denied, from which run builds its message.
int GuardedSql::progress(void *self)
{
    auto *g = static_cast<GuardedSql *>(self);
    if (QDateTime::currentMSecsSinceEpoch() <= g->m_deadline)
        return 0;
    if (g->m_denied.isEmpty())
        g->m_denied = QStringLiteral("time limit of %1 ms").arg(g->m_timeLimitMs);
    return 1;
}

// Prepares and runs each statement in sql in turn, adding to the caller's counts. Needs an active
// Scope. An error throws with the earlier statements already carried out, so the caller must hold
// a savepoint to undo them.
void GuardedSql::run(const QString &sql, int &statements, int &changes, QList<QList<qint64>> *rows)
{
    static const QRegularExpression allowedStart(
        QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|REPLACE|WITH)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // next and tail point into this buffer, so it has to live until the loop ends.
    const QByteArray utf8 = sql.toUtf8();
    const char *next = utf8.constData();
    const char *end = next + utf8.size();
    while (next < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db.handle(), next, int(end - next), &stmt, &tail);
        if (rc != SQLITE_OK) {
            const QString message = m_denied.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db.handle()))
                                                       : QStringLiteral("not allowed: ") + m_denied;
            sqlite3_finalize(stmt);
            throw ESqliteError(message, rc);
        }
        next = tail;
        if (!stmt)
            continue; // blanks or a lone ";"
        // Copied because finalize frees SQLite's text, and the message below still quotes it.
        const QString text = QString::fromUtf8(sqlite3_sql(stmt));
        // The pattern skips white space only, so a statement that begins with an SQL comment is
        // refused as well.
        if (!allowedStart.match(text).hasMatch() || sqlite3_stmt_isexplain(stmt)) {
            sqlite3_finalize(stmt);
            throw ESqliteError(QStringLiteral("not allowed: statement kind of \"%1\"").arg(text.left(40)),
                               SQLITE_AUTH);
        }
        ++statements;
        // Rows changed through the views' triggers count only in the connection's total.
        const int totalBefore = sqlite3_total_changes(m_db.handle());
        int step;
        // Stepped to the end even when the rows are not wanted, since a statement does its work
        // while it is stepped.
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (rows) {
                QList<qint64> row;
                // Values are read as integers; a NULL arrives as 0.
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row << sqlite3_column_int64(stmt, c);
                rows->append(row);
            }
        }
        if (step != SQLITE_DONE) {
            // The message is taken before finalize, while it still belongs to this failure.
            const QString message = m_denied.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(m_db.handle()))
                                                       : QStringLiteral("not allowed: ") + m_denied;
            sqlite3_finalize(stmt);
            throw ESqliteError(message, step);
        }
        // With a total of 10 before and 13 after a DELETE through a view, 3 is added.
        changes += sqlite3_total_changes(m_db.handle()) - totalBefore;
        sqlite3_finalize(stmt);
    }
}

void GuardedSql::rollbackRequest()
{
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        m_db.exec(QStringLiteral("ROLLBACK TO sim_request; RELEASE sim_request"));
    } catch (const ESqliteError &) {
        // An "OR ROLLBACK" conflict already ended the whole transaction, savepoint included.
    }
}

// All statements take effect or none does. An ESqliteError from running them is returned in the
// Outcome instead of being passed on.
GuardedSql::Outcome GuardedSql::executeStatements(const QString &user, bool super,
                                                  const QStringList &statements)
{
    Outcome out;
    m_db.exec(QStringLiteral("SAVEPOINT sim_request"));
    try {
        {
            // The inner block ends the Scope before RELEASE, which the authorizer would refuse.
            Scope scope(*this, user, super);
            for (const QString &sql : statements)
                run(sql, out.statements, out.changes, nullptr);
        }
        m_db.exec(QStringLiteral("RELEASE sim_request"));
        out.ok = true;
    } catch (const ESqliteError &e) {
        rollbackRequest();
        out.error = e.text();
        // The rollback undid the changes counted so far. The statement count stays, and includes a
        // statement that failed while running.
        out.changes = 0;
    }
    return out;
}

// Swaps the SortOrder of the two rows that condition selects, and fails without a change when it
// selects any other number.
GuardedSql::Outcome GuardedSql::exchangeOrder(const QString &user, bool super, const QString &condition)
{
    Outcome out;
    m_db.exec(QStringLiteral("SAVEPOINT sim_request"));
    try {
        QList<QList<qint64>> rows;
        {
            Scope scope(*this, user, super);
            int statements = 0;
            // Selecting through the view limits the rows to those the user may touch. The updates
            // below rely on this, as they go to the stored table by Id outside the Scope.
            run(QStringLiteral("SELECT Id, SortOrder FROM UserEquipment WHERE ") + condition, statements,
                out.changes, &rows);
            // A condition holding a semicolon and a further statement gives a count of 2; the
            // throw then rolls back whatever that statement did.
            if (statements != 1)
                throw ESqliteError(QStringLiteral("not one condition"), SQLITE_MISUSE);
        }
        if (rows.size() != 2)
            throw ESqliteError(QStringLiteral("the condition selects %1 rows, not 2").arg(rows.size()),
                               SQLITE_CONSTRAINT);
        // Each row is {Id, SortOrder}. With {7, 3} and {9, 4}, Id 7 gets 4 here and Id 9 gets 3
        // next; both old values were read beforehand, so the first update does not spoil the
        // second.
        m_db.execute(QStringLiteral("UPDATE StoredEquipment SET SortOrder = ?1 WHERE Id = ?2"),
                     {rows[1][1], rows[0][0]});
        m_db.execute(QStringLiteral("UPDATE StoredEquipment SET SortOrder = ?1 WHERE Id = ?2"),
                     {rows[0][1], rows[1][0]});
        m_db.exec(QStringLiteral("RELEASE sim_request"));
        out.ok = true;
        // Set by hand, because the two updates bypass run and its counting.
        out.statements = 1;
        out.changes = 2;
    } catch (const ESqliteError &e) {
        rollbackRequest();
        out.error = e.text();
        out.changes = 0;
    }
    return out;
}
