#pragma once
// One table for both booster windows (add and edit) and their requests: which names and
// location addresses are refused, with which text and where the caret goes, and which are sent.

#include <QString>
#include <QtTest>

// The star keeps the request-wide wording; a booster name's separators read as the windows say them.
inline QString expectedRefusal(const QString &field, const QString &part)
{
    if (field == QLatin1String("Booster name") && part != QLatin1String("*"))
        return QStringLiteral("Booster Name cannot contain '%1'.").arg(part);
    return QStringLiteral("%1 cannot contain '%2' char.").arg(field, part);
}

// Columns name, address, refusal (empty: the request goes out), caret (the refused box).
inline void boosterTextRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("caret");
    const QString name = QStringLiteral("edtEquipmentName");
    const QString address = QStringLiteral("meoInstallAddress");
    auto refused = [&](const char *row, const char *n, const char *a, const char *field, const char *part,
                       const QString &caret) {
        QTest::newRow(row) << QString::fromUtf8(n) << QString::fromUtf8(a)
                           << expectedRefusal(field, part) << caret;
    };
    refused("name with star", "B*1", "", "Booster name", "*", name);
    refused("name with field separator", "Roof;@West", "Main St", "Booster name", ";@", name);
    refused("name with row separator", "Roof#@", "", "Booster name", "#@", name);
    refused("name with ampersand", "R&D", "", "Booster name", "&", name);
    refused("name with caret", "a^b", "", "Booster name", "^", name);
    refused("name with comma", "a,b", "", "Booster name", ",", name);
    refused("name refused before the address", "a;@b", "x*", "Booster name", ";@", name);
    refused("address with star", "Roof", "a*b", "InstallAddress", "*", address);
    refused("address with field separator", "Roof", "Main;@St", "InstallAddress", ";@", address);
    refused("address with row separator", "Roof", "Hall #@2", "InstallAddress", "#@", address);
    refused("address with ampersand", "Roof", "Smith & Sons", "InstallAddress", "&", address);
    refused("address with caret", "Roof", "x^y", "InstallAddress", "^", address);
    QTest::newRow("plain") << "Roof West"
                           << "Main St" << QString() << QString();
    QTest::newRow("address with comma") << "Roof"
                                        << "1 Main St, Springfield" << QString() << QString();
    QTest::newRow("lone separator characters") << "Roof;West @2"
                                               << "Hall #2; Floor @3" << QString() << QString();
    QTest::newRow("empty address") << "Roof"
                                   << "" << QString() << QString();
}
