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
    ++m_generation;
}

bool AlertImageList::applySiteState(QStringView code, bool online, const QString *newStatus)
{
    // The key only for the lookup: no copy of the code unless an entry is added.
    const QString key = QString::fromRawData(code.data(), code.size());
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (online)
            return statusInAlarm(it->status);
        m_entries.erase(it);
        ++m_generation;
        return false;
    }
    if (!online || !newStatus)
        return false;
    m_entries.insert(code.toString(), {*newStatus, m_next++});
    ++m_generation;
    return statusInAlarm(*newStatus);
}

bool AlertImageList::statusInAlarm(QStringView status)
{
    const qsizetype semi = status.indexOf(u';');
    return semi >= 0 && status.mid(semi + 1).contains(u'1');
}

void AlertImageList::setEntry(const QString &code, const QString &text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    setStatus(code, hash < 0 ? QString() : text.mid(hash + 1));
}

bool AlertImageList::inAlarm(const QString &code) const
{
    const auto it = m_entries.constFind(code);
    return it != m_entries.constEnd() && statusInAlarm(it->status);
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
