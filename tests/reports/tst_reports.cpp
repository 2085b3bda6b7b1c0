// The monthly report window: the sample parser's cases, month choice, gaps, the state pie, the
// window filled from a history file (also one written by talvex-sim), PDF and CSV export.
#include "HistoryStore.h"
#include "PublicU.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "TfrmReport.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace
{

using Points = QList<QPointF>;

// Joins the points of all pieces of one line in the order lineSegments() gives them. Where the
// pieces break is lost here, so a test about gaps has to look at lineSegments() itself. Tab and
// chart numbers start at 1.
Points pointsOf(const TfrmReport &w, int tab, int chart)
{
    Points out;
    for (QLineSeries *s : w.lineSegments(tab, chart))
        out += s->points();
    return out;
}

// Turns each table row into number|name|x|value, for example 1|Signal Strength|0.5|-10dBm. A cell
// without an item counts as empty text, so the single blank row of an empty table reads |||.
QStringList rowsOf(const TfrmReport &w, int tab)
{
    QStringList out;
    QTableWidget *g = w.grid(tab);
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        out << cells.join('|');
    }
    return out;
}

// A missing axis, or one of another type, gives the text "no axis" rather than an empty list, so
// it cannot pass for an axis that has no labels.
QStringList dayLabels(const TfrmReport &w, int tab, int chart)
{
    auto *axis = qobject_cast<QCategoryAxis *>(w.chart(tab, chart)->axes(Qt::Horizontal).value(0));
    return axis ? axis->categoriesLabels() : QStringList{"no axis"};
}

QList<double> pieValues(const TfrmReport &w, int tab)
{
    QList<double> out;
    for (QPieSlice *s : w.pie(tab)->slices())
        out << s->value();
    return out;
}

} // namespace

// Data reaches the window in two ways: showMonth() and ParseData() take ready text, while
// setHistory(), setBooster() and a month choice make it read a HistoryStore. The samples are two
// hex digits per half day, and the n-th pair is drawn at x = n / 2. A pair is a signed byte, so CE
// is 206 - 256 = -50, and -- marks a half day without a sample. In showMonth() the code and a
// colon stand in front, and three state counts follow for the pie.
class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void parseData_data();
    void parseData();
    void gapsBreakTheLine();
    void fewPointsShowMarkers_data();
    void fewPointsShowMarkers();
    void oneSampleIsDrawn();
    void monthFor_data();
    void monthFor();
    void monthChangeClears();
    void filledFromHistory();
    void filledFromSimulatorHistory();
    void exportPdfAndCsv();
};

