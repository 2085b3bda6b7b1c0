/*
 * Builds list and status reply bodies for a made-up fleet, with the same text for the same number
 * of accounts. One pass over accounts and boosters collects rows in four lists, which are joined
 * into the bodies at the end. The status entries come from the same loop as the list rows, so a
 * booster carries one code and one type in all of them.
 */
#pragma once
// A large installation as the server's list replies carry it: accounts of 5 folders and 50
// boosters each, 40 of them filed in the folders, 10 unfiled.

#include <QString>
#include <QStringList>

namespace BenchFleet
{

constexpr int kFolders = 5;
constexpr int kBoosters = 50; // per account

struct Fleet {
    QString boosters; // reply 15 part 01 body
    QString accounts; // reply 15 part 02 body
    QString online;   // reply 12 body, every booster on line
    QString offline;  // the same, every booster off line
    int boosterCount = 0;
};

// Numbers are zero-padded, so account 1234 with booster 7 gives N1234-07; from account 10000 on
// the code grows longer.
inline QString Code(int account, int booster)
{
    return QStringLiteral("N%1-%2")
        .arg(account, 4, 10, QLatin1Char('0'))
        .arg(booster, 2, 10, QLatin1Char('0'));
}

inline Fleet Make(int accounts)
{
    Fleet f;
    QStringList equipment, register_, on, off;
    const QString sep = QStringLiteral(";@");
    for (int a = 0; a < accounts; ++a) {
        const QString user = QStringLiteral("user%1").arg(a);
        // Folder rows keep their four empty fields so that they have seven, like the unfiled
        // booster rows in the same list.
        for (int k = 0; k < kFolders; ++k)
            register_ << QStringList{user,
                                     QString::number(a % 7 == 0),
                                     QStringLiteral("Folder %1").arg(k),
                                     {},
                                     {},
                                     {},
                                     {}}
                             .join(sep);
        for (int b = 0; b < kBoosters; ++b) {
            const QString code = Code(a, b);
            // Types run from 01 to 20 in decimal and repeat: booster 19 gets 20, booster 20 gets
            // 01.
            const QString type = QStringLiteral("%1").arg(1 + b % 20, 2, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("Booster %1").arg(code);
            const QString address = QStringLiteral("Street %1").arg(b);
            // Boosters 0 to 39 spread evenly, eight to a folder; 40 to 49 go among the account
            // rows with an empty folder field.
            if (b < kBoosters - 10) {
                const QString folder = QStringLiteral("Folder %1").arg(b % kFolders);
                equipment << QStringList{user, folder, code, name, address, QStringLiteral("2024-05-01"),
                                         type}
                                 .join(sep);
            } else {
                register_ << QStringList{user, QString::number(a % 7 == 0), {}, name, code, type, address}
                                 .join(sep);
            }
            on << code + QLatin1Char('@') + type + QStringLiteral("&01,");
            off << code + QLatin1Char('@') + type + QStringLiteral("&00,");
            ++f.boosterCount;
        }
    }
    f.boosters = equipment.join(QStringLiteral("##@@"));
    f.accounts = register_.join(QStringLiteral("##@@"));
    // Entries already end in a comma, so they are joined with nothing between.
    f.online = on.join(QString()) + QStringLiteral("#500");
    f.offline = off.join(QString()) + QStringLiteral("#500");
    return f;
}

} // namespace BenchFleet
