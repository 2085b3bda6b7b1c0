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

bool FleetFilter::matches(const QModelIndex &source, const QString &text)
{
    if (text.isEmpty())
        return true;
    if (source.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive))
        return true;
    if (source.data(FleetModel::KindRole).toInt() != int(FleetModel::Kind::Booster))
        return false;
    return source.data(FleetModel::CodeRole).toString().contains(text, Qt::CaseInsensitive)
           || source.data(FleetModel::AddressRole).toString().contains(text, Qt::CaseInsensitive);
}

bool FleetFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
    // The row itself or a folder or account above it.
    for (QModelIndex a = i; a.isValid(); a = a.parent())
        if (matches(a, m_text))
            return true;
    return false;
}
