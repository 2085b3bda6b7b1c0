/*
 * Keeps the accounts, folders, boosters and recycle bin of the simulated server in one SQLite
 * database. Folders and boosters share the StoredEquipment table: a row with an empty
 * EquipmentCode is a folder named by FolderClassify, and a booster row points to its folder by
 * that same name, or has it empty at the top level. open() has to come first, since the other
 * queries need its connection and tables. Account and equipment edits check their input, then
 * write, and answer with two-digit text codes. Client statements and order swaps instead report
 * through an Outcome and run in transactions. The two lists over all accounts are cached as
 * finished text until the database changes.
 */
#include "SimStore.h"

#include "SafeStatements.h"
#include "SimMessage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

namespace
{
// The success code of the edit methods and of an ordinary login. createFolder() appends the folder
// name to it, so callers there have to compare the first two characters, not the whole reply.
const QString Active = QStringLiteral("00");

// Gives an empty list when the query found nothing, so callers test isEmpty() before indexing
// columns, or use value(), which tolerates a missing column.
QStringList firstRow(const QList<QStringList> &rows)
{
    return rows.isEmpty() ? QStringList() : rows.first();
}
} // namespace

SimStore::~SimStore()
{
    // Runs before the members are destroyed, so the database file is closed by the time
    // QTemporaryDir deletes the folder it may lie in.
    m_db.close();
}

// An empty path means a throwaway database: its file lives in a temporary folder owned by this
// object and disappears with it. The seed script runs only when the file has no Account table yet,
// so an existing database keeps its data.
void SimStore::open(const QString &path, const QString &seedSql)
{
    QString file = path;
    if (file.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid())
            throw ESqliteError(QStringLiteral("cannot create a temporary folder"));
        file = m_tempDir->filePath(QStringLiteral("talvex-sim.db"));
    }
    m_db.open(file, true);
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is
    // issued on each open and before the seeding starts.
    m_db.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const auto tables = m_db.selectTexts(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Account'"));
    m_seeded = tables.isEmpty() || tables.first().value(0) == QLatin1String("0");
    if (m_seeded) {
        // Tables and seed data arrive together or not at all. A half-run script that left an
        // Account table behind would make the next open skip the seeding.
        SqliteTransaction tx(m_db);
        m_db.exec(seedSql);
        tx.commit();
    }
}

// Hex SHA-256 of the UTF-8 bytes of salt followed by password, 64 lowercase digits. Stored hashes
// depend on this exact order and encoding, so changing either locks out the existing accounts.
QString SimStore::passwordHash(const QString &salt, const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString SimStore::newSalt()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    // Padded to 16 hex digits so that salts have one length: the value 255 becomes
    // 00000000000000ff.
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0'));
}