// Pins the fixed face of the window: exact texts, including the lower-case march and may, object
// names, axis ranges, colours and column widths. A change to one of these has to be made here as
// well.
void TestReport::layout()
{
    SessionState session;
    TfrmReport w(session);
    QCOMPARE(w.windowTitle(), QString("Report"));
    QStringList months;
    for (int i = 0; i < w.cboMonth->count(); ++i)
        months << w.cboMonth->itemText(i);
    QCOMPARE(months, (QStringList{"January", "February", "march", "April", "may", "June", "July", "August",
                                  "September", "October", "November", "December"}));
    QCOMPARE(w.PageControl1->count(), 5);
    QStringList tabs;
    for (int i = 0; i < 5; ++i)
        tabs << w.PageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{"LTE-A", "LTE-V", "Cellular", "PCS", "AWS"}));
    // Indexed by chart number less one: signal strength, output power, gain uplink, gain downlink.
    // The ranges are the same on all five tabs.
    const double ranges[4][2] = {{-100, -10}, {-30, 30}, {0, 80}, {0, 80}};
    for (int t = 1; t <= 5; ++t) {
        for (int c = 1; c <= 4; ++c) {
            QChart *chart = w.chart(t, c);
            QCOMPARE(chart->objectName(), QString("Chart%1%2").arg(t).arg(c));
            QVERIFY(!chart->legend()->isVisible());
            QVERIFY(chart->title().isEmpty());
            auto *y = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
            QVERIFY(y);
            QCOMPARE(y->min(), ranges[c - 1][0]);
            QCOMPARE(y->max(), ranges[c - 1][1]);
            QLineSeries *s = w.lineSegments(t, c).value(0);
            QVERIFY(s);
            QCOMPARE(s->objectName(), QString("LineSeries%1%2").arg(t).arg(c));
            QCOMPARE(s->pen().width(), 2);
            QCOMPARE(s->color(), QColor(0, 0, 255));
            QVERIFY(!s->pointsVisible());
        }
        // The last 1 is added after arg() because "Pie%11" would be read as place marker 11, and
        // tab 3 would give Pie3 instead of Pie31.
        QCOMPARE(w.pie(t)->objectName(), QString("Pie%1").arg(t) + "1");
        QVERIFY(w.chart(t, 5)->legend()->isVisible());
        QStringList slices;
        QList<QColor> colours;
        for (QPieSlice *s : w.pie(t)->slices()) {
            slices << s->label();
            colours << s->color();
        }
        QCOMPARE(slices, (QStringList{"Normal", "Alert", "Oscillation"}));
        QCOMPARE(colours, (QList<QColor>{QColor(0, 128, 0), QColor(255, 0, 0), QColor(128, 0, 128)}));
        QTableWidget *g = w.grid(t);
        QCOMPARE(g->objectName(), QString("StringGrid%1").arg(t));
        QCOMPARE(g->rowCount(), 10);
        QCOMPARE(g->columnCount(), 4);
        const int widths[4] = {20, 350, 150, 150};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(g->columnWidth(c), widths[c]);
        QCOMPARE(g->horizontalHeaderItem(1)->text(), QString("Name"));
        QCOMPARE(g->horizontalHeaderItem(3)->text(), QString("Value"));
    }
    session.OperateUserName = "demo";
    session.OperateEquipmentName = "Hall 3";
    // The window was built before these names were set; this call brings the session's present
    // values into the label.
    w.ReportWindowTextDisplay();
    QCOMPARE(w.lblName->text(), QString("User Name:demo    Booster:Hall 3"));
}

// Each row gives one code with its samples, the chart and table expected on one tab, and in
// emptyTabs the tabs that must stay blank. Codes 0542 and 0545 feed tabs 1 and 2 alike, so both
// tabs are left out of their emptyTabs.
void TestReport::parseData_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("samples");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("chart");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("emptyTabs");

    QTest::newRow("F6 signal strength, tab 1")
        << "0542"
        << "F6" << 1 << 1 << Points{{0.5, -10}} << QStringList{"1|Signal Strength|0.5|-10dBm"}
        << QStringList{} << QList<int>{3, 4, 5};
    QTest::newRow("F6 signal strength, tab 2")
        << "0542"
        << "F6" << 2 << 1 << Points{{0.5, -10}} << QStringList{"1|Signal Strength|0.5|-10dBm"}
        << QStringList{} << QList<int>{3, 4, 5};
    // 0A, 0B and 0C are 10, 11 and 12 at x = 0.5, 1 and 1.5. Only x = 1 is a whole day, hence the
    // one label.
    QTest::newRow("0A0B0C labels only the whole day")
        << "0561"
        << "0A0B0C" << 3 << 2 << Points{{0.5, 10}, {1, 11}, {1.5, 12}}
        << QStringList{"1|Output Power|0.5|10dBm", "2|Output Power|1|11dBm", "3|Output Power|1.5|12dBm"}
        << QStringList{"1"} << QList<int>{1, 2, 4, 5};
    // 3C is 60; the 3 left over makes no pair and gives neither a point nor a row.
    QTest::newRow("odd digit dropped")
        << "0574"
        << "3C3" << 4 << 3 << Points{{0.5, 60}} << QStringList{"1|Gain Uplink|0.5|60dB"} << QStringList{}
        << QList<int>{1, 2, 3, 5};
    QTest::newRow("downlink gain on tabs 1 and 2, tab 2")
        << "0545"
        << "4041" << 2 << 4 << Points{{0.5, 64}, {1, 65}}
        << QStringList{"1|Gain Downlink|0.5|64dB", "2|Gain Downlink|1|65dB"} << QStringList{"1"}
        << QList<int>{3, 4, 5};
    // ff is -1, below this chart's range of 0 to 80. The value is still kept in the series and the
    // table; the range limits only what the axis shows.
    QTest::newRow("lower-case digits")
        << "0585"
        << "ff" << 5 << 4 << Points{{0.5, -1}} << QStringList{"1|Gain Downlink|0.5|-1dB"} << QStringList{}
        << QList<int>{1, 2, 3, 4};
    QTest::newRow("unmapped code adds nothing")
        << "0543"
        << "F6F6" << 1 << 1 << Points{} << QStringList{"|||"} << QStringList{} << QList<int>{1, 2, 3, 4, 5};
}

