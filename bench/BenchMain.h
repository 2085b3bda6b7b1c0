#pragma once
// What every benchmark program's main does around its benchmarks.

#include "BenchRun.h"
#include "TdmNet.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The shipped catalog, loaded into a store of its own for as long as this lives.
struct BenchCatalog {
    QTemporaryDir dir;
    BenchCatalog() { LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db"))); }
};
