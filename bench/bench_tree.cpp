// The super user's tree of a large installation: 2,000 accounts with 5 folders and 50 boosters
// each (100,000 boosters). Building it should stay under 1 s and a site-state reply listing
// every booster should update the icons in under 200 ms.
#include "Catalog.h"
#include "PublicU.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kAccounts = 2000;
constexpr int kFolders = 5;
constexpr int kBoosters = 50; // per account; 40 filed in the folders, 10 unfiled

struct Fleet {
    QString boosters; // reply 15 part 01 body
    QString accounts; // reply 15 part 02 body
    QString online;   // reply 12 body, every booster on line
    QString offline;  // the same, every booster off line
    int boosterCount = 0;
};

QString Code(int account, int booster)
{
    return QStringLiteral("N%1-%2")
        .arg(account, 4, 10, QLatin1Char('0'))
        .arg(booster, 2, 10, QLatin1Char('0'));
}

const Fleet &TheFleet()
{
    static const Fleet fleet = [] {
        Fleet f;
        QStringList equipment, register_, on, off;
        const QString sep = QStringLiteral(";@");
        for (int a = 0; a < kAccounts; ++a) {
            const QString user = QStringLiteral("user%1").arg(a);
            for (int k = 0; k < kFolders; ++k)
                register_ << QStringList{user,
                                         QString::number(a % 7 == 0),
                                         QStringLiteral("Folder %1").arg(k),
                                         {},
                                         {},
                                         {},
                                         {}}
                                 .join(sep);
            for (int b = 0; b < kBoosters; ++b) {
                const QString code = Code(a, b);
                const QString type = QStringLiteral("%1").arg(1 + b % 20, 2, 10, QLatin1Char('0'));
                const QString name = QStringLiteral("Booster %1").arg(code);
                const QString address = QStringLiteral("Street %1").arg(b);
                if (b < kBoosters - 10) {
                    const QString folder = QStringLiteral("Folder %1").arg(b % kFolders);
                    equipment << QStringList{user, folder, code, name, address, QStringLiteral("2024-05-01"),
                                             type}
                                     .join(sep);
                } else {
                    register_ << QStringList{user, QString::number(a % 7 == 0), {}, name, code, type, address}
                                     .join(sep);
                }
                on << code + QLatin1Char('@') + type + QStringLiteral("&01,");
                off << code + QLatin1Char('@') + type + QStringLiteral("&00,");
                ++f.boosterCount;
            }
        }
        f.boosters = equipment.join(QStringLiteral("##@@"));
        f.accounts = register_.join(QStringLiteral("##@@"));
        f.online = on.join(QString()) + QStringLiteral("#500");
        f.offline = off.join(QString()) + QStringLiteral("#500");
        return f;
    }();
    return fleet;
}

TfrmMain &Window()
{
    static TfrmMain *w = [] {
        auto *m = new TfrmMain;
        SuperUser = true;
        SuperOperateUserName = QStringLiteral("admin");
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
        benchmark::DoNotOptimize(w.TreeView->topLevelItemCount());
    }
    state.counters["boosters"] = double(w.TreeView->codeIndex().size());
    state.counters["accounts"] = double(w.TreeView->topLevelItemCount());
}
BENCHMARK(BM_BuildAllAccountsTree)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        benchmark::DoNotOptimize(w.lstAlertImage.count());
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The alarm register needs the catalog's alarm parameter strings.
    QTemporaryDir dir;
    LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
