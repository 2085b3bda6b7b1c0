/*
 * Shows one month of a booster's stored history in a dialog and exports it as PDF or CSV. Each tab
 * holds a table, four line charts and a state pie. A change of month or a show event reads the
 * month from the store, clears the tabs and parses each "code:hex" line into table rows, chart
 * points and day labels. The chosen month, the booster and each chart's open line piece are kept
 * between calls, and clearing has to come before parsing because it resets those pieces. The PDF
 * is drawn from the widgets as they stand, while the CSV reads the store again.
 */
#include "TfrmReport.h"

#include "Dialogs.h"
#include "HexDigit.h"
#include "HistoryStore.h"
#include "PublicU.h"
#include "ReportMapping.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <QValueAxis>

Q_LOGGING_CATEGORY(lcReports, "talvex.reports")

namespace
{

// Fixed properties of one line chart. min and max set the y axis once, whatever the samples are; a
// value outside them still gets its table row.
struct LineChart {
    const char *caption;
    double min, max;
    const char *name; // table name of the samples
    const char *unit;
};

// The index here is also the index into a tab's codes in ReportTabs, its views and its open
// pieces, so reordering these entries means reordering the codes as well.
constexpr std::array<LineChart, TfrmReport::kLineCharts> kChartDefs{{
    {"Signal Strength (dBm)", -100, -10, "Signal Strength", "dBm"},
    {"Output Power (dBm)", -30, 30, "Output Power", "dBm"},
    {"Uplink Gain (dB)", 0, 80, "Gain Uplink", "dB"},
    {"Downlink Gain (dB)", 0, 80, "Gain Downlink", "dB"},
}};

// Same order as stateNames() and the half-day counts given to showMonth(): one index picks name,
// colour and value.
const std::array<QColor, 3> kStateColours{QColor(0, 128, 0), QColor(255, 0, 0), QColor(128, 0, 128)};

// The chart's first horizontal axis if it is a category axis, else null. Callers test for null
// before they touch labels.
QCategoryAxis *dayAxis(QChart *chart)
{
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first());
}

