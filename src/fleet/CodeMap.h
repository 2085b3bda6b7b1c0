#pragma once
// A map keyed by equipment code, for the tables a site-state reply over 100,000 boosters walks
// once per item. Entries lie in one array in the order they were added, which is about the
// order the server lists its boosters, and their codes side by side in one block of
// characters, so a reply reads both front to back instead of all over the heap (at this size
// every scattered read is a cache and page-table miss); the slots, 8 bytes each with 32 bits of
// the hash, stay small. Callers may work out a code's hash beforehand (on another thread) and
// pass it in.
//
// Pointers to values last until the next insertion or erasure; entry numbers until the next
// erasure.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template <typename T> class CodeMap
{
public:
    static size_t hashOf(QStringView code) { return qHash(code, qGlobalQHashSeed()); }

    qsizetype size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }

    void clear()
    {
        m_entries.clear();
        m_chars.clear();
        m_slots.clear();
        m_live = 0;
        m_dead = 0;
        m_used = 0;
    }

    // Room for n entries (codes of about charsEach characters) in all.
    void reserve(qsizetype n, qsizetype charsEach = 12)
    {
        m_entries.reserve(size_t(n));
        m_chars.reserve(size_t(n * charsEach));
        if (slotsFor(n + m_used - m_live) > m_slots.size())
            rebuildSlots(slotsFor(n));
    }

    T *find(QStringView code, size_t hash)
    {
        const qsizetype at = findEntry(code, hash);
        return at < 0 ? nullptr : &m_entries[size_t(at)].value;
    }
    const T *find(QStringView code, size_t hash) const { return const_cast<CodeMap *>(this)->find(code, hash); }
    T *find(QStringView code) { return find(code, hashOf(code)); }
    const T *find(QStringView code) const { return find(code, hashOf(code)); }
    bool contains(QStringView code) const { return find(code) != nullptr; }

    // The value of the code, made (default) when absent; added says which.
    T &findOrInsert(QStringView code, size_t hash, bool *added = nullptr)
    {
        return m_entries[size_t(entryMade(code, hash, added))].value;
    }
    T &findOrInsert(QStringView code, bool *added = nullptr) { return findOrInsert(code, hashOf(code), added); }

    // Brings the slot a code with this hash is looked for first into the cache, for a caller
    // that knows the next codes ahead (at a million codes nearly every slot read misses).
    void prefetch(size_t hash) const
    {
        if (!m_slots.empty())
            prefetchAt(m_slots.data() + (hash & (m_slots.size() - 1)));
    }
    // The same for the entry the slot names, once the slot itself is at hand.
    void prefetchEntry(size_t hash) const
    {
        if (m_slots.empty())
            return;
        const uint64_t slot = m_slots[hash & (m_slots.size() - 1)];
        if (slot != kEmpty && slot != kErased)
            prefetchAt(m_entries.data() + (uint32_t(slot) - 1));
    }

    // Entries by number (0 ... entryCount() - 1, erased ones included until the next squeeze).
    qsizetype entryCount() const { return qsizetype(m_entries.size()); }
    qsizetype entryOf(QStringView code, size_t hash) const { return findEntry(code, hash); }
    QStringView keyAt(qsizetype entry) const { return keyOf(m_entries[size_t(entry)]); }
    size_t hashAt(qsizetype entry) const { return m_entries[size_t(entry)].hash; }
    T &valueAt(qsizetype entry) { return m_entries[size_t(entry)].value; }
    const T &valueAt(qsizetype entry) const { return m_entries[size_t(entry)].value; }
    bool liveAt(qsizetype entry) const { return m_entries[size_t(entry)].live; }

    // The number of the code's entry, made (default) when absent.
    qsizetype entryMade(QStringView code, size_t hash, bool *added = nullptr)
    {
        const qsizetype at = findEntry(code, hash);
        if (added)
            *added = at < 0;
        if (at >= 0)
            return at;
        // Erased entries (and their codes) are squeezed out once they outnumber the live ones.
        if (m_dead > 64 && m_dead >= m_live)
            compact();
        if (size_t(m_used + 1) * 2 > m_slots.size())
            rebuildSlots(slotsFor(m_live + 1));
        m_entries.push_back(Entry{hash, uint32_t(m_chars.size()), uint32_t(code.size()), true, T{}});
        m_chars.insert(m_chars.end(), code.utf16(), code.utf16() + code.size());
        place(hash, m_entries.size() - 1);
        ++m_live;
        return qsizetype(m_entries.size()) - 1;
    }

    bool erase(QStringView code, size_t hash)
    {
        const qsizetype slot = findSlot(code, hash);
        if (slot < 0)
            return false;
        Entry &e = m_entries[size_t(uint32_t(m_slots[size_t(slot)]) - 1)];
        m_slots[size_t(slot)] = kErased;
        e.live = false;
        e.value = T{};
        --m_live;
        ++m_dead;
        return true;
    }
    bool erase(QStringView code) { return erase(code, hashOf(code)); }

    // Every entry in the order it was added: f(QStringView code, T &value).
    template <typename F> void forEach(F f)
    {
        for (Entry &e : m_entries)
            if (e.live)
                f(keyOf(e), e.value);
    }
    template <typename F> void forEach(F f) const
    {
        for (const Entry &e : m_entries)
            if (e.live)
                f(keyOf(e), std::as_const(e.value));
    }

