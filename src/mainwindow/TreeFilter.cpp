#include "TreeFilter.h"

#include "EquipmentTree.h"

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
    bool visible;
    if (IsBoosterNode(item)) {
        // Narrowing a filter: a row already hidden cannot match the longer text.
        visible = !(narrowing && item->isHidden()) && matches(item, m_text);
        if (visible && ++m_matched <= kExpandLimit)
            m_firstMatches.append(item);
    } else {
        visible = m_text.isEmpty();
        const int n = item->childCount();
        for (int i = 0; i < n; ++i)
            visible = walk(item->child(i), narrowing) || visible;
    }
    if (item->isHidden() == visible)
        item->setHidden(!visible);
    return visible;
}

int TreeFilter::apply(const QString &text)
{
    const QString t = text.trimmed();
    const bool narrowing = !m_text.isEmpty() && t.contains(m_text, Qt::CaseInsensitive);
    m_text = t;
    m_matched = 0;
    m_firstMatches.clear();
    m_tree.setUpdatesEnabled(false);
    for (int i = 0; i < m_tree.topLevelItemCount(); ++i)
        walk(m_tree.topLevelItem(i), narrowing);
    if (!m_text.isEmpty() && m_matched <= kExpandLimit)
        for (QTreeWidgetItem *node : m_firstMatches)
            for (QTreeWidgetItem *p = node->parent(); p && !p->isExpanded(); p = p->parent())
                p->setExpanded(true);
    m_firstMatches.clear();
    m_tree.setUpdatesEnabled(true);
    return m_matched;
}
