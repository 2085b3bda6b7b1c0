/*
 * Drives the main window through the fixture's fake host, dialogs and session, and checks what a
 * user would see: panels, menu entries, captions, status text, log lines and the frames sent. Qt
 * Test calls init and cleanup around each test and each data row, so a test starts from the
 * fixture's fresh window and may change session fields freely. A test typically sets session state
 * or connects to a window signal that stands for a dialog, then shows the window or calls a
 * handler, and reads widgets back by object name. Names are therefore part of the contract:
 * renaming a widget or action in the window breaks these lookups.
 */
#include "IPageWindow.h"
#include "FrameCodec.h"
#include "MainFixture.h"
#include "Named.h"
#include "ServerLink.h"
#include "TfrmResolve.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The fixture f is shared by the slots and holds the window, session, catalog, host and dialog
// fakes as well as the list of sent frames. The two helpers above the slots read state only.
class TestWindow : public QObject
{
    Q_OBJECT
    MainFixture f;

    // Takes the colour of the first text fragment in the given log line, counted from 0. This is
    // enough because the tests expect one colour per line. A fragment without a foreground brush
    // reads as black, Qt's default brush colour.
    QColor blockColour(int block)
    {
        const QTextBlock b = named<QTextEdit>(*f.w, "mmoCommInfo")->document()->findBlockByNumber(block);
        return b.begin().fragment().charFormat().foreground().color();
    }
    // Returns object names in menu order, so comparisons check the order of entries as well as
    // their visibility. It tests each action's own flag, which works without opening the menu. A
    // submenu appears under the name of its menu action.
    QStringList visibleItems(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                out << a->objectName();
        return out;
    }

private slots:
    void init() { f.fresh(); }
    void cleanup() { f.release(); }

