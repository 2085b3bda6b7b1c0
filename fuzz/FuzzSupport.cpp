/*
 * Sets up a fuzzing process and gives it one way to fail. libFuzzer calls LLVMFuzzerInitialize
 * once before the first input; folders and catalog are function statics kept until exit, and a
 * failed setup step aborts through invariantBroken.
 */
#include "FuzzSupport.h"

#include "Catalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

QString fuzzText(const uint8_t *data, size_t size)
{
    // The explicit length keeps zero bytes in the text.
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

const Catalog &fuzzCatalog()
{
    // Declared before the catalog, so it is destroyed after it.
    static QTemporaryDir dir;
    static const Catalog catalog = [] {
        try {
            if (!dir.isValid())
                invariantBroken("no temporary folder for the catalog", dir.errorString());
            return LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
        } catch (const ECatalogError &e) {
            invariantBroken("the shipped catalog did not load", e.text());
        }
    }();
    return catalog;
}

void quietQtLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

QString fuzzFilePath(const QString &name)
{
    // A separate folder from the catalog's, so a target's own LocalData.db does not collide.
    static QTemporaryDir dir;
    if (!dir.isValid())
        invariantBroken("no temporary folder", dir.errorString());
    return dir.filePath(name);
}

void writeFuzzFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qsizetype(size)) != qsizetype(size))
        invariantBroken("the input file could not be written", file.errorString());
}

void invariantBroken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toLocal8Bit().constData());
    // The abort signal makes libFuzzer save the current input.
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietQtLog();
    // Loading here keeps that cost out of the first input.
    if (fuzzLoadsCatalog)
        fuzzCatalog();
    return 0;
}
