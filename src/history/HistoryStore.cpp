/*
 * Keeps answers, alarm events and the alarm book in one SQLite file and reduces a booster's month
 * to half days. open converts an old layout, creates the schema and prepares the three statements
 * that the event, standing and answer writes reuse, so these writes need a successful open first.
 * Answers go through valuesJson into one JSON text per row, and forEachValue takes that text apart
 * again for month and monthRows. Reads prepare a statement of their own on each call.
 */
#include "HistoryStore.h"

#include "HistorySchema.h"

#include <QDir>
#include <QMap>
#include <QStandardPaths>
#include <algorithm>
#include <charconv>
#include <climits>

HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore()
{
    close();
}

QString HistoryStore::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("History.db"));
}

void HistoryStore::open(const QString &path, SqliteDb::Threads threads)
{
    close();
    m_db.open(path, true, threads);
    try {
        // The report reads while the recorder writes: WAL lets both go on. A commit is in the
        // file once written (a crash of the program loses nothing committed; only a power cut may).
        m_db.exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=2000"));
        // Must run before CreateSql: while a table "samples" exists, CREATE VIEW IF NOT EXISTS
        // makes no view of that name. The statements below come last because preparing them needs
        // the tables.
        convertSampleRows();
        m_db.exec(HistorySchema::CreateSql);
        m_insert = std::make_unique<SqliteStatement>(m_db, HistorySchema::InsertSql);
        m_insertEvent = std::make_unique<SqliteStatement>(m_db, HistorySchema::InsertEventSql);
        m_putStanding = std::make_unique<SqliteStatement>(m_db, HistorySchema::PutStandingSql);
    } catch (const ESqliteError &) {
        // Closed again, so nobody writes through a missing statement.
        close();
        throw;
    }
}

void HistoryStore::close()
{
    // The statements were prepared on this connection, so they are released before it closes.
    m_insert.reset();
    m_insertEvent.reset();
    m_putStanding.reset();
    m_db.close();
}

// Gathers the old rows of one booster and second into one answer with their highest alarm state.
// Rows for code 1346 with value -70 and alarm 0, and for code 1345 with value 12 and alarm 1,
// become one answer holding both values and alarm 1.
void HistoryStore::convertSampleRows()
{
    // Asks for a table only, since a converted file has a view of the same name.
    const QString isOld =
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'samples'");
    if (m_db.selectTexts(isOld).isEmpty())
        return;
    // Immediate: two programs opening the same old file convert it once.
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Asked again under the write lock: another program may have converted the file between
        // the first look and BEGIN IMMEDIATE.
        if (!m_db.selectTexts(isOld).isEmpty()) {
            m_db.exec(HistorySchema::CreateAnswersSql);
            m_db.exec(HistorySchema::MigrateSamplesSql);
        }
        m_db.commit();
    } catch (const ESqliteError &) {
        // Undoes the copy and the drop together, so the old table is still there for the next
        // open.
        m_db.rollback();
        throw;
    }
}

int HistoryStore::prune(const QDateTime &now)
{
    // Calendar months, with the day cut to the month's length: from 31 March 2025 the cutoff falls
    // on 29 February 2024. A row exactly at the cutoff stays, and the alarm book is not pruned.
    const qint64 cutoff = now.addMonths(-kRetentionMonths).toSecsSinceEpoch();
    return m_db.execute(QStringLiteral("DELETE FROM answers WHERE t < ?1"), {cutoff}) +
           m_db.execute(QStringLiteral("DELETE FROM events WHERE t < ?1"), {cutoff});
}

void HistoryStore::writeEvent(const AlarmEvent &event)
{
    SqliteStatement &st = *m_insertEvent;
    // SQLite accepts new bindings on a used statement only after a reset. Doing it here, not after
    // the step, also covers a previous write that threw.
    st.reset();
    st.bindText(1, event.booster);
    st.bindInt(2, event.time);
    st.bindInt(3, int(event.kind));
    st.bindText(4, event.alarms.join(QLatin1Char(',')));
    st.bindText(5, event.operatorName);
    st.bindText(6, event.note);
    st.step();
}

