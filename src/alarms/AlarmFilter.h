#pragma once
// Which rows of the alarm list show: account, type, acknowledged or not, and a text that any
// column may contain (case ignored).

#include <QSortFilterProxyModel>

class AlarmFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum class Ack { Any, Unacknowledged, Acknowledged };

    explicit AlarmFilter(QObject *parent = nullptr);

    void setAccount(const QString &account); // empty: any
    void setType(const QString &typeName);   // empty: any
    void setAck(Ack ack);
    void setText(const QString &text);
    QString account() const { return m_account; }
    QString type() const { return m_type; }
    Ack ack() const { return m_ack; }
    QString text() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_account;
    QString m_type;
    Ack m_ack = Ack::Any;
    QString m_text;
};
