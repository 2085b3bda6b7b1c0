#pragma once
// The shipped catalog for the tests: the seed made into a LocalData.db in a temporary folder of
// the program and loaded into the containers.

#include <QString>

// Loads it when the containers are empty: once per program, and again after a test (or a main
// window going away) emptied them. Throws ECatalogError when the store cannot be made.
void loadShippedCatalog();
// The same; false, with the reason in error, instead of the exception.
bool loadShippedCatalog(QString *error);