// Local time, biggest unit first with fixed widths, so comparing the texts also compares the
// times.
QString SimStore::now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Tells whether a text can travel as a field of a wire message: it must hold no separator, no '*'
// and no control character such as a tab or line break. Empty text passes, so callers that need a
// value test for that themselves.
bool SimStore::usableText(const QString &text)
{
    if (text.contains(QLatin1Char('*')) || text.contains(SimWire::FieldSep) ||
        text.contains(SimWire::RowSep) || text.contains(SimWire::MailSep))
        return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Answers 01 for a blank or unusable name, 02 for an unknown account, 04 for a wrong password, 03
// for a suspended account, 10 for a super account and 00 for any other. The password is checked
// before the state, so only someone who knows it learns that the account is suspended.
QString SimStore::login(const QString &user, const QString &password) const
{
    if (user.trimmed().isEmpty() || !usableText(user))
        return QStringLiteral("01");
    const QStringList row = firstRow(m_db.selectTexts(
        QStringLiteral("SELECT Salt, PasswordHash, UseState, IsSuper FROM Account WHERE UserName = ?1"),
        {user}));
    if (row.isEmpty())
        return QStringLiteral("02");
    if (passwordHash(row[0], password) != row[1])
        return QStringLiteral("04");
    if (row[2] != QLatin1String("0"))
        return QStringLiteral("03");
    return row[3] == QLatin1String("1") ? QStringLiteral("10") : Active;
}

bool SimStore::accountExists(const QString &user) const
{
    return !m_db.selectTexts(QStringLiteral("SELECT 1 FROM Account WHERE UserName = ?1"), {user}).isEmpty();
}

// Answers 03 for unusable input, 01 for a taken name and 02 for a taken address. The name check
// precedes the email check, so a request that clashes on both gets 01.
QString SimStore::registerAccount(const QString &user, const QString &password, const QString &email,
                                  const QString &phone, const QString &purchased, const QString &from)
{
    if (user.trimmed().isEmpty() || password.isEmpty() || !usableText(user))
        return QStringLiteral("03");
    if (accountExists(user))
        return QStringLiteral("01");
    // A blank email is never a clash, so several accounts may go without one. Others are compared
    // trimmed and regardless of case, matching the trimmed form stored below.
    if (!email.trimmed().isEmpty() &&
        !m_db.selectTexts(QStringLiteral("SELECT 1 FROM Account WHERE lower(Email) = lower(?1)"),
                          {email.trimmed()})
             .isEmpty())
        return QStringLiteral("02");
    const QString salt = newSalt();
    m_db.execute(QStringLiteral("INSERT INTO Account (UserName, Salt, PasswordHash, Email, Phone, Purchased, "
                                "PurchasedFrom) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {user, salt, passwordHash(salt, password), email.trimmed(), phone, purchased, from});
    return Active;
}

// Answers 01 when the old password is wrong, and 02 both for an unknown account and for an empty
// new password. The old password is tested first, so a request wrong in both ways gets 01.
QString SimStore::changePassword(const QString &user, const QString &oldPassword, const QString &newPassword)
{
    const QStringList row = firstRow(m_db.selectTexts(
        QStringLiteral("SELECT Salt, PasswordHash FROM Account WHERE UserName = ?1"), {user}));
    if (row.isEmpty())
        return QStringLiteral("02");
    if (passwordHash(row[0], oldPassword) != row[1])
        return QStringLiteral("01");
    if (newPassword.isEmpty())
        return QStringLiteral("02");
    // Salt and hash are replaced in the same UPDATE; login() needs them to belong together.
    const QString salt = newSalt();
    m_db.execute(QStringLiteral("UPDATE Account SET Salt = ?1, PasswordHash = ?2 WHERE UserName = ?3"),
                 {salt, passwordHash(salt, newPassword), user});
    return Active;
}

QString SimStore::changeInfo(const QString &user, const QString &email, const QString &phone,
                             const QString &purchased, const QString &from)
{
    // The account's own row is left out of the search, otherwise saving a new phone number with an
    // unchanged email would be refused as a duplicate.
    if (!email.trimmed().isEmpty() &&
        !m_db.selectTexts(
                 QStringLiteral("SELECT 1 FROM Account WHERE lower(Email) = lower(?1) AND UserName <> ?2"),
                 {email.trimmed(), user})
             .isEmpty())
        return QStringLiteral("01");
    m_db.execute(
        QStringLiteral("UPDATE Account SET Email = ?1, Phone = ?2, Purchased = ?3, PurchasedFrom = ?4 "
                       "WHERE UserName = ?5"),
        {email.trimmed(), phone, purchased, from, user});
    return Active;
}

// Returns 0 when the account has this email and 1 otherwise. A blank email is turned away first
// because accounts may be stored without one, and the comparison would then match.
int SimStore::findPassword(const QString &user, const QString &email) const
{
    if (email.trimmed().isEmpty())
        return 1;
    const bool match = !m_db.selectTexts(QStringLiteral("SELECT 1 FROM Account WHERE UserName = ?1 AND "
                                                        "lower(Email) = lower(?2)"),
                                         {user, email.trimmed()})
                            .isEmpty();
    return match ? 0 : 1;
}

// True when the account exists, even if it was already in the requested state, because SQLite
// counts the rows an UPDATE matches and not those whose values differ.
bool SimStore::setSuspended(const QString &user, bool suspended)
{
    return m_db.execute(QStringLiteral("UPDATE Account SET UseState = ?1 WHERE UserName = ?2"),
                        {suspended ? 1 : 0, user}) == 1;
}

// One sequence serves all accounts, folders and boosters alike, so a new row sorts behind every
// existing one. An empty table gives 1.
int SimStore::nextSortOrder()
{
    const QStringList row = firstRow(
        m_db.selectTexts(QStringLiteral("SELECT IFNULL(MAX(SortOrder), 0) + 1 FROM StoredEquipment")));
    return row.value(0).toInt();
}

// Answers 02 for an unusable name or unknown account, 01 when the account already has the folder,
// and otherwise 00 followed by the trimmed name, such as "00Garage" for " Garage ". The caller
// needs that name, as it is the one stored.
QString SimStore::createFolder(const QString &user, const QString &folder)
{
    const QString name = folder.trimmed();
    if (name.isEmpty() || !usableText(name) || !accountExists(user))
        return QStringLiteral("02");
    if (!m_db.selectTexts(QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND "
                                         "FolderClassify = ?2 AND EquipmentCode = ''"),
                          {user, name})
             .isEmpty())
        return QStringLiteral("01");
    // EquipmentCode and EquipmentName are left to their column defaults. The folder lookups
    // compare them with '', which a NULL would not match, so the schema has to default both to ''.
    m_db.execute(QStringLiteral("INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, AddTime, "
                                "EquipmentType) VALUES (?1, ?2, ?3, ?4, '')"),
                 {nextSortOrder(), user, name, now()});
    return Active + name;
}

// Answers 03 for unusable input or a missing folder, 01 plus the name of the booster that holds
// the code, or 02 when the account already uses the name.
QString SimStore::addEquipment(const QString &user, const QString &folder, const QString &code,
                               const QString &name, const QString &address, const QString &type)
{
    // A code travels inside relay and site-state texts, where these characters separate fields.
    static const QString codeSeparators = QStringLiteral("@#&^,");
    const bool codeUsable =
        std::none_of(code.begin(), code.end(), [](QChar c) { return codeSeparators.contains(c); });
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty() || !codeUsable || !usableText(code) ||
        !usableText(name) || !usableText(address) || !usableText(folder) || !accountExists(user))
        return QStringLiteral("03");
    // A code is unique over all accounts and over the recycle bin too, so a deleted booster keeps
    // its code reserved until it is cleared from there.
    QStringList taken = firstRow(m_db.selectTexts(
        QStringLiteral("SELECT EquipmentName FROM StoredEquipment WHERE EquipmentCode = ?1 "
                       "UNION ALL SELECT EquipmentName FROM StoredRecycle WHERE EquipmentCode = ?1 LIMIT 1"),
        {code}));
    if (!taken.isEmpty())
        return QStringLiteral("01") + taken.first();
    // Names need to be unique only within the account. Folder rows are left out by the
    // EquipmentCode test.
    if (!m_db.selectTexts(QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND "
                                         "EquipmentName = ?2 AND EquipmentCode <> ''"),
                          {user, name})
             .isEmpty())
        return QStringLiteral("02");
    // An empty folder means the top level and needs no row. Any other name has to belong to a
    // folder of this account, or the booster would point to a folder that does not exist.
    if (!folder.isEmpty() &&
        m_db.selectTexts(QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND "
                                        "FolderClassify = ?2 AND EquipmentCode = ''"),
                         {user, folder})
            .isEmpty())
        return QStringLiteral("03");
    m_db.execute(
        QStringLiteral("INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, EquipmentCode, "
                       "EquipmentName, InstallAddress, AddTime, EquipmentType) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
        {nextSortOrder(), user, folder, code, name, address, now(), type});
    return Active;
}

