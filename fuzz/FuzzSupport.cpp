#include "FuzzSupport.h"

#include "Catalog.h"
#include "TdmNet.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

QString fuzzText(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

void loadFuzzCatalog()
{
    static QTemporaryDir dir;
    if (!lstParamProperty.isEmpty())
        return;
    try {
        if (!dir.isValid())
            invariantBroken("no temporary folder for the catalog", dir.errorString());
        LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
    } catch (const ECatalogError &e) {
        invariantBroken("the shipped catalog did not load", e.text());
    }
}

void quietQtLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

void invariantBroken(const char *what, const QString &detail)
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toLocal8Bit().constData());
    std::abort();
}
