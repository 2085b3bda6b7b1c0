#pragma once
// Small equipment lists for the fleet tests, written as the server sends them.

#include "FleetModel.h"

inline FleetRow booster(const QString &account, const QString &folder, const QString &code, const QString &name,
                        const QString &type = QStringLiteral("03"), const QString &address = {})
{
    return FleetRow{account, folder, code, name, type, address, false};
}

inline FleetRow folderRow(const QString &account, const QString &folder)
{
    return FleetRow{account, folder, {}, {}, {}, {}, false};
}

// The rows' texts depth first, each indented by its level.
inline QStringList treeTexts(const QAbstractItemModel &m, const QModelIndex &parent = {}, int level = 0)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        out << QString(level * 2, QLatin1Char(' ')) + i.data().toString();
        out << treeTexts(m, i, level + 1);
    }
    return out;
}
