// Every window with the keyboard alone, on the whole client against talvex-sim: Tab walks the
// controls in the order they are seen and reaches each, the first box has the focus at open,
// Enter presses the window's main button, Esc closes, Alt+letter keys are unique in a window,
// and each pop-up menu opens with Shift+F10 and the Menu key and is found by a screen reader.
#include "ClientUnderTest.h"
#include "E2eSupport.h"
#include "PublicU.h"
#include "SimProcess.h"
#include "TfrmFindPassword.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"
#include "TfrmModifyEquipment.h"
#include "TfrmModifyPassword.h"
#include "TfrmRecycleEquipment.h"
#include "TfrmRegist.h"
#include "TfrmRouterManagement.h"
#include "TfrmRouterOperate.h"
#include "TfrmRssiPosition.h"
#include "WindowAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace
{

// The logged-in client with every window the program makes, made as the program makes them.
struct AllWindows {
    // Members are destroyed from the last to the first, so the simulator declared here outlives
    // the client, and the client outlives every window below that has the main or login window as
    // its parent. Moving a window above client would let the parent delete it first and its
    // unique_ptr delete it again.
    SimProcess sim;
    std::unique_ptr<ClientUnderTest> client;
    std::unique_ptr<TfrmModifyEquipment> modifyEquipment;
    std::unique_ptr<TfrmRecycleEquipment> recycleBin;
    std::unique_ptr<TfrmModifyPassword> modifyPassword;
    std::unique_ptr<TfrmRegist> regist;
    std::unique_ptr<TfrmFindPassword> findPassword;
    std::unique_ptr<TfrmRouterOperate> routerOperate;
    std::unique_ptr<TfrmRouterManagement> routerManagement;
    // Recorded inside start(), between showing the login window and logging in, since the tests
    // themselves begin only after the login is over.
    QStringList loginWalk;
    QString loginFocus;

    // False when the simulator does not start or the login fails; the windows are then not made.
    // The walk comes in as a parameter because TabWalk is defined further down.
    bool start(const QString &folder, const std::function<QStringList(QWidget *)> &walk)
    {
        if (!sim.start({"--quiet"}))
            return false;
        client = std::make_unique<ClientUnderTest>(folder);
        client->startDemo(sim.port);
        const bool in = client->showAndLogin([&](TfrmLogin &l) {
            // Read before the walk, which moves the focus. The password is then typed straight
            // into its box, so the login does not depend on where the walk ended.
            loginFocus = l.focusWidget() ? l.focusWidget()->objectName() : QString();
            loginWalk = walk(&l);
            QTest::keyClicks(l.edtPassword, "demo");
            QTest::keyClick(l.edtPassword, Qt::Key_Return);
        });
        if (!in)
            return false;
        TfrmMain &m = client->main();
        modifyEquipment = std::make_unique<TfrmModifyEquipment>(m.equipmentHost(), m.serverLink(),
                                                                m.deviceDispatch(), client->session(), &m);
        recycleBin = std::make_unique<TfrmRecycleEquipment>(m.equipmentHost(), m.serverLink(), client->session(), &m);
        modifyPassword = std::make_unique<TfrmModifyPassword>(m.accountHost(), m.serverLink(), client->session(), &m);
        // These two belong to the login window, the others made here to the main window.
        regist = std::make_unique<TfrmRegist>(m.accountHost(), m.serverLink(), &client->login());
        findPassword = std::make_unique<TfrmFindPassword>(m.accountHost(), m.serverLink(), &client->login());
        // Both router windows work on one file in the test's own folder.
        const QString routers = QDir(folder).filePath(QStringLiteral("RouterFile.txt"));
        routerOperate = std::make_unique<TfrmRouterOperate>(&m, routers);
        routerManagement = std::make_unique<TfrmRouterManagement>(routers, &m);
        // Called for its effect alone: the result is dropped, and open() later looks windows up by
        // object name among the top-level widgets.
        m.addEquipmentWindow();
        TfrmRssiPosition *rssi = m.rssiPositionWindow();
        // Looks for the first type from 0 to 63 whose panel is pnStratt5 and prepares the window
        // for it, because the tab order expected of this window is that of one particular panel.
        // If no type matches, start() still succeeds and the window stays unprepared.
        for (int type = 0; type < 64; ++type)
            if (rssi->panelForType(type) == rssi->pnStratt5) {
                rssi->prepare(QStringLiteral("Booster"), type);
                break;
            }
        return true;
    }

    // The window of that object name, shown and active.
    QWidget *open(const QString &name)
    {
        // Menus are passed over, and if several windows share a name the last one found wins. Null
        // means either that no window has the name or that it did not become active in time.
        QWidget *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && !qobject_cast<QMenu *>(w))
                found = w;
        if (!found)
            return nullptr;
        found->show();
        QApplication::setActiveWindow(found);
        // Key events and focus checks rely on an active window, so no test gets the window before
        // that.
        if (!QTest::qWaitForWindowActive(found))
            return nullptr;
        return found;
    }
};

