// The pages wired to a real main window: page area, refresh through the dispatch to the server
// text, answers to the page in front or to the test panel, and the tree node's class suffix.

#include "tst_Pages.h"

#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PageController.h"
#include "PageState.h"
#include "ParameterCollect.h"
#include "ReplyCache.h"
#include "RoundLamp.h"
#include "ServerLink.h"
#include "TestParamPanel.h"
#include "TestSupport.h"
#include "TfrmMain.h"
#include "ValueDisplay.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace
{

// Records the server messages instead of sending them.
class RecordingMain : public TfrmMain
{
public:
    using TfrmMain::TfrmMain;
    QStringList sent;
    void SendServerText(const QString &text) override { sent << text; }
};

// The booster "Lobby" (code A100) of the given type as the selected one.
BoosterSelection SelectLobby(SessionState &session, const QString &type, const QString &address = {})
{
    session.OperateEquipmentCode = "A100";
    session.OperateEquipmentName = "Lobby";
    session.OperateEquipmentType = type;
    BoosterSelection booster;
    booster.Code = "A100";
    booster.Name = "Lobby";
    booster.Type = type;
    booster.Address = address;
    booster.Online = true;
    return booster;
}

} // namespace

void PageControllerTest::initTestCase()
{
    m_catalog = ShippedCatalog();
}

void PageControllerTest::pagesInMainWindow()
{
    SessionState session;
    TfrmMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    QCOMPARE(main.typeFormCount(), 0);
    emit main.pageWindow().loadTypeFormRequested();
    QCOMPARE(main.typeFormCount(), 20);
    for (DevicePage *page : pages.registry().lstTypeForm) {
        QCOMPARE(page->pnParam1->parentWidget(), named<QFrame>(main, "pnParam1"));
        QVERIFY(page->pnParam1->isHidden());
    }
    QVERIFY(named<QFrame>(main, "pnParam2")->findChild<QPushButton *>("btnQueryParam"));
    QVERIFY(named<QFrame>(main, "pnParam2")->findChild<QLineEdit *>("edtParameterCode"));
    // A shown page fills the page area.
    main.resize(1400, 900);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    pages.flows().OnComEquipmentWin("11", "N-1");
    DevicePage *page = pages.registry().page(16);
    QVERIFY(!page->pnParam1->isHidden());
    QTRY_COMPARE(page->pnParam1->size(), named<QFrame>(main, "pnParam1")->size());
    QCOMPARE(main.siteHeading(), QString("   Type: Stratt8   Norvane ID Code: N-1"));
}

void PageControllerTest::pageAreaScrollsWidePages()
{
    SessionState session;
    TfrmMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    main.resize(900, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    named<QFrame>(main, "pnSite")->show(); // as after a login
    QScrollBar *bar = named<QScrollArea>(main, "sbPageArea")->horizontalScrollBar();

    // A flat page placed by hand is wider than this window: the page area scrolls it.
    pages.flows().OnComEquipmentWin("08", "N-2");
    DevicePage *flat = pages.registry().page(7); // entry N-1 holds type N
    QVERIFY(!flat->pnParam1->isHidden());
    QTRY_VERIFY(bar->maximum() > 0);

    // Laid out for what it shows: a closed offset column takes no room, an open one does.
    pages.flows().OnComEquipmentWin("07", "N-4");
    DevicePage *corva7 = pages.registry().page(6);
    QVERIFY(corva7->pnPowerOffset->isHidden());
    const QRect offset = corva7->pnPowerOffset->geometry();
    const int closed = named<QFrame>(main, "pnParam1")->minimumWidth();
    QVERIFY(closed > 0 && closed < offset.right());
    QVERIFY(corva7->Label74->geometry().right() < closed); // the toggle stays in reach
    corva7->Label74DblClick();
    QVERIFY(!corva7->pnPowerOffset->isHidden());
    QVERIFY(named<QFrame>(main, "pnParam1")->minimumWidth() > offset.right());
    QVERIFY(corva7->Label74->x() > offset.right());
    corva7->Label74DblClick();
    QCOMPARE(named<QFrame>(main, "pnParam1")->minimumWidth(), closed);

    // A grid page scrolls its own rows and fills the area: no outer scrolling.
    pages.flows().OnComEquipmentWin("01", "N-3");
    QVERIFY(!pages.registry().page(0)->pnParam1->isHidden());
    QTRY_COMPARE(bar->maximum(), 0);
}

void PageControllerTest::pageButtonsStayReachable_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small window") << QSize(760, 480);
    QTest::newRow("laptop") << QSize(1280, 800);
    QTest::newRow("large") << QSize(1920, 1080);
}

