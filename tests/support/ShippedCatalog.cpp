/*
 * Fills the catalog containers on demand, taking a non-empty lstParamProperty as the sign that
 * they are loaded.
 */
#include "ShippedCatalog.h"

#include "Catalog.h"
#include "TdmNet.h"

#include <QTemporaryDir>

void loadShippedCatalog()
{
    if (!lstParamProperty.isEmpty())
        return;
    // Static, so the folder outlasts this call and a later reload uses the same path.
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw ECatalogError(QStringLiteral("no temporary folder: ") + dir.errorString());
    LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
}

bool loadShippedCatalog(QString *error)
{
    try {
        loadShippedCatalog();
    } catch (const ECatalogError &e) {
        *error = e.text();
        return false;
    }
    return true;
}
