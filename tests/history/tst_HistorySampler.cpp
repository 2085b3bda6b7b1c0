// The sampler against talvex-sim: its queries wait behind the operator's, keep to the rate, are
// answered and recorded; and when sampling runs at all.
#include "Catalog.h"
#include "DeviceDispatch.h"
#include "HistoryRecorder.h"
#include "HistorySampler.h"
#include "LinkConnect.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "SessionReplies.h"
#include "ShippedCatalog.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ServerMessages;

namespace
{
// Stands in for the real source of boosters: the sampler reads this list through the interface, so
// a test decides who is sampled by filling online. SimSession::up() fills it from the simulator's
// replies.
struct Targets : ISampleTargets {
    QList<SampleTarget> online;
    QList<SampleTarget> onlineBoosters() const override { return online; }
};

// One command as it left the dispatch; at is in milliseconds on SimSession::clock, so differences
// between entries are the real spacing of the queries.
struct Sent {
    QString text;
    qint64 at;
    bool background;
};

// A logged-in link to the simulator with the demo account's on-line boosters.
struct SimSession {
    // Members are built in declaration order, so session exists before link and dispatch take
    // references to it, and is destroyed after both. Keep that order.
    explicit SimSession(const Catalog &catalog) : dispatch(session, catalog) {}

    SimProcess sim;
    SessionState session;
    ServerLink link{session, "UTF-8"};
    DeviceDispatch dispatch;
    Targets targets;
    QList<Sent> sent;
    QElapsedTimer clock;
    // The recorder of sent texts compares whole commands with this one, at the moment they are
    // emitted, to tell the operator's from the sampler's.
    QString operatorText; // set by the test right before the operator's command

    // Starts the simulator, connects, logs in, then joins the equipment list with the status reply
    // to find the on-line boosters. It returns false as soon as one step fails or times out; why
    // receives the simulator's output when it does not start.
    bool up(QString *why)
    {
        if (!sim.start({"--quiet", "--encoding", "UTF-8"})) {
            *why = sim.output;
            return false;
        }
        session.ServerPort = sim.port;
        session.RemoteMode = true;
        link.timRecPackage->setInterval(5);
        dispatch.attachTo(link);
        clock.start();
        // Recorded as they go out (attachTo sent them through the link first).
        QObject::connect(&dispatch, &DeviceDispatch::serverTextReady, &dispatch, [this](const QString &text) {
            sent.append({text, clock.elapsed(), text != operatorText});
        });
        SessionReplies replies;
        replies.record(link);
        // These are references into replies, not copies, so the waits below see each answer as it
        // is recorded.
        const QStringList &logins = replies.logins;
        const QList<EquipmentRow> &rows = replies.rows;
        const std::optional<SiteStates> &states = replies.states;
        if (!connectAndWait(link, "127.0.0.1"))
            return false;
        link.timRecPackage->start();
        link.SendText(Login("demo", "demo").text);
        // qWaitFor keeps the event loop running; a plain sleep would let neither the socket nor
        // the timers deliver the reply.
        if (!QTest::qWaitFor([&] { return !logins.isEmpty(); }, 10000))
            return false;
        session.OperateUserName = "demo";
        link.SendText(EquipmentList("demo").text);
        link.SendText(StatusRequest("demo", false).text);
        // Both requests went out together, so both replies are awaited before the join below; rows
        // without states would make every booster look off line.
        if (!QTest::qWaitFor([&] { return !rows.isEmpty() && states.has_value(); }, 10000))
            return false;
        for (const EquipmentRow &r : rows) {
            // The status reply carries only codes and states, so it is matched by equipment code.
            // A booster it does not mention counts as off line.
            const bool on = std::any_of(states->items.begin(), states->items.end(), [&](const SiteState &s) {
                return s.equipmentCode == r.EquipmentCode && s.online;
            });
            if (!r.isFolder() && on)
                targets.online.append({r.EquipmentCode, r.EquipmentName, r.EquipmentType});
        }
        // replies dies when this function returns while the link lives on, so the link must stop
        // recording into it first.
        SessionReplies::stopRecording(link);
        // With three targets, one query sent still leaves two waiting, which is what the
        // overtaking test needs to have something to overtake.
        return targets.online.size() >= 3;
    }
};

// A macro and not a function, because QVERIFY2 returns from the function it is written in: a
// failed start has to end the test itself, not just a helper. The inner braces keep why out of the
// test's scope.
#define SESSION_UP(s)                                                                                        \
    SKIP_UNLESS_SIM_BUILT();                                                                                 \
    {                                                                                                        \
        QString why;                                                                                         \
        QVERIFY2((s).up(&why), qPrintable(why));                                                             \
    }
} // namespace