void TestReport::parseData()
{
    QFETCH(QString, code);
    QFETCH(QString, samples);
    QFETCH(int, tab);
    QFETCH(int, chart);
    QFETCH(Points, points);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, emptyTabs);
    SessionState session;
    TfrmReport w(session);
    w.showMonth({}, {});
    w.ParseData(code, samples);
    QCOMPARE(pointsOf(w, tab, chart), points);
    QCOMPARE(rowsOf(w, tab), rows);
    QCOMPARE(dayLabels(w, tab, chart), labels);
    for (int t : emptyTabs) {
        QCOMPARE(rowsOf(w, t), QStringList{"|||"});
        for (int c = 1; c <= 4; ++c)
            QVERIFY(pointsOf(w, t, c).isEmpty());
    }
}

void TestReport::gapsBreakTheLine()
{
    SessionState session;
    TfrmReport w(session);
    // Five pairs: CE at 0.5, gaps at 1 and 1.5, then CC = -52 at 2 and CB = -53 at 2.5. The gaps
    // move the later points along but take no row, so the table numbers the samples 1 to 3 while x
    // jumps from 0.5 to 2.
    w.showMonth({"0542:CE----CCCB"}, {4, 0, 0});
    // Two pieces of line: the half days between are neither drawn nor zero.
    const QList<QLineSeries *> pieces = w.lineSegments(1, 1);
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(pieces[0]->points(), (Points{{0.5, -50}}));
    QCOMPARE(pieces[1]->points(), (Points{{2, -52}, {2.5, -53}}));
    QCOMPARE(pieces[1]->pen().width(), 2);
    QCOMPARE(pieces[1]->color(), QColor(0, 0, 255));
    QCOMPARE(rowsOf(w, 1), (QStringList{"1|Signal Strength|0.5|-50dBm", "2|Signal Strength|2|-52dBm",
                                        "3|Signal Strength|2.5|-53dBm"}));
    // A new month puts the first piece back alone.
    w.showMonth({"0542:C0"}, {1, 0, 0});
    QCOMPARE(w.lineSegments(1, 1).size(), 1);
    QCOMPARE(pointsOf(w, 1, 1), (Points{{0.5, -64}}));
}

// A piece of up to four points shows its markers, one of five does not. The count is per piece and
// not per month: the last two rows hold six samples each, split into a marked piece of one and an
// unmarked piece of five.
void TestReport::fewPointsShowMarkers_data()
{
    QTest::addColumn<QString>("samples");
    QTest::addColumn<QList<bool>>("marked"); // per piece of line
    QTest::newRow("one sample") << "F6" << QList<bool>{true};
    QTest::newRow("as many as are marked") << "F6F7F8F9" << QList<bool>{true};
    QTest::newRow("one more: a line of its own") << "F6F7F8F9FA" << QList<bool>{false};
    QTest::newRow("a lone sample before a gap, a line after")
        << "CE----CCCBCACAC9" << QList<bool>{true, false};
    QTest::newRow("a line, then a lone sample") << "CECDCCCBCA--C0" << QList<bool>{false, true};
}

