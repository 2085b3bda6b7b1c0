/*
 * Keeps one row per booster in alarm and shows the rows as a table model. observe takes each new
 * reading and adds, updates or removes the row; acknowledge marks it as seen by an operator, and a
 * newly appearing alarm takes that mark away. Rows can also come from restore, unconfirmed until a
 * reading backs them up. m_index maps a code to its row number and has to match m_rows whenever a
 * signal goes out. Raised, cleared and acknowledged alarms also go to eventSink if one is set,
 * while restore and clear send it nothing.
 */
#include "AlarmBook.h"

#include "Csv.h"

AlarmBook::AlarmBook(QObject *parent) : QAbstractTableModel(parent) {}

QStringList AlarmBook::codesInAlarm(const QString &status)
{
    const qsizetype semi = status.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return {};
    // Names and digits are paired by position: "A:B:C;101" gives A and C. Empty cells are dropped
    // before the pairing and use up no digit, so "A::B;01" gives B. Surplus names or digits on
    // either side are ignored.
    const QStringList cells = status.left(semi).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QStringView digits = QStringView(status).mid(semi + 1);
    QStringList out;
    for (qsizetype i = 0; i < cells.size() && i < digits.size(); ++i)
        if (digits[i] == QLatin1Char('1'))
            out << cells[i];
    return out;
}

QString AlarmBook::timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

void AlarmBook::emitEvent(const QString &code, AlarmEvent::Kind kind, const QStringList &alarms,
                          const QString &operatorName, const QString &note)
{
    if (!eventSink)
        return;
    AlarmEvent e;
    e.booster = code;
    e.time = clock().toSecsSinceEpoch();
    e.kind = kind;
    e.alarms = alarms;
    e.operatorName = operatorName;
    e.note = note;
    eventSink(e);
}

// The result has the length and order of alarms; a parameter without a known name appears as its
// own code.
QStringList AlarmBook::namesOf(const QStringList &alarms, const QString &type) const
{
    QStringList names;
    for (const QString &a : alarms) {
        const QString n = alarmName ? alarmName(a, type) : QString();
        names << (n.isEmpty() ? a : n);
    }
    return names;
}

// Needed after a removal, as the rows behind it move up: with row 1 of three gone, the former row
// 2 is found at 1. Appending only inserts the new number.
void AlarmBook::reindex()
{
    m_index.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].code, i);
}

void AlarmBook::observe(const QString &code, const QStringList &alarms, const AlarmBooster &booster)
{
    const auto it = m_index.constFind(code);
    if (alarms.isEmpty()) {
        // A booster without alarms that has no row is the normal case and causes no signal or
        // event.
        if (it == m_index.constEnd())
            return;
        const int r = it.value();
        beginRemoveRows({}, r, r);
        m_rows.removeAt(r);
        // Done before endRemoveRows, whose signal may make a listener call find.
        reindex();
        endRemoveRows();
        emitEvent(code, AlarmEvent::Cleared, {});
        emit countsChanged();
        return;
    }
    const QDateTime now = clock();
    if (it == m_index.constEnd()) {
        AlarmRow row;
        row.code = code;
        row.name = booster.name;
        row.account = booster.account;
        row.type = booster.typeName;
        row.alarms = alarms;
        row.alarmNames = namesOf(alarms, booster.type);
        row.firstSeen = row.lastSeen = now;
        const int r = int(m_rows.size());
        beginInsertRows({}, r, r);
        m_rows.append(row);
        m_index.insert(code, r);
        endInsertRows();
        emitEvent(code, AlarmEvent::Raised, alarms);
        emit raised(code, booster.name);
        emit countsChanged();
        return;
    }
    const int r = it.value();
    AlarmRow &row = m_rows[r];
    row.lastSeen = now;
    // Has to come before confirmed is set, since learnType leaves confirmed rows alone.
    learnType(row, booster);
    row.confirmed = true;
    if (!booster.name.isEmpty())
        row.name = booster.name;
    // Only an acknowledged row can be rearmed. Acknowledged with A, a reading of A and B rearms
    // it; going from A and B to A does not. The comparison is with the previous reading, so if B
    // then returns, the row is rearmed even though B was there at the acknowledgement.
    bool rearmed = false;
    if (row.alarms != alarms) {
        // A parameter that was not in alarm when acknowledged makes the alarm new again.
        for (const QString &a : alarms)
            if (!row.alarms.contains(a))
                rearmed = row.acknowledged();
        row.alarms = alarms;
        row.alarmNames = namesOf(alarms, booster.type);
        // Sent for any change of the list, a shorter one included, and carries the whole new list,
        // not the difference.
        emitEvent(code, AlarmEvent::Raised, alarms);
    }
    if (rearmed) {
        row.ackBy.clear();
        row.ackAt = {};
        row.ackNote.clear();
    }
    // Sent on each reading, as the last-seen time has moved even when the alarms are the same.
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    if (rearmed) {
        emit raised(code, row.name);
        emit countsChanged();
    }
}