    // Builds a second window on the fixture's session, because the session values must be spoiled
    // before the constructor runs. Finding 500 and "00" afterwards proves that construction sets
    // them rather than keeping what was there.
    void creation()
    {
        f.session->MaxPackageLen = 77;
        f.session->OperateEquipmentType = QStringLiteral("05");
        TfrmMain w(*f.session, f.catalog);
        QCOMPARE(f.session->MaxPackageLen, 500);
        QCOMPARE(f.session->OperateEquipmentType, QStringLiteral("00"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Talvex网管客户端"));
        // Construction alone must start no timer; the intervals below are checked while the timers
        // are still idle.
        for (QTimer *t : {named<QTimer>(w, "timRepeatQuery"), named<QTimer>(w, "timAlarmFlash"),
                          named<QTimer>(w, "timIntervalClick"), w.serverLink().timRecPackage,
                          w.serverLink().timKeepConnect, w.serverLink().timTryConnect})
            QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
        QCOMPARE(named<QTimer>(w, "timRepeatQuery")->interval(), 60000);
        QCOMPARE(named<QTimer>(w, "timIntervalClick")->interval(), 1500);
        // Uses isHidden, not isVisible: this window is never shown, so isVisible would be false
        // for every panel, including pnParam1, which must not be hidden.
        QVERIFY(named<QFrame>(w, "pnSite")->isHidden());
        QVERIFY(named<QFrame>(w, "Panel4")->isHidden());
        QVERIFY(named<QFrame>(w, "pnSendRecHint")->isHidden());
        QVERIFY(named<QFrame>(w, "pnParam2")->isHidden());
        QVERIFY(!named<QFrame>(w, "pnParam1")->isHidden());
        QCOMPARE(named<QLabel>(w, "pnEquipmenAddress")->height(), 32);
        for (QAction *a :
             {named<QAction>(w, "miTestParameter2"), named<QMenu>(w, "miRegisterOperate")->menuAction(),
              named<QAction>(w, "miEquipmentRecycle"), named<QAction>(w, "miRouter"),
              named<QAction>(w, "miSetEquipmentProperty"), named<QAction>(w, "miRestartComputer"),
              named<QAction>(w, "miIntervalTime"), named<QAction>(w, "miReport")})
            QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
        // Lists every action of the menu whether visible or not, so the fixed order of all eleven
        // entries is pinned here. Other tests filter the same order through visibleItems.
        QStringList tools;
        for (QAction *a : named<QMenu>(w, "miTool")->actions())
            tools << a->objectName();
        QCOMPARE(tools, (QStringList{"miTestParameter2", "miRegisterOperate", "miEquipmentRecycle",
                                     "miRepeatQuery", "miAlarmFlash", "miRouter", "miChangeUser",
                                     "miSetEquipmentProperty", "miRestartComputer", "miAlarms", "miExit"}));
        QCOMPARE(controlTag(named<QAction>(w, "miMoveUp")), 1);
        QCOMPARE(controlTag(named<QAction>(w, "miMoveDown")), 2);
        QCOMPARE(controlTag(w.findChild<QPushButton *>("btnCreateFolder")), 1);
    }

    // Each row pairs an action's object name with the caption expected after
    // MainWindowTextDisplay. Menus such as miTool are looked up as actions too, so their menu
    // actions must carry the same name.
    void windowTexts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("tools") << "miTool"
                               << "Tools";
        QTest::newRow("recycle") << "miEquipmentRecycle"
                                 << "Booster Recycle Bin";
        QTest::newRow("recycle 2") << "miEquipmentRecycle2"
                                   << "Booster Recycle Bin";
        QTest::newRow("analyse") << "miCommResolverPack"
                                 << "Agreements Analyzing";
        QTest::newRow("clear") << "miCommClearInfo"
                               << "Clear Information";
        QTest::newRow("accounts") << "miRegisterOperate"
                                  << "Accounts";
        QTest::newRow("modify") << "miModifyPassword"
                                << "Modify User Information";
        QTest::newRow("repeat") << "miRepeatQuery"
                                << "Automatic Refresh";
        QTest::newRow("flash") << "miAlarmFlash"
                               << "Alarm Status Flashing";
        QTest::newRow("into") << "miIntoFolder"
                              << "Move into Folder";
        QTest::newRow("exit") << "miExit"
                              << "Exit";
        QTest::newRow("designed open") << "miOpenQuery"
                                       << "Open";
        QTest::newRow("designed change user") << "miChangeUser"
                                              << "Change User";
    }

    void windowTexts()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        f.session->SoftWareVerNumber = QStringLiteral("V2.3");
        // The button is added after the window was built, so MainWindowTextDisplay must look it up
        // when called in order to caption it "Query". The parent panel owns it.
        auto *testPanelQuery = new QPushButton(named<QFrame>(*f.w, "pnParam2"));
        testPanelQuery->setObjectName(QStringLiteral("btnQueryParam"));
        f.w->MainWindowTextDisplay();
        // The version is appended in brackets to the window title only; the session's
        // ApplicationTitle stays without it.
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Norvane Remote Monitoring and Control System(V2.3)"));
        QCOMPARE(f.session->ApplicationTitle, QStringLiteral("Norvane Remote Monitoring and Control System"));
        // By object name, as the accessibility tree finds it.
        const QAction *entry = f.w->findChild<QAction *>(item);
        QVERIFY(entry);
        QCOMPARE(entry->text(), caption);
        QCOMPARE(testPanelQuery->text(), QStringLiteral("Query"));
    }

