#pragma once
// A history file for the demo: every stored booster sampled once an hour over a number of days,
// with values and alarms that follow its virtual booster.

#include <QString>

class BoosterFleet;
class SimStore;

struct HistoryFixtureResult {
    int boosters = 0;
    qint64 answers = 0;
};

// Throws ESqliteError.
HistoryFixtureResult WriteHistoryFixture(const QString &path, int days, const SimStore &store,
                                         BoosterFleet &fleet, quint64 seed);
