// Codec throughput, answer resolution and value conversion. An answer of 40 objects should
// resolve at 200,000 frames/s or more on one core: the relay and the serial link resolve
// every answer on the UI thread.
#include "BenchAnswer.h"
#include "BenchMain.h"
#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "TLocalBase.h"
#include "ValueConvert.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

#include <benchmark/benchmark.h>

namespace
{

// A true frame whose inside has n bytes; every 16th byte needs escaping.
QString FrameText(int n)
{
    // The fixed seed gives the same bytes on every run, so figures from different runs compare the
    // same input.
    QRandomGenerator rng(7);
    // The array starts uninitialized, which holds only because the loop below writes every index
    // from 0 to n - 1.
    QByteArray inside(n, Qt::Uninitialized);
    // The upper bound of bounded() is exclusive, so the random bytes run from 0x00 to 0x5C and
    // 0x7E comes only from the fixed positions. For n = 64 those are 0, 16, 32 and 48: four bytes
    // to escape.
    for (int i = 0; i < n; ++i)
        inside[i] = char(i % 16 == 0 ? 0x7E : rng.bounded(0x00, 0x5D));
    return QStringLiteral("7E") + BytesToHex(inside) + QStringLiteral("7E");
}

// The 40-object answer of the shipped catalog.
QString Answer40()
{
    return BenchAnswer40(BenchCatalog());
}

void BM_GetCRC16(benchmark::State &state)
{
    const QString hex = FrameText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetCRC16(hex));
    // Two hex digits make one byte, and the two 7E delimiters count as well: n = 64 gives 132
    // characters, or 66 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * (hex.size() / 2));
}
BENCHMARK(BM_GetCRC16)->Arg(64)->Arg(1000)->Arg(64 * 1024);

void BM_SendTransFormatBuf(benchmark::State &state)
{
    const QString hex = FrameText(int(state.range(0)));
    // This buffer has a fixed size, so only the 64 and 1000 byte frames are run through it; the 64
    // KiB frame goes through SendTransFormatBytes, which takes no buffer from the caller.
    uint8_t buf[SendBufSize];
    int len = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SendTransFormatBuf(hex, buf, len));
    state.SetBytesProcessed(state.iterations() * (hex.size() / 2));
}
BENCHMARK(BM_SendTransFormatBuf)->Arg(64)->Arg(1000);

void BM_SendTransFormatBytes(benchmark::State &state)
{
    const QString hex = FrameText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SendTransFormatBytes(hex));
    state.SetBytesProcessed(state.iterations() * (hex.size() / 2));
}
BENCHMARK(BM_SendTransFormatBytes)->Arg(64 * 1024);

void BM_ReceiveTransFormat(benchmark::State &state)
{
    // The input is escaped once, before timing, so that the receiving side has real escapes to
    // undo. The bytes counted below are those of the escaped text, whereas the sending benchmarks
    // count the text before escaping.
    const QString wire = BytesToHex(SendTransFormatBytes(FrameText(int(state.range(0)))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReceiveTransFormat(wire));
    state.SetBytesProcessed(state.iterations() * (wire.size() / 2));
}
BENCHMARK(BM_ReceiveTransFormat)->Arg(64)->Arg(1000)->Arg(64 * 1024);

void BM_ResolveCommPack40(benchmark::State &state)
{
    const Catalog &catalog = BenchCatalog();
    const QString objects = Answer40();
    size_t items = 0;
    for (auto _ : state) {
        // The same text is resolved every time, so this is the figure for a repeated answer;
        // bench_pair_resolve.cpp also measures answers that change.
        const CommPackList list = ResolveCommPack(catalog, objects, QStringLiteral("01"));
        items = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    if (items != 40)
        state.SkipWithError("the answer did not resolve to 40 items");
    // One iteration is one frame, and kIsRate divides the count by the measured time.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResolveCommPack40);

// A whole answer: split, check, resolve.
void BM_ReceiveAnswer40(benchmark::State &state)
{
    // Declared before the composer built on it, so it is destroyed after it.
    SessionState session;
    TLocalBase composer(session);
    composer.OperateSiteNumber = QStringLiteral("12345678");
    composer.OperateEquipmentNumber = QStringLiteral("01");
    // The frame is composed once outside the loop, so only the receiving steps are timed.
    const QString frame = composer.CombinationDataPackage(QStringLiteral("02"), Answer40());
    const Catalog &catalog = BenchCatalog();
    for (auto _ : state) {
        const TOnePackRecord r = ResolveOnePackRecord(catalog, frame);
        // The outcome of the check does not decide whether the objects are resolved, so every
        // iteration pays for all three steps.
        const FrameChecks checks = CheckFrame(catalog, r);
        const CommPackList list = ResolveCommPack(catalog, r.ObjStr, QStringLiteral("01"));
        benchmark::DoNotOptimize(checks.crcOk);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceiveAnswer40);

void BM_FromAscToNormal(benchmark::State &state)
{
    const Catalog &catalog = BenchCatalog();
    struct Case {
        int type;
        const char *unit;
        const char *value;
    };
    static const Case cases[] = {{0x11, "01", "F6"},           {0x16, "A4", "3412"},
                                 {0x19, "67", "4002D62D"},     {0x10, "00", "78563412"},
                                 {0x21, "00", "414243440000"}, {0x71, "00", "CDCC8C3F"}};
    // The benchmark argument is the index into the table, so the DenseRange below, inclusive at
    // both ends, must match its six rows.
    const Case &c = cases[state.range(0)];
    // The strings are converted before the loop to keep their construction out of the timing.
    const QString value = QLatin1String(c.value);
    const QString unit = QLatin1String(c.unit);
    const QString code = QStringLiteral("0000");
    uint8_t alert = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FromAscToNormal(catalog, code, value, c.type, alert, unit));
    // The label shows the type as two hex digits, so 0x11 appears as "type 11".
    state.SetLabel(QStringLiteral("type %1").arg(c.type, 2, 16, QLatin1Char('0')).toStdString());
}
BENCHMARK(BM_FromAscToNormal)->DenseRange(0, 5);

void BM_FromNormalToASC(benchmark::State &state)
{
    const Catalog &catalog = BenchCatalog();
    struct Case {
        int type;
        const char *unit;
        const char *text;
        int len;
    };
    // The first five rows use the same types and units as those of BM_FromAscToNormal, and their
    // len is the byte count of the value there: "ABCD" has len 6, as 414243440000 is six bytes.
    // The last row differs, with type 0x23 in place of 0x71.
    static const Case cases[] = {{0x11, "01", "-10", 1},   {0x16, "A4", "466.0", 2},
                                 {0x19, "67", "769.5", 4}, {0x10, "00", "12345678", 4},
                                 {0x21, "00", "ABCD", 6},  {0x23, "00", "192.168.0.1", 4}};
    const Case &c = cases[state.range(0)];
    const QString text = QLatin1String(c.text);
    const QString unit = QLatin1String(c.unit);
    const QString code = QStringLiteral("0000");
    for (auto _ : state)
        benchmark::DoNotOptimize(FromNormalToASC(catalog, code, text, c.type, unit, c.len));
    state.SetLabel(QStringLiteral("type %1").arg(c.type, 2, 16, QLatin1Char('0')).toStdString());
}
BENCHMARK(BM_FromNormalToASC)->DenseRange(0, 5);

} // namespace

// This main creates no QApplication, so benchmarks that need widgets cannot be added here.
BENCHMARK_MAIN();
