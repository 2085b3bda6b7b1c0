#pragma once
// A small RAII wrapper over the sqlite3 C API, shared by the catalog and the simulator.
//
// Error policy: every failing call throws ESqliteError (message from sqlite plus the statement
// that failed); lastError() keeps the latest message for callers that log after catching.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

class ESqliteError : public std::runtime_error
{
public:
    explicit ESqliteError(const QString &message, int code = 1)
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    QString text() const { return QString::fromStdString(what()); }
    int code() const { return m_code; } // the sqlite result code

private:
    int m_code;
};

class SqliteDb
{
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;
    SqliteDb(SqliteDb &&other) noexcept;
    SqliteDb &operator=(SqliteDb &&other) noexcept;

    // Who may use the connection. OneThread drops sqlite's own connection mutex: for a
    // connection that never leaves the thread using it (each call then costs less).
    enum class Threads { Shared, OneThread };

    // Opens read-write (read-only when the file is write-protected); create makes a missing file.
    // An open connection is closed first.
    void open(const QString &path, bool create = false, Threads threads = Threads::Shared);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Runs one or more ";"-separated statements without parameters.
    void exec(const QString &sql);
    // Runs one statement with bound parameters (?1, ?2 ... in order); gives the changed row count.
    int execute(const QString &sql, const QVariantList &params = {});
    // All rows of one query; values as text (NULL as empty text).
    QList<QStringList> selectTexts(const QString &sql, const QVariantList &params = {});

    void begin();
    void commit();
    void rollback(); // never throws: used on error paths

    QString lastError() const { return m_lastError; }
    sqlite3 *handle() const { return m_db; } // for sqlite calls not wrapped here (authorizer, ...)

private:
    friend class SqliteStatement;
    // Records and throws the connection's current error.
    [[noreturn]] void fail(const QString &context, int code);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_lastError;
};

// One prepared statement; reuse it with reset() for many rows.
class SqliteStatement
{
public:
    SqliteStatement(SqliteDb &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameter indexes start at 1.
    void bindText(int index, const QString &value);
    void bindUtf8(int index, QByteArrayView utf8); // text already in UTF-8
    void bindInt(int index, qint64 value);
    void bindNull(int index);
    // Null QVariant -> NULL, integral and bool -> integer, double -> real, anything else -> text.
    void bindValue(int index, const QVariant &value);
    void bindAll(const QVariantList &values);

    // True while a row is ready; false when the statement is done.
    bool step();
    void reset(); // keeps the bindings
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const; // NULL gives an empty text; numbers their decimal text
    QByteArrayView utf8(int column) const; // the same as UTF-8, valid until the next step or reset
    qint64 integer(int column) const;
    QVariant value(int column) const;
    QStringList rowTexts() const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    SqliteDb &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
};

// Begins at construction; rolls back at destruction unless commit() ran.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDb &db) : m_db(db) { m_db.begin(); }
    ~SqliteTransaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit()
    {
        m_db.commit();
        m_done = true;
    }

private:
    SqliteDb &m_db;
    bool m_done = false;
};
