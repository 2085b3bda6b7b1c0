/*
 * Keeps each booster's cells and alarm digits under its code and adds the "code#" prefix only when
 * a whole entry is asked for. Changes made here move the generation on, while lookups leave it
 * alone. Site states add or drop entries; alarm digits come from setStatus, or from seedAlarms for
 * an entry without alarms.
 */
#include "AlertImageList.h"

QString AlertImageList::entry(const QString &code) const
{
    const QString *status = m_entries.find(code);
    return status ? code + QLatin1Char('#') + *status : QString();
}

QString AlertImageList::status(const QString &code) const
{
    const QString *status = m_entries.find(code);
    return status ? *status : QString();
}

// The generation moves on even when the new status equals the old one.
void AlertImageList::setStatus(const QString &code, const QString &status)
{
    m_entries.findOrInsert(code) = status;
    ++m_generation;
}

// An entry already there keeps its digits: newStatus serves only a code just added.
const QString *AlertImageList::siteState(QStringView code, size_t hash, bool online, const QString *newStatus)
{
    if (!online) {
        if (m_entries.erase(code, hash))
            ++m_generation;
        return nullptr;
    }
    if (!newStatus)
        return m_entries.find(code, hash);
    bool added = false;
    QString &status = m_entries.findOrInsert(code, hash, &added);
    if (added) {
        status = *newStatus;
        ++m_generation;
    }
    return &status;
}

// Only digits after the semicolon count, so the "1" in a cell such as "0154" raises no alarm.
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
    const QString *status = m_entries.find(code);
    return status && statusInAlarm(*status);
}

QStringList AlertImageList::entries() const
{
    QStringList out;
    out.reserve(m_entries.size());
    m_entries.forEach([&](QStringView code, const QString &status) { out << code.toString() + QLatin1Char('#') + status; });
    return out;
}

bool AlertImageList::seedAlarms(const QString &code, const QStringList &alarms)
{
    if (alarms.isEmpty() || inAlarm(code))
        return false;
    QString text = status(code);
    const qsizetype semi = text.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return false;
    // Cells are four characters and a colon. In "054A:0354:;00" the semicolon is at 10, so cell 1
    // starts at 5 and its digit is at 12; an alarm "0354" gives "054A:0354:;01". A cell without a
    // digit is passed over.
    bool changed = false;
    for (qsizetype cell = 0; cell * 5 + 4 < semi && semi + 1 + cell < text.size(); ++cell)
        if (alarms.contains(text.mid(cell * 5, 4))) {
            text[semi + 1 + cell] = QLatin1Char('1');
            changed = true;
        }
    if (changed)
        setStatus(code, text);
    return changed;
}
