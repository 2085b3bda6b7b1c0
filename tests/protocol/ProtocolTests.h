#pragma once
// Shared pieces of the protocol tests: the class registry, the shipped catalog and the
// identification frame the serial link sends.

#include "ShippedCatalog.h"
#include "TestRegistry.h"

#include <QString>

// The identification frame the serial link sends, as a true frame.
inline const QString kIdentificationFrame = QStringLiteral(
    "7E030178563412FF0100800102FF040300001B220000000000000000000000000000000000000000000000000007010100"
    "0000000402010048807E");
