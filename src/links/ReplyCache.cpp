/*
 * Keeps answers in a linked list ordered by creation and finds them through a hash index of list
 * iterators. List iterators stay valid while other entries come and go, so the index needs no
 * rebuilding. Whatever adds or removes an entry must change both containers together.
 */
#include "ReplyCache.h"

QString ReplyCache::Key(const QString &equipmentCode, int tab)
{
    return equipmentCode + QLatin1Char('#') + (tab >= 0 ? QString::number(tab) : QString());
}

void ReplyCache::append(const QString &key, const QString &objects)
{
    auto found = m_index.find(key);
    List::iterator it;
    if (found == m_index.end()) {
        m_entries.push_back(Entry{key, {}, 0, {}});
        it = std::prev(m_entries.end());
        m_index.emplace(key, it);
    } else {
        // An existing entry keeps its place in the list, so new answers do not postpone its
        // eviction.
        it = found->second;
    }
    it->answers.append(objects);
    it->chars += objects.size();
    it->received = now();
    // The newest answer stays even when it alone is over the bound.
    while (it->chars > m_maxEntryChars && it->answers.size() > 1) {
        // With a bound of 10, answers of 6 and 5 characters total 11: the 6 goes and 5 remain.
        it->chars -= it->answers.first().size();
        it->answers.removeFirst();
    }
    while (int(m_entries.size()) > m_maxEntries) {
        // The index goes first because the key is read from the entry that pop_front destroys.
        m_index.erase(m_entries.front().key);
        m_entries.pop_front();
    }
}

bool ReplyCache::remove(const QString &key)
{
    auto found = m_index.find(key);
    if (found == m_index.end())
        return false;
    m_entries.erase(found->second);
    m_index.erase(found);
    return true;
}

QString ReplyCache::objects(const QString &key) const
{
    auto found = m_index.find(key);
    return found == m_index.end() ? QString() : found->second->answers.join(QString());
}

QDateTime ReplyCache::received(const QString &key) const
{
    auto found = m_index.find(key);
    return found == m_index.end() ? QDateTime() : found->second->received;
}

QStringList ReplyCache::keysOfCode(const QString &equipmentCode) const
{
    // For code "A" the prefix "A#" accepts "A#3" but not "A#B#3", which belongs to code "A#B".
    const QString prefix = equipmentCode + QLatin1Char('#');
    QStringList keys;
    for (const Entry &e : m_entries) {
        // The code is everything before the key's last "#" (the tab part holds none).
        if (e.key.startsWith(prefix) && e.key.indexOf(QLatin1Char('#'), prefix.size()) < 0)
            keys.append(e.key);
    }
    return keys;
}

QStringList ReplyCache::entries() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const Entry &e : m_entries)
        out.append(e.key + QLatin1Char(':') + e.answers.join(QString()));
    return out;
}

void ReplyCache::clear()
{
    m_entries.clear();
    m_index.clear();
}

void ReplyCache::setLimits(qsizetype maxEntryChars, int maxEntries)
{
    // Nothing is trimmed here; the next append applies the new limits, the character bound only to
    // its own entry.
    m_maxEntryChars = maxEntryChars;
    m_maxEntries = maxEntries;
}