bool AlarmBook::acknowledge(const QString &code, const QString &operatorName, const QString &note)
{
    const auto it = m_index.constFind(code);
    if (it == m_index.constEnd())
        return false;
    const int r = it.value();
    AlarmRow &row = m_rows[r];
    // The placeholder keeps the column and the event from showing a blank operator. A second
    // acknowledgement replaces the first one's name, time and note.
    row.ackBy = operatorName.isEmpty() ? QStringLiteral("?") : operatorName;
    row.ackAt = clock();
    row.ackNote = note;
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    emitEvent(code, AlarmEvent::Acknowledged, row.alarms, row.ackBy, note);
    emit countsChanged();
    return true;
}

// Empties the book without Cleared events: the rows go, but that does not say the alarms have
// ended.
void AlarmBook::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    endResetModel();
    emit countsChanged();
}

// A row already present wins over the restored one. Names are looked up afresh from the parameter
// codes, the acknowledgement is kept, and raised is not emitted, so an old alarm is not announced
// again.
void AlarmBook::restore(const AlarmRow &row, const QString &type)
{
    if (row.code.isEmpty() || row.alarms.isEmpty() || m_index.contains(row.code))
        return;
    AlarmRow r = row;
    r.confirmed = false;
    r.alarmNames = namesOf(r.alarms, type);
    const int n = int(m_rows.size());
    beginInsertRows({}, n, n);
    m_rows.append(r);
    m_index.insert(r.code, n);
    endInsertRows();
    emit countsChanged();
}

// The rows stay with their last known content; the next reading with alarms confirms a row again,
// and one without removes it.
void AlarmBook::markUnconfirmed()
{
    for (AlarmRow &r : m_rows)
        r.confirmed = false;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

// Fills in the type and the alarm names that depend on it while a row is unconfirmed. Returns true
// only if something changed, so describe can skip a needless dataChanged. An empty type name never
// overwrites a known one.
bool AlarmBook::learnType(AlarmRow &row, const AlarmBooster &booster) const
{
    if (row.confirmed || booster.typeName.isEmpty())
        return false;
    const QStringList names = namesOf(row.alarms, booster.type);
    if (row.type == booster.typeName && row.alarmNames == names)
        return false;
    row.type = booster.typeName;
    row.alarmNames = names;
    return true;
}

void AlarmBook::describe(const QString &code, const AlarmBooster &booster)
{
    const auto it = m_index.constFind(code);
    if (it == m_index.constEnd())
        return;
    const int r = it.value();
    if (learnType(m_rows[r], booster))
        emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

// The pointer leads into m_rows and holds only until rows are added or removed; null when the code
// has no row.
const AlarmRow *AlarmBook::find(const QString &code) const
{
    const auto it = m_index.constFind(code);
    return it == m_index.constEnd() ? nullptr : &m_rows[it.value()];
}

int AlarmBook::unacknowledgedCount() const
{
    int n = 0;
    for (const AlarmRow &r : m_rows)
        n += r.acknowledged() ? 0 : 1;
    return n;
}

QStringList AlarmBook::csvHeader()
{
    QStringList h;
    for (int c = 0; c < ColumnCount; ++c)
        h << AlarmBook().headerData(c, Qt::Horizontal).toString();
    return h;
}

// The order must match the column numbers and the titles in headerData, because data picks a cell
// from this list by its column.
QStringList AlarmBook::csvFields(const AlarmRow &row)
{
    return {row.name,
            row.code,
            row.account,
            row.type,
            row.alarmNames.join(QStringLiteral("; ")),
            timeText(row.firstSeen),
            timeText(row.lastSeen),
            row.ackBy,
            timeText(row.ackAt),
            row.ackNote};
}

int AlarmBook::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AlarmBook::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AlarmBook::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AlarmRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // Only the displayed cell gets the mark; csvFields returns the names without it.
        if (index.column() == ColAlarms && !row.confirmed)
            return row.alarmNames.join(QStringLiteral("; ")) + kUnconfirmed;
        return csvFields(row).value(index.column());
    case Qt::ToolTipRole:
        // The tooltip gives the parameter codes behind the names in the cell.
        if (index.column() == ColAlarms)
            return row.alarms.join(QStringLiteral(", "));
        return {};
    case AcknowledgedRole:
        return row.acknowledged();
    case CodeRole:
        return row.code;
    case ConfirmedRole:
        return row.confirmed;
    default:
        return {};
    }
}

QVariant AlarmBook::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // A title missing here would still compile and leave a null entry, so a new column needs its
    // title at the same position.
    static const char *const names[ColumnCount] = {
        "Booster",         "Code", "Account", "Type", "Alarms", "First seen", "Last seen", "Acknowledged by",
        "Acknowledged at", "Note"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}
