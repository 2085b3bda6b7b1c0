// The antenna position tool: the best-position evaluation as one table of cases, and the window
// around it (panels by type, Measure, answers routed to it, Compare's texts and marks).
#include "Catalog.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "TestRegistry.h"
#include "TfrmRssiPosition.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace
{

// Rows of "a,b" texts (empty field: no value) into the table the evaluation reads.
QList<QStringList> tableOf(const QStringList &rows)
{
    // Positions and bands that a case leaves out keep an empty cell, which reads as not measured.
    // The cells below are written by index, so a case must stay within kPositions rows and
    // kMaxBands fields.
    QList<QStringList> table(TfrmRssiPosition::kPositions, QStringList(TfrmRssiPosition::kMaxBands));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // An empty row text still splits into one empty field, so "" leaves its position
        // unmeasured, while "-75," gives "-75dBm" and an empty second cell.
        const QStringList cells = rows[r].split(',');
        for (qsizetype c = 0; c < cells.size(); ++c)
            table[r][c] = cells[c].isEmpty() ? QString() : cells[c] + "dBm";
    }
    return table;
}

} // namespace

// The evaluation cases call static functions and need no window; the other tests build a window of
// their own on each run. Only the dialog recorder is shared between them, which is why init renews
// it.
class TestRssiPosition : public QObject
{
    Q_OBJECT
private slots:
    // From here on message boxes are recorded instead of opened, so that a test can read back
    // their texts.
    void initTestCase() { Dialogs::setInstance(&m_dialogs); }
    // The recorder is a member of this object, so the global pointer to it must be dropped before
    // the object goes.
    void cleanupTestCase() { Dialogs::setInstance(nullptr); }
    // Assigning a fresh recorder drops the messages of the test before but keeps the address, so
    // the pointer set in initTestCase stays valid.
    void init() { m_dialogs = RecordingDialogs(); }

    void evaluate_data();
    void evaluate();
    void panels_data();
    void panels();
    void measureAndCompare();
    void routedAnswers();

private:
    RecordingDialogs m_dialogs;
};

void TestRssiPosition::evaluate_data()
{
    QTest::addColumn<QStringList>("rows"); // position rows, band values in dBm
    // Index of the last band in use, counted from 0: 1 means two bands, 2 means three.
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<QString>("text");
    QTest::newRow("one position") << QStringList{"-80,-70"} << 1 << "No data to compare";
    QTest::newRow("nothing measured") << QStringList{} << 1 << "No data to compare";
    // Each position has one band at -60, above the limit. Both were measured but neither may be
    // chosen, which gives another text than too few measurements.
    QTest::newRow("two rejected") << QStringList{"-60,-80", "-75,-60"} << 1
                                  << "Cannot determine best location";
    // Sorted, both rows read -80, -70, so neither wins and both are named.
    QTest::newRow("equal profiles") << QStringList{"-80,-70", "-70,-80"} << 1
                                    << "The Best Position is Position1,Position2";
    // Position 1 is out because of its -60 but still counts as measured; otherwise a single
    // position would remain and the text would be "No data to compare".
    QTest::newRow("rejected but measured")
        << QStringList{"-90,-60", "-80,-75"} << 1 << "The Best Position is Position2";
    QTest::newRow("empty value not counted") << QStringList{"-80,-70", "-75,"} << 1 << "No data to compare";
    QTest::newRow("empty value, two others")
        << QStringList{"-80,-70", "-75,", "-85,-72"} << 1 << "The Best Position is Position1";
    // Sorted profiles: the strongest weakest band wins, whatever the strongest band says.
    QTest::newRow("weakest band decides")
        << QStringList{"-90,-66", "-80,-81", "-82,-70"} << 1 << "The Best Position is Position2";
    // Both have -80 as the weakest band, so the next one decides: -72 beats -75.
    QTest::newRow("tie on the weakest band, stronger band decides")
        << QStringList{"-80,-75", "-80,-72"} << 1 << "The Best Position is Position2";
    // Positions 1 and 2 share the best weakest value, -80. The best second value, -65, is in
    // position 3, which is already out with its -85, so it does not separate the two.
    QTest::newRow("tie on the weakest band, next band best elsewhere: first kept")
        << QStringList{"-80,-75,-70", "-80,-72,-69", "-85,-65,-65"} << 2 << "The Best Position is Position1";
    // Unmeasured rows keep their number, so the fourth row is Position4. The weakest values are
    // -90, -71 and -79, and -71 wins.
    QTest::newRow("later position best")
        << QStringList{"-88,-90", "", "", "-70,-71", "-79,-75"} << 1 << "The Best Position is Position4";
    // The limit itself is rejected and -65 is not. Both rows have -80 as the weakest band, so
    // without the rejection position 1 would win with its -64.
    QTest::newRow("limit -64 rejects")
        << QStringList{"-64,-80", "-65,-80"} << 1 << "The Best Position is Position2";
}

