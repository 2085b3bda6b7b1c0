// The super user's tree of a large installation: 2,000 accounts with 5 folders and 50 boosters
// each (100,000 boosters). Building it should stay under 1 s and a site-state reply listing
// every booster should update the icons in under 200 ms.
#include "BenchFleet.h"
#include "BenchWindowMain.h"
#include "Catalog.h"
#include "PublicU.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <limits>

#include <benchmark/benchmark.h>

namespace
{

const int kAccounts = qEnvironmentVariableIntValue("TALVEX_BENCH_ACCOUNTS") > 0
                          ? qEnvironmentVariableIntValue("TALVEX_BENCH_ACCOUNTS")
                          : 2000;
using BenchFleet::Code;
using BenchFleet::Fleet;

const Fleet &TheFleet()
{
    static const Fleet fleet = BenchFleet::Make(kAccounts);
    return fleet;
}

TfrmMain &Window()
{
    static SessionState session;
    static TfrmMain *w = [] {
        auto *m = new TfrmMain(session, BenchCatalog());
        session.SuperUser = true;
        session.SuperOperateUserName = QStringLiteral("admin");
        return m;
    }();
    return *w;
}

void BuildTree(TfrmMain &w)
{
    const Fleet &f = TheFleet();
    w.ServerCdsLoadAllUserEquipment1(f.boosters);
    w.ServerCdsLoadAllUserEquipment2(f.accounts);
}

// Both list replies of the all-accounts view, parsing included.
void BM_BuildAllAccountsTree(benchmark::State &state)
{
    TfrmMain &w = Window();
    for (auto _ : state) {
        BuildTree(w);
        benchmark::DoNotOptimize(w.fleet().rowCount());
    }
    state.counters["boosters"] = double(w.fleet().boosterCount());
    state.counters["accounts"] = double(w.fleet().rowCount());
}
BENCHMARK(BM_BuildAllAccountsTree)->Unit(benchmark::kMillisecond)->Iterations(5);

// The phases of the tree's load one by one: the list replies read into records, and the tree
// built from records already read.
void BM_ReadBoosterList(benchmark::State &state)
{
    const Fleet &f = TheFleet();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadEquipmentList(f.boosters).size());
}
BENCHMARK(BM_ReadBoosterList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadAccountList(benchmark::State &state)
{
    const Fleet &f = TheFleet();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAccountList(f.accounts).size());
}
BENCHMARK(BM_ReadAccountList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadSiteStates(benchmark::State &state)
{
    const Fleet &f = TheFleet();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSiteStates(f.online).items.size());
}
BENCHMARK(BM_ReadSiteStates)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part of the build that runs on another thread for a large fleet, and the part that then
// runs on the GUI thread (the previous tree of the same size goes at the same time).
void BM_MakeTreeNodes(benchmark::State &state)
{
    const Fleet &f = TheFleet();
    const FleetList boosters = ReadEquipmentList(f.boosters);
    const FleetList accounts = ReadAccountList(f.accounts);
    for (auto _ : state) {
        FleetModel::Tree made = FleetModel::buildAll(accounts, boosters);
        benchmark::DoNotOptimize(made.store.boosters);
        state.PauseTiming();
        made = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeTreeNodes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShowMadeTree(benchmark::State &state)
{
    TfrmMain &w = Window();
    const Fleet &f = TheFleet();
    const FleetList boosters = ReadEquipmentList(f.boosters);
    const FleetList accounts = ReadAccountList(f.accounts);
    w.fleet().reload(FleetModel::buildAll(accounts, boosters));
    for (auto _ : state) {
        state.PauseTiming();
        FleetModel::Tree made = FleetModel::buildAll(accounts, boosters);
        state.ResumeTiming();
        w.fleet().reload(std::move(made));
        benchmark::DoNotOptimize(w.fleet().rowCount());
    }
}
BENCHMARK(BM_ShowMadeTree)->Unit(benchmark::kMillisecond)->Iterations(5);

// One site-state reply listing every booster; alternately all on line and all off line, so each
// run changes every icon and the alarm register.
void BM_SiteStatesAllBoosters(benchmark::State &state)
{
    TfrmMain &w = Window();
    BuildTree(w);
    const Fleet &f = TheFleet();
    bool on = true;
    for (auto _ : state) {
        w.SiteLineState(on ? f.online : f.offline);
        on = !on;
        benchmark::DoNotOptimize(w.alertImages().count());
    }
    state.counters["boosters"] = double(f.boosterCount);
}
BENCHMARK(BM_SiteStatesAllBoosters)->Unit(benchmark::kMillisecond)->Iterations(10);

// Alarm digits of one booster changing in a full tree (once per answer).
void BM_TreeIconCheckShow(benchmark::State &state)
{
    TfrmMain &w = Window();
    BuildTree(w);
    w.SiteLineState(TheFleet().online);
    const QString code = Code(kAccounts / 2, 0);
    bool alarm = false;
    for (auto _ : state) {
        alarm = !alarm;
        w.TreeIconCheckShow(code, alarm ? QStringLiteral("054A:1;") : QStringLiteral("054A:0;"));
    }
}
BENCHMARK(BM_TreeIconCheckShow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The alarm register needs the catalog's alarm parameter strings (loaded by the runner).
    return runWindowBenchmarks(argc, argv, [] {
        // The handlers do all their work before returning, however large the reply: the figures
        // are the work, not the hand-over between threads.
        EquipmentTree::offThreadChars = std::numeric_limits<qsizetype>::max();
    });
}
