// The super user's tree built from both list replies, and one site-state reply applied to it:
// ours (the main window's handlers: lists indexed by account and folder, nodes by code) against
// a full table scan per folder and an item scan per node. Fleets of 1,000 / 10,000 / 100,000
// boosters: accounts of 5 folders and 50 boosters each, 40 of them filed, 10 unfiled.
// The naive tree scans the whole booster table for at most kScannedFolders folders; beyond that
// (100,000 boosters: 10,000 folders) it scans an evenly spread sample of them, and its figure is
// the rest of the run plus the sample's scans scaled up to every folder, marked as extrapolated
// in the summary. The naive site states at 100,000 boosters take minutes;
// --benchmark_filter='/1000/|/10000/' skips them.
#include "BenchFleet.h"
#include "BenchMain.h"
#include "Catalog.h"
#include "EquipmentTree.h"
#include "PairReport.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <ctime>
#include <limits>

#include <map>

namespace
{

using BenchFleet::Fleet;
using BenchFleet::kBoosters;

const Fleet &FleetOf(int boosters)
{
    static std::map<int, Fleet> fleets;
    auto found = fleets.find(boosters);
    if (found == fleets.end())
        found = fleets.emplace(boosters, BenchFleet::Make(boosters / kBoosters)).first;
    return found->second;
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

void BuildOurs(const Fleet &f)
{
    TfrmMain &w = Window();
    w.ServerCdsLoadAllUserEquipment1(f.boosters);
    w.ServerCdsLoadAllUserEquipment2(f.accounts);
}

// Plain records and a plain QTreeWidget: node data in Qt::UserRole, icon index in UserRole + 1.
struct BoosterRow {
    QString user, folder, code, name, address, added, type;
};
struct RegisterRow {
    QString user;
    int useState = 0;
    QString folder, name, code, type, address;
};

constexpr int kScannedFolders = 1000;

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

QList<QStringList> Rows(const QString &body)
{
    QList<QStringList> rows;
    for (const QString &row : body.split(QStringLiteral("##@@"), Qt::SkipEmptyParts)) {
        QStringList fields = row.split(QStringLiteral(";@"));
        while (fields.size() < 7)
            fields << QString();
        rows << fields;
    }
    return rows;
}

QTreeWidgetItem *NewNode(const QString &text, int image, const QString &data = {})
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kImageRole, image);
    if (!data.isEmpty())
        item->setData(0, kDataRole, data);
    return item;
}

struct NaiveWindow {
    QTreeWidget tree;
    QList<BoosterRow> boosters;
    QList<RegisterRow> accounts;
    QStringList alertImage; // "code#cells;digits"
};

NaiveWindow &Naive()
{
    static NaiveWindow *w = new NaiveWindow;
    return *w;
}

// How a naive build went: the folders whose scan ran and the CPU time those scans took.
struct NaiveBuild {
    int folders = 0;
    int scanned = 0;
    double scanMs = 0;
};

