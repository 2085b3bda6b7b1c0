// The main window's way to the router page window: hidden entries that diagnostic mode shows.

#include "IMainHost.h"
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
    RecordingDialogs dialogs;
    DefaultsHost host;

private slots:
    void init()
    {
        Session = SessionState();
        Dialogs::setInstance(&dialogs);
    }
    void cleanup() { Dialogs::setInstance(nullptr); }

    void diagnosticModeShowsTheEntries()
    {
        TfrmMain w;
        w.setHost(&host);
        w.show();
        w.arrangeMenus();
        emit w.miTool->aboutToShow();
        QVERIFY(!w.miRouter->isVisible());
        QVERIFY(!w.miReport->isVisible());

        QTest::mouseDClick(w.Panel3, Qt::LeftButton);
        QVERIFY(DictateTest);
        // Opened from the menu bar, as the operator does.
        const QRect tools = w.menuBar()->actionGeometry(w.miTool->menuAction());
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {}, tools.center());
        QTRY_VERIFY(w.miTool->isVisible());
        QVERIFY(w.miRouter->isVisible());
        QVERIFY(w.miTool->actionGeometry(w.miRouter).height() > 0);
        w.miTool->hide();
        QCOMPARE(w.miRouter->text(), QStringLiteral("Router Operate"));
        // The tree's menu decides its entries first; diagnostic mode adds the report after that.
        w.PopupMenu1Popup();
        emit w.PopupMenu1->aboutToShow();
        QVERIFY(w.miReport->isVisible());

        QTest::mouseDClick(w.Panel3, Qt::LeftButton);
        QVERIFY(!DictateTest);
        emit w.miTool->aboutToShow();
        QVERIFY(!w.miRouter->isVisible());
        QVERIFY(!w.miReport->isVisible());
    }

    void routerEntryOpensThePageWindow()
    {
        TfrmMain w;
        w.setHost(&host);
        QString shown;
        // The window is modal: look at it from inside its own event loop, then close it.
        QTimer::singleShot(0, &w, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->windowTitle();
                modal->close();
            }
        });
        w.miRouter->trigger();
        QCOMPARE(shown, QStringLiteral("Router Operate"));
        QVERIFY(w.frmRouterOperate);
        TfrmRouterOperate *first = w.frmRouterOperate;
        QTimer::singleShot(0, &w, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        w.miRouter->trigger();
        // Made once, kept for the run.
        QCOMPARE(w.frmRouterOperate, first);
    }
};

TALVEX_TEST_CLASS(TestRouterMenu)
#include "tst_routermenu.moc"
