#include "TdmNet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstddef>

// Generated from LocalDataSeed.sql by EmbedSeed.cmake.
extern const unsigned char LocalDataSeedBytes[];
extern const std::size_t LocalDataSeedSize;

QString LocalDataSeedSql()
{
    return QString::fromUtf8(reinterpret_cast<const char *>(LocalDataSeedBytes),
                             qsizetype(LocalDataSeedSize));
}

void CreateLocalDataFile(const QString &path, const QString &seedSql)
{
    const QFileInfo target(path);
    // A unique name beside the target, so two programs starting at once don't share one.
    QTemporaryFile part(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!part.open())
        throw ECatalogError(QStringLiteral("Cannot create %1: %2").arg(path, part.errorString()));
    part.close();
    try {
        SqliteDb db;
        db.open(part.fileName());
        SqliteTransaction transaction(db);
        db.exec(seedSql);
        transaction.commit();
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot create %1: %2").arg(path, e.text()));
    }
    // rename() never replaces a file: when another program made the store meanwhile, keep that.
    if (QFile::rename(part.fileName(), target.absoluteFilePath())) {
        part.setAutoRemove(false);
        return;
    }
    if (!QFileInfo::exists(target.absoluteFilePath()))
        throw ECatalogError(QStringLiteral("Cannot create %1: the file cannot be moved in place").arg(path));
}