// Both list replies; for each folder record the whole booster table is scanned for the
// account's boosters of that folder. Only every stride-th folder is scanned (the others stay
// empty) when stride > 1.
NaiveBuild BuildNaive(NaiveWindow &w, const Fleet &f, int stride = 1)
{
    NaiveBuild build;
    w.boosters.clear();
    for (const QStringList &r : Rows(f.boosters))
        w.boosters.append({r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
    w.accounts.clear();
    for (const QStringList &r : Rows(f.accounts))
        w.accounts.append({r[0], r[1].toInt(), r[2], r[3], r[4], r[5], r[6]});

    w.tree.setUpdatesEnabled(false);
    w.tree.clear();
    w.alertImage.clear();
    QList<QTreeWidgetItem *> top;
    QTreeWidgetItem *account = nullptr;
    QString current;
    for (const RegisterRow &r : w.accounts) {
        if (!account || r.user != current) {
            current = r.user;
            account = NewNode(r.user, r.useState != 0 ? 7 : 6);
            top << account;
        }
        if (!r.folder.isEmpty()) {
            QTreeWidgetItem *folder = NewNode(r.folder, 8);
            if (build.folders++ % stride == 0) {
                const double start = ThreadCpuMs();
                for (const BoosterRow &b : w.boosters)
                    if (!b.code.isEmpty() && b.user == current && b.folder == r.folder)
                        folder->addChild(NewNode(
                            b.name, 0, b.code + QLatin1Char('@') + b.type + b.address + QLatin1Char('*')));
                build.scanMs += ThreadCpuMs() - start;
                ++build.scanned;
            }
            account->addChild(folder);
        } else {
            account->addChild(
                NewNode(r.name, 0, r.code + QLatin1Char('@') + r.type + r.address + QLatin1Char('*')));
        }
    }
    w.tree.addTopLevelItems(top);
    w.tree.setUpdatesEnabled(true);
    return build;
}

// One site-state reply: the alarm register is a list scanned for each item, and every booster
// node scans the items for the first one of its code. No booster is selected, so the selected
// booster's step does nothing here, as on our side.
void SiteStatesNaive(NaiveWindow &w, const QString &body)
{
    struct Item {
        QString code, type;
        bool online;
    };
    QList<Item> items;
    const QString list = body.left(body.indexOf(QLatin1Char('#')));
    for (const QString &s : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype at = s.indexOf(QLatin1Char('@'));
        const qsizetype amp = s.indexOf(QLatin1Char('&'), at);
        const uint type = s.mid(at + 1, amp - at - 1).toUInt(nullptr, 16) & 0x7F;
        items.append({s.left(at), QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper(),
                      s.mid(amp + 1) == QLatin1String("01")});
    }

    for (const Item &i : items) {
        const QString key = i.code + QLatin1Char('#');
        qsizetype found = -1;
        for (qsizetype k = 0; k < w.alertImage.size(); ++k)
            if (w.alertImage[k].startsWith(key)) {
                found = k;
                break;
            }
        if (found >= 0) {
            if (!i.online)
                w.alertImage.removeAt(found);
            continue;
        }
        if (!i.online)
            continue;
        const auto it = BenchCatalog().lstTypeParameterString.constFind(i.type);
        if (it != BenchCatalog().lstTypeParameterString.constEnd())
            w.alertImage << key + it.value();
    }

    w.tree.setUpdatesEnabled(false);
    for (QTreeWidgetItemIterator it(&w.tree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        const QString data = node->data(0, kDataRole).toString();
        if (data.isEmpty())
            continue;
        const qsizetype at = data.indexOf(QLatin1Char('@'));
        const QString code = data.left(at);
        for (const Item &i : items) {
            if (i.code != code)
                continue;
            if (data.mid(at + 1, 2) != i.type) {
                const qsizetype star = data.indexOf(QLatin1Char('*'), at);
                node->setData(0, kDataRole,
                              code + QLatin1Char('@') + i.type + data.mid(at + 3, star - at - 3) +
                                  QLatin1Char('*'));
            }
            const int image = i.online ? 2 : 0;
            if (node->data(0, kImageRole).toInt() != image)
                node->setData(0, kImageRole, image);
            break;
        }
    }
    w.tree.setUpdatesEnabled(true);
}

int BoosterNodes(QTreeWidget &tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        n += !(*it)->data(0, kDataRole).toString().isEmpty();
    return n;
}

} // namespace

static void Tree_ours(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    TfrmMain &w = Window();
    for (auto _ : state) {
        BuildOurs(f);
        benchmark::DoNotOptimize(w.fleet().rowCount());
    }
    if (w.fleet().boosterCount() != f.boosterCount)
        state.SkipWithError("not every booster is in the tree");
    state.counters["boosters"] = double(w.fleet().boosterCount());
}
BENCHMARK(Tree_ours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void Tree_naive(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    NaiveWindow &w = Naive();
    const int accounts = f.boosterCount / kBoosters;
    const int folders = accounts * BenchFleet::kFolders;
    const int stride = (folders + kScannedFolders - 1) / kScannedFolders;
    NaiveBuild build;
    double wholeMs = 0;
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        build = BuildNaive(w, f, stride);
        const double ms = ThreadCpuMs() - start;
        // The scans left out cost what the sampled ones did on average.
        wholeMs += ms + build.scanMs * (double(build.folders) / build.scanned - 1);
        benchmark::DoNotOptimize(w.tree.topLevelItemCount());
    }
    // Every account's unfiled boosters, and the filed ones of the folders scanned.
    const int filedPerFolder = (kBoosters - 10) / BenchFleet::kFolders;
    const int expected = accounts * 10 + build.scanned * filedPerFolder;
    const int nodes = BoosterNodes(w.tree);
    if (nodes != expected)
        state.SkipWithError("not every booster is in the tree");
    state.counters["boosters"] = nodes;
    if (stride > 1) {
        state.counters["extrapolated_ms"] = wholeMs / double(state.iterations());
        state.counters["sample_pct"] = 100.0 * build.scanned / build.folders;
    }
}
BENCHMARK(Tree_naive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Alternately all on line and all off line, so each run changes every icon and the register.
static void SiteStates_ours(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    TfrmMain &w = Window();
    BuildOurs(f);
    bool on = true;
    for (auto _ : state) {
        w.SiteLineState(on ? f.online : f.offline);
        on = !on;
        benchmark::DoNotOptimize(w.alertImages().count());
    }
    state.counters["boosters"] = double(f.boosterCount);
}
BENCHMARK(SiteStates_ours)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first reply after the tree is shown: the register empty, every booster on line.
static void SiteStates_first(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    TfrmMain &w = Window();
    BuildOurs(f);
    for (auto _ : state) {
        state.PauseTiming();
        w.SiteLineState(f.offline);
        w.alertImages().clear();
        state.ResumeTiming();
        w.SiteLineState(f.online);
        benchmark::DoNotOptimize(w.alertImages().count());
    }
    state.counters["boosters"] = double(f.boosterCount);
}
BENCHMARK(SiteStates_first)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same as the client meets it: the reply read on the thread pool and applied in slices
// (the register made meanwhile on a thread of its own), in wall time until the link lets
// later replies through again.
static void SiteStates_firstSliced(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    TfrmMain &w = Window();
    BuildOurs(f);
    const qsizetype inHandler = EquipmentTree::offThreadChars;
    for (auto _ : state) {
        state.PauseTiming();
        w.SiteLineState(f.offline);
        w.alertImages().clear();
        EquipmentTree::offThreadChars = 0;
        state.ResumeTiming();
        w.SiteLineState(f.online);
        while (w.serverLink().isHolding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        EquipmentTree::offThreadChars = inHandler;
        if (w.alertImages().count() == 0)
            state.SkipWithError("the register stayed empty");
        state.ResumeTiming();
    }
    state.counters["boosters"] = double(f.boosterCount);
}
BENCHMARK(SiteStates_firstSliced)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

static void SiteStates_naive(benchmark::State &state)
{
    const Fleet &f = FleetOf(int(state.range(0)));
    NaiveWindow &w = Naive();
    BuildNaive(w, f);
    bool on = true;
    int registered = 0;
    for (auto _ : state) {
        SiteStatesNaive(w, on ? f.online : f.offline);
        if (on)
            registered = int(w.alertImage.size());
        on = !on;
        benchmark::DoNotOptimize(w.alertImage.size());
    }
    TfrmMain &ours = Window();
    BuildOurs(f);
    ours.SiteLineState(f.online);
    if (registered != ours.alertImages().count())
        state.SkipWithError("the alarm register differs from ours");
    state.counters["boosters"] = double(f.boosterCount);
}
BENCHMARK(SiteStates_naive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The alarm register needs the catalog's alarm parameter strings.
    BenchCatalog();
    // The handlers do all their work before returning, however large the reply: the figures
    // are the work, not the hand-over between threads.
    EquipmentTree::offThreadChars = std::numeric_limits<qsizetype>::max();
    return runPairs(argc, argv);
}
