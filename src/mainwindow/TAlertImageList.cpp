/*
 * Keeps one text per code and lists the texts in the order their codes were first added. A new
 * code takes the next sequence number; changing its text keeps that number, and so its place in
 * the list. An unknown code reads as a null string.
 */
#include "TAlertImageList.h"

#include <algorithm>
#include <vector>

QString TAlertImageList::entry(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    return it == m_entries.constEnd() ? QString() : it->text;
}

void TAlertImageList::setEntry(const QString &code, const QString &text)
{
    auto it = m_entries.find(code);
    if (it == m_entries.end())
        m_entries.insert(code, {text, m_next++});
    else
        it->text = text;
}

QStringList TAlertImageList::entries() const
{
    std::vector<const Item *> items;
    items.reserve(m_entries.size());
    for (const Item &i : m_entries)
        items.push_back(&i);
    std::sort(items.begin(), items.end(), [](const Item *a, const Item *b) { return a->seq < b->seq; });
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (const Item *i : items)
        out << i->text;
    return out;
}
