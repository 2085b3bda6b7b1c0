#include "FleetFilter.h"

#include "FleetModel.h"

FleetFilter::FleetFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    setDynamicSortFilter(false);
}

void FleetFilter::setText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == m_text)
        return;
    m_text = t;
    invalidateRowsFilter();
}

bool FleetFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const auto *fleet = qobject_cast<const FleetModel *>(sourceModel());
    if (!fleet)
        return true;
    // The nodes' own texts, read without a variant and a copy per row: every keystroke looks at
    // every row of the fleet.
    const auto hit = [this](const FleetModel::NodeTexts &n) {
        if (n.name.contains(m_text, Qt::CaseInsensitive))
            return true;
        return n.kind == FleetModel::Kind::Booster &&
               (n.code.contains(m_text, Qt::CaseInsensitive) || n.address.contains(m_text, Qt::CaseInsensitive));
    };
    // The row itself or a folder or account above it.
    for (QModelIndex i = fleet->index(sourceRow, 0, sourceParent); i.isValid(); i = fleet->parent(i))
        if (hit(fleet->texts(i)))
            return true;
    return false;
}
