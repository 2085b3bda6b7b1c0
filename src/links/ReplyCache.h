#pragma once
// The reply cache lstHistoryQueryPack: per booster and page tab, the object lists of the
// query answers in arrival order, so that selecting a booster again can show them at once.
//
// Bounded: an entry keeps at most kMaxEntryChars of object text (the oldest answers go first,
// whole), and the cache at most kMaxEntries entries (the entry created longest ago goes; a refresh
// removes and re-creates its entry).
//
// Every entry knows when its newest answer arrived, so that a replay can tell how old the values
// are; the clock is replaceable for tests.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <list>
#include <unordered_map>

class ReplyCache
{
public:
    static constexpr qsizetype kMaxEntryChars = 64 * 1024;
    static constexpr int kMaxEntries = 2000;

    using Clock = std::function<QDateTime()>;

    // Key of a booster and tab: code "#" tab index (nothing after "#" when tab < 0).
    static QString Key(const QString &equipmentCode, int tab);

    // Appends an answer's object list to the entry of key, creating it.
    void append(const QString &key, const QString &objects);
    // Removes the entry of key; false when there was none.
    bool remove(const QString &key);
    // The object text of key; "" when none.
    QString objects(const QString &key) const;
    bool contains(const QString &key) const { return m_index.count(key) != 0; }
    // Arrival of the newest answer of key; invalid when there is no entry.
    QDateTime received(const QString &key) const;

    // Keys of one booster's entries ("code#..."), oldest first.
    QStringList keysOfCode(const QString &equipmentCode) const;
    // Every entry as "key:objects", oldest first (the string list form).
    QStringList entries() const;
    int size() const { return int(m_entries.size()); }
    void clear();

    void setLimits(qsizetype maxEntryChars, int maxEntries);

    // Empty: the system clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

private:
    struct Entry {
        QString key;
        QStringList answers; // object lists in arrival order
        qsizetype chars = 0;
        QDateTime received;
    };
    using List = std::list<Entry>;
    struct KeyHash {
        size_t operator()(const QString &s) const { return qHash(s); }
    };

    List m_entries; // in creation order
    std::unordered_map<QString, List::iterator, KeyHash> m_index;
    qsizetype m_maxEntryChars = kMaxEntryChars;
    int m_maxEntries = kMaxEntries;
    Clock m_clock;
};