    // Follows an ordinary remote account from the first show through a refused and then an
    // accepted change of user.
    void showRemoteOrdinary()
    {
        QStringList order;
        bool focus = false;
        // Declared after order and focus, so it is destroyed before them and no connected lambda
        // can touch a dead local.
        QObject receiver; // its connections end with this test
        connect(&f.w->pageWindow(), &IPageWindow::loadTypeFormRequested, &receiver, [&] { order << "pages"; });
        // Stands in for the login dialog. The slot runs directly inside show(), so the user name
        // is set by the time the window builds its status text and its first frame.
        connect(f.w.get(), &TfrmMain::showLoginRequested, &receiver, [&] {
            order << "login";
            f.session->OperateUserName = QStringLiteral("demo");
        });
        f.host.serverAddress = QStringLiteral("10.0.0.5");
        f.w->show();
        QCOMPARE(order, (QStringList{"pages", "login"}));
        QVERIFY(f.w->statusText().startsWith(
            QStringLiteral(" Server Address:10.0.0.5   UserName:demo   LoginTime:")));
        // The login time changes from run to run, so only its length is checked: exactly 19
        // characters must follow the label, and nothing after them.
        QCOMPARE(f.w->statusText().size(),
                 QStringLiteral(" Server Address:10.0.0.5   UserName:demo   LoginTime:").size() + 19);
        // Exactly one frame goes out on show, and it carries the name the login slot stored.
        QCOMPARE(f.sent, QStringList{"*10demo*"});
        QVERIFY(named<QMenu>(*f.w, "miRegisterOperate")->menuAction()->isVisible());
        QVERIFY(named<QAction>(*f.w, "miEquipmentRecycle")->isVisible());
        QVERIFY(!named<QFrame>(*f.w, "pnAddBooster")->isHidden());
        QVERIFY(!f.w->treeView()->isHidden());
        QCOMPARE(named<QTimer>(*f.w, "timIntervalClick")->interval(), 1500);
        QVERIFY(f.w->serverLink().timKeepConnect->isActive());
        QCOMPARE(named<QSplitter>(*f.w, "Splitter1")->sizes().first(), 167);

        // Showing again (Change User) registers the pages once only and logs in again.
        f.dialogs.confirmAnswers = {false};
        // The single queued answer refuses this request, so order stays at two entries and no
        // login is asked for.
        named<QAction>(*f.w, "miChangeUser")->trigger();
        QCOMPARE(order.size(), 2);
        // Connected only after the refusal, so focus reports on the accepted request alone. That
        // request finds the answer list used up and relies on the dialog fake then confirming.
        connect(f.w.get(), &TfrmMain::changeUserRequested, &receiver, [&] { focus = true; });
        // Shown by hand so that finding it hidden after the new login proves the login hid it.
        named<QFrame>(*f.w, "pnSite")->show();
        named<QAction>(*f.w, "miChangeUser")->trigger();
        QCOMPARE(f.dialogs.texts("confirm"),
                 QStringList(2, QStringLiteral("Do you want to quit of the current user and log in again?")));
        QVERIFY(focus);
        QCOMPARE(order, (QStringList{"pages", "login", "login"}));
        QVERIFY(named<QFrame>(*f.w, "pnSite")->isHidden());
        QVERIFY(!f.w->isHidden());
    }

    void showRemoteSuperUser()
    {
        // The slot captures only the test object and no locals, so the test object itself can be
        // the connection's context.
        connect(f.w.get(), &TfrmMain::showLoginRequested, this, [this] {
            f.session->SuperUser = true;
            f.session->OperateUserName = QStringLiteral("admin");
        });
        f.w->show();
        // The SuperUser flag decides the displayed name: the status says "SuperUser" although the
        // login stored "admin". The flag also changes the frame sent, which carries no user name
        // here.
        QVERIFY(f.w->statusText().contains(QStringLiteral("   UserName:SuperUser   LoginTime:")));
        QVERIFY(named<QFrame>(*f.w, "pnAddBooster")->isHidden());
        QVERIFY(!named<QAction>(*f.w, "miModifyPassword")->isVisible());
        QCOMPARE(f.sent, QStringList{"*1501*"});
    }

