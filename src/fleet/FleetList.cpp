/*
 * Packs list rows into one growing block of UTF-16 characters: append passes each field to keep,
 * which returns an offset and length into the block. Columns that tend to repeat look first in a
 * ring of recent texts. Offsets stay good when the block grows; views already read from it may
 * not.
 */
#include "FleetList.h"

#include "FleetModel.h"

#include <algorithm>

FleetList::FleetList(const QList<FleetRow> &rows)
{
    m_rows.reserve(size_t(rows.size()));
    for (const FleetRow &r : rows)
        append({r.account, r.folder, r.code, r.name, r.type, r.address, QStringView()}, r.suspended);
}

// Resets the recent texts too: left over, their offsets would point into an emptied block.
void FleetList::clear()
{
    *this = FleetList();
}

void FleetList::reserve(qsizetype rows, qsizetype chars)
{
    m_rows.reserve(size_t(rows));
    m_chars.reserve(size_t(chars));
}

FleetList::Text FleetList::keep(int column, QStringView text)
{
    if (text.isEmpty())
        return {};
    // Codes, names and addresses are each their own.
    const bool repeats = column == Account || column == Folder || column == Type || column == AddTime;
    if (repeats)
        for (const Text &t : m_recent[size_t(column)])
            if (t.size == uint32_t(text.size()) &&
                std::equal(text.utf16(), text.utf16() + text.size(), m_chars.data() + t.at))
                return t;
    const Text t{uint32_t(m_chars.size()), uint32_t(text.size())};
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    if (!repeats)
        return t;
    // The oldest slot is overwritten next; unused slots have size 0 and match nothing, as empty
    // texts returned earlier.
    int &next = m_nextRecent[size_t(column)];
    m_recent[size_t(column)][size_t(next)] = t;
    next = (next + 1) % kRecent;
    return t;
}

void FleetList::append(const std::array<QStringView, FieldCount> &fields, bool suspended)
{
    Row r;
    for (int f = 0; f < FieldCount; ++f)
        r.fields[size_t(f)] = keep(f, fields[size_t(f)]);
    r.suspended = suspended;
    m_rows.push_back(r);
}
