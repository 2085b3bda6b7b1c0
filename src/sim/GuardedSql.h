#pragma once
// Runs the SQL text that clients send (statement and exchange-order requests) so that it can
// read and change only the equipment rows of the account that sent it.
//
// The client names the tables UserEquipment and RecycleUserEquipment. On this connection those
// names are temporary views over StoredEquipment and StoredRecycle that show only the rows the
// current account may touch, with triggers that refuse rows of other accounts. An authorizer
// allows nothing but reading and writing those views (no other table, no ATTACH, PRAGMA,
// schema change or transaction control, only a list of harmless functions), and a request
// runs inside one savepoint that is rolled back when any statement fails.

#include <QString>
#include <QStringList>

class SqliteDb;
struct sqlite3_context;
struct sqlite3_value;

class GuardedSql
{
public:
    // Installs the views, triggers and the row filter function on db (an open data file).
    explicit GuardedSql(SqliteDb &db);
    ~GuardedSql();
    GuardedSql(const GuardedSql &) = delete;
    GuardedSql &operator=(const GuardedSql &) = delete;

    struct Outcome {
        bool ok = false;
        int statements = 0; // statements run
        int changes = 0;    // rows changed in all
        QString error;      // why the request was refused or rolled back
    };

    // Statements of one request, in order, in one transaction.
    Outcome executeStatements(const QString &user, bool super, const QStringList &statements);
    // Exchanges the list positions of the two rows the condition selects.
    Outcome exchangeOrder(const QString &user, bool super, const QString &condition);

    // Longest time one request may run before it is interrupted.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

private:
    struct Scope;
    static int authorize(void *self, int action, const char *a1, const char *a2, const char *db,
                         const char *inner);
    static int progress(void *self);
    static void mayTouchFunction(sqlite3_context *context, int argc, sqlite3_value **argv);
    int decide(int action, const char *a1, const char *a2, const char *db, const char *inner) const;
    bool mayTouch(const QString &user) const { return m_super || user == m_user; }
    // Prepares and steps every statement of sql; rows of SELECTs go to rows when given.
    void rollbackRequest();
    void run(const QString &sql, int &statements, int &changes, QList<QList<qint64>> *rows);

    SqliteDb &m_db;
    bool m_active = false;
    QString m_user;
    bool m_super = false;
    int m_timeLimitMs = 3000;
    qint64 m_deadline = 0;
    QString m_denied; // what the authorizer refused last
};