// Gives a readable name even without a focus, so a comparison fails with a text and a null pointer
// is never followed.
QString NameOf(QWidget *w)
{
    return w ? w->objectName() : QStringLiteral("(no focus)");
}

// The controls Tab visits from the focus at open until it comes back there.
QStringList TabWalk(QWidget *window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Each Tab goes to the control that has the focus at that moment, as from a real keyboard, and
    // the focus is read again afterwards. The list starts with the control focused at open and
    // does not repeat it at the end. With Shift as modifier the same loop walks backwards. No
    // focus at open gives an empty list.
    QStringList names;
    QWidget *start = window->focusWidget();
    if (!start)
        return names;
    names << NameOf(start);
    QWidget *at = start;
    // The limit ends a walk that is caught in a circle without the starting control, or in one
    // control that keeps Tab for itself.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(at, Qt::Key_Tab, modifiers);
        at = window->focusWidget();
        // Losing the focus also ends the walk, without a marker; the list is then short and the
        // comparison with the expected order fails.
        if (at == start || !at)
            return names;
        names << NameOf(at);
    }
    // Stands in the list as if it were a control, so the comparison fails and its message says
    // why.
    names << QStringLiteral("(Tab never came back)");
    return names;
}

// The walk rotated to start at first, so it reads in the order the window is seen.
QStringList From(const QStringList &walk, const QString &first)
{
    // Example: the login walk starts at edtPassword and reaches edtUserName last, at index 5 of 6.
    // mid(5) puts edtUserName in front and first(5) appends the rest, which gives the order as
    // seen. A name that is not in the walk leaves it unrotated, so the failure shows the whole
    // walk.
    const qsizetype at = walk.indexOf(first);
    return at < 0 ? walk : walk.mid(at) + walk.first(at);
}

// Places where the next control lies above the one before it, or left of it on the same line.
QStringList OutOfSight(QWidget *window, const QStringList &walk)
{
    // Returns one "a -> b" entry for each backward step, and an empty list when the order agrees
    // with the layout. Names without a widget are skipped, and the next control is compared with
    // the last one found.
    QStringList faults;
    QWidget *previous = nullptr;
    for (const QString &name : walk) {
        QWidget *w = window->findChild<QWidget *>(name);
        if (!w)
            continue;
        if (previous) {
            // Both rectangles are brought to window coordinates, because the controls may sit in
            // different parents and their own positions would not compare.
            const QRect a(previous->mapTo(window, QPoint(0, 0)), previous->size());
            const QRect b(w->mapTo(window, QPoint(0, 0)), w->size());
            // Controls of different height share a line when their centres are close: with heights
            // 20 and 30 the bound is 20 / 2 + 1 = 11, so centres up to 10 pixels apart count as
            // one line. On a line the left edges decide, otherwise the top edges; equal edges are
            // no fault.
            const bool sameLine = std::abs(a.center().y() - b.center().y()) < std::min(a.height(), b.height()) / 2 + 1;
            if (sameLine ? b.left() < a.left() : b.top() < a.top())
                faults << previous->objectName() + QStringLiteral(" -> ") + name;
        }
        previous = w;
    }
    return faults;
}

