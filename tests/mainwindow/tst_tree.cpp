/*
 * Drives the equipment tree of the main window with server replies, edits, mouse and keys, and
 * compares the nodes, images, session fields and sent messages that result. Replies enter either
 * as framed text through the server link or by calling the window's load handlers directly; both
 * routes end in the fleet model, which the tree view shows and the delegate paints. Expected trees
 * are written as lines of name and image number, indented two blanks for each level. For a super
 * user the booster list (1501) has to come before the account list (1502), since the second reply
 * builds the tree from both. The last tests check that work on other threads, and the faster
 * readers behind it, give the same result as the plain path.
 */
#include "IPageWindow.h"
#include "FleetTreeDelegate.h"
#include "MainFixture.h"
#include "Named.h"
#include "ServerLink.h"

#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QtTest>

#include <limits>

// Qt Test runs the private slots as tests, feeding a slot from the one of the same name ending in
// _data, and runs init and cleanup around every data row. Each row therefore starts from a fresh
// fixture, and no test may rely on what an earlier one left in the tree, the session or the sent
// list.
class TestTree : public QObject
{
    Q_OBJECT
    MainFixture f;
    // What boosterSelected has reported since init, in order of arrival. Its size matters as much
    // as its content: it shows that a selection was announced once, or not at all for a folder or
    // an empty tree.
    QList<BoosterSelection> selections;

    // Hands one or more framed replies to the link and calls its package timer handler directly,
    // so the test needn't wait for a real timer. The caller supplies the whole frame, with the
    // leading star, the reply code and the closing star.
    void feed(const QString &message)
    {
        f.w->serverLink().appendReceived(message);
        f.w->serverLink().timRecPackageTimer();
    }

private slots:
    void init()
    {
        f.fresh();
        selections.clear();
        // Connected after fresh(), because the connection belongs to the page window that f.w
        // holds from then on. Made before it, the signal of the window under test would not be
        // recorded.
        connect(&f.w->pageWindow(), &IPageWindow::boosterSelected, this,
                [this](const BoosterSelection &s) { selections << s; });
    }
    void cleanup() { f.release(); }