void PageControllerTest::pageButtonsStayReachable()
{
    QFETCH(QSize, size);
    SessionState session;
    TfrmMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    main.resize(size);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    named<QFrame>(main, "pnSite")->show();

    for (int type = 1; type <= 20; ++type) {
        const QString hex = QString("%1").arg(type, 2, 16, QChar('0')).toUpper();
        pages.flows().OnComEquipmentWin(hex, "N-" + hex);
        QCoreApplication::processEvents();
        // Type 20 identified on the serial link shows the frequency page (entry 19).
        DevicePage *page = pages.registry().page(type - 1);
        QVERIFY2(!page->pnParam1->isHidden(), qPrintable(hex));
        for (QPushButton *b : {page->btnQuery2, page->btnSet2}) {
            QVERIFY2(b->isVisible(), qPrintable(hex + " " + b->objectName()));
            // Outside the scrolled area and inside the window, whatever its size.
            QVERIFY(!named<QScrollArea>(main, "sbPageArea")->isAncestorOf(b));
            const QRect at(b->mapTo(&main, QPoint(0, 0)), b->size());
            QVERIFY2(main.rect().contains(at), qPrintable(hex + " " + b->objectName()));
        }
        // Only the page in front shows its buttons.
        int shown = 0;
        for (QPushButton *b : named<QFrame>(main, "pnPageButtons")->findChildren<QPushButton *>("btnQuery2"))
            shown += b->isVisible();
        QCOMPARE(shown, 1);
    }

    // The page area takes the window's height: it ends where the button bar starts.
    const int areaBottom = named<QScrollArea>(main, "sbPageArea")
                               ->mapTo(&main, QPoint(0, named<QScrollArea>(main, "sbPageArea")->height()))
                               .y();
    QVERIFY(qAbs(areaBottom - named<QFrame>(main, "pnPageButtons")->mapTo(&main, QPoint(0, 0)).y()) <= 2);
    QVERIFY(named<QFrame>(main, "pnPageButtons")
                ->mapTo(&main, QPoint(0, named<QFrame>(main, "pnPageButtons")->height()))
                .y() <= main.statusBar()->mapTo(&main, QPoint(0, 0)).y());
}

void PageControllerTest::refreshReachesTheServer()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    QStringList &texts = main.sent;
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    emit main.pageWindow().boosterSelected(SelectLobby(session, "03", "Hall 2"));
    QCOMPARE(texts.size(), 1);
    QString dictate;
    EParameterSum(m_catalog, pages.registry().page(2)->pnParam1, dictate);
    QVERIFY(dictate.startsWith("04740400"));
    QCOMPARE(texts[0], "*01A100@02" + dictate + "#Lobby*");
    QVERIFY(named<QTimer>(main, "timIntervalClick")->isActive());
    QVERIFY(named<QTimer>(main, "timRepeatQuery")->isActive());
    // The click guard holds back a second refresh.
    pages.registry().page(2)->btnQuery2->click();
    QCOMPARE(texts.size(), 1);
    named<QTimer>(main, "timIntervalClick")->stop();
    pages.registry().page(2)->component<QLineEdit>("edt0474")->setText("6");
    pages.registry().page(2)->btnSet2->click();
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1], QString("*01A100@0304740406#Lobby*"));
}

void PageControllerTest::editedInfoStaysInTheHeading()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    emit main.pageWindow().boosterSelected(SelectLobby(session, "03", "Hall 2"));
    emit main.pageWindow().equipmentInfoChanged("03", "New's Name", "Dock 4, bay 3");
    const QString edited =
        PageFlows::TypeHeading(m_catalog, "03") + "   Name: New's Name   Address: Dock 4, bay 3";
    QCOMPARE(main.siteHeading(), edited);
    // A note added later rebuilds the heading from the edited text, not the one of the selection.
    pages.flows().NoAnswer("A100");
    QVERIFY2(main.siteHeading().startsWith(edited + "   No answer from the booster since "),
             qPrintable(main.siteHeading()));
}

