// The page state alone: event sequences and the heading note each one leaves, and the delayed
// waiting note.

#include "tst_Pages.h"

#include "PageState.h"

#include <QSignalSpy>
#include <QtTest>

namespace
{

using State = PageState::State;

// Runs events separated by blanks, each at the clock's time: q query, a answer, n no answer,
// l link lost, o off line, u on line again, r reset, e an answer whose response flag says
// error, +N the clock moves on N seconds.
void run(PageState &state, const QString &events, QDateTime &clock)
{
    // Blanks part the events and empty parts are skipped, so an empty string runs nothing. The
    // clock is passed by reference and stays moved on: "q +2 a" asks at 10:00:00 and is answered
    // at 10:00:02. QFAIL returns from this helper alone, so after an unknown letter the caller
    // still goes on to its comparisons.
    for (const QString &e : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (e.startsWith(QLatin1Char('+')))
            clock = clock.addSecs(e.mid(1).toInt());
        else if (e == "q")
            state.queried(clock);
        else if (e == "a")
            state.answered(clock);
        else if (e == "n")
            state.noAnswer(clock);
        else if (e == "l")
            state.linkLost(clock);
        else if (e == "o")
            state.wentOffline(clock);
        else if (e == "u")
            state.cameOnline();
        else if (e == "r")
            state.reset();
        else if (e == "e")
            state.flagError(QStringLiteral("Response error:CRC checksum wrong"), clock);
        else
            QFAIL(qPrintable("unknown event " + e));
    }
}

} // namespace

// The delay is one static value for all PageState objects and the tests below change it, so it is
// saved before each function and each data row.
void PageStateTest::init()
{
    m_delay = PageState::WaitingNoteDelayMs;
}

void PageStateTest::cleanup()
{
    // This runs after a failed comparison too, where the test function has already returned early,
    // so a changed delay cannot leak into the next function.
    PageState::WaitingNoteDelayMs = m_delay;
}

// The times in the notes count from the 10:00:00 start in sequences(): "a +75 l" drops the link at
// 10:01:15. The three blanks that open a note belong to the compared text. Greyed is true in the
// NotCurrent and OffLine rows and false in the others, NoAnswer and FlagError included.
void PageStateTest::sequences_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("greyed");

    QTest::newRow("nothing yet") << "" << State::Idle << "" << false;
    QTest::newRow("query: no note in the first moment") << "q" << State::Waiting << "" << false;
    QTest::newRow("answer") << "q +2 a" << State::Current << "   Values of 10:00:02" << false;
    QTest::newRow("a later piece moves the time on")
        << "q a +3 a" << State::Current << "   Values of 10:00:03" << false;
    QTest::newRow("answer without a query (replay)")
        << "a" << State::Current << "   Values of 10:00:00" << false;
    QTest::newRow("refresh after values") << "a +5 q" << State::Waiting << "" << false;
    QTest::newRow("flag error names the flag")
        << "q +2 e" << State::FlagError << "   Response error:CRC checksum wrong at 10:00:02" << false;
    QTest::newRow("flag error after values (flag 1 carries them)")
        << "q a e" << State::FlagError << "   Response error:CRC checksum wrong at 10:00:00" << false;
    QTest::newRow("next good answer clears the flag error")
        << "q e +3 q +1 a" << State::Current << "   Values of 10:00:04" << false;
    // The lost link outranks the flag error: the reply at 10:00:02 changes neither the state nor
    // the time of the drop.
    QTest::newRow("flag error does not hide a lost link")
        << "a +1 l +1 e" << State::NotCurrent << "   Not current since 10:00:01" << true;
    QTest::newRow("no answer") << "q +15 n" << State::NoAnswer
                               << "   No answer from the booster since 10:00:15" << false;
    // The second silence falls at 10:00:30, yet the note stays at 10:00:15, when the booster first
    // failed to answer.
    QTest::newRow("second silence keeps the first time")
        << "q +15 n +15 n" << State::NoAnswer << "   No answer from the booster since 10:00:15" << false;
    QTest::newRow("an answer after silence")
        << "q n +4 a" << State::Current << "   Values of 10:00:04" << false;
    QTest::newRow("link lost") << "a +75 l" << State::NotCurrent << "   Not current since 10:01:15" << true;
    QTest::newRow("second drop keeps the first time")
        << "a +75 l +30 l" << State::NotCurrent << "   Not current since 10:01:15" << true;
    QTest::newRow("link lost while waiting")
        << "q +1 l" << State::NotCurrent << "   Not current since 10:00:01" << true;
    QTest::newRow("silence after a drop says nothing new")
        << "a +1 l +15 n" << State::NotCurrent << "   Not current since 10:00:01" << true;
    QTest::newRow("off line") << "a +9 o" << State::OffLine << "   Off line since 10:00:09" << true;
    QTest::newRow("off line again keeps the first time")
        << "a +9 o +60 o" << State::OffLine << "   Off line since 10:00:09" << true;
    QTest::newRow("off line while waiting")
        << "q +2 o" << State::OffLine << "   Off line since 10:00:02" << true;
    QTest::newRow("silence of a booster off line")
        << "a o +15 n" << State::OffLine << "   Off line since 10:00:00" << true;
    // Off line replaces an earlier silence and brings its own time, 15 + 5 seconds after the
    // start. The other way round, in the row above, a silence leaves off line as it is.
    QTest::newRow("off line after silence")
        << "q +15 n +5 o" << State::OffLine << "   Off line since 10:00:20" << true;
    QTest::newRow("drop of a booster off line")
        << "o +5 l" << State::NotCurrent << "   Not current since 10:00:05" << true;
    // Coming on line brings back no old values: the page is idle until the next query or answer.
    // From Current the same event does nothing, as the row two below shows.
    QTest::newRow("on line again") << "a o +5 u" << State::Idle << "" << false;
    QTest::newRow("on line again, refreshed")
        << "a o +5 u q +1 a" << State::Current << "   Values of 10:00:06" << false;
    QTest::newRow("on line of a shown booster changes nothing")
        << "a +5 u" << State::Current << "   Values of 10:00:00" << false;
    // An answer alone is enough to leave off line; no u has to come first.
    QTest::newRow("a late answer of a booster off line")
        << "o +3 a" << State::Current << "   Values of 10:00:03" << false;
    QTest::newRow("another booster") << "a +1 l r" << State::Idle << "" << false;
}

