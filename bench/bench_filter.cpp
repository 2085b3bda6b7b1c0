// The tree filter box at 100,000 boosters (2,000 accounts of the all-accounts view): each
// keystroke, the repaint included, should stay under 100 ms. Typing on narrows, deleting
// widens, Esc shows every row again.
#include "BenchFleet.h"
#include "BenchWindowMain.h"
#include "Catalog.h"
#include "PublicU.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

namespace
{

constexpr int kAccounts = 2000;

TfrmMain &Window()
{
    static SessionState session;
    static TfrmMain *w = [] {
        auto *m = new TfrmMain(session, BenchCatalog());
        session.SuperUser = true;
        session.SuperOperateUserName = QStringLiteral("admin");
        const BenchFleet::Fleet f = BenchFleet::Make(kAccounts);
        // Large lists are read and made into nodes on the thread pool: each step is waited for,
        // so the keystrokes are timed against the whole tree, not one still being built.
        const auto waitFor = [](const auto &done, const char *what) {
            QDeadlineTimer deadline(120000);
            while (!done()) {
                if (deadline.hasExpired()) {
                    std::fprintf(stderr, "bench_filter: timed out waiting for %s\n", what);
                    std::exit(1);
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        };
        // Shown first: showing starts the session, whose scope starts the fleet afresh.
        m->show();
        QCoreApplication::processEvents();
        m->ServerCdsLoadAllUserEquipment1(f.boosters);
        waitFor([m] { return !m->lstAllUserEquipmentTable.isEmpty(); }, "the booster list");
        m->ServerCdsLoadAllUserEquipment2(f.accounts);
        waitFor([m, &f] { return m->fleet().boosterCount() >= f.boosterCount; }, "the tree");
        QCoreApplication::processEvents();
        std::printf("bench_filter: timing keystrokes over a tree of %lld boosters\n",
                    qint64(m->fleet().boosterCount()));
        std::fflush(stdout);
        return m;
    }();
    return *w;
}

// One keystroke: the text set as typing sets it, then the event loop paints the tree.
void Type(TfrmMain &w, const QString &text)
{
    w.findChild<QLineEdit *>(QStringLiteral("edtTreeFilter"))->setText(text);
    QCoreApplication::processEvents();
}

// The texts of one typing run, each one keystroke.
const QStringList &Keystrokes(int run)
{
    static const QList<QStringList> runs = {
        // A code: narrows to few boosters quickly.
        {"N", "N1", "N12", "N123", "N1234", "N1234-", "N1234-0", "N1234-07"},
        // An address word: every account has it, 100,000 rows stay then fewer.
        {"S", "St", "Str", "Stre", "Street", "Street ", "Street 4", "Street 49"},
        // Deleting back: each keystroke widens.
        {"Street 49", "Street 4", "Street ", "Street", "Stre", "Str", "St", "S"},
    };
    return runs[run];
}

void BM_FilterKeystroke(benchmark::State &state)
{
    TfrmMain &w = Window();
    const QStringList &keys = Keystrokes(int(state.range(0)));
    qsizetype k = 0;
    for (auto _ : state) {
        if (k == keys.size()) {
            state.PauseTiming();
            Type(w, {});
            k = 0;
            state.ResumeTiming();
        }
        Type(w, keys[k++]);
    }
    state.counters["boosters"] = double(w.fleet().boosterCount());
}
BENCHMARK(BM_FilterKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("run")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(24);

// Esc after a narrow filter: every row shown again.
void BM_FilterClear(benchmark::State &state)
{
    TfrmMain &w = Window();
    for (auto _ : state) {
        state.PauseTiming();
        Type(w, QStringLiteral("N1234-07"));
        state.ResumeTiming();
        Type(w, {});
    }
}
BENCHMARK(BM_FilterClear)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