void TestRssiPosition::evaluate()
{
    QFETCH(QStringList, rows);
    QFETCH(int, lastColumn);
    QFETCH(QString, text);
    QCOMPARE(
        TfrmRssiPosition::BestPositionText(TfrmRssiPosition::EvaluateBestPosition(tableOf(rows), lastColumn)),
        text);
}

void TestRssiPosition::panels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("firstRow"); // value label names of position 1
    QTest::addColumn<QString>("query");
    // A label name holds the panel letter, the parameter code and the position: lblA05421 is 0542
    // at position 1. The query has four bytes for each band: length 04, the code with its low byte
    // first, and 00, so 04420500 asks for 0542.
    QTest::newRow("1") << 1 << "pnStratt5" << 546
                       << QStringList{"lblA05421", "lblA05621", "lblA05721", "lblA05821"}
                       << "04420500046205000472050004820500";
    QTest::newRow("9") << 9 << "pnStratt5" << 546
                       << QStringList{"lblA05421", "lblA05621", "lblA05721", "lblA05821"}
                       << "04420500046205000472050004820500";
    QTest::newRow("3") << 3 << "pnDualStratt" << 393 << QStringList{"lblC05621", "lblC05721"}
                       << "0462050004720500";
    QTest::newRow("4") << 4 << "pnTertraT" << 457 << QStringList{"lblD05621", "lblD05721", "lblD05821"}
                       << "046205000472050004820500";
    QTest::newRow("5") << 5 << "pnTertraA" << 457 << QStringList{"lblE05421", "lblE05621", "lblE05721"}
                       << "044205000462050004720500";
    QTest::newRow("6") << 6 << "pnTertraV" << 457 << QStringList{"lblF05521", "lblF05621", "lblF05721"}
                       << "045205000462050004720500";
    QTest::newRow("10") << 10 << "pnPublic" << 457 << QStringList{"lblG05421", "lblG05521", "lblG05621"}
                        << "044205000452050004620500";
    // The empty panel name makes the test expect no panel at all and stop there.
    QTest::newRow("11: none") << 11 << "" << 0 << QStringList{} << "";
}

void TestRssiPosition::panels()
{
    QFETCH(int, type);
    QFETCH(QString, panel);
    QFETCH(int, width);
    QFETCH(QStringList, firstRow);
    QFETCH(QString, query);
    TfrmRssiPosition w;
    // Preparing for type 3 first puts a panel up, so the second call has to replace it, or take it
    // away for type 11.
    w.prepare("Booster 7", 3);
    w.prepare("Booster 7", type);
    QCOMPARE(w.lblEquipmentName->text(), QStringLiteral("Booster 7"));
    QFrame *shown = w.shownPanel();
    if (panel.isEmpty()) {
        QVERIFY(!shown);
        return;
    }
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), panel);
    QCOMPARE(w.width(), width);
    QCOMPARE(w.height(), TfrmRssiPosition::kHeight);
    QStringList names;
    // Tag 1 together with a nine-character name picks the value labels of position 1 and leaves
    // out longer names such as lblCPosition1. The labels must also be found in band order.
    for (QLabel *l : shown->findChildren<QLabel *>())
        if (controlTag(l) == 1 && l->objectName().size() == 9)
            names << l->objectName();
    QCOMPARE(names, firstRow);
    for (int c = 0; c < firstRow.size(); ++c)
        QCOMPARE(shown->findChild<QLabel *>(firstRow[c])->toolTip(), QString::number(c + 1));
    const auto buttons = shown->findChildren<QPushButton *>();
    // There is one query button for each position, plus Compare. Index 2 is therefore the button
    // of position 3, and its tool tip carries the query text.
    QCOMPARE(buttons.size(), TfrmRssiPosition::kPositions + 1);
    QCOMPARE(buttons[2]->toolTip(), query);
    QCOMPARE(controlTag(buttons[2]), 3);
}