    // Local mode is chosen by the login slot, so the window must read RemoteMode after asking for
    // login, not before. Compared with remote mode, the tree is hidden, the site panel shows, the
    // click interval drops from 1500 to 300, and nothing is sent.
    void showLocal()
    {
        // Created disabled so that the later check proves that showing in local mode enabled it.
        auto *query = new QPushButton(named<QFrame>(*f.w, "pnParam2"));
        query->setObjectName(QStringLiteral("btnQueryParam"));
        query->setEnabled(false);
        connect(f.w.get(), &TfrmMain::showLoginRequested, this, [this] { f.session->RemoteMode = false; });
        f.host.comPort = QStringLiteral("ttyUSB0");
        f.w->show();
        QVERIFY(f.w->statusText().startsWith(QStringLiteral(" Local:ttyUSB0   LoginTime:")));
        QVERIFY(f.w->treeView()->isHidden());
        QVERIFY(!named<QFrame>(*f.w, "pnSite")->isHidden());
        QVERIFY(named<QAction>(*f.w, "miSetEquipmentProperty")->isVisible());
        QVERIFY(query->isEnabled());
        QCOMPARE(named<QTimer>(*f.w, "timIntervalClick")->interval(), 300);
        QVERIFY(!f.w->serverLink().timKeepConnect->isActive());
        QCOMPARE(named<QSplitter>(*f.w, "Splitter1")->sizes().first(), 5);
        // No connection is kept alive and no frame leaves in local mode, unlike the two remote
        // tests.
        QVERIFY(f.sent.isEmpty());
        // Diagnostic mode shows "Test Parameter" of the main menu in local mode.
        f.w->Panel3DblClick();
        QVERIFY(named<QAction>(*f.w, "miTestParameter2")->isVisible());
        f.w->Panel3DblClick();
        QVERIFY(!named<QAction>(*f.w, "miTestParameter2")->isVisible());
    }

    // Sessions one after another in one run ("remote" ordinary account, "super", "local"; "diag"
    // toggles diagnostic mode inside the session): after each, the visible entries of Tools, of
    // its Accounts submenu, and of the tree's menu as it opens with nothing selected.
    void menusPerSession_data()
    {
        // The four columns are parallel lists: entry i of tools, accounts and tree is the state
        // after step i. They must all be as long as steps, since the test indexes them with the
        // same i.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QStringList>>("tools");
        QTest::addColumn<QList<QStringList>>("accounts");
        QTest::addColumn<QList<QStringList>>("tree");

        const QStringList always{"miRepeatQuery", "miAlarmFlash", "miChangeUser", "miAlarms", "miExit"};
        const QStringList ordinary = QStringList{"miRegisterOperate", "miEquipmentRecycle"} + always;
        QStringList local = always;
        // Index 3 places the entry between miChangeUser and miAlarms, which is its position in the
        // menu; the comparison is sensitive to order.
        local.insert(3, "miSetEquipmentProperty");
        const QStringList localDiag = QStringList{"miTestParameter2"} + local;
        const QStringList pwd{"miModifyPassword"}, none;
        // The tree's menu offers miRefreshLoad only when diagnostic mode is on in an ordinary
        // remote session.
        const QStringList add{"miAddEquipment"}, addRefresh{"miAddEquipment", "miRefreshLoad"};

        QTest::newRow("ordinary, local, super, ordinary")
            << QStringList{"remote", "local", "super", "remote"}
            << QList<QStringList>{ordinary, local, always, ordinary}
            << QList<QStringList>{pwd, none, none, pwd} << QList<QStringList>{add, none, none, add};
        QTest::newRow("super first, then ordinary")
            << QStringList{"super", "remote", "super"} << QList<QStringList>{always, ordinary, always}
            << QList<QStringList>{none, pwd, none} << QList<QStringList>{none, add, none};
        // Diagnostic mode outlives the session that switched it on. The remote step after it gains
        // miRefreshLoad but no miTestParameter2, and the last local step shows miTestParameter2
        // again without another toggle.
        QTest::newRow("diagnostic local session, then remote")
            << QStringList{"local", "diag", "remote", "local"}
            << QList<QStringList>{local, localDiag, ordinary, localDiag}
            << QList<QStringList>{none, none, pwd, none} << QList<QStringList>{none, none, addRefresh, none};
        // Toggling in a remote session leaves Tools unchanged and adds only miRefreshLoad to the
        // tree's menu. The following local session then starts with miTestParameter2, and the
        // second toggle removes it.
        QTest::newRow("diagnostic in remote, off in local")
            << QStringList{"remote", "diag", "local", "diag", "super"}
            << QList<QStringList>{ordinary, ordinary, localDiag, local, always}
            << QList<QStringList>{pwd, pwd, none, none, none}
            << QList<QStringList>{add, addRefresh, none, none, none};
    }

