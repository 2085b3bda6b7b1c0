// Catalog load time from LocalData.db; the login waits for it, so it should stay under 20 ms.
#include "Catalog.h"
#include "TdmNet.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

const QString &StorePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("LocalData.db"));
        CreateLocalDataFile(p);
        return p;
    }();
    return path;
}

// What a login does: open the store, read the settings, fill every container.
void BM_LoadCatalogFile(benchmark::State &state)
{
    const QString path = StorePath();
    qsizetype params = 0;
    for (auto _ : state) {
        const Catalog catalog = LoadCatalogFile(path);
        params = catalog.lstParamProperty.size();
        benchmark::DoNotOptimize(params);
    }
    state.counters["params"] = double(params);
}
BENCHMARK(BM_LoadCatalogFile)->Unit(benchmark::kMillisecond);

// A reload on an open connection (every remote login after the first).
void BM_LoadLocalParameterList(benchmark::State &state)
{
    Catalog catalog = LoadCatalogFile(StorePath());
    for (auto _ : state) {
        catalog.dmNet.LoadLocalParameterList(catalog);
        benchmark::DoNotOptimize(catalog.lstEquipmentType.size());
    }
}
BENCHMARK(BM_LoadLocalParameterList)->Unit(benchmark::kMillisecond);

// First start without a store: the seed is written to disk.
void BM_CreateFromSeed(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LocalData.db"));
    for (auto _ : state) {
        CreateLocalDataFile(path);
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateFromSeed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
