/*
 * Hides the alarm rows that fail any of four conditions, each of which is off at its neutral
 * value. A setter stores its condition and has the rows tested again; the proxy also retests a row
 * when the book reports its data changed, so an acknowledged row leaves the unacknowledged view by
 * itself.
 */
#include "AlarmFilter.h"

#include "AlarmBook.h"

AlarmFilter::AlarmFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void AlarmFilter::setAccount(const QString &account)
{
    m_account = account;
    invalidateRowsFilter();
}

void AlarmFilter::setType(const QString &typeName)
{
    m_type = typeName;
    invalidateRowsFilter();
}

void AlarmFilter::setAck(Ack ack)
{
    m_ack = ack;
    invalidateRowsFilter();
}

void AlarmFilter::setText(const QString &text)
{
    // Trimmed, so a text of spaces alone filters nothing.
    m_text = text.trimmed();
    invalidateRowsFilter();
}

bool AlarmFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *m = sourceModel();
    auto cell = [&](int column) { return m->index(sourceRow, column, sourceParent).data().toString(); };
    if (!m_account.isEmpty() && cell(AlarmBook::ColAccount) != m_account)
        return false;
    if (!m_type.isEmpty() && cell(AlarmBook::ColType) != m_type)
        return false;
    if (m_ack != Ack::Any) {
        const bool acked = m->index(sourceRow, 0, sourceParent).data(AlarmBook::AcknowledgedRole).toBool();
        // With Unacknowledged chosen the right side is false, so a row with acked true is
        // rejected.
        if (acked != (m_ack == Ack::Acknowledged))
            return false;
    }
    if (m_text.isEmpty())
        return true;
    // Searches the displayed texts, so alarm names match but codes shown only in the tool tip do
    // not.
    for (int c = 0; c < m->columnCount(sourceParent); ++c)
        if (cell(c).contains(m_text, Qt::CaseInsensitive))
            return true;
    return false;
}
