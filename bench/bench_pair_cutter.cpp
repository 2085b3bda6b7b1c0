// Working off a burst of server replies: our cutter takes every complete reply as soon as it is
// there, against a cutter that takes one reply per 300 ms tick. The figure is the time until
// the burst is worked off: the naive one's on a simulated clock (ticks x 300 ms), ours measured.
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
// a view so the per-tick copying does not cost real time: only the ticks count here.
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

static void Cutter_naive(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString text = Burst(count);
    int cut = 0;
    long long ticks = 0;
    for (auto _ : state) {
        TickCutter cutter(text);
        int code = 0;
        QString payload;
        cut = 0;
        ticks = 0;
        // The burst arrives at once; the first tick comes up to one interval later.
        for (;;) {
            ++ticks;
            if (!cutter.tick(code, payload))
                break;
            ++cut;
        }
        --ticks; // the last tick found nothing left
        benchmark::DoNotOptimize(payload.data());
    }
    if (cut != count)
        state.SkipWithError("not every reply was cut");
    state.counters["replies"] = cut;
    state.counters["sim_ms"] = double(ticks * kTickMs);
}
BENCHMARK(Cutter_naive)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runPairs(argc, argv);
}
