#pragma once
// The equipment tree as tests read it: lines of text and image, nodes by text or code.

#include "EquipmentTree.h"
#include "FleetModel.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QStringList>

// The tree as lines: two blanks per level, text, image index in brackets. Over the fleet model
// every node; over the view's filter the rows shown.
inline void DumpTree(const QAbstractItemModel &model, const QModelIndex &parent, int depth, QStringList &out)
{
    for (int r = 0, n = model.rowCount(parent); r < n; ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        out << QString(depth * 2, QLatin1Char(' ')) + i.data().toString() +
                   QStringLiteral("[%1]").arg(i.data(FleetModel::ImageRole).toInt());
        DumpTree(model, i, depth + 1, out);
    }
}

inline QStringList TreeLines(const EquipmentTree *tree)
{
    QStringList out;
    DumpTree(tree->fleet(), {}, 0, out);
    return out;
}

inline QStringList ShownLines(const EquipmentTree *tree)
{
    QStringList out;
    DumpTree(tree->filter(), {}, 0, out);
    return out;
}

// The first node with the text, in tree order (invalid: none).
inline QPersistentModelIndex FindNode(const EquipmentTree *tree, const QString &text)
{
    if (tree->fleet().rowCount() == 0)
        return {};
    const QModelIndexList found = tree->fleet().match(tree->fleet().index(0, 0), Qt::DisplayRole, text, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    return found.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(found.first());
}

// The nodes of the code, as the fleet model files them.
inline QList<QPersistentModelIndex> NodesOfCode(const EquipmentTree *tree, const QString &code)
{
    QList<QPersistentModelIndex> out;
    for (const QModelIndex &i : tree->fleet().indexesOfCode(code))
        out << i;
    return out;
}

// The node data text of a booster node (empty for folders and accounts).
inline QString NodeData(const QModelIndex &node)
{
    return node.data(FleetModel::NodeDataRole).toString();
}

// Whether the view shows the node's row (the filter box hides it otherwise).
inline bool IsShown(const EquipmentTree *tree, const QModelIndex &node)
{
    return tree->viewIndex(node).isValid();
}
