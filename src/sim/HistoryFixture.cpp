#include "HistoryFixture.h"

#include "BoosterFleet.h"
#include "Catalog.h"
#include "HistoryStore.h"
#include "ParamType.h"
#include "ReportMapping.h"
#include "SimStore.h"

#include <QDateTime>
#include <cmath>
#include <numbers>
#include <random>

namespace
{

// How far a value swings over a day around the booster's own value, per chart.
int swingOf(quint16 code)
{
    switch (code & 0x0F) {
    case 0x2:
        return 6; // outside signal strength: traffic and weather
    case 0x1:
        return 3; // output power follows the input
    default:
        return 1; // gains move with the automatic gain control only
    }
}

qint64 signedValue(const QString &hex)
{
    bool ok = false;
    const int b = hex.left(2).toInt(&ok, 16);
    return ok ? qint64(qint8(quint8(b))) : 0;
}

AlarmState stateOf(const VirtualBooster &booster)
{
    AlarmState state = AlarmState::Normal;
    for (const QString &code : booster.statusCodes()) {
        const TParameterRecord rec = booster.catalog().lstParamProperty.value(code);
        if (rec.ParamType.toInt(nullptr, 16) != int(ParamType::NormalAlert) ||
            booster.value(code) == QLatin1String("00"))
            continue;
        if (rec.ParamName.contains(QLatin1String("Oscillation")))
            return AlarmState::Oscillation;
        state = AlarmState::Alert;
    }
    return state;
}

} // namespace

HistoryFixtureResult WriteHistoryFixture(const QString &path, int days, const SimStore &store,
                                         BoosterFleet &fleet, quint64 seed)
{
    HistoryStore history;
    history.open(path);
    HistoryFixtureResult result;
    const qint64 end = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
    const qint64 start = end - qint64(days) * 86400;
    const QList<quint16> codes = reportCodes();

    for (const QStringList &row : store.allEquipmentRows()) {
        const QString &code = row.value(2);
        if (code.isEmpty())
            continue; // an account or folder row
        VirtualBooster &booster = fleet.booster(code, row.value(6));
        std::mt19937_64 rng(seed ^ qHash(code));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double phase = unit(rng) * 2 * std::numbers::pi;
        QList<HistoryAnswer> answers;
        bool offline = false;
        for (qint64 t = start; t < end; t += 3600) {
            const qint64 hour = (t - start) / 3600;
            if (hour % 12 == 0) {
                // Now and then a half day off line, which the report leaves out.
                offline = unit(rng) < 0.04;
                // Alarms come now and then and are mostly cleared within a day or two.
                if (unit(rng) < 0.06)
                    booster.toggleRandomAlarm(quint32(rng()));
                else if (unit(rng) < 0.3)
                    booster.restoreDefaults();
            }
            if (offline)
                continue;
            HistoryAnswer a;
            a.booster = code;
            a.time = t;
            a.state = stateOf(booster);
            const double day = std::sin(2 * std::numbers::pi * double(hour % 24) / 24.0 + phase);
            for (quint16 c : codes) {
                const QString hex = QStringLiteral("%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
                if (!booster.names(hex))
                    continue;
                const int noise = int(rng() % 3) - 1;
                const qint64 v = signedValue(booster.value(hex)) + std::lround(swingOf(c) * day) + noise;
                a.samples.append({c, std::clamp<qint64>(v, -128, 127)});
            }
            answers.append(a);
        }
        history.writeAll(answers);
        ++result.boosters;
        result.answers += answers.size();
    }
    return result;
}
