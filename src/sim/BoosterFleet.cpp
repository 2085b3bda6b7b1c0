/*
 * Makes a booster when its code is first requested and keeps it for later requests.
 */
#include "BoosterFleet.h"

VirtualBooster &BoosterFleet::booster(const QString &code, const QString &type)
{
    auto it = m_boosters.find(code);
    if (it == m_boosters.end()) {
        bool ok = false;
        // Bit 7 is dropped, so "83" gives type 3; unreadable or out-of-range text takes the type
        // derived from the code.
        int t = type.toInt(&ok, 16) & 0x7F;
        if (!ok || t < 1 || t > 20)
            t = typeForNewCode(code).toInt(nullptr, 16);
        it = m_boosters.insert(code,
                               std::make_shared<VirtualBooster>(m_catalog, code, t, m_options.seed,
                                                                m_options.alarmFraction, m_options.network));
    }
    return **it;
}

// Replaces an entry the code already has, so references booster() returned earlier may dangle.
void BoosterFleet::adopt(const std::shared_ptr<VirtualBooster> &booster)
{
    m_boosters.insert(booster->code(), booster);
}

QString BoosterFleet::typeForNewCode(const QString &code) const
{
    const auto it = m_boosters.constFind(code);
    // A hash remainder of 19 gives type 20, returned as "14".
    const int type = it != m_boosters.constEnd() ? (*it)->type() : int(StableHash(code) % 20) + 1;
    return QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
}

// Needs no booster; codes never set count as on line.
void BoosterFleet::setOnline(const QString &code, bool online)
{
    if (online)
        m_offline.remove(code);
    else
        m_offline.insert(code);
}
