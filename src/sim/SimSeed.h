#pragma once
// The seed of a new data file (SimSeed.sql, compiled in) and the demo logins it announces.

#include <QString>
#include <QStringList>

QString SimSeedSql();
// The "login:" lines of a seed's comments, without the marker.
QStringList SeedLoginHints(const QString &seedSql);
