#include "AlertImageList.h"

#include <algorithm>
#include <vector>

QString AlertImageList::entry(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    return it == m_entries.constEnd() ? QString() : code + QLatin1Char('#') + it->status;
}

QString AlertImageList::status(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    return it == m_entries.constEnd() ? QString() : it->status;
}

void AlertImageList::setStatus(const QString &code, const QString &status)
{
    auto it = m_entries.find(code);
    if (it == m_entries.end())
        m_entries.insert(code, {status, m_next++});
    else
        it->status = status;
}

void AlertImageList::setEntry(const QString &code, const QString &text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    setStatus(code, hash < 0 ? QString() : text.mid(hash + 1));
}

bool AlertImageList::inAlarm(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    if (it == m_entries.constEnd())
        return false;
    const qsizetype semi = it->status.indexOf(QLatin1Char(';'));
    return semi >= 0 && QStringView(it->status).mid(semi + 1).contains(QLatin1Char('1'));
}

QStringList AlertImageList::entries() const
{
    std::vector<std::pair<quint64, QString>> items;
    items.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        items.emplace_back(it->seq, it.key() + QLatin1Char('#') + it->status);
    std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    out.reserve(qsizetype(items.size()));
    for (auto &i : items)
        out << std::move(i.second);
    return out;
}
