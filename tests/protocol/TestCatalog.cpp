/*
 * Loads the catalog once per process, from a store in a temporary folder kept until exit; a failed
 * load leaves the flag unset, so the next call tries again.
 */
#include "TestCatalog.h"

#include "TdmNet.h"

#include <QTemporaryDir>

bool LoadTestCatalog(QString *error)
{
    static QTemporaryDir dir;
    static bool loaded = false;
    if (loaded)
        return true;
    try {
        if (!dir.isValid())
            throw ECatalogError(QStringLiteral("no temporary folder"));
        LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
    } catch (const ECatalogError &e) {
        *error = e.text();
        return false;
    }
    loaded = true;
    return true;
}
