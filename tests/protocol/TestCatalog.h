#pragma once
// The shipped catalog, loaded once into the containers from a store made in a temporary folder.

#include <QString>

// Loads the seeded catalog; false (and a message) when the store cannot be made.
bool LoadTestCatalog(QString *error);

// The identification frame the serial link sends, as a true frame.
inline const QString kIdentificationFrame = QStringLiteral(
    "7E030178563412FF0100800102FF040300001B220000000000000000000000000000000000000000000000000007010100"
    "0000000402010048807E");