void PageStateTest::sequences()
{
    QFETCH(QString, events);
    QFETCH(State, state);
    QFETCH(QString, note);
    QFETCH(bool, greyed);
    // A minute is far longer than a row takes, so the rows that end in Waiting can expect an empty
    // note.
    PageState::WaitingNoteDelayMs = 60000; // the delayed note has its own test
    PageState page;
    QDateTime clock(QDate(2024, 5, 6), QTime(10, 0, 0));
    run(page, events, clock);
    QCOMPARE(page.state(), state);
    QCOMPARE(page.note(), note);
    QCOMPARE(page.valuesGreyed(), greyed);
}

void PageStateTest::changedOncePerTransition()
{
    PageState page;
    QSignalSpy changed(&page, &PageState::changed);
    QDateTime clock(QDate(2024, 5, 6), QTime(10, 0, 0));
    // Both answers carry the same time. A later one would move the note on, as the sequence with
    // +3 shows, and would no longer be a plain repeat.
    run(page, "r a a +1 l l o o u u", clock);
    // answer, drop, off line, on line; the repeats and the reset of an idle page say nothing.
    QCOMPARE(changed.size(), 4);
}

void PageStateTest::waitingNoteAfterDelay()
{
    PageState::WaitingNoteDelayMs = 30;
    PageState page;
    QSignalSpy changed(&page, &PageState::changed);
    page.queried(QDateTime::currentDateTime());
    QCOMPARE(page.note(), QString());
    // wait() runs the event loop and counts just the signals sent after the call, so one that
    // queried() itself may have sent does not satisfy it. Five seconds is the upper limit, not the
    // expected time.
    QVERIFY(changed.wait(5000));
    QCOMPARE(page.note(), QString("   Waiting for the booster's answer\u2026"));

    // An answer before the delay: the waiting note never comes.
    PageState::WaitingNoteDelayMs = 200;
    page.queried(QDateTime::currentDateTime());
    // The note checked below takes its time from this call, not from the wall clock handed to
    // queried().
    page.answered(QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)));
    changed.clear();
    // Twice the delay of 200 ms: a waiting note still pending after the answer would come up
    // within it and fail the test.
    QVERIFY(!changed.wait(400));
    QCOMPARE(page.state(), State::Current);
    QCOMPARE(page.note(), QString("   Values of 10:00:00"));
}