void TestReport::fewPointsShowMarkers()
{
    QFETCH(QString, samples);
    QFETCH(QList<bool>, marked);
    SessionState session;
    TfrmReport w(session);
    w.showMonth({"0542:" + samples}, {1, 0, 0});
    for (int tab : {1, 2}) {
        QList<bool> shown;
        for (QLineSeries *s : w.lineSegments(tab, 1))
            shown << s->pointsVisible();
        QCOMPARE(shown, marked);
    }
    // The other charts hold no points and mark none; a new month clears the marks.
    QVERIFY(!w.lineSegments(1, 2).value(0)->pointsVisible());
    w.showMonth({}, {});
    QVERIFY(!w.lineSegments(1, 1).value(0)->pointsVisible());
}

// A line with a single point has no length and paints nothing, so one sample can be seen only
// through its marker. The test grabs the painted chart and counts the pixels of the exact series
// colour.
void TestReport::oneSampleIsDrawn()
{
    SessionState session;
    // What the operator sees: the chart of a month with one sample has the series' blue in it.
    auto bluePixels = [](TfrmReport &w) {
        QChartView *view = w.chartView(1, 1);
        view->resize(400, 300);
        const QImage image = view->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(0, 0, 255);
        return n;
    };
    TfrmReport w(session);
    w.showMonth({}, {});
    // Zero on the blank month shows that nothing else in the chart is pure blue, so the pixels
    // counted next belong to the sample: C4 is -60, well inside the -100 to -10 axis.
    QCOMPARE(bluePixels(w), 0);
    w.showMonth({"0542:C4"}, {1, 0, 0});
    QVERIFY(bluePixels(w) > 10);
}

// The index counts from 0, and a month after today's is taken from the year before: index 5 on 1
// March 2026 is June 2025. The current month belongs to this year from its first day on. Today is
// passed in, so the rows do not depend on the clock.
void TestReport::monthFor_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("month");
    QTest::newRow("this month") << 11 << QDate(2026, 12, 21) << QDate(2026, 12, 1);
    QTest::newRow("earlier this year") << 0 << QDate(2026, 12, 21) << QDate(2026, 1, 1);
    QTest::newRow("later month is last year's") << 5 << QDate(2026, 3, 1) << QDate(2025, 6, 1);
    QTest::newRow("first day of the month counts") << 2 << QDate(2026, 3, 1) << QDate(2026, 3, 1);
}

void TestReport::monthFor()
{
    QFETCH(int, index);
    QFETCH(QDate, today);
    QFETCH(QDate, month);
    QCOMPARE(TfrmReport::monthFor(index, today), month);
}

void TestReport::monthChangeClears()
{
    SessionState session;
    TfrmReport w(session);
    w.showMonth({"0542:F6F7F8", "0581:01"}, {3, 2, 1});
    QCOMPARE(w.grid(1)->rowCount(), 3);
    QCOMPARE(pieValues(w, 3), (QList<double>{3, 2, 1}));
    QVERIFY(w.chart(1, 5)->title().isEmpty());
    // No history: everything empty, one empty row, and the pie says so.
    w.cboMonth->setCurrentIndex((w.cboMonth->currentIndex() + 1) % 12);
    for (int t = 1; t <= 5; ++t) {
        QCOMPARE(rowsOf(w, t), QStringList{"|||"});
        for (int c = 1; c <= 4; ++c)
            QVERIFY(pointsOf(w, t, c).isEmpty());
        QCOMPARE(pieValues(w, t), (QList<double>{0, 0, 0}));
        QCOMPARE(w.chart(t, 5)->title(), QString("No data"));
    }
    QVERIFY(dayLabels(w, 1, 1).isEmpty());
}