QString SimStore::modifyEquipment(const QString &user, const QString &code, const QString &name,
                                  const QString &address)
{
    if (name.trimmed().isEmpty() || !usableText(name) || !usableText(address))
        return QStringLiteral("02");
    // The query alone would accept an empty code, because folder rows carry one; the isEmpty()
    // test keeps the UPDATE below from renaming all folders of the account.
    if (m_db.selectTexts(
                QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND EquipmentCode = ?2"),
                {user, code})
            .isEmpty() ||
        code.isEmpty())
        return QStringLiteral("02");
    // The booster itself is excluded by its code, so changing only the address while keeping the
    // name is no clash.
    if (!m_db.selectTexts(
                 QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND EquipmentName = ?2 "
                                "AND EquipmentCode <> '' AND EquipmentCode <> ?3"),
                 {user, name, code})
             .isEmpty())
        return QStringLiteral("01");
    m_db.execute(QStringLiteral("UPDATE StoredEquipment SET EquipmentName = ?1, InstallAddress = ?2 "
                                "WHERE UserName = ?3 AND EquipmentCode = ?4"),
                 {name, address, user, code});
    return Active;
}

QList<QStringList> SimStore::equipmentRows(const QString &user) const
{
    return m_db.selectTexts(QStringLiteral("SELECT UserName, FolderClassify, EquipmentCode, EquipmentName, "
                                           "InstallAddress, AddTime, EquipmentType FROM StoredEquipment "
                                           "WHERE UserName = ?1 ORDER BY SortOrder, Id"),
                            {user});
}