void PageControllerTest::replayAgeFollowsAutomaticRefresh()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    QStringList &texts = main.sent;
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    SelectLobby(session, "03");
    const QDateTime received(QDate(2024, 5, 6), QTime(7, 8, 9));
    QDateTime now;
    ReplyCache &cache = main.deviceDispatch().lstHistoryQueryPack;
    cache.setClock([&now] { return now; });
    // True when selecting the booster asked it, false when its cached answer was shown.
    auto queriedAfter = [&](int ageS) {
        cache.clear();
        now = received;
        cache.append("A100#", "04740407");
        now = received.addSecs(ageS);
        texts.clear();
        named<QTimer>(main, "timIntervalClick")->stop();
        pages.flows().BoosterSelected("A100", "Lobby", "03", "Hall 2", "", true);
        return texts.size() == 1 && texts[0].startsWith("*01A100@02");
    };
    named<QTimer>(main, "timRepeatQuery")->setInterval(10000);
    QAction *open = named<QAction>(main, "miOpenQuery");
    QVERIFY(open && !open->isChecked());
    QVERIFY(!queriedAfter(30)); // automatic refresh off: a minute counts, not its interval
    QCOMPARE(pages.registry().page(2)->component<QLineEdit>("edt0474")->text(), QString("7"));
    QVERIFY(queriedAfter(61));
    open->setChecked(true);
    QVERIFY(!queriedAfter(9));
    QVERIFY(queriedAfter(11));
}

void PageControllerTest::answersAndTestPanel()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    session.OperateEquipmentCode = "A100";
    session.OperateEquipmentType = "03";
    pages.flows().BoosterSelected("A100", "Lobby", "03", "Hall 2", "", false);
    DevicePage *page = pages.registry().page(2);
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"0474", "7"}, {"0170", "1", 0, "bad"}}));
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("7"));
    // The test panel takes answers while it shows; the page does not change meanwhile.
    named<QAction>(main, "miTestParameter")->trigger();
    QVERIFY(!named<QFrame>(main, "pnParam2")->isHidden());
    QVERIFY(named<QFrame>(main, "pnParam1")->isHidden());
    TestParamPanel *panel = pages.testPanel();
    panel->edtParameterCode->setText("0474");
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"0474", "9"}}));
    QCOMPARE(panel->lblQueryValue->text(), QString("9  "));
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("7"));
    panel->SpeedButton1->click();
    QVERIFY(named<QFrame>(main, "pnParam2")->isHidden());
    QVERIFY(!named<QFrame>(main, "pnParam1")->isHidden());
    // The repeat tick and the answer to a set's last piece refresh the page in front.
    main.sent.clear();
    emit main.pageWindow().refreshShowingPageRequested();
    QCOMPARE(main.sent.size(), 1);
    QVERIFY(main.sent[0].startsWith("*01A100@02"));
    // The blink walks the page in front: red and yellow lamps follow the phase, green stay.
    main.deviceDispatch().OnRecQueryPack("A100",
                                         makeItems({{"0374", "  Alert", 1}, {"0370", "  Normal", 0}}));
    auto *red = page->component<RoundLamp>("shp0374");
    auto *green = page->component<RoundLamp>("shp0370");
    emit main.pageWindow().alarmFlash(false);
    QVERIFY(red->isHidden());
    QVERIFY(!green->isHidden());
    emit main.pageWindow().alarmFlash(true);
    QVERIFY(!red->isHidden());
    // The link lost: every page's buttons and the test panel's go off.
    emit main.pageWindow().showOffline();
    QVERIFY(!page->btnQuery2->isEnabled());
    QVERIFY(!panel->btnQueryParam->isEnabled());
    // The hidden restart item appears after six double-clicks and hides again when chosen.
    QAction *restart = named<QAction>(main, "miRestartComputer");
    QVERIFY(restart && !restart->isVisible());
    for (int i = 0; i < 6; ++i)
        panel->lblShowRestartDblClick();
    QVERIFY(restart->isVisible());
    restart->trigger();
    QVERIFY(!restart->isVisible());
}

