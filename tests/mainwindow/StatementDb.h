#pragma once
// A server's two equipment tables in a scratch SQLite database: runs the statements (05) and
// order exchanges (06) the client sent, as the server would, so tests see the rows they move.

#include "SqliteDb.h"

#include <QStringList>

class StatementDb
{
public:
    SqliteDb db;

    explicit StatementDb(const QString &path)
    {
        db.open(path, true);
        db.exec(QStringLiteral(
            "drop table if exists UserEquipment; drop table if exists RecycleUserEquipment;"
            "create table UserEquipment (UserName text, FolderClassify text, EquipmentCode text,"
            " EquipmentName text, InstallAddress text, AddTime text, EquipmentType text);"
            "create table RecycleUserEquipment (UserName text, FolderClassify text, EquipmentCode text,"
            " EquipmentName text, InstallAddress text, AddTime text, DelTime text, EquipmentType text);"));
    }

    // A row of UserEquipment; a folder row has no code and no name.
    void add(const QString &user, const QString &folder, const QString &code = {}, const QString &name = {},
             const QString &address = {}, const QString &type = {})
    {
        db.execute(
            QStringLiteral("insert into UserEquipment values (?1,?2,?3,?4,?5,'2024-05-06 07:08:09',?6)"),
            {user, folder, code, name, address, type});
    }

    // A complete "*05...*" or "*06...*" message; anything else is refused.
    void run(const QString &message)
    {
        if (!message.startsWith(QLatin1Char('*')) || !message.endsWith(QLatin1Char('*')) ||
            message.size() < 4)
            throw ESqliteError(QStringLiteral("not a message: ") + message);
        const QString code = message.mid(1, 2);
        const QString body = message.mid(3, message.size() - 4);
        if (code == QLatin1String("05")) {
            for (const QString &statement : body.split(QStringLiteral(";@")))
                db.execute(statement);
        } else if (code == QLatin1String("06")) {
            // The two rows the condition selects exchange their places in the stored order.
            const QList<QStringList> ids = db.selectTexts(
                QStringLiteral("select rowid from UserEquipment where ") + body + " order by rowid");
            if (ids.size() != 2)
                throw ESqliteError(QStringLiteral("exchange selects %1 rows: ").arg(ids.size()) + body);
            const QString a = ids[0][0], b = ids[1][0];
            db.exec(QStringLiteral("update UserEquipment set rowid=-1 where rowid=%1;"
                                   "update UserEquipment set rowid=%1 where rowid=%2;"
                                   "update UserEquipment set rowid=%2 where rowid=-1")
                        .arg(a, b));
        } else {
            throw ESqliteError(QStringLiteral("not a statement request: ") + message);
        }
    }

    // "folder|code|name" of each row in stored order.
    QStringList rows(const QString &table = QStringLiteral("UserEquipment"))
    {
        QStringList out;
        for (const QStringList &r :
             db.selectTexts(QStringLiteral("select FolderClassify, EquipmentCode, EquipmentName from ") +
                            table + QStringLiteral(" order by rowid")))
            out << r.join(QLatin1Char('|'));
        return out;
    }

    // The rows in the wire form of reply 10, as the server would list them.
    QString listReply()
    {
        QString out;
        for (const QStringList &r : db.selectTexts(QStringLiteral(
                 "select UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime,"
                 " EquipmentType from UserEquipment order by rowid")))
            out += r.join(QStringLiteral(";@")) + QStringLiteral("##@@");
        return out;
    }
};