namespace
{
// Accounts come in the order they were created, and the inner join drops rows whose account does
// not exist.
const QString AllEquipmentSql = QStringLiteral(
    "SELECT e.UserName, e.FolderClassify, e.EquipmentCode, e.EquipmentName, e.InstallAddress, e.AddTime, "
    "e.EquipmentType FROM StoredEquipment e JOIN Account a ON a.UserName = e.UserName "
    "ORDER BY a.rowid, e.SortOrder, e.Id");
// Selects only what shows at the top level of each account: its folders and the boosters outside
// any folder. Boosters inside a folder match neither half of the condition.
const QString AccountSql = QStringLiteral(
    "SELECT a.UserName, a.UseState, e.FolderClassify, e.EquipmentName, e.EquipmentCode, e.EquipmentType, "
    "e.InstallAddress FROM StoredEquipment e JOIN Account a ON a.UserName = e.UserName "
    "WHERE e.EquipmentCode = '' OR e.FolderClassify = '' ORDER BY a.rowid, e.SortOrder, e.Id");
} // namespace

QList<QStringList> SimStore::allEquipmentRows() const
{
    return m_db.selectTexts(AllEquipmentSql);
}

QList<QStringList> SimStore::accountRows() const
{
    return m_db.selectTexts(AccountSql);
}

QString SimStore::allEquipmentList() const
{
    return composedList(m_allEquipmentList, AllEquipmentSql);
}

QString SimStore::accountList() const
{
    return composedList(m_accountList, AccountSql);
}

// Returns the query result as wire text, rebuilt only when the database has changed since the list
// was composed. Any write counts, even one to an unrelated table, which costs a needless rebuild
// but never gives an outdated list.
QString SimStore::composedList(ComposedList &list, const QString &sql) const
{
    // Two counters are needed: the total changes cover rows written through this connection, while
    // data_version moves only when another connection commits.
    const qint64 changes = sqlite3_total_changes64(m_db.handle());
    SqliteStatement version(m_db, QStringLiteral("PRAGMA data_version"));
    const qint64 dataVersion = version.step() ? version.integer(0) : -1;
    if (list.changes == changes && list.dataVersion == dataVersion)
        return list.text;
    // Straight from the statement's columns: no text per field unless it needs cleaning.
    QString text;
    // The previous text is a good guess for the size of the new one and saves repeated growing.
    text.reserve(list.text.size());
    SqliteStatement rows(m_db, sql);
    const int columns = rows.columnCount();
    bool first = true;
    while (rows.step()) {
        if (!first)
            text += SimWire::RowSep;
        first = false;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += SimWire::FieldSep;
            // The text has to be fetched before its byte count, since fetching it may convert the
            // value to UTF-16. The pointer is good only until the next step, so the field is
            // copied at once. NULL becomes an empty field; 12 bytes make 6 characters.
            const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(rows.handle(), c));
            const QStringView field(chars, chars ? sqlite3_column_bytes16(rows.handle(), c) / 2 : 0);
            if (field.contains(u'*') || field.contains(u';') || field.contains(u'#'))
                text += SimWire::clean(field.toString());
            else
                text += field;
        }
    }
    // The counters stored are those read before the rows, so a change that came in during
    // composing makes the next call rebuild.
    list = {changes, dataVersion, text};
    return text;
}

