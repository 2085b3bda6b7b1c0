#pragma once
// The simulator's data file: accounts, folders, boosters and the recycle bin.

#include "SqliteDb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

struct StoredBooster {
    QString userName;
    QString name;
    QString type; // two hex digits
    QString address;
};

struct SiteRow {
    QString code;
    QString type;
};

struct GenerateCounts {
    int accounts = 0;
    int folders = 0;
    int boosters = 0;
    int skipped = 0; // accounts that existed already
};

class SimStore
{
public:
    SimStore() = default;
    ~SimStore();

    // Opens the data file at path, or a fresh temporary file when path is empty. A file without
    // the simulator's tables is seeded from seedSql. Throws ESqliteError.
    void open(const QString &path, const QString &seedSql);
    QString path() const { return m_db.path(); }
    bool seeded() const { return m_seeded; }
    SqliteDb &db() { return m_db; }

    // Result codes as the client reads them.
    QString login(const QString &user, const QString &password) const;
    bool accountExists(const QString &user) const;
    QString registerAccount(const QString &user, const QString &password, const QString &email,
                            const QString &phone, const QString &purchased, const QString &from);
    QString changePassword(const QString &user, const QString &oldPassword, const QString &newPassword);
    QString changeInfo(const QString &user, const QString &email, const QString &phone,
                       const QString &purchased, const QString &from);
    int findPassword(const QString &user, const QString &email) const; // 0 matches, 1 not
    bool setSuspended(const QString &user, bool suspended);

    QString createFolder(const QString &user, const QString &folder);
    QString addEquipment(const QString &user, const QString &folder, const QString &code, const QString &name,
                         const QString &address, const QString &type);
    QString modifyEquipment(const QString &user, const QString &code, const QString &name,
                            const QString &address);

    // List rows in the field order of the replies.
    QList<QStringList> equipmentRows(const QString &user) const; // reply 10
    QList<QStringList> allEquipmentRows() const;                 // reply 15, part 01
    QList<QStringList> accountRows() const;                      // reply 15, part 02
    // The same two lists as their replies carry them (rows joined, texts cleaned), composed
    // again only after the database has changed: at 100,000 boosters that takes a third of a
    // second.
    QString allEquipmentList() const;
    QString accountList() const;
    QList<QStringList> recycleRows(const QString &user) const; // reply 0D
    // Boosters (not folders) of one account, or of all accounts when user is empty.
    QList<SiteRow> siteRows(const QString &user) const;
    std::optional<StoredBooster> booster(const QString &code) const;

    struct Outcome {
        bool ok = false;
        int statements = 0; // statements run
        int changes = 0;    // rows changed in all
        QString error;      // why the request was refused; it then changed nothing
    };
    // The statements of one request 05, each one of the client's shapes, for user's rows (any
    // account's for the super account), in one transaction: all of them or nothing.
    Outcome executeStatements(const QString &user, bool super, const QStringList &statements);
    // Exchanges the stored order of the two items one of the client's 06 conditions names.
    Outcome exchangeOrder(const QString &user, bool super, const QString &condition);

    // Adds accounts "scaleNNNN", each with folders and boosters, in one transaction.
    GenerateCounts generate(int accounts, int folders, int boosters, const QString &password);

    static QString passwordHash(const QString &salt, const QString &password);
    static QString newSalt();
    static QString now();
    // Texts that would break a message or a list row.
    static bool usableText(const QString &text);

private:
    int nextSortOrder();

    struct ComposedList {
        qint64 changes = -1;     // rows changed through this connection when it was composed
        qint64 dataVersion = -1; // and the file's version, for changes by other connections
        QString text;
    };
    QString composedList(ComposedList &list, const QString &sql) const;

    std::unique_ptr<QTemporaryDir> m_tempDir;
    mutable SqliteDb m_db;
    mutable ComposedList m_allEquipmentList;
    mutable ComposedList m_accountList;
    bool m_seeded = false;
};
