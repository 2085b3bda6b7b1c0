#include "ShippedCatalog.h"

#include <QTemporaryDir>

QString ShippedCatalogPath()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        throw ECatalogError(QStringLiteral("no temporary folder: ") + dir.errorString());
    return dir.filePath(QStringLiteral("LocalData.db"));
}

Catalog ShippedCatalog()
{
    // The first load makes the store from the seed; later ones open it.
    return LoadCatalogFile(ShippedCatalogPath());
}

bool loadShippedCatalog(Catalog &catalog, QString *error)
{
    try {
        catalog = ShippedCatalog();
    } catch (const ECatalogError &e) {
        *error = e.text();
        return false;
    }
    return true;
}
