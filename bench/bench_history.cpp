// The history's two costs: recording one 40-object answer (the answer path's copy and hand-over,
// and the writer thread's transaction), and a month's report of one booster out of a history of
// 1,000 boosters over 13 months (the store's half-day query, and the window filled from it).
//
// The fleet history is built once into $TALVEX_BENCH_HISTORY (default: a file in the temporary
// folder) and reused by later runs.
#include "BenchMain.h"
#include "Catalog.h"
#include "HistoryRecorder.h"
#include "HistoryStore.h"
#include "PublicU.h"
#include "ReportMapping.h"
#include "TdmNet.h"
#ifdef TALVEX_BENCH_GUI
#include "TfrmReport.h"
#include <QApplication>
#include <QComboBox>
#include <QTableWidget>
#else
#include <QCoreApplication>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace
{

constexpr int kBoosters = 1000;
constexpr int kMonths = 13;
constexpr int kSamplesPerDay = 4; // every six hours for the whole fleet

QString object(quint16 code, const QString &value)
{
    return QStringLiteral("%1%2%3")
               .arg(3 + value.size() / 2, 2, 16, QLatin1Char('0'))
               .arg(code & 0xFF, 2, 16, QLatin1Char('0'))
               .arg(code >> 8, 2, 16, QLatin1Char('0'))
               .toUpper() +
           value;
}

// The report's 18 codes, the type's alarm parameters, then other parameters up to 40 objects.
QString answer40()
{
    QString objects;
    int n = 0;
    for (quint16 c : reportCodes()) {
        objects += object(c, QStringLiteral("C4"));
        ++n;
    }
    const QString alarms = lstTypeParameterString.value(QStringLiteral("01")).section(QLatin1Char(';'), 0, 0);
    for (const QString &cell : alarms.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (n == 40)
            break;
        objects += object(quint16(cell.toUInt(nullptr, 16)), QStringLiteral("00"));
        ++n;
    }
    for (quint16 c = 0x0500; n < 40; ++c) {
        if (isReportCode(c))
            continue;
        objects += object(c, QStringLiteral("0102"));
        ++n;
    }
    return objects;
}

QString boosterCode(int i)
{
    return QStringLiteral("NV%1-%2").arg(i % 20 + 1, 2, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0'));
}

QString fleetPath()
{
    const QByteArray env = qgetenv("TALVEX_BENCH_HISTORY");
    return env.isEmpty() ? QDir::temp().filePath(QStringLiteral("talvex-bench-history.db"))
                         : QString::fromLocal8Bit(env);
}

// 1,000 boosters × 13 months up to now; built when the file is missing.
void ensureFleetHistory(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    QElapsedTimer clock;
    clock.start();
    HistoryStore store;
    store.open(path + QStringLiteral(".part"));
    const qint64 end = QDateTime::currentSecsSinceEpoch();
    const qint64 start = QDateTime::currentDateTime().addMonths(-kMonths).toSecsSinceEpoch();
    const qint64 step = 86400 / kSamplesPerDay;
    const QList<quint16> codes = reportCodes();
    std::mt19937 rng(7);
    qint64 rows = 0;
    for (int b = 0; b < kBoosters; ++b) {
        QList<HistoryAnswer> answers;
        const QString code = boosterCode(b);
        for (qint64 t = start + b % int(step); t < end; t += step) {
            HistoryAnswer a;
            a.booster = code;
            a.time = t;
            a.state = AlarmState(rng() % 20 == 0 ? 1 : 0);
            for (quint16 c : codes)
                a.samples.append({c, qint64(rng() % 60) - 80});
            rows += a.samples.size();
            answers.append(std::move(a));
        }
        store.writeAll(answers);
    }
    store.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    QFile::remove(path + QStringLiteral(".part-wal"));
    QFile::remove(path + QStringLiteral(".part-shm"));
    std::fprintf(stderr, "built %s: %d boosters, %lld rows in %lld s\n", qPrintable(path), kBoosters,
                 static_cast<long long>(rows), static_cast<long long>(clock.elapsed() / 1000));
}

void BM_RecordAnswer40(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryRecorder recorder;
    recorder.open(dir.filePath(QStringLiteral("History.db")));
    const QString objects = answer40();
    int i = 0;
    for (auto _ : state)
        recorder.record(boosterCode(i++ % 100), objects);
    // The writer catches up after the timed part: the answer path only pays the hand-over.
    recorder.flush();
}
BENCHMARK(BM_RecordAnswer40)->Unit(benchmark::kMicrosecond);

void BM_ExtractAnswer40(benchmark::State &state)
{
    HistoryRecorder recorder;
    const QString objects = answer40();
    const QString code = boosterCode(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(recorder.extract(code, objects, 1000));
}
BENCHMARK(BM_ExtractAnswer40)->Unit(benchmark::kMicrosecond);

// The writer thread's part: one answer's transaction.
void BM_WriteAnswer40(benchmark::State &state)
{
    QTemporaryDir dir;
    HistoryStore store;
    store.open(dir.filePath(QStringLiteral("History.db")));
    HistoryRecorder recorder;
    HistoryAnswer a = recorder.extract(boosterCode(1), answer40(), 0);
    qint64 t = 1700000000;
    for (auto _ : state) {
        a.time = ++t;
        store.write(a);
    }
}
BENCHMARK(BM_WriteAnswer40)->Unit(benchmark::kMicrosecond);

void BM_MonthQuery(benchmark::State &state)
{
    const QString path = fleetPath();
    ensureFleetHistory(path);
    HistoryStore store;
    store.open(path);
    const QDate last = QDate::currentDate().addMonths(-1);
    const QString booster = boosterCode(kBoosters / 2);
    qsizetype lines = 0;
    for (auto _ : state)
        lines = store.month(booster, last.year(), last.month()).lines.size();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_MonthQuery)->Unit(benchmark::kMillisecond);

#ifdef TALVEX_BENCH_GUI
// The whole report: query, parse into five tabs of tables and charts.
void BM_MonthReport(benchmark::State &state)
{
    const QString path = fleetPath();
    ensureFleetHistory(path);
    HistoryStore store;
    store.open(path);
    TfrmReport report;
    report.setHistory(&store);
    report.setBooster(boosterCode(kBoosters / 2));
    const int index = QDate::currentDate().addMonths(-1).month() - 1;
    report.cboMonth->setCurrentIndex(index);
    for (auto _ : state)
        report.cboMonthChange();
    state.counters["rows_tab1"] = double(report.grid(1)->rowCount());
}
BENCHMARK(BM_MonthReport)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef TALVEX_BENCH_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    const BenchCatalog catalog;
    return runBenchmarks(argc, argv);
}
