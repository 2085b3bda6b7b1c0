#pragma once
// Narrows the equipment tree to the boosters whose name, code or address contains a text (case
// ignored), keeping their folders and accounts as context; a folder or account whose name
// contains it shows with everything under it. Works through the tree's items only,
// hiding and showing rows; an empty text shows every row again.

#include <QList>
#include <QString>

class EquipmentTree;
class QTreeWidgetItem;

class TreeFilter
{
public:
    // Up to this many matches the folders and accounts holding them are opened.
    static constexpr int kExpandLimit = 200;

    explicit TreeFilter(EquipmentTree &tree) : m_tree(tree) {}

    // Gives the number of matching boosters (every booster for an empty text).
    int apply(const QString &text);
    QString text() const { return m_text; }
    bool active() const { return !m_text.isEmpty(); }

    // The text a booster node is matched against: name, code and address.
    static bool matches(const QTreeWidgetItem *node, const QString &text);

private:
    // True when the booster, or a booster under the folder or account, matches.
    bool walk(QTreeWidgetItem *item, bool narrowing);
    // Every row under item shown; its boosters count as matches.
    void showSubtree(QTreeWidgetItem *item);
    // The hidden flags of the children of parent (nullptr: the top level).
    void setChildren(QTreeWidgetItem *parent, const bool *visible);

    EquipmentTree &m_tree;
    QString m_text;
    int m_matched = 0;
    QList<QTreeWidgetItem *> m_firstMatches;
};