QList<QStringList> SimStore::recycleRows(const QString &user) const
{
    return m_db.selectTexts(
        QStringLiteral("SELECT EquipmentName, EquipmentCode, FolderClassify, InstallAddress, "
                       "DelTime, EquipmentType FROM StoredRecycle WHERE UserName = ?1 "
                       "ORDER BY Id"),
        {user});
}

// An empty user selects the boosters of all accounts, grouped by account; otherwise only those of
// the one named. Folder rows are left out in both cases.
QList<SiteRow> SimStore::siteRows(const QString &user) const
{
    const QList<QStringList> rows =
        user.isEmpty()
            ? m_db.selectTexts(
                  QStringLiteral("SELECT e.EquipmentCode, e.EquipmentType FROM StoredEquipment e "
                                 "JOIN Account a ON a.UserName = e.UserName WHERE e.EquipmentCode <> '' "
                                 "ORDER BY a.rowid, e.SortOrder, e.Id"))
            : m_db.selectTexts(
                  QStringLiteral("SELECT EquipmentCode, EquipmentType FROM StoredEquipment "
                                 "WHERE UserName = ?1 AND EquipmentCode <> '' ORDER BY SortOrder, Id"),
                  {user});
    QList<SiteRow> out;
    out.reserve(rows.size());
    for (const QStringList &r : rows)
        out.append({r.value(0), r.value(1)});
    return out;
}

std::optional<StoredBooster> SimStore::booster(const QString &code) const
{
    // Without this test an empty code would find a folder row and return it as a booster.
    if (code.isEmpty())
        return std::nullopt;
    const QStringList row = firstRow(m_db.selectTexts(
        QStringLiteral("SELECT UserName, EquipmentName, EquipmentType, InstallAddress FROM StoredEquipment "
                       "WHERE EquipmentCode = ?1 ORDER BY Id LIMIT 1"),
        {code}));
    if (row.isEmpty())
        return std::nullopt;
    return StoredBooster{row[0], row[1], row[2], row[3]};
}

namespace
{
// A refused request: the transaction it ran in is rolled back.
struct Refusal {
    QString why;
};
} // namespace