// The row is replaced as a whole, so firstSeen and the acknowledgement must be filled in by the
// caller; nothing is carried over from the old entry.
void HistoryStore::putStanding(const QString &server, const QString &account, const StandingAlarm &a)
{
    SqliteStatement &st = *m_putStanding;
    st.reset();
    st.bindText(1, server);
    st.bindText(2, account);
    st.bindText(3, a.booster);
    st.bindText(4, a.name);
    st.bindText(5, a.alarms.join(QLatin1Char(',')));
    st.bindInt(6, a.firstSeen);
    st.bindInt(7, a.lastSeen);
    st.bindText(8, a.ackBy);
    st.bindInt(9, a.ackAt);
    st.bindText(10, a.ackNote);
    st.step();
}

void HistoryStore::dropStanding(const QString &server, const QString &account, const QString &booster)
{
    m_db.execute(QStringLiteral("DELETE FROM alarm_book WHERE server = ?1 AND account = ?2 AND booster = ?3"),
                 {server, account, booster});
}

QList<StandingAlarm> HistoryStore::standing(const QString &server, const QString &account)
{
    SqliteStatement st(m_db, QStringLiteral("SELECT booster, name, alarms, first_seen, last_seen, ack_by, ack_at,"
                                            " ack_note FROM alarm_book WHERE server = ?1 AND account = ?2"
                                            " ORDER BY first_seen, booster"));
    st.bindText(1, server);
    st.bindText(2, account);
    QList<StandingAlarm> out;
    while (st.step()) {
        StandingAlarm a;
        a.booster = st.text(0);
        a.name = st.text(1);
        // Skipping empty parts turns an empty text into an empty list, not into a list of one
        // empty code.
        a.alarms = st.text(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        a.firstSeen = st.integer(3);
        a.lastSeen = st.integer(4);
        a.ackBy = st.text(5);
        a.ackAt = st.integer(6);
        a.ackNote = st.text(7);
        out.append(a);
    }
    return out;
}

// The range is half open, so adjoining ranges do not return the same event twice.
QList<AlarmEvent> HistoryStore::events(qint64 from, qint64 to, const QString &booster)
{
    SqliteStatement st(m_db,
                       booster.isEmpty()
                           ? QStringLiteral("SELECT booster, t, kind, alarms, operator, note FROM events "
                                            "WHERE t >= ?1 AND t < ?2 ORDER BY id")
                           : QStringLiteral("SELECT booster, t, kind, alarms, operator, note FROM events "
                                            "WHERE t >= ?1 AND t < ?2 AND booster = ?3 ORDER BY id"));
    st.bindInt(1, from);
    st.bindInt(2, to);
    // The statement for all boosters has no ?3, and SQLite refuses to bind a parameter that does
    // not exist.
    if (!booster.isEmpty())
        st.bindText(3, booster);
    QList<AlarmEvent> out;
    while (st.step()) {
        AlarmEvent e;
        e.booster = st.text(0);
        e.time = st.integer(1);
        e.kind = AlarmEvent::Kind(st.integer(2));
        e.alarms = st.text(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
        e.operatorName = st.text(4);
        e.note = st.text(5);
        out.append(e);
    }
    return out;
}

namespace
{

void appendNumber(QByteArray &out, qint64 n)
{
    // The longest qint64, -9223372036854775808, takes 20 characters. to_chars writes no
    // terminating zero, so the length comes from the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

// {"code":value,...}; a code that comes twice keeps its last value.
void valuesJson(const QList<HistorySample> &samples, QByteArray &out)
{
    out.clear();
    out.append('{');
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const HistorySample &s = samples[i];
        bool later = false;
        // Looks ahead for the same code and skips the earlier entry: 1346=-70, 1345=12, 1346=-68
        // gives {"1345":12,"1346":-68}.
        for (qsizetype j = i + 1; j < samples.size() && !later; ++j)
            later = samples[j].code == s.code;
        if (later)
            continue;
        // Tests the output and not the index, because the first samples may have been skipped.
        if (out.size() > 1)
            out.append(',');
        out.append('"');
        appendNumber(out, s.code);
        out.append("\":", 2);
        appendNumber(out, s.value);
    }
    out.append('}');
}

// Calls f(code, value) for every value of an answer's JSON object as written above (and as
// sqlite's JSON functions write it); stops at anything else. Code 0 is no value.
template <typename F>
void forEachValue(QByteArrayView json, F &&f)
{
    const char *p = json.data();
    const char *const end = p + json.size();
    // Skips spaces, then consumes c if it comes next; otherwise p stays at the character found, so
    // another one can be tried.
    const auto eat = [&](char c) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    };
    // The second test ends the work for "{}", the answer that carried only an alarm state.
    if (!eat('{') || eat('}'))
        return;
    do {
        unsigned code = 0;
        qint64 value = 0;
        if (!eat('"'))
            return;
        const auto c = std::from_chars(p, end, code);
        if (c.ec != std::errc() || code > 0xFFFF)
            return;
        p = c.ptr;
        if (!eat('"') || !eat(':'))
            return;
        // from_chars does not skip leading spaces, so this is done by hand.
        while (p < end && *p == ' ')
            ++p;
        const auto v = std::from_chars(p, end, value);
        if (v.ec != std::errc())
            return;
        p = v.ptr;
        while (p < end && *p == ' ')
            ++p;
        // Checked before f is called: for 12.5 from_chars stops after 12, and that part must not
        // pass as a value. Pairs before the bad one have already been delivered.
        if (p == end || (*p != ',' && *p != '}')) // a fraction, an exponent, text
            return;
        if (code != 0)
            f(quint16(code), value);
    } while (eat(','));
}

} // namespace

// Opens no transaction of its own; write and writeAll put one around it.
void HistoryStore::insert(const HistoryAnswer &answer)
{
    SqliteStatement &st = *m_insert;
    valuesJson(answer.samples, m_vals);
    st.reset();
    st.bindText(1, answer.booster);
    st.bindInt(2, answer.time);
    st.bindInt(3, int(answer.state));
    st.bindUtf8(4, m_vals);
    st.step();
}

void HistoryStore::write(const HistoryAnswer &answer)
{
    SqliteTransaction tx(m_db);
    insert(answer);
    tx.commit();
}

void HistoryStore::writeAll(const QList<HistoryAnswer> &answers)
{
    SqliteTransaction tx(m_db);
    for (const HistoryAnswer &a : answers)
        insert(a);
    tx.commit();
}

// An answer that carried only an alarm state counts too, as just the row is looked for.
bool HistoryStore::hasSamples(const QString &booster)
{
    SqliteStatement st(m_db, QStringLiteral("SELECT 1 FROM answers WHERE booster = ?1 LIMIT 1"));
    st.bindText(1, booster);
    return st.step();
}

// Each boundary is built from a local date and time, not by adding 43200 seconds, so a clock
// change only makes one half day shorter or longer. A month of 30 days gives 61 values.
QList<qint64> halfDayBounds(int year, int month)
{
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    QList<qint64> bounds;
    bounds.reserve(days * 2 + 1);
    for (int d = 0; d < days; ++d) {
        const QDate date = first.addDays(d);
        bounds.append(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
        bounds.append(QDateTime(date, QTime(12, 0)).toSecsSinceEpoch());
    }
    bounds.append(QDateTime(first.addMonths(1), QTime(0, 0)).toSecsSinceEpoch());
    return bounds;
}

HistoryMonth HistoryStore::month(const QString &booster, int year, int monthNumber)
{
    const QList<qint64> bounds = halfDayBounds(year, monthNumber);
    HistoryMonth result;
    result.halfDays = int(bounds.size()) - 1;

    SqliteStatement st(m_db, QStringLiteral("SELECT t, vals, alarm FROM answers WHERE booster = ?1 "
                                            "AND t >= ?2 AND t < ?3 ORDER BY t"));
    st.bindText(1, booster);
    st.bindInt(2, bounds.front());
    st.bindInt(3, bounds.back());

    // Per code: the last value of each half day (rows come in time order), -1 state = none.
    QMap<quint16, QList<qint16>> values; // kNone where the half day has no sample
    // Lies outside the -128 to 127 that values are clamped to, so no stored value can be taken for
    // a gap.
    constexpr qint16 kNone = SHRT_MIN;
    QList<int> worst(result.halfDays, -1);
    int half = 0;
    while (st.step()) {
        const qint64 t = st.integer(0);
        // Rows come in time order, so half only moves forward, over several empty half days if
        // need be. It stops at the last half day: with 61 bounds at 59. A row from the 2nd at
        // 13:00 lands in 3.
        while (half + 1 < bounds.size() - 1 && t >= bounds[half + 1])
            ++half;
        const int alarm = int(st.integer(2));
        // The clamp keeps the state a valid index into stateHalfDays; -1 remains where no answer
        // came, and such half days are not counted below.
        worst[half] = std::max(worst[half], std::clamp(alarm, 0, 2));
        forEachValue(st.utf8(1), [&](quint16 code, qint64 value) {
            auto it = values.find(code);
            if (it == values.end())
                it = values.insert(code, QList<qint16>(result.halfDays, kNone));
            (*it)[half] = qint16(std::clamp<qint64>(value, -128, 127));
        });
    }

    // The map gives the lines in ascending code order. Gaps after the last value are cut, earlier
    // ones written: -70 in the first and 12 in the third half day of code 0x0542 give
    // "0542:BA--0C", negative values being the byte's two's complement.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QList<qint16> &v = it.value();
        int last = int(v.size()) - 1;
        while (last >= 0 && v[last] == kNone)
            --last;
        QString line = QStringLiteral("%1:").arg(it.key(), 4, 16, QLatin1Char('0')).toUpper();
        line.reserve(5 + 2 * (last + 1));
        for (int i = 0; i <= last; ++i) {
            if (v[i] == kNone)
                line += kGap;
            else
                line += QStringLiteral("%1").arg(quint8(v[i]), 2, 16, QLatin1Char('0')).toUpper();
        }
        result.lines.append(line);
    }
    for (int w : worst)
        if (w >= 0)
            ++result.stateHalfDays[size_t(w)];
    return result;
}

// Gives the values as stored, neither clamped nor reduced to half days as in month.
QList<HistoryStore::Row> HistoryStore::monthRows(const QString &booster, int year, int monthNumber)
{
    const QList<qint64> bounds = halfDayBounds(year, monthNumber);
    SqliteStatement st(m_db, QStringLiteral("SELECT t, vals FROM answers WHERE booster = ?1 AND t >= ?2 "
                                            "AND t < ?3 ORDER BY t"));
    st.bindText(1, booster);
    st.bindInt(2, bounds.front());
    st.bindInt(3, bounds.back());
    QList<Row> rows;
    while (st.step()) {
        const qint64 t = st.integer(0);
        // An index and not an iterator, because appending may move the list's memory.
        const qsizetype first = rows.size();
        forEachValue(st.utf8(1), [&](quint16 code, qint64 value) { rows.append({t, code, value}); });
        // Sorts just this answer's rows by code, since the JSON keeps the order of writing; the
        // time order across answers is untouched.
        std::sort(rows.begin() + first, rows.end(), [](const Row &a, const Row &b) { return a.code < b.code; });
    }
    return rows;
}
