/*
 * Turns the compiled-in seed bytes into SQL text, by explicit length so that no terminating zero
 * is needed, and collects the trimmed rest of lines that start with the login marker.
 */
#include "SimSeed.h"

#include <cstddef>

extern const unsigned char SimSeedBytes[];
extern const std::size_t SimSeedSize;

QString SimSeedSql()
{
    return QString::fromUtf8(reinterpret_cast<const char *>(SimSeedBytes), qsizetype(SimSeedSize));
}

QStringList SeedLoginHints(const QString &seedSql)
{
    static const QString marker = QStringLiteral("-- login:");
    QStringList hints;
    for (const QString &line : seedSql.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(marker))
            hints << t.mid(marker.size()).trimmed();
    }
    return hints;
}