void TestReport::filledFromHistory()
{
    SessionState session;
    QTemporaryDir dir;
    HistoryStore store;
    store.open(dir.filePath("History.db"));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // Days count from 1 and the time is local. 08:00 is in the first half of the day and 15:00 in
    // the second, so day 1 gives x = 0.5 and x = 1.
    auto at = [&](int day, int hour) {
        return QDateTime(first.addDays(day - 1), QTime(hour, 0)).toSecsSinceEpoch();
    };
    QList<HistoryAnswer> answers;
    answers.append({"A1", at(1, 8), {{0x0542, -60}, {0x0565, 70}}, AlarmState::Normal});
    answers.append({"A1", at(1, 15), {{0x0542, -62}}, AlarmState::Alert});
    // Same code and half day as A1's second answer: without a filter by booster, -20 could mix
    // into the line and the Normal slice could grow.
    answers.append({"B9", at(1, 15), {{0x0542, -20}}, AlarmState::Normal}); // another booster
    store.writeAll(answers);

    TfrmReport w(session);
    w.setHistory(&store);
    w.setBooster("A1");
    // month() counts from 1 and the index from 0, so month() % 12 is the month after the present
    // one. The window may already stand at the current month; going elsewhere first makes the next
    // choice a real change.
    w.cboMonth->setCurrentIndex(today.month() % 12); // another month first
    QCOMPARE(rowsOf(w, 1), QStringList{"|||"});
    w.cboMonth->setCurrentIndex(today.month() - 1);
    QCOMPARE(w.shownMonth(), first);
    QCOMPARE(pointsOf(w, 1, 1), (Points{{0.5, -60}, {1, -62}}));
    QCOMPARE(pointsOf(w, 2, 1), (Points{{0.5, -60}, {1, -62}}));
    QCOMPARE(pointsOf(w, 3, 4), (Points{{0.5, 70}}));
    QCOMPARE(rowsOf(w, 3), QStringList{"1|Gain Downlink|0.5|70dB"});
    QCOMPARE(pieValues(w, 1), (QList<double>{1, 1, 0}));
    QVERIFY(w.chart(1, 5)->title().isEmpty());
}

void TestReport::filledFromSimulatorHistory()
{
    SessionState session;
    if (!QFileInfo(SimProcess::program()).isExecutable())
        QSKIP("talvex-sim is not built");
    QTemporaryDir dir;
    const QString path = dir.filePath("History.db");
    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    sim.start(SimProcess::program(), {"--quiet", "--write-history", path, "--days", "3"});
    QVERIFY(sim.waitForFinished(60000));
    QCOMPARE(sim.exitCode(), 0);

    HistoryStore store;
    store.open(path);
    // Picks a booster that has code 0542, because the checks below read tab 1, chart 1, which that
    // code fills.
    const QList<QStringList> boosters =
        store.db().selectTexts("SELECT booster FROM samples WHERE code = ?1 GROUP BY booster", {0x0542});
    QVERIFY(!boosters.isEmpty());
    const QString booster = boosters.first().first();
    // The month with the most recent samples.
    const qint64 last =
        store.db().selectTexts("SELECT max(t) FROM samples WHERE booster = ?1", {booster})[0][0].toLongLong();
    const QDate day = QDateTime::fromSecsSinceEpoch(last).date();
    const HistoryMonth month = store.month(booster, day.year(), day.month());

    TfrmReport w(session);
    w.setHistory(&store);
    w.setBooster(booster);
    // Leaves the wanted month first so that choosing it is a change: by way of February if January
    // is wanted, otherwise by way of January.
    w.cboMonth->setCurrentIndex(day.month() == 1 ? 1 : 0);
    w.cboMonth->setCurrentIndex(day.month() - 1);
    // Every half day with a sample is one point and one row; values inside the fixed range.
    const QString line = month.lines.filter(QRegularExpression("^0542:")).value(0);
    qsizetype samples = 0;
    // Starts after the five characters of "0542:" and steps by pairs; the bound drops a lone last
    // digit. Without such a line the count stays 0 and the next check fails, printing the month's
    // text.
    for (qsizetype i = 5; i + 1 < line.size(); i += 2)
        samples += line.mid(i, 2) != "--";
    QVERIFY2(samples > 0, qPrintable(month.lines.join(" ") + " " + booster + " " + day.toString()));
    const Points points = pointsOf(w, 1, 1);
    QCOMPARE(points.size(), samples);
    QCOMPARE(w.grid(1)->rowCount() > 0, true);
    for (const QPointF &p : points)
        QVERIFY2(p.y() >= -100 && p.y() <= -10, qPrintable(QString::number(p.y())));
    const QList<double> pie = pieValues(w, 1);
    QCOMPARE(int(pie[0] + pie[1] + pie[2]),
             month.stateHalfDays[0] + month.stateHalfDays[1] + month.stateHalfDays[2]);
    QVERIFY(pie[0] + pie[1] + pie[2] > 0);
}

