#pragma once
// The alarm register lstAlertImage: one entry per on-line booster whose type has an alarm
// parameter string, "code#cells;digits". Indexed by code so a site-state reply over a large
// account stays linear; the part after "#" is kept apart so a fresh entry shares the type's
// string.

#include "CodeMap.h"

#include <QString>
#include <QStringList>

#include <algorithm>

class AlertImageList
{
public:
    static size_t hashOf(QStringView code) { return CodeMap<QString>::hashOf(code); }
    bool contains(const QString &code) const { return m_entries.contains(code); }
    // The whole entry text ("A100#054A:0354:;00"); empty when absent.
    QString entry(const QString &code) const;
    // The part after "#" ("054A:0354:;00"); empty when absent.
    QString status(const QString &code) const;
    // Adds or replaces the entry of the code; status is the part after "#".
    void setStatus(const QString &code, const QString &status);
    // The same from a whole entry text, which must start with code + "#".
    void setEntry(const QString &code, const QString &text);
    // True when a status digit of the code's entry is "1"; false without an entry.
    bool inAlarm(const QString &code) const;
    void remove(const QString &code)
    {
        if (m_entries.erase(code))
            ++m_generation;
    }
    void clear()
    {
        m_entries.clear();
        ++m_generation;
    }
    // One booster's site state with a single lookup: off line drops the entry; on line without
    // an entry adds one with newStatus (nothing when null). True when the code's entry then
    // holds an alarm. hash: hashOf(code), which may be worked out beforehand.
    bool applySiteState(QStringView code, size_t hash, bool online, const QString *newStatus)
    {
        const QString *status = siteState(code, hash, online, newStatus);
        return status && statusInAlarm(*status);
    }
    // The same where the answer is not needed.
    void noteSiteState(QStringView code, size_t hash, bool online, const QString *newStatus)
    {
        siteState(code, hash, online, newStatus);
    }
    // Brings the slot of a code with this hash into the cache ahead of its turn.
    void prefetch(size_t hash) const { m_entries.prefetch(hash); }
    // Takes over the entries of a register made elsewhere (a first fill made on another thread);
    // the generation still moves on.
    void takeOver(AlertImageList &&fresh)
    {
        const quint64 next = std::max(m_generation, fresh.m_generation) + 1;
        m_entries = std::move(fresh.m_entries);
        m_generation = next;
        fresh.clear();
    }
    // Marks the parameters in alarm in the code's entry when it holds no alarm yet (an entry
    // made afresh after a reload, from what was known before); true when it changed.
    bool seedAlarms(const QString &code, const QStringList &alarms);
    // Room for n entries in all, so a reply that adds many grows the table once.
    void reserve(qsizetype n) { m_entries.reserve(n); }
    // Changes with every change of the entries, so a caller can tell whether what it learnt
    // from the register still holds.
    quint64 generation() const { return m_generation; }
    int count() const { return int(m_entries.size()); }
    // Entries in the order they were first added.
    QStringList entries() const;

private:
    // The code's entry after the site state; nullptr when it has none.
    const QString *siteState(QStringView code, size_t hash, bool online, const QString *newStatus);
    static bool statusInAlarm(QStringView status);
    // Code -> the part after "#", in the order the entries were added.
    CodeMap<QString> m_entries;
    quint64 m_generation = 0;
};