// The Alt+letter keys the window's captions give, with every caption that takes each.
QMap<QChar, QStringList> Mnemonics(QWidget *window)
{
    // A key with more than one owner in the result is a clash; the callers look for just that.
    QMap<QChar, QStringList> keys;
    const auto add = [&](const QString &text, const QString &owner) {
        // For "&Save" the sequence reads "Alt+S" and its last character is the key. A caption
        // without a mnemonic gives an empty sequence, on which back() must not be called, hence
        // the test first.
        const QChar key = QKeySequence::mnemonic(text).isEmpty()
                              ? QChar()
                              : QKeySequence::mnemonic(text).toString().back().toUpper();
        if (!key.isNull())
            keys[key] << owner;
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Other windows have this one as parent, so findChildren returns their controls too; the
        // window() test drops them. isVisibleTo asks whether a control would show if the window
        // did, so the function also works on a window that is itself hidden.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b->text(), b->objectName());
        else if (auto *l = qobject_cast<QLabel *>(w); l && l->buddy())
            add(l->text(), l->objectName());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g->title(), g->objectName());
        else if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    add(t->tabText(i), t->objectName());
    }
    // Only the entries on the bar itself compete with the window's captions; those inside its
    // menus are not gathered.
    if (auto *main = qobject_cast<QMainWindow *>(window))
        for (QAction *a : main->menuBar()->actions())
            if (a->isVisible())
                add(a->text(), a->objectName());
    return keys;
}

// A pop-up menu as a screen reader walks to it from the application: among its children, or
// through a menu bar's entry.
QAccessibleInterface *AccessibleMenu(QMenu *menu)
{
    // Searches level by level, starting at the application's own accessible object and going at
    // most six levels down. Null means a screen reader would not reach the menu this way.
    QList<QAccessibleInterface *> level{QAccessible::queryAccessibleInterface(qApp)};
    for (int depth = 0; depth < 6 && !level.isEmpty(); ++depth) {
        QList<QAccessibleInterface *> next;
        for (QAccessibleInterface *a : std::as_const(level))
            for (int i = 0; a && i < a->childCount(); ++i) {
                QAccessibleInterface *c = a->child(i);
                // An invisible object is dropped together with everything under it. That is what
                // makes a closed menu count as not found, which popupMenus() checks before opening
                // and after closing.
                if (!c || c->state().invisible)
                    continue;
                // Parent and child must agree: the index the parent reports for the menu has to be
                // the one it was fetched by, otherwise the menu counts as not found.
                if (c->object() == menu)
                    return a->indexOfChild(c) == i ? c : nullptr;
                next << c;
            }
        level = next;
    }
    return nullptr;
}

// Children with another role than MenuItem are left out. A null menu gives an empty list.
QStringList EntryNames(QAccessibleInterface *menu)
{
    QStringList names;
    for (int i = 0; menu && i < menu->childCount(); ++i)
        if (QAccessibleInterface *c = menu->child(i); c && c->role() == QAccessible::MenuItem)
            names << c->text(QAccessible::Name);
    return names;
}

