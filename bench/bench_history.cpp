// The history's costs: recording 40-object answers (the answer path's part, and the CPU time of
// both threads per answer once the writer has written them in batches, against the former
// transaction per answer), and a month's report of one booster out of a history of 1,000
// boosters over 13 months (the store's half-day query, and the window filled from it).
//
// Every file lives in a temporary folder of the run's own, removed at the end; the fleet
// history is built there on first use and its size printed.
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
#include <string>
#include <utility>
#include <vector>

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
    const QString alarms =
        BenchCatalog().lstTypeParameterString.value(QStringLiteral("01")).section(QLatin1Char(';'), 0, 0);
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

// The run's own folder, removed when main returns.
QTemporaryDir *g_dir = nullptr;

// The size of the files in a folder, as text; the bytes in *bytes.
QString filesIn(const QString &folder, qint64 *bytes = nullptr)
{
    qint64 sum = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        sum += f.size();
    if (bytes)
        *bytes = sum;
    return QStringLiteral("%1 MB").arg(double(sum) / 1e6, 0, 'f', 1);
}

// 1,000 boosters × 13 months up to now, built on first use.
QString fleetHistory()
{
    static const QString path = [] {
        const QString folder = g_dir->filePath(QStringLiteral("fleet"));
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("History.db"));
        QElapsedTimer clock;
        clock.start();
        HistoryStore store;
        store.open(file);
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
        std::fprintf(stderr, "built the fleet history: %d boosters, %lld rows in %lld s, %s in %s\n", kBoosters,
                     static_cast<long long>(rows), static_cast<long long>(clock.elapsed() / 1000),
                     qPrintable(filesIn(folder)), qPrintable(folder));
        return file;
    }();
    return path;
}

// A folder of its own per benchmark run, so each writes into a fresh file.
QString freshFile(const char *name)
{
    static int n = 0;
    const QString folder = g_dir->filePath(QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(++n));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("History.db"));
}

// The answer path alone: extraction and adding to the batch (the GUI thread's CPU time). The
// writer's share comes after the timed part and is in BM_RecordBatched.
void BM_RecordAnswer40(benchmark::State &state)
{
    HistoryRecorder recorder(BenchCatalog());
    recorder.open(freshFile("record"));
    const QString objects = answer40();
    int i = 0;
    for (auto _ : state)
        recorder.record(boosterCode(i++ % 100), objects);
    // Past the timed loop.
    recorder.flush();
}
BENCHMARK(BM_RecordAnswer40)->Unit(benchmark::kMicrosecond);

// Everything an answer costs until it is in the file: each iteration records range(0) answers
// and waits until the writer has written them, timed as the CPU time of the whole process
// (answer path and writer thread). 500 answers are one full batch; 40 stand for a batch that
// the 250 ms timer sends at 160 answers a second.
void BM_RecordBatched(benchmark::State &state)
{
    HistoryRecorder recorder(BenchCatalog());
    recorder.open(freshFile("batched"));
    recorder.flush();
    const QString objects = answer40();
    const int answers = int(state.range(0));
    int i = 0;
    for (auto _ : state) {
        // A new booster code per answer: every row a new one, none replaced.
        for (int k = 0; k < answers; ++k)
            recorder.record(boosterCode(i++), objects);
        recorder.flush();
    }
    // Seconds of CPU time per answer.
    state.counters["per_answer"] = benchmark::Counter(double(state.iterations()) * answers,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    qint64 bytes = 0;
    filesIn(QFileInfo(recorder.path()).path(), &bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_RecordBatched)
    ->Arg(40)
    ->Arg(HistoryRecorder::kBatchAnswers)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_ExtractAnswer40(benchmark::State &state)
{
    HistoryRecorder recorder(BenchCatalog());
    const QString objects = answer40();
    const QString code = boosterCode(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(recorder.extract(code, objects, 1000));
}
BENCHMARK(BM_ExtractAnswer40)->Unit(benchmark::kMicrosecond);

// One answer in a transaction of its own, as the recorder wrote before batching.
void BM_WriteAnswer40(benchmark::State &state)
{
    HistoryStore store;
    store.open(freshFile("single"));
    HistoryRecorder recorder(BenchCatalog());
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
    HistoryStore store;
    store.open(fleetHistory());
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
    SessionState session;
    HistoryStore store;
    store.open(fleetHistory());
    TfrmReport report(session);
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

// Prints the figures as usual, then the recording's CPU time per answer against its target.
class TargetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto it = run.counters.find("per_answer");
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && it != run.counters.end())
                m_perAnswer.emplace_back(run.benchmark_name(), double(it->second) * 1e6);
        }
    }
    void printSummary() const
    {
        for (const auto &[name, us] : m_perAnswer)
            std::printf("%s: %.1f us CPU per 40-object answer, both threads (target <= %d us: %s)\n",
                        name.c_str(), us, kTargetUs, us <= kTargetUs ? "met" : "NOT met");
    }

private:
    static constexpr int kTargetUs = 20;
    std::vector<std::pair<std::string, double>> m_perAnswer;
};

} // namespace

int main(int argc, char **argv)
{
#ifdef TALVEX_BENCH_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    BenchCatalog();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    g_dir = &dir;
    TargetReporter reporter;
    if (const int rc = runBenchmarks(argc, argv, &reporter))
        return rc;
    reporter.printSummary();
    qint64 total = 0;
    for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        qint64 bytes = 0;
        std::printf("files of %s: %s\n", qPrintable(f.fileName()), qPrintable(filesIn(f.filePath(), &bytes)));
        total += bytes;
    }
    std::printf("%.1f MB written into %s, removed now\n", double(total) / 1e6, qPrintable(dir.path()));
    return 0;
}