    // The view paints the model's image numbers with the tree's pictures, the selected picture
    // on a selected row, and greys off-line boosters and suspended accounts.
    void delegatePaintsModelImages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("grey");
        QTest::newRow("off line") << "A1" << false << false << int(imgOffline) << true;
        QTest::newRow("off line, selected") << "A1" << false << true << int(imgOfflineSel) << true;
        QTest::newRow("on line, selected") << "A1" << true << true << int(imgOnlineSel) << false;
        // An empty code stands for the account node. The booster below it is off line in these
        // rows, yet the account must stay ungreyed: its colour follows its own state and not that
        // of its boosters. Its picture is also the same whether selected or not.
        QTest::newRow("account") << "" << false << false << int(imgUser) << false;
        QTest::newRow("account, selected") << "" << false << true << int(imgUser) << false;
    }
    void delegatePaintsModelImages()
    {
        QFETCH(QString, code);
        QFETCH(bool, online);
        QFETCH(bool, selected);
        QFETCH(int, icon);
        QFETCH(bool, grey);
        FleetModel model;
        // One account u1, not suspended, with the booster A1 directly under it, so index(0, 0) is
        // the account and A1 is its child.
        model.reload(FleetModel::buildAll({FleetRow{"u1", {}, "A1", "Alpha", "03", {}, false}}, {}));
        model.setOnline("A1", online);
        const QModelIndex index = code.isEmpty() ? model.index(0, 0) : model.indexOfCode(code);
        QVERIFY(index.isValid());
        FleetTreeDelegate delegate;
        QStyleOptionViewItem option;
        // A known text colour to start from. The default palette depends on the platform style,
        // and the check for grey below should depend on the delegate alone.
        option.palette.setBrush(QPalette::Text, QBrush(Qt::black));
        if (selected)
            option.state |= QStyle::State_Selected;
        delegate.initStyleOption(&option, index);
        // Equal cache keys mean that both icons share the same data, so this proves the delegate
        // took this very entry of images() without comparing pixels.
        QCOMPARE(option.icon.cacheKey(), EquipmentTree::images().at(icon).cacheKey());
        // Compares two truths, so the row also fails when a node that should keep its colour turns
        // grey.
        QCOMPARE(option.palette.color(QPalette::Text) == QColor(128, 128, 128), grey);
        QCOMPARE(option.text, index.data().toString());
        QCOMPARE(delegate.sizeHint(option, index).height(), FleetTreeDelegate::itemHeight);
    }

    void oneAccount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("tree");
        // EquipmentListRow takes account, folder, code, name, address and type. A row with a
        // folder but empty code and name is the record of the folder itself, which becomes a node
        // with image 8.
        QTest::newRow("top booster, folder with child")
            << EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "North", "", "") +
                   EquipmentListRow("u", "North", "B2", "Beta", "Addr", "03")
            << QStringList{"Alpha[0]", "North[8]", "  Beta[0]"};
        // The order of rows doesn't decide the levels: Beta arrives before the record of North and
        // still ends up inside it, and the top booster Alpha is shown ahead of the folder.
        QTest::newRow("filed booster before its folder")
            << EquipmentListRow("u", "North", "B2", "Beta", "Addr", "03") +
                   EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "North", "", "")
            << QStringList{"Alpha[0]", "North[8]", "  Beta[0]"};
        // No row records the folder South, so no node is made for it and Gamma has nowhere to go.
        // It is left out rather than moved to the top level.
        QTest::newRow("folder without record hides its booster")
            << EquipmentListRow("u", "South", "C3", "Gamma", "Addr", "03") +
                   EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03")
            << QStringList{"Alpha[0]"};
        // Beta comes before Alpha in the list and stays so, which shows that boosters are not
        // sorted by name or code. G has a record but no boosters and is shown empty.
        QTest::newRow("boosters keep list order in folders")
            << EquipmentListRow("u", "F", "", "") + EquipmentListRow("u", "F", "B2", "Beta", "Addr", "03") +
                   EquipmentListRow("u", "F", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "G", "", "")
            << QStringList{"F[8]", "  Beta[0]", "  Alpha[0]", "G[8]"};
        // Fields are parted by ;@ and a row ends with ##@@. This first row has just four fields,
        // so it is dropped, and reading goes on with the full row after it.
        QTest::newRow("short row skipped")
            << QStringLiteral("u;@;@A1;@Alpha##@@") + EquipmentListRow("u", "", "B2", "Beta", "Addr", "03")
            << QStringList{"Beta[0]"};
        // Gives the reply *10*. It is a valid answer meaning no equipment, and must leave an empty
        // tree rather than be ignored.
        QTest::newRow("empty body") << QString() << QStringList{};
    }

    void oneAccount()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, tree);
        f.session->OperateUserName = QStringLiteral("u");
        // Shown on purpose beforehand: the panel being hidden later then proves that the handler
        // hid it, not that it was never visible.
        named<QFrame>(*f.w, "pnSite")->show();
        feed(QStringLiteral("*10") + body + QStringLiteral("*"));
        QCOMPARE(TreeLines(f.w->treeView()), tree);
        // Compares the whole list, so the reply must cause exactly one message, the status request
        // for u. It is expected for an empty tree as well.
        QCOMPARE(f.sent, QStringList{"*0000u*"});
        // With no node there is nothing to select: the site panel goes away and no selection is
        // announced. The checks below need a first node, hence the return.
        if (tree.isEmpty()) {
            QVERIFY(named<QFrame>(*f.w, "pnSite")->isHidden());
            QVERIFY(selections.isEmpty());
            return;
        }
        // The first node is selected and its selection handled.
        QCOMPARE(f.w->treeView()->currentNode(), f.w->treeView()->fleet().index(0, 0));
        // The panel and the signal belong to boosters. In the row that starts with folder F the
        // first node is still selected, but the panel is hidden and selections stays empty.
        const bool firstIsBooster = IsBoosterNode(f.w->treeView()->fleet().index(0, 0));
        QCOMPARE(named<QFrame>(*f.w, "pnSite")->isHidden(), !firstIsBooster);
        QCOMPARE(selections.size(), firstIsBooster ? 1 : 0);
    }

    void boosterNodeData()
    {
        f.session->OperateUserName = QStringLiteral("u");
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A1", "Alpha", "Main street 5", "05") +
             QStringLiteral("*"));
        const QPersistentModelIndex alpha = FindNode(f.w->treeView(), QStringLiteral("Alpha"));
        // Node data is the code, @, the two-character type, the address, a star and the class
        // suffix. Here A1, 05 and Main street 5 give A1@05Main street 5*, with nothing after the
        // star as no suffix has been set.
        QCOMPARE(NodeData(alpha), QStringLiteral("A1@05Main street 5*"));
        QCOMPARE(NodeImage(alpha), int(imgOffline));
        QCOMPARE(alpha.data(FleetModel::SelectedImageRole).toInt(), int(imgOfflineSel));
    }

    void selection_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("image");
        QTest::addColumn<QStringList>("fields"); // code, type, address, suffix
        QTest::addColumn<bool>("online");
        // The data column is the text expected from the parts in fields: A100, 03, Main street 5
        // and 01 join to A100@03Main street 5*01. The image column also decides how the test sets
        // up the booster.
        QTest::newRow("class suffix")
            << "A100@03Main street 5*01" << 2 << QStringList{"A100", "03", "Main street 5", "01"} << true;
        // An alarm changes the picture to 4 but not the state: the booster must still be reported
        // as on line.
        QTest::newRow("no suffix, alarm")
            << "A100@14Hill*" << 4 << QStringList{"A100", "14", "Hill", ""} << true;
        QTest::newRow("no address, off line") << "B7@00*" << 0 << QStringList{"B7", "00", "", ""} << false;
    }

    void selection()
    {
        QFETCH(QString, data);
        QFETCH(int, image);
        QFETCH(QStringList, fields);
        QFETCH(bool, online);
        FleetModel &fleet = f.w->fleet();
        // Held as a persistent index because the calls that follow change the model, and the same
        // node is compared with the announced one at the end.
        const QPersistentModelIndex node = fleet.addBooster({}, -1, QStringLiteral("Site"), fields[0], fields[1], fields[2]);
        fleet.setClassSuffix(node, fields[3]);
        // The wanted image steers the set-up. Image 0 leaves the booster off line, 2 puts it on
        // line, and 4 puts it on line and then adds an alarm through noteAnswer.
        fleet.setOnline(fields[0], image != imgOffline);
        if (image == imgAlarm) {
            const QStringList alarms{QStringLiteral("0354")};
            fleet.noteAnswer(fields[0], QDateTime::currentDateTime(), &alarms);
        }
        QCOMPARE(NodeData(node), data);
        QCOMPARE(NodeImage(node), image);
        // Selecting the node must fill the four session fields, show the site panel and emit the
        // signal. The node was added through the model without announcing anything, so exactly one
        // selection is expected.
        f.w->treeView()->setCurrentNode(node);
        QCOMPARE(f.session->OperateEquipmentCode, fields[0]);
        QCOMPARE(f.session->OperateEquipmentType, fields[1]);
        QCOMPARE(f.session->OperateInstallAddress, fields[2]);
        QCOMPARE(f.session->OperateEquipmentName, QStringLiteral("Site"));
        QVERIFY(!named<QFrame>(*f.w, "pnSite")->isHidden());
        QCOMPARE(selections.size(), 1);
        const BoosterSelection &s = selections.first();
        QCOMPARE(QStringList({s.Code, s.Type, s.Address, s.ClassSuffix}), fields);
        QCOMPARE(s.Online, online);
        QCOMPARE(s.Node, node);
    }

    void allAccounts()
    {
        f.session->SuperUser = true;
        f.session->SuperOperateUserName = QStringLiteral("admin");
        // Reply 15 comes in two parts, told apart by the 01 or 02 after the code. This one lists
        // the boosters filed in folders; they are stored, and the second part is asked for with
        // *1502*.
        feed(QStringLiteral("*1501") + EquipmentListRow("u1", "F", "B2", "Beta", "Addr", "03") +
             EquipmentListRow("u2", "F", "D4", "Delta", "Addr", "03") +
             EquipmentListRow("u1", "G", "E5", "Eps", "Addr", "03") + QStringLiteral("*"));
        QCOMPARE(f.sent, QStringList{"*1502*"});
        QCOMPARE(f.w->lstAllUserEquipmentTable.size(), 3);
        // AccountListRow takes account, use state, folder, name, code and type. A row with just a
        // folder is that folder's record, and a state other than 0, as for u2, marks the account
        // as suspended.
        feed(QStringLiteral("*1502") + AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
             AccountListRow("u1", 0, "F") + AccountListRow("u2", 1, "", "Gamma", "C3", "05") +
             QStringLiteral("*"));
        // Folders are matched within their account. Beta goes into F of u1. Delta is filed in F of
        // u2, which has no such record, and Eps in G, which u1 has no record of, so neither is
        // shown. Image 6 is an account in use and 7 a suspended one.
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"u1[6]", "  Alpha[0]", "  F[8]", "    Beta[0]", "u2[7]", "  Gamma[0]"}));
        QCOMPARE(NodeData(FindNode(f.w->treeView(), "Gamma")), QStringLiteral("C3@05*"));
        // The super user's status request differs from that of a plain account: *0001 and the
        // super user's name, where oneAccount expects *0000 and the account.
        QCOMPARE(f.sent.last(), QStringLiteral("*0001admin*"));
        // The first node (account u1) is selected: operated account u1, no booster.
        QCOMPARE(f.session->OperateUserName, QStringLiteral("u1"));
        QVERIFY(named<QFrame>(*f.w, "pnSite")->isHidden());

        // A booster of u1, then a folder-less account node of u2.
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "Beta"));
        // Selecting a booster sets its account as well as its code, so later commands go to the
        // right account. Going on to the account node u2 must clear the code again, or the session
        // would still name Beta.
        QCOMPARE(f.session->OperateUserName, QStringLiteral("u1"));
        QCOMPARE(f.session->OperateEquipmentCode, QStringLiteral("B2"));
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "u2"));
        QCOMPARE(f.session->OperateUserName, QStringLiteral("u2"));
        QVERIFY(f.session->OperateEquipmentCode.isEmpty());
        QVERIFY(named<QFrame>(*f.w, "pnSite")->isHidden());
    }

    void folderOfOtherAccountMakesItOperated()
    {
        f.session->SuperUser = true;
        f.w->ServerCdsLoadAllUserEquipment1(EquipmentListRow("u2", "Nest", "D4", "Delta", "Addr", "03"));
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
                                            AccountListRow("u2", 0, "Nest"));
        // Alpha is selected first so that u1 is the operated account and a booster code is set.
        // Selecting Nest then has to change the first and clear the second.
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "Alpha"));
        QCOMPARE(f.session->OperateUserName, QStringLiteral("u1"));
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "Nest"));
        QCOMPARE(f.session->OperateUserName, QStringLiteral("u2"));
        QVERIFY(f.session->OperateEquipmentCode.isEmpty());
    }

    void superUserRefreshesOneAccount()
    {
        f.session->SuperUser = true;
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
                                            AccountListRow("u2", 0, "", "Gamma", "C3", "05"));
        // An alert for Gamma, the booster that the refresh is about to remove. It must go with its
        // node, which the count of 0 below confirms.
        f.w->alertImages().setEntry(QStringLiteral("C3"), QStringLiteral("C3#0354:;0"));
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "u2"));
        f.session->OperateUserName = QStringLiteral("u2");
        f.sent.clear();
        // A one-account list received by a super user replaces the nodes under that account and
        // leaves the others: Alpha stays under u1, while Gamma under u2 gives way to Omega and the
        // empty folder K.
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u2", "", "C9", "Omega", "Addr", "03") +
                                        EquipmentListRow("u2", "K", "", ""));
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"u1[6]", "  Alpha[0]", "u2[6]", "  Omega[0]", "  K[8]"}));
        QCOMPARE(f.w->alertImages().count(), 0);
        // Selecting the first node made its account the operated one before the status request.
        QCOMPARE(f.sent, QStringList{"*0000u1*"});
        // The lookup by code has to follow the partial replacement too: C3 finds nothing and C9
        // finds its single new node.
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("C3")).size(), 0);
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("C9")).size(), 1);
    }

    void iconsAndGreyText()
    {
        const QList<QIcon> &icons = EquipmentTree::images();
        // Model image numbers index this list, so its length and order are part of the contract
        // between model and delegate.
        QCOMPARE(icons.size(), 9);
        QList<QImage> pictures;
        for (const QIcon &icon : icons) {
            const QImage img = icon.pixmap(16, 16).toImage();
            QCOMPARE(img.size(), QSize(16, 16));
            QVERIFY(!pictures.contains(img)); // nine different pictures
            pictures << img;
        }
        FleetModel fleet;
        // Two accounts with one booster each: s is suspended with X off line, a is in use and Y is
        // put on line below. This gives a grey and an ungreyed case for both kinds of node.
        fleet.reload(FleetModel::buildAll({FleetRow{"s", {}, "X", "off", "00", {}, true},
                                           FleetRow{"a", {}, "Y", "on", "00", {}, false}},
                                          {}));
        fleet.setOnline("Y", true);
        FleetTreeDelegate delegate;
        // Starts each node from a new option with black text, so that grey set for one node can't
        // carry over to the next.
        const auto painted = [&delegate](const QModelIndex &index) {
            QStyleOptionViewItem option;
            option.palette.setBrush(QPalette::Text, QBrush(Qt::black));
            delegate.initStyleOption(&option, index);
            return option;
        };
        const QColor grey(128, 128, 128);
        QCOMPARE(painted(fleet.indexOfCode("X")).palette.color(QPalette::Text), grey);
        QCOMPARE(painted(fleet.index(0, 0)).palette.color(QPalette::Text), grey); // suspended
        QVERIFY(painted(fleet.indexOfCode("Y")).palette.color(QPalette::Text) != grey);
        QVERIFY(painted(fleet.index(1, 0)).palette.color(QPalette::Text) != grey);
        // pictures was filled in the order of images(), so an image number finds its picture here
        // too. This compares pixels, where the delegate test above compares icon identity.
        QCOMPARE(painted(fleet.indexOfCode("Y")).icon.pixmap(16, 16).toImage(), pictures[imgOnline]);
    }

    // Names longer than the narrow tree panel are read in full from the hover text.
    void toolTipShowsWholeName()
    {
        const QString longName = QStringLiteral("Library DualStratt second floor east wing, room 214");
        // Shown first: showing starts the session, whose scope starts the fleet afresh.
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.session->OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(
            EquipmentListRow("u", "", "A1", longName, "Addr", "03") +
            EquipmentListRow("u", "North Campus Folder", "", "") +
            EquipmentListRow("u", "North Campus Folder", "B2", "Beta", "Addr", "03"));
        EquipmentTree *tree = f.w->treeView();
        for (const QString &name : {longName, QStringLiteral("North Campus Folder"), QStringLiteral("Beta")})
            QCOMPARE(FleetTreeDelegate::toolTip(FindNode(tree, name)), name);
        const QPersistentModelIndex beta = FindNode(tree, "Beta");
        // The tip is taken from the model when asked for, so a renamed node gives its new name at
        // once.
        f.w->fleet().setNodeName(beta, QStringLiteral("Beta renamed"));
        QCOMPARE(FleetTreeDelegate::toolTip(beta), QStringLiteral("Beta renamed"));
        const QModelIndex account = f.w->fleet().addAccount(-1, QStringLiteral("an account"), false);
        QCOMPARE(FleetTreeDelegate::toolTip(account), QStringLiteral("an account"));

        // The hover position is the centre of this rectangle. An invalid one would send the event
        // to a meaningless point and make the failure hard to read.
        QVERIFY(tree->nodeRect(FindNode(tree, longName)).isValid());
        const QPoint at = tree->nodeRect(FindNode(tree, longName)).center();
        // Sent straight to the viewport, which is where an item view receives its help events. The
        // event needs the position both in viewport and in screen coordinates.
        QHelpEvent hover(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &hover);
        // QToolTip::text() is empty while no tip is visible, so the check is repeated with events
        // processed until the tip appears. It is then hidden so as not to stay on screen for the
        // next test.
        QTRY_COMPARE(QToolTip::text(), longName);
        QToolTip::hideText();
    }

    // Other windows edit the tree through the fleet; the nodes of each code follow.
    void indexFollowsEdits()
    {
        f.session->OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                                        EquipmentListRow("u", "", "B2", "Beta", "Addr", "03") +
                                        EquipmentListRow("u", "F", "", ""));
        EquipmentTree *tree = f.w->treeView();
        // Persistent indexes keep pointing at Beta and F through the moves and removals below.
        // Plain indexes would no longer be valid after the first edit.
        const QPersistentModelIndex beta = FindNode(tree, "Beta");
        const QPersistentModelIndex folder = FindNode(tree, "F");
        FleetModel &fleet = f.w->fleet();
        // Move Beta into the folder, delete Alpha, add a second Beta (Z9) and one of B2 at the top.
        QVERIFY(fleet.moveNode(beta, folder, 0));
        fleet.removeNode(FindNode(tree, "Alpha"));
        fleet.addBooster({}, -1, QStringLiteral("Beta"), QStringLiteral("B2"), QStringLiteral("03"), {});
        QCOMPARE(NodesOfCode(tree, "A1").size(), 0);
        // A code may belong to several nodes: B2 is now in the folder and at the top level, and
        // the lookup must return both.
        QCOMPARE(NodesOfCode(tree, "B2").size(), 2);
        const QPersistentModelIndex z9 = fleet.addBooster(folder, -1, QStringLiteral("Zeta"), QStringLiteral("Z9"), QStringLiteral("03"), {});
        QCOMPARE(NodesOfCode(tree, "Z9"), QList<QPersistentModelIndex>{z9});
        // Removing a folder has to take the nodes inside it out of the lookup as well. Z9
        // disappears completely, and B2 keeps the one node at the top level.
        fleet.removeNode(folder); // takes Beta and Zeta with it
        QCOMPARE(NodesOfCode(tree, "Z9").size(), 0);
        QCOMPARE(NodesOfCode(tree, "B2").size(), 1);
        // Z9 and A1 no longer have nodes, so their states must pass without effect. B2 goes on
        // line, which changes the remaining Beta to image 2.
        f.w->SiteLineState(QStringLiteral("B2@03&01,Z9@03&01,A1@03&01,#500"));
        QCOMPARE(TreeLines(tree), QStringList{"Beta[2]"});
        fleet.clear();
        QVERIFY(fleet.codes().isEmpty());
    }

    void treeInput()
    {
        // Shown first: showing starts the session, whose scope starts the fleet afresh.
        f.w->show();
        f.session->OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                                        EquipmentListRow("u", "F", "", ""));
        QStringList triggered;
        // Collects the names of the triggered actions in order. A single comparison at the end
        // then shows both that each key reached the right action and that nothing else was
        // triggered.
        for (QAction *a : {named<QAction>(*f.w, "miSearchSite"), named<QAction>(*f.w, "miDelEquipment"),
                           named<QAction>(*f.w, "miDelFolder")})
            connect(a, &QAction::triggered, this, [&triggered, a] { triggered << a->objectName(); });
        EquipmentTree *tree = f.w->treeView();
        const QPersistentModelIndex folder = FindNode(tree, "F");
        QVERIFY(folder.isValid());
        // Right button selects the node under the pointer.
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->nodeRect(folder).center());
        QCOMPARE(tree->currentNode(), QModelIndex(folder));
        // Delete is handled on release, and the kind of the current node picks the action:
        // miDelFolder for the folder F, then miDelEquipment for the booster Alpha.
        QTest::keyRelease(tree, Qt::Key_Delete);
        tree->setCurrentNode(FindNode(tree, "Alpha"));
        QTest::keyRelease(tree, Qt::Key_Delete);
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(triggered, (QStringList{"miDelFolder", "miDelEquipment", "miSearchSite"}));
        QVERIFY(tree->editTriggers() == QAbstractItemView::NoEditTriggers);
    }

    // The list and site-state replies of a large fleet are worked off on other threads and in
    // slices; what the tree shows, what is sent and the order of the replies stay as when each
    // handler finishes its reply before returning.
    void largeRepliesKeepTheirOrder_data()
    {
        // The reply length that decides where the work is done. The largest possible value keeps
        // every reply in its handler, and 0 sends even these short ones to other threads, so no
        // huge test data is needed.
        QTest::addColumn<qsizetype>("offThreadChars");
        QTest::newRow("in the handler") << std::numeric_limits<qsizetype>::max();
        QTest::newRow("on other threads") << qsizetype(0);
    }
    void largeRepliesKeepTheirOrder()
    {
        QFETCH(qsizetype, offThreadChars);
        f.session->SuperUser = true;
        f.session->SuperOperateUserName = QStringLiteral("admin");
        f.sent.clear();
        // What the tree showed when each reply's handler had finished with it.
        QStringList seen;
        // Takes a picture of the tree at the end of each reply. If a reply were reported before
        // its work on another thread was done, or overtaken by the next one, the recorded line
        // would show the wrong tree.
        connect(&f.w->serverLink(), &ServerLink::replyDispatched, this, [&](const QString &code) {
            seen << code + QLatin1Char(' ') + TreeLines(f.w->treeView()).join(QLatin1Char(','));
        });
        // A previous tree, replaced by the new one.
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("old", 0, "", "Omega", "Z9", "03"));
        f.sent.clear();
        // The limit is a static shared by all tests. The rollback restores it even when a failing
        // check leaves the function early.
        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars, offThreadChars);
        // Four replies arrive in one go, the last without any effect on the tree. It must still
        // wait its turn: handled early, it would be recorded with a tree that lacks the site
        // states.
        f.w->serverLink().appendReceived(
            QStringLiteral("*1501") + EquipmentListRow("u2", "Nest", "D4", "Delta", "Addr", "03") +
            EquipmentListRow("u2", "Nest", "E5", "Echo", "Addr", "03") + QStringLiteral("*") +
            QStringLiteral("*1502") + AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
            AccountListRow("u2", 3, "Nest") + QStringLiteral("*") +
            QStringLiteral("*12A1@03&01,D4@83&01,E5@03&00,Z9@03&01,#500*") +
            QStringLiteral("*21Server maintenance at noon*"));
        f.w->serverLink().workOffReplies();
        // In the threaded row the work is still going on when workOffReplies returns, so this
        // processes events until all four replies are reported.
        QTRY_COMPARE(seen.size(), 4);
        QVERIFY(!f.w->serverLink().isHolding());
        const QString shown = QStringLiteral("u1[6],  Alpha[2],u2[7],  Nest[8],    Delta[2],    Echo[0]");
        const QString before = QStringLiteral("old[6],  Omega[0]");
        const QString built = QStringLiteral("u1[6],  Alpha[0],u2[7],  Nest[8],    Delta[0],    Echo[0]");
        // Both parts of the list carry code 15. After the first the old tree is still shown, as
        // its boosters are only stored; after the second the new tree is there with every booster
        // off line. The 12 reply then sets A1 and D4 to image 2, while E5 with state 00 stays at
        // 0.
        QCOMPARE(seen, (QStringList{QStringLiteral("15 ") + before, QStringLiteral("15 ") + built,
                                    QStringLiteral("12 ") + shown, QStringLiteral("21 ") + shown}));
        QCOMPARE(TreeLines(f.w->treeView()).join(QLatin1Char(',')), shown);
        // The 12 reply names Z9, which was in the replaced tree. It must neither come back nor be
        // found by its code.
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("Z9")).size(), 0);
        // The state item gives D4 the type 83, but the node keeps the 03 from its list row.
        QCOMPARE(NodeData(FindNode(f.w->treeView(), "Delta")), QStringLiteral("D4@03Addr*"));
        QCOMPARE(f.sent, (QStringList{ServerMessages::AllAccountsList(2).text,
                                      ServerMessages::StatusRequest(QStringLiteral("admin"), true).text}));
    }

    // One account's list (reply 10): read and built on another thread when large, with the same
    // tree, the same fleet and the site states after it applied to it.
    void oneAccountOffThread_data() { largeRepliesKeepTheirOrder_data(); }
    // The same check for a plain account: the list and the site states come in together, and the
    // states must wait until the tree is built. If they were applied too early, Alpha would be
    // recorded with 0 instead of 2.
    void oneAccountOffThread()
    {
        QFETCH(qsizetype, offThreadChars);
        f.session->SuperUser = false;
        f.session->OperateUserName = QStringLiteral("u");
        f.sent.clear();
        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars, offThreadChars);
        QStringList seen;
        connect(&f.w->serverLink(), &ServerLink::replyDispatched, this, [&](const QString &code) {
            seen << code + QLatin1Char(' ') + TreeLines(f.w->treeView()).join(QLatin1Char(','));
        });
        f.w->serverLink().appendReceived(
            QStringLiteral("*10") + EquipmentListRow("u", "North", "B2", "Beta", "Quay", "05") +
            EquipmentListRow("u", "", "A1", "Alpha", "Main street 5", "03") + EquipmentListRow("u", "North", "", "") +
            QStringLiteral("*") + QStringLiteral("*12A1@03&01,B2@05&00,#500*"));
        f.w->serverLink().workOffReplies();
        QTRY_COMPARE(seen.size(), 2);
        QVERIFY(!f.w->serverLink().isHolding());
        QCOMPARE(seen, (QStringList{QStringLiteral("10 Alpha[0],North[8],  Beta[0]"),
                                    QStringLiteral("12 Alpha[2],North[8],  Beta[0]")}));
        const FleetModel &fleet = f.w->fleet();
        // Counts boosters only, so the folder North isn't included.
        QCOMPARE(fleet.boosterCount(), 2);
        QCOMPARE(fleet.indexOfCode("A1").data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        QCOMPARE(fleet.indexOfCode("B2").data(FleetModel::FolderRole).toString(), QStringLiteral("North"));
        QCOMPARE(f.w->fleet().codes().size(), 2);
        QCOMPARE(f.sent, QStringList{ServerMessages::StatusRequest(QStringLiteral("u"), false).text});
    }

    // A tree of many accounts replaced by another: the old nodes leave at once, the new ones are
    // all there.
    void manyAccountsReplaced()
    {
        f.session->SuperUser = true;
        // Makes one account with one booster for each number: prefix a and 7 give account a7, name
        // B7 and code aC7. Names repeat between the two trees but codes don't, so a lookup by code
        // tells old nodes from new ones.
        const auto accounts = [](const QString &prefix, int count) {
            QString rows;
            for (int i = 0; i < count; ++i)
                rows += AccountListRow(prefix + QString::number(i), 0, "", "B" + QString::number(i),
                                       prefix + "C" + QString::number(i), "03");
            return rows;
        };
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(accounts(QStringLiteral("a"), 300));
        QCOMPARE(f.w->treeView()->fleet().rowCount(), 300);
        QCOMPARE(f.w->fleet().codes().size(), 300);
        // Puts the current node in the tree that is about to go. After the swap the view must have
        // moved to the first new node and not hold on to a removed one.
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), "B7"));
        f.w->ServerCdsLoadAllUserEquipment2(accounts(QStringLiteral("z"), 200));
        // Checked right after the call, with no events processed in between, so old nodes that
        // were merely scheduled for removal would be counted here and fail the test.
        QCOMPARE(f.w->treeView()->fleet().rowCount(), 200);
        QCOMPARE(f.w->fleet().codes().size(), 200);
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("aC7")).size(), 0);
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("zC7")).size(), 1);
        QCOMPARE(f.w->treeView()->currentNode(), f.w->treeView()->fleet().index(0, 0));
        QCOMPARE(TreeLines(f.w->treeView()).mid(0, 2), (QStringList{"z0[6]", "  B0[0]"}));
        // Nodes changed after the swap keep the index right.
        f.w->fleet().removeNode(FindNode(f.w->treeView(), "B5"));
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("zC5")).size(), 0);
        QCOMPARE(f.w->fleet().codes().size(), 199);
    }

    // The handlers read the list and site-state replies as the server messages parse them.
    void listsReadAsParsed_data()
    {
        // Every body goes through all the readers, whatever its row name says, so site-state text
        // is also read as list rows and the other way round. The expected value is always what
        // ServerMessages makes of it, which is why the rows hold just input.
        QTest::addColumn<QString>("body");
        const QString row = EquipmentListRow("u", "F", "A1", "Alpha", "Addr", "03");
        QTest::newRow("rows") << row + AccountListRow("u", 0, "", "Beta", "B2", "05", "Far");
        // Cuts off the four characters ##@@ that end the row, to see that both readers treat an
        // unfinished last row alike.
        QTest::newRow("no row end") << row.chopped(4);
        QTest::newRow("blank and empty rows")
            << QStringLiteral("##@@ \t ##@@") + row + QStringLiteral("##@@");
        // Six fields, one fewer than the booster row holds, followed by a full row that shows
        // whether reading recovers.
        QTest::newRow("short row") << QStringLiteral("u;@;@A1;@Alpha;@x;@y##@@") + row;
        QTest::newRow("extra fields") << row.chopped(4) + QStringLiteral(";@more;@x##@@") + row;
        // Six separators make seven empty fields: the row is complete in number though it has no
        // content.
        QTest::newRow("empty fields") << QStringLiteral(";@;@;@;@;@;@##@@");
        // Stray @ characters stand next to the field and row separators. A reader that searches
        // for single characters instead of whole separators would cut these in different places.
        QTest::newRow("separators run together") << QStringLiteral("u;@;@@;@A;@;@;@;@##@@@@;@x");
        QTest::newRow("state not a number")
            << QStringLiteral("u; x;@F;@N;@C;@03;@A##@@u;@ 3 ;@F;@N;@C;@03;@A");
        // Mixes good items with blanks around the parts, a trailing letter, a missing state and a
        // missing type. The readers must agree on which of them count and what they yield.
        QTest::newRow("site states") << QStringLiteral("A100@03&01,B2@86&00, C3 @ 1&01x,D4@03,E5&01,#250");
        QTest::newRow("site states, last without comma") << QStringLiteral("A1@03&01,B2@03&00#7,C3@03&01,");
        QTest::newRow("no site-state end") << QStringLiteral("A1@03&01,");
        QTest::newRow("empty") << QString();
    }
    void listsReadAsParsed()
    {
        QFETCH(QString, body);
        // Joins each row into one string, so rows can be compared as lists and a failure prints
        // the differing row in full.
        const auto boosters = [](const QList<TUserEquipmentField> &rows) {
            QStringList out;
            for (const auto &r : rows)
                out << QStringList{r.UserName,       r.FolderClassify, r.EquipmentCode, r.EquipmentName,
                                   r.InstallAddress, r.AddTime,        r.EquipmentType}
                           .join(QLatin1Char('|'));
            return out;
        };
        const auto accounts = [](const QList<TEquipmentRegisterField> &rows) {
            QStringList out;
            for (const auto &r : rows)
                out << QStringList{r.UserName,       QString::number(r.UseState),
                                   r.FolderClassify, r.EquipmentName,
                                   r.EquipmentCode,  r.EquipmentType,
                                   r.InstallAddress}
                           .join(QLatin1Char('|'));
            return out;
        };
        QCOMPARE(boosters(ReadEquipmentRows(body)), boosters(ServerMessages::ParseEquipmentRows(body)));
        QCOMPARE(accounts(ReadAccountRows(body)), accounts(ServerMessages::ParseAccountRows(body)));
        // The same rows read into one block of characters, as the tree is built from them.
        const auto listed = [](const FleetList &list, const QList<FleetList::Field> &fields) {
            QStringList out;
            for (qsizetype r = 0; r < list.size(); ++r) {
                QStringList row;
                for (const FleetList::Field f : fields)
                    row << list.field(r, f).toString();
                out << row.join(QLatin1Char('|')) + QLatin1Char('|') + QString::number(list.suspended(r));
            }
            return out;
        };
        QStringList parsedBoosters, parsedAccounts;
        for (const auto &r : ServerMessages::ParseEquipmentRows(body))
            parsedBoosters << QStringList{r.UserName,       r.FolderClassify, r.EquipmentCode, r.EquipmentName,
                                          r.InstallAddress, r.AddTime,        r.EquipmentType, QStringLiteral("0")}
                                  .join(QLatin1Char('|'));
        for (const auto &r : ServerMessages::ParseAccountRows(body))
            parsedAccounts << QStringList{r.UserName,      r.FolderClassify, r.EquipmentName, r.EquipmentCode,
                                          r.EquipmentType, r.InstallAddress, QString::number(r.UseState != 0)}
                                  .join(QLatin1Char('|'));
        QCOMPARE(listed(ReadEquipmentList(body), {FleetList::Account, FleetList::Folder, FleetList::Code, FleetList::Name,
                                                  FleetList::Address, FleetList::AddTime, FleetList::Type}),
                 parsedBoosters);
        QCOMPARE(listed(ReadAccountList(body), {FleetList::Account, FleetList::Folder, FleetList::Name, FleetList::Code,
                                                FleetList::Type, FleetList::Address}),
                 parsedAccounts);

        const SiteStateList read = ReadSiteStates(body);
        const auto parsed = ServerMessages::ParseSiteStates(body);
        QCOMPARE(read.ok, parsed.ok());
        // Both readers have refused the body at this point, and that agreement is the whole
        // result. The parsed value may not be used beyond here when there is none.
        if (!parsed.ok())
            return;
        QStringList readItems, parsedItems;
        for (const SiteStateView &s : read.items)
            readItems << s.code + QLatin1Char('|') + s.type.toString() + QLatin1Char('|') +
                             QString::number(s.online);
        for (const ServerMessages::SiteState &s : parsed->items)
            parsedItems << s.equipmentCode + QLatin1Char('|') + s.equipmentType + QLatin1Char('|') +
                               QString::number(s.online);
        QCOMPARE(readItems, parsedItems);
        QCOMPARE(read.maxPackageLen, parsed->maxPackageLen);

        // Read in parts of whole items (as a large reply is, on several threads): the same items.
        const SiteStateItems whole = ScanSiteStates(body);
        // The part of the body that holds the items, without its end mark. The cuts are views into
        // this text, so their positions can be checked by address.
        const QStringView items = QStringView(body).left(SiteStateFrameOf(body).itemsEnd);
        // 50 is more than any of these bodies has items, so the split must be able to return fewer
        // parts than asked for.
        for (const int parts : {2, 3, 50}) {
            const QList<QStringView> cut = SplitSiteStateItems(items, parts);
            QVERIFY(cut.size() <= parts);
            QList<SiteStateItem> inParts;
            qsizetype covered = 0;
            for (const QStringView part : cut) {
                // Each part has to begin where the previous one stopped. Together with the total
                // length checked after the loop, this proves that no character is lost or read
                // twice.
                QCOMPARE(part.data(), items.data() + covered); // the parts follow each other
                covered += part.size();
                // Appends to the same list, so the items of the parts line up in their original
                // order. A cut inside an item would change the count or a code in the comparison
                // below.
                ScanSiteStateItems(part, inParts);
            }
            QCOMPARE(covered, items.size());
            QCOMPARE(inParts.size(), whole.items.size());
            for (qsizetype i = 0; i < inParts.size(); ++i) {
                QCOMPARE(inParts[i].code, whole.items[i].code);
                QCOMPARE(inParts[i].type, whole.items[i].type);
                QCOMPARE(inParts[i].online, whole.items[i].online);
            }
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// at the end, after the class is known.
TALVEX_TEST_CLASS(TestTree)

#include "tst_tree.moc"
