#pragma once
// The virtual boosters behind the registered equipment codes: made when first needed (a large
// data set would not fit in memory all at once), with their on-line state.

#include "VirtualBooster.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

struct FleetOptions {
    quint64 seed = 1;
    double alarmFraction = 0.25;
    QString silentCode; // this booster never answers
    BoosterNetwork network;
};

class BoosterFleet
{
public:
    BoosterFleet(const Catalog &catalog, const FleetOptions &options) : m_catalog(catalog), m_options(options)
    {
    }

    // The booster of a registered code; type is its stored type (two hex digits).
    VirtualBooster &booster(const QString &code, const QString &type);
    // A booster that lives elsewhere (the one on the serial line) stands for its code here too.
    void adopt(const std::shared_ptr<VirtualBooster> &booster);
    // The type a newly registered code gets: the adopted booster's, or one chosen by the code.
    QString typeForNewCode(const QString &code) const;

    bool isOnline(const QString &code) const { return !m_offline.contains(code); }
    void setOnline(const QString &code, bool online);
    bool isSilent(const QString &code) const
    {
        return !m_options.silentCode.isEmpty() && code == m_options.silentCode;
    }
    int created() const { return int(m_boosters.size()); }
    const FleetOptions &options() const { return m_options; }
    // The server's own address, which boosters made from now on report.
    void setNetwork(const BoosterNetwork &network) { m_options.network = network; }

private:
    const Catalog &m_catalog;
    FleetOptions m_options;
    QHash<QString, std::shared_ptr<VirtualBooster>> m_boosters;
    QSet<QString> m_offline;
};
