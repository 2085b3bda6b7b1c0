#pragma once
// Rows of the server's list replies in wire form, arguments in the row's own field order.

#include <QString>
#include <QStringList>

// One equipment row of replies 10 and 15/01; a folder row has a folder and no code.
inline QString EquipmentListRow(const QString &user, const QString &folder, const QString &code,
                                const QString &name, const QString &address = {}, const QString &type = {})
{
    return QStringList{user, folder, code, name, address, QStringLiteral("2024-05-06 07:08:09"), type}.join(
               QStringLiteral(";@")) +
           QStringLiteral("##@@");
}

// One account row of reply 15/02.
inline QString AccountListRow(const QString &user, int state, const QString &folder, const QString &name = {},
                              const QString &code = {}, const QString &type = {}, const QString &address = {})
{
    return QStringList{user, QString::number(state), folder, name, code, type, address}.join(
               QStringLiteral(";@")) +
           QStringLiteral("##@@");
}
