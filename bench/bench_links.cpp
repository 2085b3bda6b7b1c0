// The reply cutter and dispatch working off a buffer of many replies (the work per reply must
// not grow with the buffer), and the splitting of long object lists.
#include "BenchMain.h"
#include "BenchRelay.h"
#include "DeviceDispatch.h"
#include "PublicU.h"
#include "ReplyCutter.h"
#include "ServerLink.h"
#include "TdmNet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
QString replies(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("*12A%1@03&01,B%1@05&00,#500*").arg(i);
    return text;
}

QString objectList(int chars)
{
    QString s;
    for (int i = 0; s.size() + 8 <= chars; ++i)
        s += QStringLiteral("040201%1").arg(i & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}
} // namespace

// The cutter alone: one buffer of N replies, cut to the end. Time per reply is the figure.
static void BM_CutterBuffer(benchmark::State &state)
{
    const QString text = replies(int(state.range(0)));
    for (auto _ : state) {
        ReplyCutter cutter;
        cutter.append(text);
        CutReply r;
        int n = 0;
        while (cutter.next(r) == CutResult::Complete)
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CutterBuffer)->Arg(100)->Arg(1000)->Arg(10000);

// A buffer of replies worked off through the link's table, a 5 ms slice per tick.
static void BM_LinkDispatch(benchmark::State &state)
{
    SessionState session;
    const int count = int(state.range(0));
    const QString text = replies(count);
    for (auto _ : state) {
        ServerLink link(session);
        int handled = 0;
        link.registerHandler(0x12, [&handled](const QString &) { ++handled; });
        link.appendReceived(text);
        while (handled < count)
            link.timRecPackageTimer();
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LinkDispatch)->Arg(100)->Arg(10000);

// 10,000 relayed answers: cut, checked, decoded, summarized, cached.
static void BM_RelayedAnswers(benchmark::State &state)
{
    SessionState session;
    session.OperateEquipmentCode = QStringLiteral("B200");
    session.OperateEquipmentType = QStringLiteral("03");
    const int count = 10000;
    QString text;
    const QString one = BenchRelayReply();
    for (int i = 0; i < count; ++i)
        text += one;
    int accepted = 0;
    for (auto _ : state) {
        ServerLink link(session);
        DeviceDispatch dispatch(session, BenchCatalog());
        dispatch.attachTo(link);
        int icons = 0;
        QObject::connect(&dispatch, &DeviceDispatch::alarmSummary, [&icons](const QString &, const QString &) { ++icons; });
        int dispatched = 0;
        QObject::connect(&link, &ServerLink::replyDispatched, [&dispatched] { ++dispatched; });
        link.appendReceived(text);
        while (dispatched < count)
            link.timRecPackageTimer();
        accepted = icons;
    }
    state.counters["accepted"] = accepted; // every answer passed its checks
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RelayedAnswers)->Unit(benchmark::kMillisecond);

// SendDataToAdd's splitting of a 50,000-character object list (MaxPackageLen 500), alone and
// with the composing of the remote request texts.
static void BM_SplitDictate(benchmark::State &state)
{
    const QString list = objectList(50000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeviceDispatch::SplitDictate(list, 500));
}
BENCHMARK(BM_SplitDictate)->Unit(benchmark::kMicrosecond);

static void BM_SendDataToAddRemote(benchmark::State &state)
{
    SessionState session;
    session.RemoteMode = true;
    session.MaxPackageLen = 500;
    session.OperateEquipmentCode = QStringLiteral("A100");
    session.OperateEquipmentName = QStringLiteral("Lobby");
    const QString list = objectList(50000);
    DeviceDispatch dispatch(session, BenchCatalog());
    int sent = 0;
    QObject::connect(&dispatch, &DeviceDispatch::serverTextReady, [&sent](const QString &) { ++sent; });
    for (auto _ : state)
        dispatch.SendDataToAdd(QStringLiteral("02"), list);
    benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_SendDataToAddRemote)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchCatalog();
    return runBenchmarks(argc, argv);
}