class TestHistorySampler : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void sampleDictate();
    void whenSamplingRuns_data();
    void whenSamplingRuns();
    void operatorQueryOvertakes();
    void rateLimitHolds();
};

// Each code takes 8 hex characters: in 04410500 the bytes 41 05, low byte first, are code 0x0541.
// Eighteen codes therefore make 144 characters.
void TestHistorySampler::sampleDictate()
{
    // Eighteen distinct codes of the report, each a 4-byte query object, code low byte first.
    const QString d = HistorySampler::sampleDictate(m_catalog);
    QCOMPARE(d.size(), 18 * 8);
    QVERIFY(d.startsWith("04410500"));
    QVERIFY(d.contains("04450500"));
    QVERIFY(d.endsWith("04850500"));
    // A type's alarm parameters follow, each once.
    const QString alarms = m_catalog.lstTypeParameterString.value("01").section(';', 0, 0);
    // Without this check an empty alarm list would let the size comparison below pass with nothing
    // appended.
    QVERIFY(!alarms.isEmpty());
    const QString withAlarms = HistorySampler::sampleDictate(m_catalog, "01");
    // Each colon in the list counts as one parameter, and one parameter adds one 8-character
    // object: three of them would give 144 + 24 = 168.
    QCOMPARE(withAlarms.size(), d.size() + 8 * alarms.count(':'));
    QVERIFY(withAlarms.startsWith(d));
}

void TestHistorySampler::whenSamplingRuns_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("superUser");
    QTest::addColumn<bool>("allowSuperUser");
    QTest::addColumn<bool>("runs");
    // The rows below each change one condition of this one, so a failure points at the rule that
    // broke; the last two differ only in the permission that lifts the block on the all-accounts
    // view.
    QTest::newRow("ordinary account") << 60 << true << false << false << true;
    QTest::newRow("off") << 0 << true << false << false << false;
    QTest::newRow("local mode") << 60 << false << false << false << false;
    QTest::newRow("all-accounts view") << 60 << true << true << false << false;
    QTest::newRow("all-accounts view allowed") << 60 << true << true << true << true;
}

// Needs no simulator: the dispatch has no link attached, and only the state of the round timer is
// looked at, which sessionStarted() sets at once.
void TestHistorySampler::whenSamplingRuns()
{
    QFETCH(int, minutes);
    QFETCH(bool, remote);
    QFETCH(bool, superUser);
    QFETCH(bool, allowSuperUser);
    QFETCH(bool, runs);
    SessionState session;
    DeviceDispatch dispatch(session, m_catalog);
    Targets targets;
    HistorySampler sampler(m_catalog, dispatch, targets);
    sampler.configure(minutes, 60);
    sampler.sessionStarted(remote, superUser, allowSuperUser);
    QCOMPARE(sampler.timSample.isActive(), runs);
    // The interval means something only for a running timer; 60 minutes are 3600000 ms.
    if (runs)
        QCOMPARE(sampler.timSample.interval(), minutes * 60000);
    // Also called in the rows where sampling never started, so ending a session must be harmless
    // then too.
    sampler.sessionEnded();
    QVERIFY(!sampler.timSample.isActive());
}