void TestRssiPosition::measureAndCompare()
{
    TfrmRssiPosition w;
    QStringList sent;
    // Takes the place of the link and keeps what the window sends as "flag:data".
    w.sendDataToAdd = [&](const QString &flag, const QString &dictate) { sent << flag + ":" + dictate; };
    w.prepare("B", 3); // Cellular 0562, PCS 0572
    QFrame *p = w.pnDualStratt;
    auto label = [&](const char *name) { return p->findChild<QLabel *>(name); };
    auto measure = [&](int position, const QString &cellular, const QString &pcs) {
        // An answer carries only a code and a value. The row it fills comes from QueryTag, which
        // this click sets, so the click must come before the answers.
        w.btnAQuery1Click(p->findChild<QPushButton *>(QStringLiteral("btnCQuery%1").arg(position)));
        w.ResolveParameter("0562", cellular);
        w.ResolveParameter("0572", pcs);
        w.ResolveParameter("0582", "-1"); // no such band here: ignored
    };
    measure(1, "-80", "-70");
    QCOMPARE(sent, QStringList{"02:0462050004720500"});
    QCOMPARE(w.QueryTag, 1);
    QCOMPARE(label("lblC05621")->text(), QStringLiteral("-80dBm"));
    QCOMPARE(label("lblC05721")->text(), QStringLiteral("-70dBm"));
    QVERIFY(label("lblCQueryTime1")->text().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")));

    auto *compare = p->findChild<QPushButton *>("btnCCompare");
    w.btnACompareClick(compare);
    QCOMPARE(label("lblCBestPosition")->text(), QStringLiteral("No data to compare"));

    measure(2, "-75", "-72");
    w.btnACompareClick(compare);
    // The weakest bands decide, -75 against -80, although position 1 has the strongest single band
    // with -70.
    QCOMPARE(label("lblCBestPosition")->text(), QStringLiteral("The Best Position is Position2"));
    QCOMPARE(fontColour(label("lblC05622")), FontColour::Red);
    QCOMPARE(fontColour(label("lblCPosition2")), FontColour::Red);
    QCOMPARE(fontColour(label("lblCQueryTime2")), FontColour::Red);
    QCOMPARE(fontColour(label("lblC05621")), FontColour::Normal);

    // Measuring again clears that row, the result and every red mark.
    w.btnAQuery1Click(p->findChild<QPushButton *>("btnCQuery2"));
    QCOMPARE(label("lblC05622")->text(), QString());
    QCOMPARE(label("lblC05621")->text(), QStringLiteral("-80dBm"));
    QCOMPARE(label("lblCBestPosition")->text(), QString());
    QCOMPARE(fontColour(label("lblCPosition2")), FontColour::Normal);
    QCOMPARE(label("lblCPosition2")->text(), QStringLiteral("Position2"));

    // A value that is not a number of dBm stops the comparison with the conversion error.
    w.ResolveParameter("0562", "--");
    w.ResolveParameter("0572", "-71");
    w.btnACompareClick(compare);
    // The message quotes '--' without the dBm shown in the label, so the unit is taken off before
    // the conversion.
    QCOMPARE(m_dialogs.texts("error"), QStringList{"'--' is not a valid integer value"});
    QCOMPARE(label("lblCBestPosition")->text(), QString());

    // Double-clicking a caption clears its row.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // The event goes straight to the label, so the window need not be shown for it.
    QCoreApplication::sendEvent(label("lblCPosition1"), &dbl);
    QCOMPARE(label("lblC05621")->text(), QString());
    QCOMPARE(label("lblCQueryTime1")->text(), QString());
}

void TestRssiPosition::routedAnswers()
{
    SessionState session;
    TfrmRssiPosition w;
    bool check = false;
    w.routed = [&] { return check; };
    w.prepare("B", 4);
    const Catalog catalog; // routing decoded items reads no catalog
    DeviceDispatch dispatch(session, catalog);
    dispatch.setAnswerConsumer(AnswerRole::Antenna, &w);
    CommPackList items;
    items.append({.ParamCode = "0562", .DestContent = "-77"});
    items.append({.ParamCode = "0582", .DestContent = "-79"});
    // Set by hand in place of a click on a query button: the answers belong to position 4, whose
    // labels end in 4.
    w.QueryTag = 4;
    dispatch.OnRecQueryPack("NV1", items);
    // The window is registered as consumer, but routed() still says false, so the first pack must
    // leave the labels empty. The same pack is sent again once it says true.
    QCOMPARE(w.pnTertraT->findChild<QLabel *>("lblD05624")->text(), QString());
    check = true;
    dispatch.OnRecQueryPack("NV1", items);
    QCOMPARE(w.pnTertraT->findChild<QLabel *>("lblD05624")->text(), QStringLiteral("-77dBm"));
    QCOMPARE(w.pnTertraT->findChild<QLabel *>("lblD05824")->text(), QStringLiteral("-79dBm"));
}

// The macro defines a static variable whose initialiser registers the class, so it is known before
// main runs the registered tests.
TALVEX_TEST_CLASS(TestRssiPosition)
#include "tst_RssiPosition.moc"
