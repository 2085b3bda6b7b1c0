#include "SqliteDb.h"

#include <sqlite3.h>

#include <utility>

namespace
{

// Waits this long for another process's write lock (tests share one store file).
constexpr int BusyTimeoutMs = 5000;

} // namespace

SqliteDb::~SqliteDb()
{
    close();
}

// The source is left with a null handle, so its destructor closes nothing and the connection keeps
// a single owner.
SqliteDb::SqliteDb(SqliteDb &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_path(std::move(other.m_path)),
      m_lastError(std::move(other.m_lastError))
{
}

SqliteDb &SqliteDb::operator=(SqliteDb &&other) noexcept
{
    // Without this test a self-assignment would close the connection and then take over its own
    // null handle.
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_lastError = std::move(other.m_lastError);
    }
    return *this;
}

void SqliteDb::open(const QString &path, bool create, Threads threads)
{
    close();
    int flags = SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    if (threads == Threads::OneThread)
        flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError = QStringLiteral("Cannot open %1: %2")
                          .arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db))
                                        : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        throw ESqliteError(m_lastError, rc);
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    m_db = db;
    m_path = path;
}

void SqliteDb::close()
{
    if (m_db) {
        // The v2 form accepts a connection that still has unfinalized statements and frees it once
        // the last of them is finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

void SqliteDb::fail(const QString &context, int code)
{
    // The message belongs to the latest sqlite call on this connection, so fail() must run before
    // another call replaces it.
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
    m_lastError = context.isEmpty() ? message : QStringLiteral("%1: %2").arg(context, message);
    throw ESqliteError(m_lastError, code);
}

void SqliteDb::exec(const QString &sql)
{
    if (!m_db) {
        m_lastError = QStringLiteral("The database is not open");
        throw ESqliteError(m_lastError, SQLITE_MISUSE);
    }
    char *message = nullptr;
    // sqlite3_exec stops at the first failing statement; the earlier ones keep their effect unless
    // the caller opened a transaction.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_lastError = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        // sqlite allocated this text, so it is copied into m_lastError first and freed before the
        // throw, which would otherwise leak it.
        sqlite3_free(message);
        throw ESqliteError(m_lastError, rc);
    }
}

int SqliteDb::execute(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, sql);
    statement.bindAll(params);
    // Rows are discarded; stepping to the end is what makes the statement run completely.
    while (statement.step()) {
    }
    // sqlite counts rows for INSERT, UPDATE and DELETE only; after another kind of statement this
    // is still the count of the last such change.
    return sqlite3_changes(m_db);
}

QList<QStringList> SqliteDb::selectTexts(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, sql);
    statement.bindAll(params);
    QList<QStringList> rows;
    while (statement.step())
        rows.append(statement.rowTexts());
    return rows;
}

void SqliteDb::begin()
{
    exec(QStringLiteral("BEGIN"));
}

void SqliteDb::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void SqliteDb::rollback()
{
    // Autocommit is on when no transaction is open, which is also the case after an error that
    // made sqlite roll back by itself. The result of ROLLBACK is ignored so that an exception
    // already under way is not replaced.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteStatement::SqliteStatement(SqliteDb &db, const QString &sql) : m_db(db), m_sql(sql)
{
    if (!db.handle()) {
        db.m_lastError = QStringLiteral("The database is not open");
        throw ESqliteError(db.m_lastError, SQLITE_MISUSE);
    }
    const QByteArray text = sql.toUtf8();
    // No tail pointer is requested, so just the first statement of the text is compiled and
    // anything after its ";" is ignored.
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.fail(sql, rc);
    if (!m_stmt) // only blanks or comments
        db.fail(sql, SQLITE_MISUSE);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bindText(int index, const QString &value)
{
    bindUtf8(index, value.toUtf8());
}

void SqliteStatement::bindUtf8(int index, QByteArrayView utf8)
{
    // A null pointer would bind NULL: empty text stays text.
    const char *data = utf8.data() ? utf8.data() : "";
    const int rc = sqlite3_bind_text(m_stmt, index, data, int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.fail(m_sql, rc);
}

void SqliteStatement::bindInt(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db.fail(m_sql, rc);
}

void SqliteStatement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        m_db.fail(m_sql, rc);
}

void SqliteStatement::bindValue(int index, const QVariant &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    // Chooses by the type held in the variant, not by its content: the string "12" is bound as
    // text, the int 12 as an integer.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        bindInt(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const int rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        if (rc != SQLITE_OK)
            m_db.fail(m_sql, rc);
        return;
    }
    default:
        bindText(index, value.toString());
    }
}

void SqliteStatement::bindAll(const QVariantList &values)
{
    // List positions start at 0 and parameters at 1, so values.at(0) goes to ?1. Surplus values
    // fail with a range error; parameters without a value keep their earlier binding, or NULL on a
    // new statement.
    for (int i = 0; i < values.size(); ++i)
        bindValue(i + 1, values.at(i));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Needs no return after it, because fail() is declared noreturn.
    m_db.fail(m_sql, rc);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
}

void SqliteStatement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool SqliteStatement::isNull(int column) const
{
    // Ask this before text(): sqlite leaves the column type undefined once a read has converted
    // the value.
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const
{
    const QByteArrayView data = utf8(column);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QVariant SqliteStatement::value(int column) const
{
    // The stored type of this row's value decides, not the declared column type, so one column can
    // give different variant types from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(column));
    }
}

QStringList SqliteStatement::rowTexts() const
{
    const int count = columnCount();
    QStringList row;
    row.reserve(count);
    for (int i = 0; i < count; ++i)
        row.append(text(i));
    return row;
}