// Runs a client's batch as a whole or not at all. The statements are never executed as sent: each
// is parsed into a known kind, checked, and then carried out by a fixed query with bound values.
// Errors name the statement by its position, counted from 1.
SimStore::Outcome SimStore::executeStatements(const QString &user, bool super, const QStringList &statements)
{
    using namespace SafeStatements;
    Outcome out;
    QList<Statement> parsed;
    // The whole batch is parsed and checked before the transaction opens, so a bad last statement
    // is refused before the first has touched the database.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const auto st = parseStatement(statements[i]);
        if (!st) {
            out.error = QStringLiteral("statement %1 is none of the client's").arg(i + 1);
            return out;
        }
        // An ordinary user may name only their own account; a super user may name any that exists.
        if (st->user != user && !(super && accountExists(st->user))) {
            out.error = QStringLiteral("statement %1 names another account").arg(i + 1);
            return out;
        }
        // Empty keys are dangerous here: an empty code matches the account's folder rows, and an
        // empty folder matches everything at its top level, so a delete would take far more than
        // one item.
        const bool byCode = st->kind != Kind::DeleteFolder;
        if ((byCode && st->code.isEmpty()) || (st->kind == Kind::DeleteFolder && st->folder.isEmpty())) {
            out.error = QStringLiteral("statement %1 names no booster or folder").arg(i + 1);
            return out;
        }
        parsed << *st;
    }
    if (parsed.isEmpty()) {
        out.error = QStringLiteral("no statement");
        return out;
    }
    try {
        SqliteTransaction tx(m_db);
        // Conditions on the data are tested here, one statement at a time, because earlier
        // statements of the batch may have changed it. A statement that matches no row is not
        // refused; it adds 0 to the changes.
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            const Statement &st = parsed[i];
            switch (st.kind) {
            case Kind::SetFolder:
                if (!st.folder.isEmpty() &&
                    m_db.selectTexts(QStringLiteral("SELECT 1 FROM StoredEquipment WHERE UserName = ?1 AND "
                                                    "FolderClassify = ?2 AND EquipmentCode = '' AND "
                                                    "EquipmentName = ''"),
                                     {st.user, st.folder})
                        .isEmpty())
                    throw Refusal{QStringLiteral("statement %1: no such folder").arg(i + 1)};
                out.changes += m_db.execute(QStringLiteral("UPDATE StoredEquipment SET FolderClassify = ?3 "
                                                           "WHERE UserName = ?1 AND EquipmentCode = ?2"),
                                            {st.user, st.code, st.folder});
                break;
            case Kind::ClearRecycle:
                out.changes += m_db.execute(
                    QStringLiteral("DELETE FROM StoredRecycle WHERE UserName = ?1 AND EquipmentCode = ?2"),
                    {st.user, st.code});
                break;
            // The deletion time comes from the statement, while AddTime is carried over from the
            // booster. The original row stays until a DeleteBooster removes it.
            case Kind::CopyToRecycle:
                out.changes += m_db.execute(
                    QStringLiteral("INSERT INTO StoredRecycle (UserName, FolderClassify, EquipmentCode, "
                                   "EquipmentName, InstallAddress, AddTime, DelTime, EquipmentType) "
                                   "SELECT UserName, FolderClassify, EquipmentCode, EquipmentName, "
                                   "InstallAddress, AddTime, ?3, EquipmentType FROM StoredEquipment "
                                   "WHERE UserName = ?1 AND EquipmentCode = ?2"),
                    {st.user, st.code, st.delTime});
                break;
            case Kind::DeleteBooster:
                out.changes += m_db.execute(
                    QStringLiteral("DELETE FROM StoredEquipment WHERE UserName = ?1 AND EquipmentCode = ?2"),
                    {st.user, st.code});
                break;
            // Removes the folder row and also any booster still filed under that name, without a
            // copy in the recycle bin.
            case Kind::DeleteFolder:
                out.changes += m_db.execute(
                    QStringLiteral("DELETE FROM StoredEquipment WHERE UserName = ?1 AND FolderClassify = ?2"),
                    {st.user, st.folder});
                break;
            // Copies the most recently recycled row with this code and puts it at the end of the
            // sort order, not at its former place. The recycle row itself stays until a
            // ClearRecycle.
            case Kind::RestoreBooster:
                // A code is registered once; the following delete would otherwise lose the row.
                if (!m_db.selectTexts(
                             QStringLiteral("SELECT 1 FROM StoredEquipment WHERE EquipmentCode = ?1"),
                             {st.code})
                         .isEmpty())
                    throw Refusal{QStringLiteral("statement %1: the booster is registered").arg(i + 1)};
                // Back into its folder, or to the top level when the folder is gone.
                out.changes += m_db.execute(
                    QStringLiteral(
                        "INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, EquipmentCode, "
                        "EquipmentName, InstallAddress, AddTime, EquipmentType) "
                        "SELECT (SELECT IFNULL(MAX(SortOrder), 0) + 1 FROM StoredEquipment), r.UserName, "
                        "CASE WHEN EXISTS (SELECT 1 FROM StoredEquipment f WHERE f.UserName = r.UserName AND "
                        "f.FolderClassify = r.FolderClassify AND f.EquipmentCode = '' AND f.EquipmentName = "
                        "'') "
                        "THEN r.FolderClassify ELSE '' END, "
                        "r.EquipmentCode, r.EquipmentName, r.InstallAddress, r.AddTime, r.EquipmentType "
                        "FROM StoredRecycle r WHERE r.UserName = ?1 AND r.EquipmentCode = ?2 "
                        "ORDER BY r.Id DESC LIMIT 1"),
                    {st.user, st.code});
                break;
            }
            ++out.statements;
        }
        tx.commit();
        out.ok = true;
    } catch (const Refusal &r) {
        // The transaction has already been left without a commit, so the counts gathered so far
        // describe undone work and are reset. Only refusals are caught; database errors pass on to
        // the caller.
        out = Outcome{false, 0, 0, r.why};
    }
    return out;
}

