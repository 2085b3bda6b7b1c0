#include "TreeFilter.h"

#include "EquipmentTree.h"

#include <QVarLengthArray>

bool TreeFilter::matches(const QTreeWidgetItem *node, const QString &text)
{
    if (text.isEmpty())
        return true;
    if (node->text(0).contains(text, Qt::CaseInsensitive))
        return true;
    // Node data: code "@" two type digits, the address, "*" and an optional class suffix.
    const QString data = NodeData(node);
    const qsizetype at = data.indexOf(QLatin1Char('@'));
    if (at < 0)
        return data.contains(text, Qt::CaseInsensitive);
    if (QStringView(data).left(at).contains(text, Qt::CaseInsensitive))
        return true;
    qsizetype end = data.lastIndexOf(QLatin1Char('*'));
    if (end < at)
        end = data.size();
    const qsizetype from = std::min(at + 3, end);
    return QStringView(data).mid(from, end - from).contains(text, Qt::CaseInsensitive);
}

bool TreeFilter::walk(QTreeWidgetItem *item, bool narrowing)
{
    if (IsBoosterNode(item)) {
        // Narrowing a filter: a booster hidden for the shorter text cannot match the longer one.
        const bool match = !(narrowing && item->isHidden()) && matches(item, m_text);
        if (match && ++m_matched <= kExpandLimit)
            m_firstMatches.append(item);
        return match;
    }
    const int n = item->childCount();
    // A folder or account whose name matches shows everything under it.
    if (!m_text.isEmpty() && item->text(0).contains(m_text, Qt::CaseInsensitive)) {
        showSubtree(item);
        return true;
    }
    QVarLengthArray<bool, 64> visible(n);
    bool any = m_text.isEmpty();
    for (int i = 0; i < n; ++i)
        any = (visible[i] = walk(item->child(i), narrowing)) || any;
    // Under a folder or account that is hidden itself the rows keep their flags: hiding the one
    // row is far cheaper than hiding thousands; they are set once it shows again.
    if (any)
        setChildren(item, visible.constData());
    return any;
}

void TreeFilter::showSubtree(QTreeWidgetItem *item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem *child = item->child(i);
        if (child->isHidden())
            child->setHidden(false);
        if (IsBoosterNode(child)) {
            if (++m_matched <= kExpandLimit)
                m_firstMatches.append(child);
        } else {
            showSubtree(child);
        }
    }
}

void TreeFilter::setChildren(QTreeWidgetItem *parent, const bool *visible)
{
    const int n = parent ? parent->childCount() : m_tree.topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : m_tree.topLevelItem(i);
        if (child->isHidden() == visible[i])
            child->setHidden(!visible[i]);
    }
}

int TreeFilter::apply(const QString &text)
{
    const QString t = text.trimmed();
    const bool narrowing = !m_text.isEmpty() && t.contains(m_text, Qt::CaseInsensitive);
    m_text = t;
    m_matched = 0;
    m_firstMatches.clear();
    m_tree.setUpdatesEnabled(false);
    const int n = m_tree.topLevelItemCount();
    QVarLengthArray<bool, 256> visible(n);
    for (int i = 0; i < n; ++i)
        visible[i] = walk(m_tree.topLevelItem(i), narrowing);
    setChildren(nullptr, visible.constData());
    if (!m_text.isEmpty() && m_matched <= kExpandLimit)
        for (QTreeWidgetItem *node : m_firstMatches)
            for (QTreeWidgetItem *p = node->parent(); p && !p->isExpanded(); p = p->parent())
                p->setExpanded(true);
    m_firstMatches.clear();
    m_tree.setUpdatesEnabled(true);
    return m_matched;
}
