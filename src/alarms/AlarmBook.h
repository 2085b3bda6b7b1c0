#pragma once
// The boosters in alarm, one row each, as the alarm register and the answers leave them: which
// parameters are in alarm, first and last seen, and the operator's acknowledgement. A row
// disappears when its alarm clears; an alarm that comes back is a new, unacknowledged row.
// Every raise, clear and acknowledgement goes to the event sink (the history file).

#include "HistoryStore.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

struct AlarmRow {
    QString code; // equipment code
    QString name;
    QString account;
    QString type;       // the type's name
    QStringList alarms; // parameter codes in alarm, in register order
    QStringList alarmNames;
    QDateTime firstSeen;
    QDateTime lastSeen;
    QString ackBy; // empty: not acknowledged
    QDateTime ackAt;
    QString ackNote;
    // False for a row carried over from an earlier session until the booster answers again.
    bool confirmed = true;
    bool acknowledged() const { return !ackBy.isEmpty(); }
};

// What the book knows of a booster besides its alarms.
struct AlarmBooster {
    QString name;
    QString account;
    QString type;     // two hex digits
    QString typeName; // shown in the list
};

class AlarmBook : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColBooster,
        ColCode,
        ColAccount,
        ColType,
        ColAlarms,
        ColFirstSeen,
        ColLastSeen,
        ColAckBy,
        ColAckAt,
        ColNote,
        ColumnCount
    };
    // Item data role giving true for an acknowledged row.
    static constexpr int AcknowledgedRole = Qt::UserRole + 1;
    static constexpr int CodeRole = Qt::UserRole + 2;
    static constexpr int ConfirmedRole = Qt::UserRole + 3;
    // Shown after the alarms of a row not yet confirmed in this session.
    static inline const QString kUnconfirmed = QStringLiteral(" (unconfirmed)");

    explicit AlarmBook(QObject *parent = nullptr);

    // The time of every observation and acknowledgement (tests give their own).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Each raise, clear and acknowledgement as it happens.
    std::function<void(const AlarmEvent &)> eventSink;
    // The name shown for a parameter code of a type; default: the code.
    std::function<QString(const QString &code, const QString &type)> alarmName;

    // The codes whose status digit is "1" in a register status ("054A:0354:;01" gives "0354").
    static QStringList codesInAlarm(const QString &status);

    // The booster's alarms as they stand now: empty clears its row.
    void observe(const QString &code, const QStringList &alarms, const AlarmBooster &booster);
    // False when the booster has no row (the alarm cleared meanwhile).
    bool acknowledge(const QString &code, const QString &operatorName, const QString &note);
    // Drops every row without events (another server or account).
    void clear();
    // A row kept from an earlier session, unconfirmed, without events or notification; a row
    // the booster's answers made in this session is left as it is.
    // type: two hex digits, for the parameters' names.
    void restore(const AlarmRow &row, const QString &type);
    // Every row unconfirmed (a new login): the next answer of each booster confirms or clears it.
    void markUnconfirmed();
    // A row kept from an earlier session learns its booster's type name and the names of its
    // alarms once the booster's type is known (a site state), before any answer confirms it.
    void describe(const QString &code, const AlarmBooster &booster);

    const AlarmRow *find(const QString &code) const;
    // The codes of the boosters in alarm now.
    QStringList codes() const { return m_index.keys(); }
    const QList<AlarmRow> &rows() const { return m_rows; }
    int inAlarmCount() const { return int(m_rows.size()); }
    int unacknowledgedCount() const;

    // The list as CSV: header line, then one line per row in the given order.
    static QStringList csvHeader();
    static QStringList csvFields(const AlarmRow &row);
    static QString timeText(const QDateTime &t);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A row appeared (a new alarm, never acknowledged).
    void raised(const QString &code, const QString &name);
    // The number of rows or of acknowledged rows changed.
    void countsChanged();

private:
    void emitEvent(const QString &code, AlarmEvent::Kind kind, const QStringList &alarms,
                   const QString &operatorName = {}, const QString &note = {});
    QStringList namesOf(const QStringList &alarms, const QString &type) const;
    // True when the unconfirmed row took the booster's type name and its alarms' names.
    bool learnType(AlarmRow &row, const AlarmBooster &booster) const;
    void reindex();

    QList<AlarmRow> m_rows;
    QHash<QString, int> m_index; // code -> row
};
