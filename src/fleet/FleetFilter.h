#pragma once
// The filter box over the fleet: a row shows when its booster's name, code or address, its
// folder's or its account's name contains the text (case ignored). Folders and accounts holding
// a match stay as context; a matching folder or account shows everything under it.

#include <QSortFilterProxyModel>

// Its source is a FleetModel; over any other model it filters nothing.
class FleetFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FleetFilter(QObject *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool active() const { return !m_text.isEmpty(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};
