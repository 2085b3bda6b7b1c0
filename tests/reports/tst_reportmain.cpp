// The report as the main window offers it: the history file named by the settings, the tree
// menu's entry for a booster with recorded values, and the window opened for that booster.
#include "Catalog.h"
#include "EquipmentTree.h"
#include "HistoryStore.h"
#include "IMainHost.h"
#include "Named.h"
#include "PublicU.h"
#include "TestRegistry.h"
#include "TfrmMain.h"
#include "TfrmReport.h"

#include <QAction>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{
// Answers from the table the test fills; a key that is not in it gives back the caller's default,
// so only the keys set below differ from the defaults.
struct Host : IMainHost {
    QHash<QString, QString> settings;
    QString readSetting(const QString &key, const QString &def) const override
    {
        return settings.value(key, def);
    }
};

// Server messages are dropped: there is no server here.
class QuietMain : public TfrmMain
{
public:
    using TfrmMain::TfrmMain;
    void SendServerText(const QString &) override {}
};

// The index is persistent because adding the second booster changes the model after the first
// index was taken. The online state is set by code, not by node.
QPersistentModelIndex booster(TfrmMain &w, const QString &name, const QString &code)
{
    const QPersistentModelIndex node = w.fleet().addBooster({}, -1, name, code, "01", "Somewhere");
    w.fleet().setOnline(code, true);
    return node;
}
} // namespace

class TestReportFromMain : public QObject
{
    Q_OBJECT
    const Catalog m_catalog; // empty: nothing here reads catalog names

private slots:
    void entryAndWindow();
};

void TestReportFromMain::entryAndWindow()
{
    SessionState session;
    QTemporaryDir dir;
    const QString path = dir.filePath("named.db");
    {
        // The inner scope ends this store before the main window opens the same path.
        HistoryStore store;
        store.open(path);
        // 06:00 on the first of the current month falls in the first half day, so the single
        // sample is expected at x = 0.5 with y = -44.
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        store.write(
            {"Q1", QDateTime(first, QTime(6, 0)).toSecsSinceEpoch(), {{0x0542, -44}}, AlarmState::Normal});
    }
    Host host;
    host.settings["HistoryFile"] = path;
    host.settings["HistorySampleMinutes"] = "0";
    QuietMain w(session, m_catalog);
    w.setHost(&host);
    session.RemoteMode = true;
    session.OperateUserName = "demo";
    // The session starts once the login window has closed.
    emit w.showLoginRequested();
    QTRY_VERIFY(w.history() != nullptr);

    const QPersistentModelIndex withHistory = booster(w, "Hall", "Q1");
    const QPersistentModelIndex without = booster(w, "Yard", "Q2");
    // The entry is hidden by hand before each aboutToShow, so a visible one must come from the
    // menu's handler and not from the pass before. Emitting the signal runs that handler without
    // opening the popup.
    for (auto [node, offered] : {std::pair{without, false}, std::pair{withHistory, true}}) {
        w.treeView()->setCurrentNode(node);
        named<QAction>(w, "miReport")->setVisible(false);
        emit named<QMenu>(w, "PopupMenu1")->aboutToShow();
        QCOMPARE(named<QAction>(w, "miReport")->isVisible(), offered);
    }

    session.OperateEquipmentCode = "Q1";
    session.OperateEquipmentName = "Hall";
    bool shown = false;
    QString name;
    QList<QPointF> points;
    // Queued before the trigger, which has to run the window's events before it returns: the timer
    // fires while the report is up, copies what is to be checked and closes it. A failed QVERIFY
    // in here leaves just the lambda; shown then stays false and the check after the trigger fails
    // too.
    QTimer::singleShot(0, &w, [&] {
        auto *report = w.findChild<TfrmReport *>();
        QVERIFY(report);
        shown = report->isVisible();
        name = report->lblName->text();
        points = report->lineSegments(1, 1).value(0)->points();
        report->reject();
    });
    named<QAction>(w, "miReport")->trigger();
    QVERIFY(shown);
    QCOMPARE(name, QString("User Name:demo    Booster:Hall"));
    QCOMPARE(points, (QList<QPointF>{{0.5, -44}}));
}

TALVEX_TEST_CLASS(TestReportFromMain)
#include "tst_reportmain.moc"
