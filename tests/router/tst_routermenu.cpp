// The main window's way to the router page window: hidden entries that diagnostic mode shows.

#include "Catalog.h"
#include "IMainHost.h"
#include "Named.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "TestRegistry.h"
#include "TfrmMain.h"
#include "TfrmRouterOperate.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

namespace
{

struct DefaultsHost : IMainHost {
    QString readSetting(const QString &, const QString &def) const override { return def; }
    void writeSetting(const QString &, const QString &) override {}
    QString loginServerAddress() const override { return {}; }
    QString loginComPort() const override { return {}; }
};

} // namespace

class TestRouterMenu : public QObject
{
    Q_OBJECT
    const Catalog m_catalog; // empty: nothing here reads catalog names

    RecordingDialogs dialogs;
    DefaultsHost host;

private slots:
    void init() { Dialogs::setInstance(&dialogs); }
    void cleanup() { Dialogs::setInstance(nullptr); }

    void diagnosticModeShowsTheEntries()
    {
        SessionState session;
        TfrmMain w(session, m_catalog);
        w.setHost(&host);
        w.show();
        w.arrangeMenus();
        emit named<QMenu>(w, "miTool")->aboutToShow();
        QVERIFY(!named<QAction>(w, "miRouter")->isVisible());
        QVERIFY(!named<QAction>(w, "miReport")->isVisible());

        QTest::mouseDClick(named<QFrame>(w, "Panel3"), Qt::LeftButton);
        QVERIFY(session.DictateTest);
        // Opened from the menu bar, as the operator does.
        const QRect tools = w.menuBar()->actionGeometry(named<QMenu>(w, "miTool")->menuAction());
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, tools.center());
        QTRY_VERIFY(named<QMenu>(w, "miTool")->isVisible());
        QVERIFY(named<QAction>(w, "miRouter")->isVisible());
        QVERIFY(named<QMenu>(w, "miTool")->actionGeometry(named<QAction>(w, "miRouter")).height() > 0);
        named<QMenu>(w, "miTool")->hide();
        QCOMPARE(named<QAction>(w, "miRouter")->text(), QStringLiteral("Router Operate"));
        // The tree's menu decides its entries first; diagnostic mode adds the report after that.
        w.PopupMenu1Popup();
        emit named<QMenu>(w, "PopupMenu1")->aboutToShow();
        QVERIFY(named<QAction>(w, "miReport")->isVisible());

        QTest::mouseDClick(named<QFrame>(w, "Panel3"), Qt::LeftButton);
        QVERIFY(!session.DictateTest);
        emit named<QMenu>(w, "miTool")->aboutToShow();
        QVERIFY(!named<QAction>(w, "miRouter")->isVisible());
        QVERIFY(!named<QAction>(w, "miReport")->isVisible());
    }

    void routerEntryOpensThePageWindow()
    {
        SessionState session;
        TfrmMain w(session, m_catalog);
        w.setHost(&host);
        QString shown;
        // The window is modal: look at it from inside its own event loop, then close it.
        QTimer::singleShot(0, &w, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->windowTitle();
                modal->close();
            }
        });
        named<QAction>(w, "miRouter")->trigger();
        QCOMPARE(shown, QStringLiteral("Router Operate"));
        auto *first = w.findChild<TfrmRouterOperate *>();
        QVERIFY(first);
        QTimer::singleShot(0, &w, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        named<QAction>(w, "miRouter")->trigger();
        // Made once, kept for the run.
        QCOMPARE(w.findChildren<TfrmRouterOperate *>(), QList<TfrmRouterOperate *>{first});
    }
};

TALVEX_TEST_CLASS(TestRouterMenu)
#include "tst_routermenu.moc"