// Quotes a field only when it holds a comma, a quote or a line feed; quotes inside are doubled, so
// a"b becomes "a""b".
QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// The position is the month number minus one. The combo box is filled from this list and its index
// goes straight to monthFor(), so the order must stay January to December.
const QStringList &TfrmReport::monthNames()
{
    // Spelled as the window has always shown them.
    static const QStringList names{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("march"),
        QStringLiteral("April"),   QStringLiteral("may"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

// Slice order of the pie; showMonth() sets slice values by this index.
const QStringList &TfrmReport::stateNames()
{
    static const QStringList names{QStringLiteral("Normal"), QStringLiteral("Alert"),
                                   QStringLiteral("Oscillation")};
    return names;
}

// Builds all the widgets but reads no history: the first load comes with showEvent(). Object names
// count tabs and charts from 1, while the arrays count from 0.
TfrmReport::TfrmReport(const SessionState &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("TfrmReport"));
    setWindowTitle(QStringLiteral("Report"));
    // The designed size, but never larger than the screen it opens on (laptops have 768 lines).
    QSize size(1280, 960);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnTop"));
    auto *topLayout = new QHBoxLayout(top);
    lblName = new QLabel(top);
    lblName->setObjectName(QStringLiteral("lblName"));
    auto *lblMonth = new QLabel(QStringLiteral("Month"), top);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    cboMonth = new QComboBox(top);
    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    cboMonth->addItems(monthNames());
    btnExport = new QPushButton(QStringLiteral("Export…"), top);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    topLayout->addWidget(lblName);
    topLayout->addSpacing(24);
    topLayout->addWidget(lblMonth);
    topLayout->addWidget(cboMonth);
    topLayout->addStretch(1);
    topLayout->addWidget(btnExport);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < kTabs; ++t) {
        Tab &tab = m_tabs[size_t(t)];
        const int n = t + 1;
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(2, 2, 2, 2);
        auto *splitter = new QSplitter(Qt::Vertical, sheet);
        splitter->setObjectName(QStringLiteral("Splitter%1").arg(n));
        sheetLayout->addWidget(splitter);

        // Top: the table beside the state pie; below the splitter the four lines, two by two,
        // wide enough for a label on every day.
        auto *upper = new QFrame(splitter);
        upper->setObjectName(QStringLiteral("pnTable%1").arg(n));
        auto *upperLayout = new QHBoxLayout(upper);
        upperLayout->setContentsMargins(0, 0, 0, 0);
        // The ten empty rows last only until the first clearAll(), which cuts the table to one.
        tab.grid = new QTableWidget(10, 4, upper);
        tab.grid->setObjectName(QStringLiteral("StringGrid%1").arg(n));
        tab.grid->setAccessibleName(QStringLiteral("Values of the month"));
        tab.grid->setHorizontalHeaderLabels(
            {QString(), QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Value")});
        tab.grid->verticalHeader()->hide();
        tab.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tab.grid->setTabKeyNavigation(false); // arrows move in the grid, Tab leaves it
        tab.grid->horizontalHeader()->setMinimumSectionSize(16);
        const int widths[4] = {20, 350, 150, 150};
        for (int c = 0; c < 4; ++c)
            tab.grid->setColumnWidth(c, widths[c]);

        auto *charts = new QFrame(splitter);
        charts->setObjectName(QStringLiteral("pnCharts%1").arg(n));
        auto *grid = new QGridLayout(charts);
        grid->setContentsMargins(0, 0, 0, 0);
        // Runs one step past the line charts: the last index, kLineCharts, is the state pie. That
        // is why views has its chart at that position and kChartDefs has no entry for it.
        for (int c = 0; c <= kLineCharts; ++c) {
            const bool state = c == kLineCharts;
            auto *box = new QGroupBox(
                state ? QStringLiteral("State") : QString::fromLatin1(kChartDefs[size_t(c)].caption), charts);
            box->setObjectName(QStringLiteral("gbChart%1%2").arg(n).arg(c + 1));
            auto *boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(2, 2, 2, 2);
            auto *chart = new QChart;
            chart->setObjectName(QStringLiteral("Chart%1%2").arg(n).arg(c + 1));
            chart->setAnimationOptions(QChart::NoAnimation);
            chart->setBackgroundRoundness(0);
            chart->setMargins(QMargins(2, 2, 2, 2));
            auto *view = new QChartView(chart, box);
            view->setObjectName(chart->objectName());
            view->setRenderHint(QPainter::Antialiasing);
            view->setFocusPolicy(Qt::NoFocus); // a picture, nothing to operate
            view->setMinimumSize(200, 150);
            boxLayout->addWidget(view);
            tab.views[size_t(c)] = view;
            // The pie goes beside the table; the lines fill a two-column grid, so chart 2 lands in
            // row 1, column 0.
            if (state)
                upperLayout->addWidget(box, 2);
            else
                grid->addWidget(box, c / 2, c % 2);

            // The pie chart needs no axes, so the rest of the loop body is for line charts only.
            if (state) {
                tab.pie = new QPieSeries;
                tab.pie->setObjectName(QStringLiteral("Pie%1%2").arg(n).arg(1));
                PieSeriesStyle(chart, tab.pie);
                continue;
            }
            auto *x = new QCategoryAxis;
            x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            // A provisional range wide enough for 31 days; clearAll() sets it to the length of the
            // month shown.
            x->setRange(0, 32);
            // Thirty-one day labels side by side only fit standing up.
            x->setLabelsAngle(-90);
            x->setTruncateLabels(false);
            QFont small = x->labelsFont();
            small.setPointSizeF(7);
            x->setLabelsFont(small);
            auto *y = new QValueAxis;
            y->setRange(kChartDefs[size_t(c)].min, kChartDefs[size_t(c)].max);
            y->setLabelFormat(QStringLiteral("%d"));
            // One tick every 10 units, both ends included: -100 to -10 gives 90 / 10 + 1 = 10
            // ticks, 0 to 80 gives 9. A range that is no multiple of 10 would put the ticks on
            // uneven values.
            y->setTickCount(int(kChartDefs[size_t(c)].max - kChartDefs[size_t(c)].min) / 10 + 1);
            // Both axes must be on the chart before SeriesStyle() runs, since it attaches the
            // series to the axes it finds there.
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            chart->legend()->hide();
            // This first series stays for the life of the chart. clearAll() empties it but deletes
            // the later ones.
            auto *series = new QLineSeries;
            series->setObjectName(QStringLiteral("LineSeries%1%2").arg(n).arg(c + 1));
            SeriesStyle(chart, series);
        }
        // The pie's box was already added inside the loop, so the table is inserted at position 0
        // to stand on its left, sharing the width 3 to 2.
        upperLayout->insertWidget(0, tab.grid, 3);
        splitter->addWidget(upper);
        splitter->addWidget(charts);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 2);
        PageControl1->addTab(sheet, QString::fromLatin1(ReportTabs[size_t(t)].caption));
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(PageControl1, 1);

    const QDate today = QDate::currentDate();
    // Set before the signal is connected, so choosing the current month here does not start a read
    // while the dialog is still being built.
    cboMonth->setCurrentIndex(today.month() - 1);
    m_month = monthFor(today.month() - 1, today);
    connect(cboMonth, &QComboBox::currentIndexChanged, this, &TfrmReport::cboMonthChange);
    connect(btnExport, &QPushButton::clicked, this, &TfrmReport::btnExportClick);
}

TfrmReport::~TfrmReport() = default;

// Both numbers count from 1; chart kLineCharts + 1 is the pie. Anything outside gives null, which
// chart() passes on.
QChartView *TfrmReport::chartView(int tab, int chart) const
{
    if (tab < 1 || tab > kTabs || chart < 1 || chart > kLineCharts + 1)
        return nullptr;
    return m_tabs[size_t(tab - 1)].views[size_t(chart - 1)];
}

QChart *TfrmReport::chart(int tab, int chart) const
{
    QChartView *v = chartView(tab, chart);
    return v ? v->chart() : nullptr;
}

// The pieces of one line in the order they were added, the permanent first series included even
// when it is empty. Empty list for the pie or for a number out of range.
QList<QLineSeries *> TfrmReport::lineSegments(int tab, int chartNumber) const
{
    QList<QLineSeries *> out;
    if (chartNumber > kLineCharts)
        return out;
    if (QChart *c = chart(tab, chartNumber))
        for (QAbstractSeries *s : c->series())
            if (auto *line = qobject_cast<QLineSeries *>(s))
                out.append(line);
    return out;
}

QPieSeries *TfrmReport::pie(int tab) const
{
    return tab >= 1 && tab <= kTabs ? m_tabs[size_t(tab - 1)].pie : nullptr;
}

QTableWidget *TfrmReport::grid(int tab) const
{
    return tab >= 1 && tab <= kTabs ? m_tabs[size_t(tab - 1)].grid : nullptr;
}

// The first day of the latest such month that has already begun, so the list reaches back over the
// past twelve months. With today in March 2024, index 2 gives March 2024 and index 3 gives April
// 2023. An index of -1 (nothing selected) is clamped to January.
QDate TfrmReport::monthFor(int monthIndex, const QDate &today)
{
    const int month = std::clamp(monthIndex, 0, 11) + 1;
    return QDate(month <= today.month() ? today.year() : today.year() - 1, month, 1);
}

// Styles a series and hands it to the chart, which owns it from then on. Used for the first series
// and for each piece after a gap, so all pieces of a line look alike.
void TfrmReport::SeriesStyle(QChart *chart, QLineSeries *series)
{
    QPen pen(QColor(0, 0, 255));
    pen.setWidth(2);
    series->setPen(pen);
    series->setColor(QColor(0, 0, 255));
    series->setPointsVisible(false);
    series->setMarkerSize(7);
    series->setPointLabelsVisible(false);
    series->setPointLabelsColor(Qt::black);
    // Marks the points only while there are 1 to kMarkedPoints of them. A piece with a single
    // sample has no line to draw and would be invisible without its marker.
    auto markFew = [series] {
        series->setPointsVisible(series->count() > 0 && series->count() <= kMarkedPoints);
    };
    // The series is also the context object, so these connections end with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(series, &QXYSeries::pointAdded, series, markFew);
    QObject::connect(series, &QXYSeries::pointRemoved, series, markFew);
    QObject::connect(series, &QXYSeries::pointsRemoved, series, markFew);
    QObject::connect(series, &QXYSeries::pointsReplaced, series, markFew);
    // The series must belong to the chart before it can be attached to the chart's axes.
    chart->addSeries(series);
    for (QAbstractAxis *axis : chart->axes())
        series->attachAxis(axis);
}

// Creates the three slices once, with value 0. Later code only changes their values, so their
// order and number stay as set here.
void TfrmReport::PieSeriesStyle(QChart *chart, QPieSeries *series)
{
    series->setPieSize(0.75);
    for (int i = 0; i < 3; ++i) {
        auto *slice = series->append(stateNames()[i], 0);
        slice->setColor(kStateColours[size_t(i)]);
        slice->setBorderColor(kStateColours[size_t(i)]);
        slice->setPen(Qt::NoPen);
        slice->setLabelVisible(false);
    }
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
}

void TfrmReport::ReportWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Report"));
    lblName->setText(QStringLiteral("User Name:") + m_session.OperateUserName +
                     QStringLiteral("    Booster:") + m_session.OperateEquipmentName);
}

// Takes the booster from the session only if none is set yet, then loads the month anew on each
// show event, so samples stored since the last one appear.
void TfrmReport::showEvent(QShowEvent *event)
{
    ReportWindowTextDisplay();
    if (m_booster.isEmpty())
        m_booster = m_session.OperateEquipmentCode;
    cboMonthChange();
    QDialog::showEvent(event);
}

// Brings all tabs back to an empty state for m_month, which must be set first because the x range
// depends on it. ParseData() relies on the open pieces being reset here.
void TfrmReport::clearAll()
{
    // One day beyond the month, leaving space after the last sample: a 30-day month gives 0 to 31,
    // and its last half day lies at 30.
    const double end = m_month.daysInMonth() + 1;
    for (Tab &tab : m_tabs) {
        for (int r = 0; r < tab.grid->rowCount(); ++r)
            for (int c = 0; c < tab.grid->columnCount(); ++c)
                delete tab.grid->takeItem(r, c);
        // One row without items remains; addRow() recognises it as free and fills it first.
        tab.grid->setRowCount(1);
        for (int c = 0; c < kLineCharts; ++c) {
            QChart *ch = tab.views[size_t(c)]->chart();
            const QList<QAbstractSeries *> series = ch->series();
            for (qsizetype i = 0; i < series.size(); ++i) {
                if (i == 0) {
                    static_cast<QLineSeries *>(series[i])->clear();
                } else {
                    // removeSeries() gives the ownership back to the caller, so the piece has to
                    // be deleted here or it would leak.
                    ch->removeSeries(series[i]);
                    delete series[i];
                }
            }
            // Must follow the deletion, because the open piece may have been one of those just
            // deleted. The next sample then goes into the emptied first series.
            tab.current[size_t(c)] = series.isEmpty() ? nullptr : static_cast<QLineSeries *>(series.first());
            if (QCategoryAxis *x = dayAxis(ch)) {
                // The labels are a copy of the axis's list, so removing from the axis inside the
                // loop is fine.
                for (const QString &label : x->categoriesLabels())
                    x->remove(label);
                x->setRange(0, end);
            }
        }
        for (QPieSlice *slice : tab.pie->slices())
            slice->setValue(0);
        tab.views[kLineCharts]->chart()->setTitle(QString());
    }
}

// Also called directly by showEvent(). Without an open store or a booster, or when the read fails,
// the default HistoryMonth still goes to showMonth(), so the former month's data does not stay
// under the new month's name.
void TfrmReport::cboMonthChange()
{
    m_month = monthFor(cboMonth->currentIndex(), QDate::currentDate());
    HistoryMonth month;
    if (m_store && m_store->isOpen() && !m_booster.isEmpty()) {
        // An optional hook, run just before each read of the store here and in exportCsv().
        if (beforeRead)
            beforeRead();
        try {
            month = m_store->month(m_booster, m_month.year(), m_month.month());
        } catch (const ESqliteError &e) {
            qCWarning(lcReports).noquote() << "history not read:" << e.text();
        }
    }
    showMonth(month.lines, month.stateHalfDays);
}

// Replaces all that is shown. Each line is split at its first colon into code and hex text; a line
// without a colon is skipped.
void TfrmReport::showMonth(const QStringList &lines, const std::array<int, 3> &stateHalfDays)
{
    clearAll();
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        ParseData(line.left(colon), line.mid(colon + 1).trimmed());
    }
    // The counts go to the pie as they are, since the pie works out the shares itself. With a sum
    // of 0 no slice has any size, so a title says so instead.
    const int total = stateHalfDays[0] + stateHalfDays[1] + stateHalfDays[2];
    // The booster's state is one for all bands: every tab shows the same pie.
    for (Tab &tab : m_tabs) {
        const QList<QPieSlice *> slices = tab.pie->slices();
        for (int i = 0; i < 3 && i < slices.size(); ++i)
            slices[i]->setValue(stateHalfDays[size_t(i)]);
        tab.views[kLineCharts]->chart()->setTitle(total == 0 ? QStringLiteral("No data") : QString());
    }
}

// Fills the empty row left by clearAll(), otherwise adds one at the end. Column 0 gets a running
// number, and that text is what marks row 0 as taken: the first sample becomes row 0 with "1", the
// second row 1 with "2".
void TfrmReport::addRow(int t, const QString &name, const QString &time, const QString &value)
{
    QTableWidget *g = m_tabs[size_t(t)].grid;
    const QTableWidgetItem *first = g->item(0, 0);
    int row = 0;
    if (first && !first->text().isEmpty()) {
        row = g->rowCount();
        g->setRowCount(row + 1);
    }
    g->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    g->setItem(row, 1, new QTableWidgetItem(name));
    g->setItem(row, 2, new QTableWidgetItem(time));
    g->setItem(row, 3, new QTableWidgetItem(value));
}

// Returns the series that takes the next sample of this chart. A null entry means that a gap came
// before, and the result is stored as the open piece so that following samples join it.
QLineSeries *TfrmReport::openSegment(int t, int c)
{
    Tab &tab = m_tabs[size_t(t)];
    QLineSeries *&current = tab.current[size_t(c)];
    if (current)
        return current;
    QChart *ch = tab.views[size_t(c)]->chart();
    const QList<QAbstractSeries *> series = ch->series();
    auto *first = series.isEmpty() ? nullptr : static_cast<QLineSeries *>(series.first());
    // A gap before the first sample of the month leaves the first series empty; it is used here
    // rather than adding a second one beside it.
    if (first && first->count() == 0) {
        current = first;
        return current;
    }
    // A line piece after a gap: the half days between are not drawn.
    auto *piece = new QLineSeries;
    // The suffix is the number of series before this one is added, so the first extra piece of tab
    // 1, chart 2 is "LineSeries12.1".
    piece->setObjectName(QStringLiteral("LineSeries%1%2.%3").arg(t + 1).arg(c + 1).arg(series.size()));
    SeriesStyle(ch, piece);
    current = piece;
    return current;
}

// Labels a day only where a sample exists. Category end values must rise, so a label that is
// already there or does not lie beyond the last is skipped: after 1, 2 and 5, day 3 is not added.
void TfrmReport::addDayLabel(int t, int c, double x)
{
    QCategoryAxis *axis = dayAxis(m_tabs[size_t(t)].views[size_t(c)]->chart());
    if (!axis)
        return;
    const QString label = QString::number(x);
    const QStringList labels = axis->categoriesLabels();
    if (labels.contains(label) || (!labels.isEmpty() && axis->endValue(labels.last()) >= x))
        return;
    axis->append(label, x);
}

void TfrmReport::ParseData(const QString &ParameterCode, const QString &s)
{
    bool okCode = false;
    const int code = ParameterCode.toInt(&okCode, 16);
    if (!okCode)
        return;
    struct Target {
        int tab, chart;
    };
    // The same code may stand in several tabs, and each of them gets the sample. A code that is on
    // no chart is ignored.
    QList<Target> targets;
    for (int t = 0; t < kTabs; ++t)
        for (int c = 0; c < kLineCharts; ++c)
            if (ReportTabs[size_t(t)].codes[size_t(c)] == code)
                targets.append({t, c});
    if (targets.isEmpty())
        return;

    const qsizetype k = s.size() / 2; // an odd last digit is dropped
    for (qsizetype i = 0; i < k; ++i) {
        const double x = double(i + 1) / 2.0;
        const int hi = hexDigit(s[2 * i]);
        const int lo = hexDigit(s[2 * i + 1]);
        // Closes the open piece on every target chart so that no line is drawn across the gap. The
        // position still counts, because x comes from i and not from the number of samples.
        if (hi < 0 || lo < 0) {
            for (const Target &tg : targets)
                m_tabs[size_t(tg.tab)].current[size_t(tg.chart)] = nullptr;
            continue;
        }
        // Goes through an unsigned byte to a signed one, so 80 to FF become -128 to -1.
        const int y = qint8(quint8(hi * 16 + lo));
        const QString xText = QString::number(x);
        // True for full days: x = 2 gives 20 % 10 = 0, x = 1.5 gives 5. Halves are exact in a
        // double, so the truncation loses nothing.
        const bool whole = (int(10 * x) % 10) == 0;
        for (const Target &tg : targets) {
            const LineChart &lc = kChartDefs[size_t(tg.chart)];
            addRow(tg.tab, QString::fromLatin1(lc.name), xText,
                   QString::number(y) + QString::fromLatin1(lc.unit));
            openSegment(tg.tab, tg.chart)->append(x, y);
            if (whole)
                addDayLabel(tg.tab, tg.chart, x);
        }
    }
}

// Asks for the target file, suggesting a name made of the booster and the month shown; empty when
// the user cancels.
QString TfrmReport::exportPath()
{
    const QString suggested =
        QStringLiteral("Report-%1-%2.pdf").arg(m_booster, m_month.toString(QStringLiteral("yyyy-MM")));
    return QFileDialog::getSaveFileName(this, QStringLiteral("Export"), suggested,
                                        QStringLiteral("PDF (*.pdf);;CSV (*.csv)"));
}

// The suffix of the path decides the format: .csv in any letter case gives CSV, everything else
// PDF. A name without a suffix gets .pdf added.
void TfrmReport::btnExportClick()
{
    QString path = exportPath();
    if (path.isEmpty())
        return;
    const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    if (!csv && QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(".pdf");
    if (!(csv ? exportCsv(path) : exportPdf(path)))
        Dialogs::instance().error(this, QStringLiteral("Cannot write ") + path);
}

// Prints what the window holds at this moment and does not read the store. Each tab gives one page
// of charts, followed by its table on pages of its own.
bool TfrmReport::exportPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    // At 96 units per inch an A4 landscape sheet is about 1122 by 793 before margins, close to
    // screen pixels. The row height and column positions below are in these units and must change
    // with the resolution.
    writer.setResolution(96);
    writer.setTitle(QStringLiteral("Report ") + m_booster + QLatin1Char(' ') +
                    m_month.toString(QStringLiteral("yyyy-MM")));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    const QRect page = p.viewport();
    const QString heading = lblName->text() + QStringLiteral("    Month: ") + cboMonth->currentText() +
                            QLatin1Char(' ') + QString::number(m_month.year());
    // Three columns with two gaps of 10, and two rows below a heading strip of 40. The five charts
    // take five of the six places: the pie, index 4, stands in row 1, column 1.
    const QSize chartSize((page.width() - 20) / 3, (page.height() - 60) / 2);
    const int rowHeight = 18;
    for (int t = 0; t < kTabs; ++t) {
        // The writer starts with a page of its own, so only the later tabs ask for a new one.
        if (t > 0)
            writer.newPage();
        Tab &tab = m_tabs[size_t(t)];
        QFont bold = p.font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRect(0, 0, page.width(), 30), Qt::AlignLeft | Qt::AlignVCenter,
                   heading + QStringLiteral("    ") + PageControl1->tabText(t));
        p.setFont(QFont());
        for (int c = 0; c <= kLineCharts; ++c) {
            QChartView *view = tab.views[size_t(c)];
            const QSize old = view->size();
            // The view is resized for the picture and put back at once, so the chart is laid out
            // for the page and the window keeps its arrangement.
            view->resize(chartSize);
            const QPixmap pm = view->grab();
            view->resize(old);
            const QPoint at((c % 3) * (chartSize.width() + 10), 40 + (c / 3) * (chartSize.height() + 10));
            const QString caption = c == kLineCharts ? QStringLiteral("State")
                                                     : QString::fromLatin1(kChartDefs[size_t(c)].caption);
            p.drawText(QRect(at, QSize(chartSize.width(), 16)), Qt::AlignCenter, caption);
            p.drawPixmap(QRect(at + QPoint(0, 16), chartSize - QSize(0, 16)), pm);
        }
        // The table, on as many pages as it takes.
        writer.newPage();
        const int cols[5] = {0, 40, 390, 540, 690};
        const QStringList head{QString(), QStringLiteral("Name"), QStringLiteral("Time"),
                               QStringLiteral("Value")};
        int y = 0;
        // Draws four cells at the current y and moves y down one row. y is captured by reference,
        // so the page-break test below sees the new position.
        auto drawRow = [&](const QStringList &cells, bool strong) {
            QFont f;
            f.setBold(strong);
            p.setFont(f);
            for (int c = 0; c < 4; ++c)
                p.drawText(QRect(cols[c], y, cols[c + 1] - cols[c], rowHeight), Qt::AlignVCenter, cells[c]);
            y += rowHeight;
        };
        p.drawText(QRect(0, 0, page.width(), 24), Qt::AlignVCenter, PageControl1->tabText(t));
        y = 26;
        drawRow(head, true);
        for (int r = 0; r < tab.grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c) {
                // The empty row of a month without samples has no items, and blank cells are
                // printed for it.
                const QTableWidgetItem *it = tab.grid->item(r, c);
                cells.append(it ? it->text() : QString());
            }
            // Tested before the row is drawn, so no row is cut at the lower edge; the new page
            // starts with the column heads again.
            if (y + rowHeight > page.height()) {
                writer.newPage();
                y = 0;
                drawRow(head, true);
            }
            drawRow(cells, false);
        }
    }
    return p.end();
}