void PageControllerTest::pageStates()
{
    SessionState session;
    const int waitDelay = PageState::WaitingNoteDelayMs;
    const int answerTimeout = DeviceDispatch::AnswerTimeoutMs;
    const auto restore = qScopeGuard([=] {
        PageState::WaitingNoteDelayMs = waitDelay;
        DeviceDispatch::AnswerTimeoutMs = answerTimeout;
    });
    PageState::WaitingNoteDelayMs = 20;
    DeviceDispatch::AnswerTimeoutMs = 150;
    RecordingMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    DevicePage *page = pages.registry().page(2);
    const QString heading = PageFlows::TypeHeading(m_catalog, "03") + "   Name: Lobby   Address: Hall 2";
    const auto noteIs = [&](const QString &start) { return main.siteHeading().startsWith(heading + start); };

    // Selected on line with nothing cached: the refresh goes out, the heading says it waits, and
    // then that nothing came.
    emit main.pageWindow().boosterSelected(SelectLobby(session, "03", "Hall 2"));
    session.OperateInstallAddress = "Hall 2"; // as the main window's selection leaves it
    QCOMPARE(main.sent.size(), 1);
    QTRY_VERIFY2(noteIs("   Waiting for the booster's answer\u2026"), qPrintable(main.siteHeading()));
    QTRY_VERIFY2(noteIs("   No answer from the booster since "), qPrintable(main.siteHeading()));
    QCOMPARE(pages.flows().pageState().state(), PageState::State::NoAnswer);

    // The answer makes the values current.
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"0474", "7"}, {"0374", "Alert", 1}}));
    QVERIFY2(noteIs("   Values of "), qPrintable(main.siteHeading()));
    auto *lamp = page->component<RoundLamp>("shp0374");
    QCOMPARE(lamp->brushColor(), QColor(Qt::red));

    // The site states report it off line: the values stay, greyed, and the heading says so.
    SelectedSiteItem item;
    item.Code = "A100";
    item.Type = "03";
    item.NodeType = "03";
    item.NodeImage = imgOnline;
    item.Online = false;
    emit main.pageWindow().selectedSiteState(item);
    QVERIFY2(noteIs("   Off line since "), qPrintable(main.siteHeading()));
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("7"));
    QCOMPARE(lamp->brushColor(), QColor(0xA0, 0xA0, 0xA0));
    QCOMPARE(fontColour(page->component("edt0474")), FontColour::Grey);
    QVERIFY(!page->btnQuery2->isEnabled());

    // Back on line (its node still off line): asked again at once.
    named<QTimer>(main, "timIntervalClick")->stop();
    item.Online = true;
    item.NodeImage = imgOffline;
    pages.selectedSiteState(item.Type, item.Online, item.NodeType, item.NodeImage == imgOnline);
    QCOMPARE(main.sent.size(), 2);
    QCOMPARE(pages.flows().pageState().state(), PageState::State::Waiting);
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"0474", "8"}}));
    QVERIFY2(noteIs("   Values of "), qPrintable(main.siteHeading()));

    // The server link drops: not current, and a silence after it changes nothing.
    emit main.serverLink().connectionDropped();
    QVERIFY2(noteIs("   Not current since "), qPrintable(main.siteHeading()));
    emit main.deviceDispatch().noAnswer("A100", "02");
    QVERIFY2(noteIs("   Not current since "), qPrintable(main.siteHeading()));
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("8"));
}

void PageControllerTest::type20NodeSuffix()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    PageController pages(session, m_catalog);
    pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
    emit main.pageWindow().loadTypeFormRequested();
    const QPersistentModelIndex node = main.fleet().addBooster({}, -1, "Lobby", "A100", "14", "Hall 2");
    main.treeView()->setCurrentNode(node);
    session.OperateEquipmentCode = "A100";
    session.OperateEquipmentType = "14";
    pages.registry().hideAll();
    pages.showPageRoot(pages.registry().page(19)->pnParam1);
    // RF Type 01 on the ClassA page: the ClassB page shows the whole answer, the node remembers.
    main.deviceDispatch().OnRecQueryPack(
        "A100", makeItems({{"0470", "5"}, {"031F", "ClassB", 0, "", "01"}, {"0309", "x", 0, "err"}}));
    QVERIFY(!pages.registry().page(15)->pnParam1->isHidden());
    QVERIFY(pages.registry().page(19)->pnParam1->isHidden());
    QCOMPARE(node.data(FleetModel::NodeDataRole).toString(), QString("A100@14Hall 2*01"));
    QCOMPARE(pages.registry().page(15)->component<QLineEdit>("edt0470")->text(), QString("5"));
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"031F", "ClassA", 0, "", "00"}}));
    QCOMPARE(node.data(FleetModel::NodeDataRole).toString(), QString("A100@14Hall 2*00"));
    QVERIFY(!pages.registry().page(19)->pnParam1->isHidden());
}

void PageControllerTest::mainWindowOutlivesPages()
{
    SessionState session;
    RecordingMain main(session, m_catalog);
    {
        PageController pages(session, m_catalog);
        pages.attach(main.pageWindow(), main.serverLink(), main.deviceDispatch());
        emit main.pageWindow().loadTypeFormRequested();
    }
    // What the main window hands on now reaches nobody: nothing is asked of the booster.
    emit main.pageWindow().boosterSelected(SelectLobby(session, "03"));
    emit main.pageWindow().queryPageRequested(2);
    emit main.pageWindow().setPageRequested(2);
    emit main.pageWindow().refreshShowingPageRequested();
    emit main.pageWindow().alarmFlash(false);
    emit main.pageWindow().showOffline();
    main.deviceDispatch().OnRecQueryPack("A100", makeItems({{"0474", "7"}}));
    QVERIFY(main.sent.isEmpty());
}
