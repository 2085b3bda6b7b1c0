#pragma once
// The shipped catalog for the tests: the seed made into a LocalData.db in a temporary folder of
// the program (once), and catalogs loaded from it.

#include "Catalog.h"

#include <QString>

// Where that store is (made by the first ShippedCatalog()); throws ECatalogError without a
// temporary folder.
QString ShippedCatalogPath();
// A catalog of its own, loaded from that store. Throws ECatalogError.
Catalog ShippedCatalog();
// Loads it into catalog; false, with the reason in error, instead of the exception.
bool loadShippedCatalog(Catalog &catalog, QString *error);