// The comma in the booster name forces quoting in the CSV. Expected rows run by time and, within
// one time, by code: day 1 gives 0542 with -50 then 0575 with 60, day 2 gives -51 and 61.
void TestReport::exportPdfAndCsv()
{
    SessionState session;
    QTemporaryDir dir;
    HistoryStore store;
    store.open(dir.filePath("History.db"));
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QList<HistoryAnswer> answers;
    QList<QStringList> expected;
    for (int d = 0; d < 3; ++d) {
        const qint64 t = QDateTime(first.addDays(d), QTime(9, 30)).toSecsSinceEpoch();
        answers.append({"A,1", t, {{0x0542, -50 - d}, {0x0575, 60 + d}}, AlarmState::Normal});
        const QString time = QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm:ss");
        expected.append({"A,1", "0542", "LTE-A Signal Strength", time, QString::number(-50 - d)});
        expected.append({"A,1", "0575", "PCS Gain Downlink", time, QString::number(60 + d)});
    }
    store.writeAll(answers);
    TfrmReport w(session);
    w.setHistory(&store);
    w.setBooster("A,1");
    // Called directly, as the window is expected to stand at the current month already and setting
    // the same index would send no signal.
    w.cboMonthChange();

    const QString csv = dir.filePath("month.csv");
    QVERIFY(w.exportCsv(csv));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QString("booster,code,name,time,value"));
    QList<QStringList> rows;
    for (const QString &l : lines) {
        QVERIFY(l.startsWith("\"A,1\","));
        // The quoted name and its comma are six characters; only the rest is split, as splitting
        // the whole line would cut the name in two.
        rows.append(QStringList{"A,1"} + l.mid(6).split(','));
    }
    QCOMPARE(rows, expected);
    QVERIFY(!w.exportCsv(dir.filePath("missing/folder/month.csv")));

    const QString pdf = dir.filePath("month.pdf");
    QVERIFY(w.exportPdf(pdf));
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm is not installed");
    QProcess render;
    render.start(pdftoppm, {"-png", "-r", "40", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitCode(), 0);
    const QStringList pngs = QDir(dir.path()).entryList({"page*.png"});
    QCOMPARE(pngs.size(), 1);
    QVERIFY(QFileInfo(dir.filePath(pngs.first())).size() > 1000);
    // Five tabs, each charts and a table page.
    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), {pdf});
    // Without pdfinfo the process does not start, waitForFinished() gives false and the page count
    // is passed over.
    if (info.waitForFinished(30000) && info.exitCode() == 0)
        QVERIFY(
            QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+10\\b")));
}

TALVEX_TEST_CLASS(TestReport)
#include "tst_reports.moc"