// Swaps the places of two items of one account by exchanging their SortOrder values. The items are
// named, not numbered, so the condition has to find exactly two rows.
SimStore::Outcome SimStore::exchangeOrder(const QString &user, bool super, const QString &condition)
{
    using namespace SafeStatements;
    Outcome out;
    const auto ex = parseExchange(condition);
    if (!ex) {
        out.error = QStringLiteral("the condition is none of the client's");
        return out;
    }
    if (ex->user != user && !(super && accountExists(ex->user))) {
        out.error = QStringLiteral("the condition names another account");
        return out;
    }
    // A booster and a folder may share a name, since they are looked up in different columns. Two
    // items of the same kind with one name would be the same item.
    if (ex->first.isEmpty() || ex->second.isEmpty() ||
        (ex->pair != Pair::BoosterAndFolder && ex->first == ex->second)) {
        out.error = QStringLiteral("the condition does not name two items");
        return out;
    }
    static const QString booster = QStringLiteral("(EquipmentCode <> '' AND EquipmentName = ?2)");
    static const QString folder =
        QStringLiteral("(EquipmentCode = '' AND EquipmentName = '' AND FolderClassify = %1)");
    QString which;
    switch (ex->pair) {
    case Pair::TwoBoosters:
        which = QStringLiteral("(EquipmentCode <> '' AND EquipmentName IN (?2, ?3))");
        break;
    case Pair::BoosterAndFolder:
        which = booster + QStringLiteral(" OR ") + folder.arg(QStringLiteral("?3"));
        break;
    case Pair::TwoFolders:
        which = folder.arg(QStringLiteral("?2")) + QStringLiteral(" OR ") + folder.arg(QStringLiteral("?3"));
        break;
    }
    // The rows are read inside the transaction, so the orders written back are the ones just seen.
    SqliteTransaction tx(m_db);
    // The parentheses around the inserted condition matter: without them its OR would escape the
    // UserName test and select rows of other accounts.
    const QList<QStringList> rows = m_db.selectTexts(
        QStringLiteral(
            "SELECT Id, SortOrder FROM StoredEquipment WHERE UserName = ?1 AND (%1) ORDER BY SortOrder, Id")
            .arg(which),
        {ex->user, ex->first, ex->second});
    // A missing item gives fewer rows and a repeated name gives more. Nothing has been written at
    // this point, so leaving without a commit loses nothing.
    if (rows.size() != 2) {
        out.error = QStringLiteral("the condition selects %1 rows, not 2").arg(rows.size());
        return out;
    }
    const qint64 firstOrder = rows[0][1].toLongLong();
    const qint64 secondOrder = rows[1][1].toLongLong();
    // With orders 3 and 7, the first row gets 7 and the second 3; other rows keep their places.
    m_db.execute(QStringLiteral("UPDATE StoredEquipment SET SortOrder = ?1 WHERE Id = ?2"),
                 {secondOrder, rows[0][0]});
    m_db.execute(QStringLiteral("UPDATE StoredEquipment SET SortOrder = ?1 WHERE Id = ?2"),
                 {firstOrder, rows[1][0]});
    tx.commit();
    out.ok = true;
    out.statements = 1;
    out.changes = 2;
    return out;
}