// The release goes to the same widget after the press has been handled, so the widget must outlive
// the press: closing its window may hide it but not delete it.
void PressEsc(QWidget *at)
{
    QTest::keyPress(at, Qt::Key_Escape);
    QTest::keyRelease(at, Qt::Key_Escape);
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row gets a new simulator,
// client and set of windows, and nothing typed or closed in one row reaches the next. Only the
// folder and the dialog recorder are shared by all rows.
class TestKeys : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    // Owned by this class: made in init(), deleted in cleanup(), null in between.
    AllWindows *all = nullptr;

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_SIM_BUILT();
        QVERIFY(dir.isValid());
        WindowAccess::install();
    }
    void init()
    {
        // Comes before start(), so the recorder is already in place while the client logs in and
        // the windows are made.
        E2e::AnswerDialogs(dialogs);
        all = new AllWindows;
        QVERIFY(all->start(dir.path(), [](QWidget *w) { return TabWalk(w); }));
    }
    void cleanup()
    {
        // The windows go first and the dialog instance after them, so the recorder is still in
        // place while they are torn down.
        delete all;
        all = nullptr;
        Dialogs::setInstance(nullptr);
    }

    // "first" is the control focused at open, "order" the full circle read from the top of the
    // window. They often differ: Modify Password opens on its second box, since the user name
    // stands above it.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Login") << "frmLogin" << "edtPassword"
                               << QStringList{"edtUserName", "edtPassword", "btnLogin", "btnExit", "btnConfig",
                                              "btnForgotPassword"};
        QTest::newRow("Registration")
            << "frmRegist" << "edtUserName"
            << QStringList{"edtUserName", "edtPassword", "edtConfirmPassword", "edtEmail", "edtUserPhone",
                           "chkPurchased", "btnRegist"};
        QTest::newRow("Find Password") << "frmFindPassword" << "edtUserName"
                                       << QStringList{"edtUserName", "edtEmail", "btnFind"};
        QTest::newRow("Modify Password")
            << "frmModifyPassword" << "edtOldPassword"
            << QStringList{"edtUserName", "edtOldPassword", "edtNewPassword", "edtConfirmPassword",
                           "btnModifyPassword", "edtEmail", "edtUserPhone", "chkPurchased", "btnModifyInfo"};
        QTest::newRow("Add Booster")
            << "frmAddEquipment" << "cboCom"
            << QStringList{"cboCom", "rdoIp", "cboServerIp", "cboServerPort", "chkAutoIp", "edtEquipmentIp",
                           "edtSubnetMask", "edtDefaultGateway", "edtMacAddress", "btnQuery", "btnSet",
                           "edtEquipmentCode", "edtEquipmentName", "meoInstallAddress", "btnAdd"};
        QTest::newRow("Edit Booster Info")
            << "frmModifyEquipment" << "edt0022"
            << QStringList{"edt0022", "edt0137", "edt000A", "edt0030", "edtEquipmentName", "meoInstallAddress",
                           "btnModify"};
        // A window with a single stop: the first Tab comes straight back and the walk is that one
        // name.
        QTest::newRow("Recycle Bin") << "frmRecycleEquipment" << "lvEquipment" << QStringList{"lvEquipment"};
        QTest::newRow("Alarms") << "frmAlarms" << "cboAccount"
                                << QStringList{"cboAccount", "cboType", "cboAcknowledged", "edtFilter",
                                               "tblAlarms", "btnAcknowledge", "btnExport", "btnClose"};
        // qt_tabwidget_tabbar is the object name Qt itself gives the tab bar inside a QTabWidget.
        QTest::newRow("Report") << "TfrmReport" << "cboMonth"
                                << QStringList{"cboMonth", "btnExport", "qt_tabwidget_tabbar", "StringGrid1"};
        QTest::newRow("Router Operate") << "TfrmRouterOperate" << "btnAddRouter" << QStringList{"btnAddRouter"};
        QTest::newRow("Router Management") << "TfrmRouterManagement" << "lstRouter"
                                           << QStringList{"lstRouter", "btnAdd"};
        QTest::newRow("Frame analysis") << "frmResolve" << "mmoResolvePack"
                                        << QStringList{"mmoResolvePack", "btnResolvePack", "TreeView"};
        QTest::newRow("Map data") << "frmMapDataResolve" << "mmoMapPack"
                                  << QStringList{"mmoMapPack", "TeThemeButton1", "StringGrid"};
        // These buttons are those of the panel that start() picked when it prepared the window.
        QTest::newRow("RSSI position")
            << "frmRssiPosition" << "btnAQuery1"
            << QStringList{"btnAQuery1", "btnAQuery2", "btnAQuery3", "btnAQuery4", "btnAQuery5", "btnACompare"};
        QTest::newRow("Keyboard Shortcuts") << "frmKeyboardShortcuts" << "tblShortcuts"
                                            << QStringList{"tblShortcuts", "btnClose"};
    }
    // Tab from the focus at open goes through the controls as they are seen and back; Shift+Tab
    // goes the same way backwards.
    void tabOrder()
    {
        QFETCH(QString, window);
        QFETCH(QString, first);
        QFETCH(QStringList, order);
        // The login window is judged by what start() recorded, forwards only. Its geometry is
        // still read from the window itself.
        if (window == QLatin1String("frmLogin")) {
            QCOMPARE(all->loginFocus, first);
            QCOMPARE(From(all->loginWalk, order.first()), order);
            QVERIFY(OutOfSight(&all->client->login(), order).isEmpty());
            return;
        }
        QWidget *w = all->open(window);
        QVERIFY2(w, qPrintable(window));
        // Checked before the first Tab, as the walk moves the focus.
        QCOMPARE(NameOf(w->focusWidget()), first);
        const QStringList walk = TabWalk(w);
        // A button still disabled after the walk (Acknowledge with no alarm listed) is no stop.
        order.removeIf([w](const QString &name) {
            // A name with no widget behind it stays in the expected order, so a renamed or removed
            // control makes the comparison fail.
            auto *control = w->findChild<QWidget *>(name);
            return control && !control->isEnabled();
        });
        QCOMPARE(From(walk, order.first()), order);
        // Example with the order a, b, c and the focus at b: backwards the walk is b, a, c,
        // reversed c, a, b, and From() turns it to a, b, c again.
        QStringList back = TabWalk(w, Qt::ShiftModifier);
        std::reverse(back.begin(), back.end());
        QCOMPARE(From(back, order.first()), order);
        const QStringList faults = OutOfSight(w, order);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    // The main window and the booster page in it: buttons and filter above the tree, the tree,
    // and the page's boxes line by line.
    void mainWindowTabOrder()
    {
        TfrmMain &main = all->client->main();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // A booster's page, chosen with the arrow keys in the tree.
        auto *tree = main.findChild<QWidget *>(QStringLiteral("TreeView"));
        // Home puts the tree on its first node, so the search below starts at the same place in
        // each run.
        tree->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tree, Qt::Key_Home);
        auto *area = main.findChild<QWidget *>(QStringLiteral("pnParam1"));
        // The page counts as shown once at least one line edit in the parameter area is visible.
        const auto pageShown = [area] {
            const QList<QLineEdit *> boxes = area->findChildren<QLineEdit *>();
            return std::any_of(boxes.cbegin(), boxes.cend(), [](QLineEdit *e) { return e->isVisible(); });
        };
        // Goes down one node at a time and stops at the first that brings up a page. Events are
        // processed after each key, so the selection can take effect before the next look. The
        // wait that follows covers a page that comes later.
        for (int i = 0; i < 40 && !pageShown(); ++i) {
            QTest::keyClick(tree, Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(), 10000);
        // Starting the walk at the topmost button makes it begin with the expected head, with no
        // rotation needed.
        main.findChild<QWidget *>(QStringLiteral("btnAddBooster"))->setFocus(Qt::TabFocusReason);
        const QStringList walk = TabWalk(&main);
        const QStringList head{"btnAddBooster", "btnCreateFolder", "edtTreeFilter", "TreeView"};
        QCOMPARE(walk.first(head.size()), head);
        // The page's controls follow one another, line by line, with no scroll area between.
        auto *bar = main.findChild<QWidget *>(QStringLiteral("pnPageButtons"));
        // A control belongs to the page when it lies in the parameter area or in the row of page
        // buttons.
        const auto onPage = [&](const QString &name) {
            QWidget *c = main.findChild<QWidget *>(name);
            return c && (area->isAncestorOf(c) || bar->isAncestorOf(c));
        };
        // Takes the first unbroken run of page controls, from inclusive and to exclusive. If none
        // is found, both equal the size of the walk and the run is empty.
        const qsizetype from = std::find_if(walk.cbegin(), walk.cend(), onPage) - walk.cbegin();
        qsizetype to = from;
        while (to < walk.size() && onPage(walk.at(to)))
            ++to;
        const QStringList page = walk.mid(from, to - from);
        // Keeps the checks below from passing on an empty or nearly empty page.
        QVERIFY(page.size() > 10);
        // The status bar's counters come after the page, as they are seen.
        QVERIFY2(walk.indexOf("btnCountOnline") >= to, qPrintable(walk.join(' ')));
        // The five must follow each other directly; another stop between them would shift the
        // slice.
        QCOMPARE(walk.mid(walk.indexOf("btnCountOnline"), 5),
                 (QStringList{"btnCountOnline", "btnCountOffline", "btnCountInAlarm", "btnCountUnacknowledged",
                              "btnAlarms"}));
        // As many page controls in the whole walk as in the run: none is visited before or after
        // it.
        QCOMPARE(int(std::count_if(walk.cbegin(), walk.cend(), onPage)), int(page.size()));
        for (const QString &name : page) {
            QWidget *c = main.findChild<QWidget *>(name);
            // Item views are scroll areas by inheritance but are meant to take the focus, so they
            // are allowed. Any other kind would be a stop with nothing to operate.
            QVERIFY2(!qobject_cast<QAbstractScrollArea *>(c) || qobject_cast<QAbstractItemView *>(c),
                     qPrintable(name + " is a scroll area"));
        }
    }

    void enterAndEsc_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");      // where Enter is typed
        QTest::addColumn<QString>("button");   // what Enter presses; empty: the window has none
        QTest::addColumn<bool>("pressEnter"); // false where the button opens a file box
        QTest::newRow("Registration") << "frmRegist" << "edtUserName" << "btnRegist" << true;
        QTest::newRow("Find Password") << "frmFindPassword" << "edtEmail" << "btnFind" << true;
        // Two rows for one window, because the button Enter presses depends on which group of
        // boxes has the focus.
        QTest::newRow("Modify Password: password")
            << "frmModifyPassword" << "edtOldPassword" << "btnModifyPassword" << true;
        QTest::newRow("Modify Password: contact") << "frmModifyPassword" << "edtEmail" << "btnModifyInfo" << true;
        QTest::newRow("Add Booster") << "frmAddEquipment" << "edtEquipmentCode" << "btnAdd" << true;
        QTest::newRow("Edit Booster Info") << "frmModifyEquipment" << "edtEquipmentName" << "btnModify" << true;
        QTest::newRow("Recycle Bin") << "frmRecycleEquipment" << "lvEquipment" << "" << false;
        QTest::newRow("Alarms") << "frmAlarms" << "edtFilter" << "btnAcknowledge" << false;
        QTest::newRow("Report") << "TfrmReport" << "cboMonth" << "btnExport" << false;
        QTest::newRow("Router Management") << "TfrmRouterManagement" << "lstRouter" << "btnAdd" << false;
        QTest::newRow("Frame analysis") << "frmResolve" << "mmoResolvePack" << "btnResolvePack" << false;
        QTest::newRow("Map data") << "frmMapDataResolve" << "mmoMapPack" << "TeThemeButton1" << false;
        QTest::newRow("Keyboard Shortcuts") << "frmKeyboardShortcuts" << "tblShortcuts" << "btnClose" << false;
    }
    // Enter in a box presses the window's main button; Esc closes the window from any control.
    void enterAndEsc()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, button);
        QFETCH(bool, pressEnter);
        QWidget *w = all->open(window);
        QVERIFY2(w, qPrintable(window));
        auto *at = w->findChild<QWidget *>(box);
        QVERIFY(at);
        at->setFocus(Qt::TabFocusReason);
        // The focus has to arrive before the default button is read, as the default can follow the
        // focus.
        QTRY_COMPARE(w->focusWidget(), at);
        QString defaultButton;
        // Buttons of other windows below this one in the object tree, and hidden ones, are no
        // candidates. The name stays empty when no button is the default, which is what the
        // Recycle Bin row expects.
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->window() == w && b->isDefault() && b->isVisibleTo(w))
                defaultButton = b->objectName();
        QCOMPARE(defaultButton, button);
        if (pressEnter) {
            auto *b = w->findChild<QPushButton *>(button);
            // The spy is connected before the key is sent. Exactly one click is wanted: none means
            // Enter did not reach the button, two that it was handled twice.
            QSignalSpy clicked(b, &QPushButton::clicked);
            QTest::keyClick(at, Qt::Key_Return);
            QCOMPARE(clicked.count(), 1);
            // If the click closed the window, it is opened again, so the Esc check starts from a
            // visible window.
            if (w->isHidden())
                w = all->open(window);
            // The click may have moved the focus; Esc is to come from the box again.
            at->setFocus(Qt::TabFocusReason);
        }
        // Esc goes to the focused control, so a control that swallowed it would keep the window
        // open and fail the wait below.
        PressEsc(w->focusWidget() ? w->focusWidget() : w);
        QTRY_VERIFY(w->isHidden());
    }

    // The login window is missing here because it has a test of its own.
    void mnemonics_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"frmMain", "frmRegist", "frmFindPassword", "frmModifyPassword", "frmAddEquipment",
                              "frmModifyEquipment", "frmRecycleEquipment", "frmAlarms", "TfrmReport",
                              "TfrmRouterOperate", "TfrmRouterManagement", "frmResolve", "frmMapDataResolve",
                              "frmRssiPosition", "frmKeyboardShortcuts"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    // No two captions of one window claim the same Alt+letter.
    void mnemonics()
    {
        QFETCH(QString, window);
        QWidget *w = all->open(window);
        QVERIFY2(w, qPrintable(window));
        // All clashes are gathered before the check, so one failure lists them together, as in
        // "Alt+S: first, second" for two owners of S.
        QStringList clashes;
        const QMap<QChar, QStringList> keys = Mnemonics(w);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.value().size() > 1)
                clashes << QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(", "));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
    }
    // Reads the login window without showing it again, which works because Mnemonics() judges
    // visibility relative to the window.
    void loginMnemonics()
    {
        QStringList clashes;
        const QMap<QChar, QStringList> keys = Mnemonics(&all->client->login());
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.value().size() > 1)
                clashes << QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(", "));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
    }

    // Four menus with two keys each make eight rows. The menus share one object name, so
    // popupMenus() looks each up inside its own window.
    void popupMenus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("entry"); // one entry a screen reader must find
        // The key travels as an int to fit the column type and is turned back into a Qt::Key when
        // it is sent.
        for (const auto &[key, how] : {std::pair{int(Qt::Key_F10), "Shift+F10"}, std::pair{int(Qt::Key_Menu), "Menu"}}) {
            const QString k = QString::fromLatin1(how);
            QTest::newRow(qPrintable("tree " + k)) << "frmMain" << "TreeView" << "PopupMenu1" << key << "Refresh";
            QTest::newRow(qPrintable("recycle bin " + k))
                << "frmRecycleEquipment" << "lvEquipment" << "PopupMenu1" << key << "Restore";
            QTest::newRow(qPrintable("router list " + k))
                << "TfrmRouterManagement" << "lstRouter" << "PopupMenu1" << key << "Select Host";
            QTest::newRow(qPrintable("map data " + k))
                << "frmMapDataResolve" << "StringGrid" << "PopupMenu1" << key << "Sort";
        }
    }
    // The focused control's pop-up opens from the keyboard, is a child of the application to a
    // screen reader with its entries, and leaves that list when it closes.
    void popupMenus()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(QString, entry);
        QWidget *w = window == QLatin1String("frmMain") ? &all->client->main() : all->open(window);
        QVERIFY2(w, qPrintable(window));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *c = w->findChild<QWidget *>(control);
        auto *m = w->findChild<QMenu *>(menu);
        QVERIFY(c && m);
        c->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(w->focusWidget(), c);
        // The menu must not be found while closed; otherwise finding it after the key would prove
        // nothing about the opening.
        QVERIFY(!AccessibleMenu(m));
        // Through the window, as the key comes from the keyboard.
        QTest::keyClick(w->windowHandle(), Qt::Key(key), key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        // Waits for the pop-up to become active, as the menu is looked up in the accessibility
        // tree right after. The cast gives both sides the same pointer type, which the comparison
        // needs.
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(m));
        QAccessibleInterface *found = AccessibleMenu(m);
        QVERIFY2(found, "the pop-up is not among the application's children");
        QVERIFY2(EntryNames(found).contains(entry), qPrintable(EntryNames(found).join(", ")));
        // Sent to the menu itself, which holds the keyboard while it is open.
        QTest::keyClick(m, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!AccessibleMenu(m));
    }
};

TALVEX_TEST_CLASS(TestKeys)

#include "tst_Keys.moc"