private:
    struct Entry {
        size_t hash; // kept: growing the slots then reads no code
        uint32_t keyAt;
        uint32_t keyLength;
        bool live;
        T value;
    };

    // GCC 12 drops __builtin_prefetch on these addresses; the instruction itself stays.
    template <typename P> static void prefetchAt(const P *p)
    {
#if defined(__x86_64__) && defined(__GNUC__)
        asm volatile("prefetcht0 %0" : : "m"(*reinterpret_cast<const char *>(p)));
#elif defined(__GNUC__)
        __builtin_prefetch(p);
#else
        (void)p;
#endif
    }

    static constexpr uint64_t kEmpty = 0;
    static constexpr uint64_t kErased = ~uint64_t(0);

    static uint32_t tagOf(size_t hash) { return uint32_t(uint64_t(hash) >> 32) ^ uint32_t(hash >> 7); }

    // At most half the slots in use, erased ones included.
    static size_t slotsFor(qsizetype n)
    {
        size_t s = 16;
        while (s < size_t(n) * 2 + 2)
            s *= 2;
        return s;
    }

    QStringView keyOf(const Entry &e) const { return QStringView(m_chars.data() + e.keyAt, qsizetype(e.keyLength)); }

    qsizetype findSlot(QStringView code, size_t hash) const
    {
        if (m_slots.empty())
            return -1;
        const uint32_t tag = tagOf(hash);
        const size_t mask = m_slots.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            const uint64_t slot = m_slots[s];
            if (slot == kEmpty)
                return -1;
            if (slot != kErased && uint32_t(slot >> 32) == tag) {
                const Entry &e = m_entries[size_t(uint32_t(slot) - 1)];
                if (e.hash == hash && e.keyLength == size_t(code.size()) &&
                    std::equal(code.utf16(), code.utf16() + code.size(), m_chars.data() + e.keyAt))
                    return qsizetype(s);
            }
        }
    }

    qsizetype findEntry(QStringView code, size_t hash) const
    {
        const qsizetype s = findSlot(code, hash);
        return s < 0 ? -1 : qsizetype(uint32_t(m_slots[size_t(s)]) - 1);
    }

    void place(size_t hash, size_t entry)
    {
        const size_t mask = m_slots.size() - 1;
        size_t s = hash & mask;
        while (m_slots[s] != kEmpty)
            s = (s + 1) & mask;
        m_slots[s] = (uint64_t(tagOf(hash)) << 32) | uint64_t(entry + 1);
        ++m_used;
    }

    void compact()
    {
        std::vector<Entry> entries;
        std::vector<char16_t> chars;
        entries.reserve(size_t(m_live) + m_entries.size() / 4);
        chars.reserve(m_chars.size() / 2 + 16);
        for (Entry &e : m_entries) {
            if (!e.live)
                continue;
            const uint32_t at = uint32_t(chars.size());
            chars.insert(chars.end(), m_chars.begin() + e.keyAt, m_chars.begin() + e.keyAt + e.keyLength);
            e.keyAt = at;
            entries.push_back(std::move(e));
        }
        m_entries = std::move(entries);
        m_chars = std::move(chars);
        m_dead = 0;
        rebuildSlots(slotsFor(m_live + 1));
    }

    void rebuildSlots(size_t count)
    {
        m_slots.assign(count, kEmpty);
        m_used = 0;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].live)
                place(m_entries[i].hash, i);
    }

    std::vector<Entry> m_entries;
    std::vector<char16_t> m_chars; // every entry's code, erased ones until the next squeeze
    std::vector<uint64_t> m_slots;
    qsizetype m_live = 0;
    qsizetype m_dead = 0;
    qsizetype m_used = 0; // slots not empty, erased ones included
};
