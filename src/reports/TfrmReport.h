#pragma once
// The monthly report: four measured values of the selected booster per band tab as lines over
// the month, the state pie and a table of the samples, from the local history.

#include <QDate>
#include <QDialog>
#include <array>
#include <functional>

class HistoryStore;
struct SessionState;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QPieSeries;
QT_END_NAMESPACE

class TfrmReport : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTabs = 5;
    static constexpr int kLineCharts = 4;
    // A line of this many points or fewer also marks its points: one point alone draws no line,
    // and a few draw only a stub.
    static constexpr int kMarkedPoints = 4;

    // session: the user and booster the report is for; it outlives the window.
    explicit TfrmReport(const SessionState &session, QWidget *parent = nullptr);
    ~TfrmReport() override;

    // Where the month data come from; not owned, nullptr: every month is empty.
    void setHistory(HistoryStore *store) { m_store = store; }
    // Called before every read of the store, so answers the recorder still holds are in it.
    std::function<void()> beforeRead;
    // The booster the month data are read for (the selected booster when the window opens).
    void setBooster(const QString &equipmentCode) { m_booster = equipmentCode; }
    QString booster() const { return m_booster; }

    QLabel *lblName = nullptr;
    QComboBox *cboMonth = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QPushButton *btnExport = nullptr;

    // tab 1..5; chart 1..4 line charts, 5 the state chart.
    QChartView *chartView(int tab, int chart) const;
    QChart *chart(int tab, int chart) const;
    // The first line series (LineSeriesNM) and, after gaps, the further pieces of the line.
    QList<QLineSeries *> lineSegments(int tab, int chart) const;
    QPieSeries *pie(int tab) const;
    QTableWidget *grid(int tab) const;

    // The newest month of that index (0 = January) that has begun by today.
    static QDate monthFor(int monthIndex, const QDate &today);
    QDate shownMonth() const { return m_month; }

    // Sets lblName from the session values.
    void ReportWindowTextDisplay();
    // Clears tables and series and fills them with the chosen month of the booster.
    void cboMonthChange();
    // The same from month lines ("code:samples") and the half days in each state.
    void showMonth(const QStringList &lines, const std::array<int, 3> &stateHalfDays);
    // Adds one parameter's samples (two hex digits per half day; a pair that is not hex is a
    // half day without a sample and breaks the line) to every tab charting the code.
    void ParseData(const QString &ParameterCode, const QString &s);

    // Also keeps the point markers on while the series holds kMarkedPoints points or fewer.
    static void SeriesStyle(QChart *chart, QLineSeries *series);
    static void PieSeriesStyle(QChart *chart, QPieSeries *series);

    // The shown month: every tab's charts and table as PDF; the samples as CSV
    // (booster, code, name, time, value). False when the file cannot be written.
    bool exportPdf(const QString &path);
    bool exportCsv(const QString &path);

    static const QStringList &monthNames();
    static const QStringList &stateNames(); // "Normal", "Alert", "Oscillation"

protected:
    void showEvent(QShowEvent *event) override;
    // The export file chosen by the operator; empty: cancelled. Tests override it.
    virtual QString exportPath();

private:
    const SessionState &m_session;
    void btnExportClick();
    void clearAll();
    void addRow(int tab, const QString &name, const QString &time, const QString &value);
    QLineSeries *openSegment(int tab, int chart);
    void addDayLabel(int tab, int chart, double x);

    struct Tab {
        std::array<QChartView *, kLineCharts + 1> views{};
        std::array<QLineSeries *, kLineCharts> current{}; // segment taking new points
        QPieSeries *pie = nullptr;
        QTableWidget *grid = nullptr;
    };
    std::array<Tab, kTabs> m_tabs;
    HistoryStore *m_store = nullptr;
    QString m_booster;
    QDate m_month;
};