// Fills the database with numbered test accounts that share one password, all in one transaction.
// An account that already exists is skipped along with its folders and boosters, so a repeated run
// adds only what is new. Rows are inserted directly, past the checks of addEquipment(), so names
// and codes have to be unique by construction.
GenerateCounts SimStore::generate(int accounts, int folders, int boosters, const QString &password)
{
    static const char *const TypeNames[] = {"Stratt5",  "Corva5",   "DualStratt", "Tertra-T", "Tertra-A",
                                            "Tertra-V", "Corva7",   "Public",     "Stratt7",  "Bastor 3QR",
                                            "Corva7",   "BastorCA", "Bastor4",    "EUCorva2", "Corva5X",
                                            "BastorB",  "Stratt8",  "Solvan 28G", "BastorA",  "BastorAB"};
    GenerateCounts counts;
    SqliteTransaction tx(m_db);
    SqliteStatement exists(m_db, QStringLiteral("SELECT 1 FROM Account WHERE UserName = ?1"));
    SqliteStatement addAccount(m_db,
                               QStringLiteral("INSERT INTO Account (UserName, Salt, PasswordHash, Email) "
                                              "VALUES (?1, ?2, ?3, ?4)"));
    SqliteStatement addRow(m_db,
                           QStringLiteral("INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, "
                                          "EquipmentCode, EquipmentName, InstallAddress, AddTime, "
                                          "EquipmentType) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    // Read once and counted up locally, which saves a query per inserted row.
    int order = nextSortOrder();
    const QString time = now();
    // Numbers have at least four digits: account 12 is scale0012. With 20000 accounts the width is
    // 5 and it becomes scale00012, so such a run does not recognise the accounts of a narrower
    // one.
    const int width = qMax(4, int(QString::number(accounts).size()));
    for (int a = 1; a <= accounts; ++a) {
        const QString user = QStringLiteral("scale%1").arg(a, width, 10, QLatin1Char('0'));
        // A prepared statement has to be reset before new values can be bound, here and for the
        // two inserts.
        exists.reset();
        exists.bindText(1, user);
        if (exists.step()) {
            ++counts.skipped;
            continue;
        }
        const QString salt = newSalt();
        addAccount.reset();
        addAccount.bindAll(
            {user, salt, passwordHash(salt, password), user + QStringLiteral("@scale.example")});
        addAccount.step();
        ++counts.accounts;
        auto insert = [&](const QString &folder, const QString &code, const QString &name,
                          const QString &address, const QString &type) {
            addRow.reset();
            addRow.bindInt(1, order++);
            addRow.bindText(2, user);
            addRow.bindText(3, folder);
            addRow.bindText(4, code);
            addRow.bindText(5, name);
            addRow.bindText(6, address);
            addRow.bindText(7, time);
            addRow.bindText(8, type);
            addRow.step();
        };
        for (int f = 1; f <= folders; ++f) {
            insert(QStringLiteral("Folder %1").arg(f), QString(), QString(), QString(), QString());
            ++counts.folders;
        }
        for (int b = 1; b <= boosters; ++b) {
            // Cycles through the 20 entries of TypeNames: booster 20 has type 20 and booster 21
            // type 1 again. The type is stored as two uppercase hex digits, so 20 is written as
            // 14.
            const int type = (b - 1) % 20 + 1;
            // One booster in folders + 1 stays at the top level.
            const int slot = (b - 1) % (folders + 1);
            const QString folder = slot < folders ? QStringLiteral("Folder %1").arg(slot + 1) : QString();
            const QString code =
                QStringLiteral("SC%1-%2").arg(a, width, 10, QLatin1Char('0')).arg(b, 4, 10, QLatin1Char('0'));
            // The booster number in the name keeps names distinct within the account although
            // TypeNames repeats an entry.
            insert(folder, code, QStringLiteral("%1 %2").arg(QString::fromLatin1(TypeNames[type - 1])).arg(b),
                   QStringLiteral("Block %1, unit %2").arg(a).arg(b),
                   QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper());
            ++counts.boosters;
        }
    }
    tx.commit();
    // A generated fleet is large: its lists are composed now rather than on the first request.
    allEquipmentList();
    accountList();
    return counts;
}
