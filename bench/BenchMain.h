#pragma once
// What every benchmark program's main does around its benchmarks.

#include "BenchRun.h"
#include "Catalog.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The program's shipped catalog, loaded on first use into a store of its own; the benchmarks
// and the windows they build read it.
inline const Catalog &BenchCatalog()
{
    static QTemporaryDir dir;
    static const Catalog catalog = LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
    return catalog;
}
