// Cutting a burst of server replies: our cutter, which takes every complete reply as soon as it
// is there, against the cutting steps of the one-reply-per-300 ms-tick cutter run back to back,
// both timed in CPU time. The time the tick cutter's burst takes to be worked off is a model
// (ticks x 300 ms, nothing waits for a clock) and is printed apart from the pairs.
#include "PairReport.h"
#include "ReplyCutter.h"

#include <QCoreApplication>
#include <QStringView>

namespace
{

constexpr int kTickMs = 300;

QString Burst(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("*12A%1@03&01,B%1@05&00,#500*").arg(i);
    return text;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView Trimmed(QStringView s)
{
    while (!s.isEmpty() && IsBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

// One reply per 300 ms tick. Each tick: N = the text after the first "*" (the whole buffer
// without one), trimmed; stop when N holds no "*"; R = N before its "*"; shorter than two
// characters: the buffer becomes N; otherwise the buffer becomes the rest after that "*",
// trimmed, and R gives the code (two hex digits) and the trimmed payload. The buffer is kept as
// a view, so the naive side is spared the copy of the rest each tick would make: its CPU time
// is a lower bound.
class TickCutter
{
public:
    explicit TickCutter(const QString &text) : m_text(text), m_buffer(m_text) {}

    // One tick; false when there was nothing complete to cut.
    bool tick(int &code, QString &payload)
    {
        const qsizetype p = m_buffer.indexOf(QLatin1Char('*'));
        const QStringView n = Trimmed(p < 0 ? m_buffer : m_buffer.mid(p + 1));
        const qsizetype end = n.indexOf(QLatin1Char('*'));
        if (end < 0)
            return false;
        const QStringView r = n.left(end);
        if (r.size() < 2) {
            m_buffer = n;
            return true;
        }
        m_buffer = Trimmed(n.mid(end + 1));
        bool ok = false;
        code = r.left(2).toInt(&ok, 16);
        payload = Trimmed(r.mid(2)).toString();
        return true;
    }

private:
    QString m_text;
    QStringView m_buffer;
};

} // namespace

static void Cutter_ours(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString text = Burst(count);
    int cut = 0;
    for (auto _ : state) {
        ReplyCutter cutter;
        cutter.append(text);
        CutReply reply;
        cut = 0;
        while (cutter.next(reply) == CutResult::Complete)
            ++cut;
        benchmark::DoNotOptimize(reply.payload.data());
    }
    if (cut != count)
        state.SkipWithError("not every reply was cut");
    state.counters["replies"] = cut;
}
BENCHMARK(Cutter_ours)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Runs the tick cutter over the burst; the ticks it took, the last one finding nothing.
long long CutByTicks(const QString &text, int &cut)
{
    TickCutter cutter(text);
    int code = 0;
    QString payload;
    cut = 0;
    long long ticks = 0;
    for (;;) {
        ++ticks;
        if (!cutter.tick(code, payload))
            break;
        ++cut;
    }
    benchmark::DoNotOptimize(payload.data());
    return ticks - 1;
}

static void Cutter_naive(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString text = Burst(count);
    int cut = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CutByTicks(text, cut));
    if (cut != count)
        state.SkipWithError("not every reply was cut");
    state.counters["replies"] = cut;
}
BENCHMARK(Cutter_naive)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The tick cutter's latency: the burst arrives at once and one reply is taken per tick, the
// first up to one interval later. Counted, not waited for.
static void CutterLatency(benchmark::State &state)
{
    const QString text = Burst(int(state.range(0)));
    int cut = 0;
    long long ticks = 0;
    for (auto _ : state)
        ticks = CutByTicks(text, cut);
    state.counters["model_ms"] = double(ticks * kTickMs);
}
BENCHMARK(CutterLatency)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runPairs(argc, argv);
}