// Reads the single stored rows, each with its own time, instead of the half-day samples in the
// table. QSaveFile writes to a temporary file and replaces the target only in commit(), so a
// failed export leaves an existing file as it was. Without an open store or a booster the file has
// just its header line.
bool TfrmReport::exportCsv(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "booster,code,name,time,value\n";
    QList<HistoryStore::Row> rows;
    if (m_store && m_store->isOpen() && !m_booster.isEmpty()) {
        if (beforeRead)
            beforeRead();
        try {
            rows = m_store->monthRows(m_booster, m_month.year(), m_month.month());
        } catch (const ESqliteError &e) {
            qCWarning(lcReports).noquote() << "history not read:" << e.text();
            // Discards the temporary file, which already has the header line coming to it.
            file.cancelWriting();
            return false;
        }
    }
    // Tab caption and value name of the first tab that lists the code. A code on no chart gets an
    // empty name, but its row is still written.
    auto nameOf = [](quint16 code) {
        for (const ReportTab &tab : ReportTabs)
            for (int c = 0; c < kLineCharts; ++c)
                if (tab.codes[size_t(c)] == code)
                    return QString::fromLatin1(tab.caption) + QLatin1Char(' ') +
                           QString::fromLatin1(kChartDefs[size_t(c)].name);
        return QString();
    };
    for (const HistoryStore::Row &r : rows) {
        // The code is padded to four upper-case hex digits, so 0x2a is written as 002A. The time
        // is local time.
        out << csvField(m_booster) << ','
            << QStringLiteral("%1").arg(r.code, 4, 16, QLatin1Char('0')).toUpper() << ','
            << csvField(nameOf(r.code)) << ','
            << QDateTime::fromSecsSinceEpoch(r.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ','
            << r.value << '\n';
    }
    // The stream keeps text in its own buffer, so it must be emptied before commit() closes the
    // file, or the last rows would be missing.
    out.flush();
    return file.commit();
}