// Starts a round, puts an operator's command in while most of it still waits, and checks both the
// order of sending and that no booster loses its sample over it.
void TestHistorySampler::operatorQueryOvertakes()
{
    SimSession s(m_catalog);
    SESSION_UP(s);
    // Declared before the recorder, so the recorder is destroyed first and its database is no
    // longer in use when the directory is removed.
    QTemporaryDir dir;
    HistoryRecorder recorder(m_catalog);
    QVERIFY(recorder.open(dir.filePath("History.db")));
    recorder.attach(s.dispatch);
    HistorySampler sampler(m_catalog, s.dispatch, s.targets);
    sampler.configure(60, 600, 60000); // 100 ms apart

    // Every background query must find no operator command waiting.
    bool sentWhileBusy = false;
    QObject::connect(&s.dispatch, &DeviceDispatch::serverTextReady, &s.dispatch, [&](const QString &text) {
        // The operator's own text is left out, since the dispatch may already count as busy while
        // it is being sent.
        if (text != s.operatorText && s.dispatch.operatorBusy())
            sentWhileBusy = true;
    });

    sampler.sampleRound();
    const int queued = int(s.targets.online.size());
    QTRY_VERIFY_WITH_TIMEOUT(s.sent.size() >= 1, 5000);
    QVERIFY(s.dispatch.backgroundPending() > 0);

    // The operator asks the last booster in the queue: out at once, before the queue.
    const SampleTarget &mine = s.targets.online.last();
    // SendDataToAdd() is given only a command and its data; the booster it goes to comes from
    // these session fields, as the expected text built below shows.
    s.session.OperateEquipmentCode = mine.code;
    s.session.OperateEquipmentName = mine.name;
    s.session.OperateEquipmentType = "01";
    // Has to differ from what the sampler asks the same booster, which begins 04410500; otherwise
    // comparing texts could not tell the two apart.
    const QString operatorDictate = "0403000004020100";
    s.operatorText = DeviceRelay(mine.code, "02", operatorDictate, mine.name).text;
    // No event loop runs between here and the size check after the send, so no timer can slip a
    // background query in: the one new entry proves the operator's command left synchronously.
    const qsizetype before = s.sent.size();
    QSignalSpy accepted(&s.dispatch, &DeviceDispatch::answerAccepted);
    s.dispatch.SendDataToAdd("02", operatorDictate);
    QCOMPARE(s.sent.size(), before + 1);
    QCOMPARE(s.sent.last().text, s.operatorText);
    QVERIFY(s.dispatch.operatorBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!s.dispatch.operatorBusy(), 10000);

    // The queue then drains and every on-line booster's values reach the history.
    QTRY_COMPARE_WITH_TIMEOUT(s.dispatch.backgroundPending(), 0, 20000);
    // An empty queue says nothing about duplicates, so the total is checked: one query per booster
    // plus the operator's, 4 texts for 3 boosters. The overtaken booster still gets its own sample
    // query.
    QTRY_COMPARE_WITH_TIMEOUT(int(s.sent.size()), queued + 1, 20000);
    QVERIFY(!sentWhileBusy);
    // Sending is not enough: the answers have to be accepted before there is anything to flush and
    // find in the file.
    QTRY_VERIFY_WITH_TIMEOUT(accepted.size() >= queued + 1, 20000);
    recorder.flush();
    HistoryStore store;
    store.open(dir.filePath("History.db"));
    int withSamples = 0;
    for (const SampleTarget &t : s.targets.online)
        withSamples += store.hasSamples(t.code) ? 1 : 0;
    QCOMPARE(withSamples, queued);
}

// The third argument of configure() is the length of the minute in ms: 4 queries per 600 ms gives
// the 150 ms of spacing.
void TestHistorySampler::rateLimitHolds()
{
    SimSession s(m_catalog);
    SESSION_UP(s);
    HistorySampler sampler(m_catalog, s.dispatch, s.targets);
    const int spacing = 150;
    sampler.configure(60, 4, 4 * spacing); // four boosters per shortened minute
    sampler.sampleRound();
    sampler.sampleRound(); // a round still queued is not doubled
    const int queued = int(s.targets.online.size());
    QTRY_COMPARE_WITH_TIMEOUT(int(s.sent.size()), queued, 20000);
    // Starts at the second entry, as each is compared with the one before. One millisecond of
    // slack is given: a gap of 149 ms passes, 148 fails.
    for (qsizetype i = 1; i < s.sent.size(); ++i)
        QVERIFY2(s.sent[i].at - s.sent[i - 1].at >= spacing - 1,
                 qPrintable(QString("query %1 came %2 ms after the one before")
                                .arg(i)
                                .arg(s.sent[i].at - s.sent[i - 1].at)));
}

// The class has Q_OBJECT in a source file, so its moc output must be included here, after the
// class definition.
TALVEX_TEST_CLASS(TestHistorySampler)
#include "tst_HistorySampler.moc"