    // Replays the steps on one window without recreating it, so entries left over from an earlier
    // session would show up as extra names.
    void menusPerSession()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, tools);
        QFETCH(QList<QStringList>, accounts);
        QFETCH(QList<QStringList>, tree);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QString &step = steps[i];
            // A toggle must update Tools by itself: ArrangeForMode is not called for this step,
            // and the session flags stay as the previous step set them.
            if (step == QLatin1String("diag")) {
                f.w->Panel3DblClick();
            } else {
                f.session->RemoteMode = step != QLatin1String("local");
                f.session->SuperUser = step == QLatin1String("super");
                f.session->OperateUserName = QStringLiteral("demo");
                // Entries a session may reveal by itself; the next one must not inherit them.
                named<QAction>(*f.w, "miRestartComputer")->setVisible(true);
                f.w->ArrangeForMode();
            }
            QCOMPARE(visibleItems(named<QMenu>(*f.w, "miTool")), tools[i]);
            QCOMPARE(visibleItems(named<QMenu>(*f.w, "miRegisterOperate")), accounts[i]);
            // ArrangeForMode must leave every entry of the tree's menu hidden. A toggle is skipped
            // here because the entries chosen by the previous popup may still be visible.
            if (step != QLatin1String("diag"))
                QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu1")),
                         QStringList{}); // chosen when it opens
            // Called directly in place of opening the menu; this is the step that picks the
            // visible entries.
            f.w->PopupMenu1Popup();
            QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu1")), tree[i]);
        }
    }

    // A refused confirmation must make close() return false and must not request the release of
    // settings. An accepted one closes the window and requests it exactly once.
    void closeAsks()
    {
        QSignalSpy released(f.w.get(), &TfrmMain::releaseSettingsRequested);
        f.w->show();
        f.dialogs.confirmAnswers = {false};
        QVERIFY(!f.w->close());
        QCOMPARE(released.size(), 0);
        QVERIFY(!f.catalog.lstParamProperty.isEmpty());
        f.dialogs.confirmAnswers = {true};
        QVERIFY(f.w->close());
        QCOMPARE(released.size(), 1);
        QVERIFY(!f.catalog.lstParamProperty.isEmpty()); // the client's, not the window's to empty
        QCOMPARE(f.dialogs.texts("confirm"), QStringList(2, QStringLiteral("Exit Software?")));
    }

    void diagnosticToggle()
    {
        f.w->CommInfoHint(QStringLiteral("before"));
        QCOMPARE(f.w->logLineCount(), 0); // off: nothing is written
        // Sends real mouse events to the panel, so the route from the double-click to the toggle
        // is covered too; other tests call Panel3DblClick directly.
        QTest::mouseDClick(named<QFrame>(*f.w, "Panel3"), Qt::LeftButton);
        QVERIFY(f.session->DictateTest);
        QVERIFY(!named<QFrame>(*f.w, "Panel4")->isHidden());
        // Handle 1 lies between the first and second widgets of the splitter. Handle 0 exists in
        // every QSplitter but is always hidden, so it would tell nothing.
        QVERIFY(!named<QSplitter>(*f.w, "Splitter3")->handle(1)->isHidden());
        f.w->CommInfoHint(QStringLiteral("kept"));
        QTest::mouseDClick(named<QFrame>(*f.w, "Panel3"), Qt::LeftButton);
        QVERIFY(!f.session->DictateTest);
        QVERIFY(named<QFrame>(*f.w, "Panel4")->isHidden());
        QVERIFY(named<QSplitter>(*f.w, "Splitter3")->handle(1)->isHidden());
        QCOMPARE(f.w->logLineCount(), 1); // hidden, not cleared
        // A double-click on Panel5 reports the path of the running executable in an information
        // box and leaves diagnostic mode alone.
        QTest::mouseDClick(named<QFrame>(*f.w, "Panel5"), Qt::LeftButton);
        QCOMPARE(f.dialogs.texts("information"), QStringList{QCoreApplication::applicationFilePath()});
        QCOMPARE(f.dialogs.calls.last().title, QStringLiteral("File Path"));
    }

    void logColours()
    {
        // Set directly, without the toggle, because CommInfoHint writes nothing while this flag is
        // off.
        f.session->DictateTest = true;
        f.w->CommInfoHint(QStringLiteral("one"));
        f.w->CommInfoHint(QStringLiteral("two"), Qt::white);
        f.w->CommInfoHint(QStringLiteral("error"), Qt::red);
        f.w->CommInfoHintRgb(QStringLiteral("four"), 0xFFFFFF);
        // The number is read as red, green, blue from the high byte down: 0xFF0000 gives red 255
        // and the rest 0. Read the other way round, this line would come out blue.
        f.w->CommInfoHintRgb(QStringLiteral("red"), 0xFF0000);
        // The carriage return splits this text into two lines, so seven calls give eight log
        // lines, "five" at index 5 and "six" at index 6.
        f.w->CommInfoHint(QStringLiteral("five\rsix"));
        f.w->CommInfoHint(QStringLiteral("seven"));
        QCOMPARE(f.w->logLineCount(), 8);
        // A two-line text takes the colour of its first line.
        const QList<QColor> expected{Qt::blue, Qt::black, Qt::red,   Qt::black,
                                     Qt::red,  Qt::black, Qt::black, Qt::black};
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(blockColour(i) == expected[i],
                     qPrintable(QString::number(i) + " " + blockColour(i).name()));
        const QString first = named<QTextEdit>(*f.w, "mmoCommInfo")->document()->findBlockByNumber(0).text();
        // A line starts with the time as two-digit hours, minutes and seconds, then "->". The
        // continuation line below has no such prefix and is exactly "six".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d->one$")).match(first).hasMatch());
        QCOMPARE(named<QTextEdit>(*f.w, "mmoCommInfo")->document()->findBlockByNumber(6).text(),
                 QStringLiteral("six"));
    }

    // The log is emptied before a write that finds more than 1000 lines. The loop writes 0 to
    // 1000; its last write finds 1000 lines and keeps them, giving 1001. The next write finds
    // 1001, clears them all and remains as the only line.
    void logLimit()
    {
        f.session->DictateTest = true;
        for (int i = 0; i < 1001; ++i)
            f.w->CommInfoHint(QString::number(i));
        QCOMPARE(f.w->logLineCount(), 1001);
        f.w->CommInfoHint(QStringLiteral("fresh"));
        QCOMPARE(f.w->logLineCount(), 1);
        QVERIFY(named<QTextEdit>(*f.w, "mmoCommInfo")
                    ->document()
                    ->findBlockByNumber(0)
                    .text()
                    .endsWith(QStringLiteral("->fresh")));
        // After clearing, the new line is at index 0 and gets the same blue as the first line of
        // an unused log.
        QCOMPARE(blockColour(0), QColor(Qt::blue));
    }

    void linksLogThroughWindow()
    {
        f.session->DictateTest = true;
        f.w->serverLink().appendReceived(QStringLiteral("*21Server maintenance at noon*"));
        // The timer's handler is called directly, so the received text is processed at once
        // without waiting for the timer. The log shows the message without its asterisks and
        // leading "21".
        f.w->serverLink().timRecPackageTimer();
        QCOMPARE(f.w->logLineCount(), 1);
        QVERIFY(named<QTextEdit>(*f.w, "mmoCommInfo")
                    ->toPlainText()
                    .endsWith(QStringLiteral("->Server maintenance at noon")));
    }

    // Checks three states of the log's menu: no entry for an empty log, clear and export once
    // there is text, and the resolver entry as well once something is selected.
    void logMenu()
    {
        f.session->DictateTest = true;
        f.w->PopupMenu2Popup();
        QVERIFY(visibleItems(named<QMenu>(*f.w, "PopupMenu2")).isEmpty());
        const QString frame = QStringLiteral("7E030178563412FF0100800102FF040300001B2200000000000000000000000"
                                             "000000000000000000000000000070101000000"
                                             "000402010048807E");
        f.w->CommInfoHint(QStringLiteral("   "));
        f.w->CommInfoHint(frame);
        f.w->PopupMenu2Popup();
        QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu2")),
                 (QStringList{"miCommClearInfo", "miCommExportCsv"}));

        // Only blanks selected: nothing opens.
        bool opened = false;
        // Queues a check that runs when events are next processed, records whether the resolver is
        // showing, and closes it. It must be queued before the trigger: opened is read straight
        // after the trigger returns, so the resolver's own event loop has to run the check, and
        // the close lets that loop end.
        auto watch = [&] {
            QTimer::singleShot(0, named<TfrmResolve>(*f.w, "frmResolve"), [&] {
                opened = !named<TfrmResolve>(*f.w, "frmResolve")->isHidden();
                named<TfrmResolve>(*f.w, "frmResolve")->close();
            });
        };
        // The log line is the time prefix followed by three blanks, so moving left by three from
        // the end selects just the blanks. The cursor is a copy; the widget sees the selection
        // only after setTextCursor.
        QTextCursor c(named<QTextEdit>(*f.w, "mmoCommInfo")->document()->findBlockByNumber(0));
        c.movePosition(QTextCursor::EndOfBlock);
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
        named<QTextEdit>(*f.w, "mmoCommInfo")->setTextCursor(c);
        f.w->PopupMenu2Popup();
        QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu2")),
                 (QStringList{"miCommResolverPack", "miCommClearInfo", "miCommExportCsv"}));
        named<QAction>(*f.w, "miCommResolverPack")->trigger();
        QVERIFY(!opened);

        // The frame selected: the resolver opens with it.
        QTextCursor fc(named<QTextEdit>(*f.w, "mmoCommInfo")->document()->findBlockByNumber(1));
        fc.movePosition(QTextCursor::EndOfBlock);
        // Selecting frame.size() characters back from the end leaves out the time prefix, so the
        // resolver must receive exactly the frame.
        fc.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, frame.size());
        named<QTextEdit>(*f.w, "mmoCommInfo")->setTextCursor(fc);
        watch();
        named<QAction>(*f.w, "miCommResolverPack")->trigger();
        QVERIFY(opened);
        QCOMPARE(named<TfrmResolve>(*f.w, "frmResolve")->mmoResolvePack->toPlainText(), frame);

        named<QAction>(*f.w, "miCommClearInfo")->trigger();
        QCOMPARE(f.w->logLineCount(), 0);
    }

    // An empty select means no node is selected. The disabled column names the shown entries that
    // must be greyed out; the test requires all other shown entries to be enabled.
    void treeMenu_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("diagnostic");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("disabled");
        const QStringList offline{"miRssiPosition", "miReboot", "miRestoreDefault"};
        // The neighbours decide the move entries. Alpha is first, so it has no miMoveUp, and the
        // node after it is a booster, so it has no miIntoFolder. Bravo stands directly before the
        // folder and gets all three.
        QTest::newRow("first booster, off line")
            << "Alpha" << false
            << QStringList{"miModifyEquipment", "miDelEquipment",   "miRssiPosition", "miSearchSite",
                           "miReboot",          "miRestoreDefault", "miMoveDown"}
            << offline;
        QTest::newRow("booster before folder, diagnostic")
            << "Bravo" << true
            << QStringList{"miTestParameter", "miModifyEquipment", "miDelEquipment",   "miRssiPosition",
                           "miSearchSite",    "miReboot",          "miRestoreDefault", "miMoveUp",
                           "miMoveDown",      "miIntoFolder"}
            << QStringList{"miTestParameter"} + offline;
        // Charlie is alone in its folder, so there is nothing to move past and only miOutofFolder
        // is offered.
        QTest::newRow("booster in folder")
            << "Charlie" << false
            << QStringList{"miModifyEquipment", "miDelEquipment",   "miRssiPosition", "miSearchSite",
                           "miReboot",          "miRestoreDefault", "miOutofFolder"}
            << offline;
        QTest::newRow("folder") << "F" << false
                                << QStringList{"miAddEquipment", "miDelFolder", "miSearchSite", "miMoveUp"}
                                << QStringList{};
        // miSearchSite appears here without a selection because a list has been loaded;
        // menusPerSession loads none and does not expect it.
        QTest::newRow("nothing, diagnostic")
            << "" << true << QStringList{"miAddEquipment", "miRefreshLoad", "miSearchSite"} << QStringList{};
    }

    void treeMenu()
    {
        QFETCH(QString, select);
        QFETCH(bool, diagnostic);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, disabled);
        f.session->OperateUserName = QStringLiteral("u");
        // The rows give the tree Alpha, Bravo, then folder F containing Charlie. The third row has
        // a folder but no booster and stands for the folder itself. Reordering the rows would
        // change which move entries the data expects.
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                                        EquipmentListRow("u", "", "B2", "Bravo", "Addr", "03") +
                                        EquipmentListRow("u", "F", "", "") +
                                        EquipmentListRow("u", "F", "C3", "Charlie", "Addr", "03"));
        f.session->DictateTest = diagnostic;
        // A default-constructed index clears the selection. The menu handler reads both the
        // current node and the diagnostic flag when it runs, so both are set before it.
        f.w->treeView()->setCurrentNode(select.isEmpty() ? QPersistentModelIndex()
                                                         : FindNode(f.w->treeView(), select));
        f.w->PopupMenu1Popup();
        QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu1")), shown);
        for (const QString &name : shown)
            QCOMPARE(f.w->findChild<QAction *>(name)->isEnabled(), !disabled.contains(name));
    }

    // Covers the super user's tree, where the top nodes are accounts. The two rows differ in the
    // middle value: u1 with 0 must show miSuspend unchecked, while u2 with 3 must show it checked
    // and lose miAddEquipment and miCreateFolder.
    void accountMenu()
    {
        f.session->SuperUser = true;
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("u1", 0, "F") + AccountListRow("u2", 3, "G"));
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "u1"));
        f.w->PopupMenu1Popup();
        QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu1")),
                 (QStringList{"miAddEquipment", "miCreateFolder", "miSearchSite", "miEquipmentRecycle2",
                              "miSuspend"}));
        QVERIFY(!named<QAction>(*f.w, "miSuspend")->isChecked());
        // The same menu is filled a second time, so this also checks that entries shown for u1 are
        // hidden again and the check mark is updated.
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "u2"));
        f.w->PopupMenu1Popup();
        QCOMPARE(visibleItems(named<QMenu>(*f.w, "PopupMenu1")),
                 (QStringList{"miSearchSite", "miEquipmentRecycle2", "miSuspend"}));
        QVERIFY(named<QAction>(*f.w, "miSuspend")->isChecked());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object that Qt Test uses to find the slots would be undefined at link time.
TALVEX_TEST_CLASS(TestWindow)

#include "tst_window.moc"
