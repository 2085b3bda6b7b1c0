#include "MainFixture.h"
#include "ServerLink.h"

#include <QAction>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QtTest>

#include <limits>

class TestTree : public QObject
{
    Q_OBJECT
    MainFixture f;
    QList<BoosterSelection> selections;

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
        connect(f.w.get(), &TfrmMain::boosterSelected, this,
                [this](const BoosterSelection &s) { selections << s; });
    }
    void cleanup() { f.release(); }

    void oneAccount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("top booster, folder with child")
            << EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "North", "", "") +
                   EquipmentListRow("u", "North", "B2", "Beta", "Addr", "03")
            << QStringList{"Alpha[0]", "North[8]", "  Beta[0]"};
        QTest::newRow("filed booster before its folder")
            << EquipmentListRow("u", "North", "B2", "Beta", "Addr", "03") +
                   EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "North", "", "")
            << QStringList{"Alpha[0]", "North[8]", "  Beta[0]"};
        QTest::newRow("folder without record hides its booster")
            << EquipmentListRow("u", "South", "C3", "Gamma", "Addr", "03") +
                   EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03")
            << QStringList{"Alpha[0]"};
        QTest::newRow("boosters keep list order in folders")
            << EquipmentListRow("u", "F", "", "") + EquipmentListRow("u", "F", "B2", "Beta", "Addr", "03") +
                   EquipmentListRow("u", "F", "A1", "Alpha", "Addr", "03") +
                   EquipmentListRow("u", "G", "", "")
            << QStringList{"F[8]", "  Beta[0]", "  Alpha[0]", "G[8]"};
        QTest::newRow("short row skipped")
            << QStringLiteral("u;@;@A1;@Alpha##@@") + EquipmentListRow("u", "", "B2", "Beta", "Addr", "03")
            << QStringList{"Beta[0]"};
        QTest::newRow("empty body") << QString() << QStringList{};
    }

    void oneAccount()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, tree);
        OperateUserName = QStringLiteral("u");
        f.w->pnSite->show();
        feed(QStringLiteral("*10") + body + QStringLiteral("*"));
        QCOMPARE(TreeLines(f.w->TreeView), tree);
        QCOMPARE(f.sent, QStringList{"*0000u*"});
        if (tree.isEmpty()) {
            QVERIFY(f.w->pnSite->isHidden());
            QVERIFY(selections.isEmpty());
            return;
        }
        // The first node is selected and its selection handled.
        QCOMPARE(f.w->TreeView->currentItem(), f.w->TreeView->topLevelItem(0));
        const bool firstIsBooster = IsBoosterNode(f.w->TreeView->topLevelItem(0));
        QCOMPARE(f.w->pnSite->isHidden(), !firstIsBooster);
        QCOMPARE(selections.size(), firstIsBooster ? 1 : 0);
    }

    void boosterNodeData()
    {
        OperateUserName = QStringLiteral("u");
        feed(QStringLiteral("*10") + EquipmentListRow("u", "", "A1", "Alpha", "Main street 5", "05") +
             QStringLiteral("*"));
        QTreeWidgetItem *alpha = FindNode(f.w->TreeView, QStringLiteral("Alpha"));
        QCOMPARE(NodeData(alpha), QStringLiteral("A1@05Main street 5*"));
        QCOMPARE(NodeImage(alpha), int(imgOffline));
        QCOMPARE(static_cast<TreeNode *>(alpha)->selectedIndex(), int(imgOfflineSel));
    }

    void selection_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("image");
        QTest::addColumn<QStringList>("fields"); // code, type, address, suffix
        QTest::addColumn<bool>("online");
        QTest::newRow("class suffix")
            << "A100@03Main street 5*01" << 2 << QStringList{"A100", "03", "Main street 5", "01"} << true;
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
        auto *node = EquipmentTree::newBooster(QStringLiteral("Site"), data);
        node->setImages(image, image + 1);
        f.w->TreeView->addTopLevelItem(node);
        f.w->TreeView->setCurrentItem(node);
        QCOMPARE(OperateEquipmentCode, fields[0]);
        QCOMPARE(OperateEquipmentType, fields[1]);
        QCOMPARE(OperateInstallAddress, fields[2]);
        QCOMPARE(OperateEquipmentName, QStringLiteral("Site"));
        QVERIFY(!f.w->pnSite->isHidden());
        QCOMPARE(selections.size(), 1);
        const BoosterSelection &s = selections.first();
        QCOMPARE(QStringList({s.Code, s.Type, s.Address, s.ClassSuffix}), fields);
        QCOMPARE(s.Online, online);
        QCOMPARE(s.Node, static_cast<QTreeWidgetItem *>(node));
    }

    void allAccounts()
    {
        SuperUser = true;
        SuperOperateUserName = QStringLiteral("admin");
        feed(QStringLiteral("*1501") + EquipmentListRow("u1", "F", "B2", "Beta", "Addr", "03") +
             EquipmentListRow("u2", "F", "D4", "Delta", "Addr", "03") +
             EquipmentListRow("u1", "G", "E5", "Eps", "Addr", "03") + QStringLiteral("*"));
        QCOMPARE(f.sent, QStringList{"*1502*"});
        QCOMPARE(f.w->lstAllUserEquipmentTable.size(), 3);
        feed(QStringLiteral("*1502") + AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
             AccountListRow("u1", 0, "F") + AccountListRow("u2", 1, "", "Gamma", "C3", "05") +
             QStringLiteral("*"));
        QCOMPARE(TreeLines(f.w->TreeView),
                 (QStringList{"u1[6]", "  Alpha[0]", "  F[8]", "    Beta[0]", "u2[7]", "  Gamma[0]"}));
        QCOMPARE(NodeData(FindNode(f.w->TreeView, "Gamma")), QStringLiteral("C3@05*"));
        QCOMPARE(f.sent.last(), QStringLiteral("*0001admin*"));
        // The first node (account u1) is selected: operated account u1, no booster.
        QCOMPARE(OperateUserName, QStringLiteral("u1"));
        QVERIFY(f.w->pnSite->isHidden());

        // A booster of u1, then a folder-less account node of u2.
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "Beta"));
        QCOMPARE(OperateUserName, QStringLiteral("u1"));
        QCOMPARE(OperateEquipmentCode, QStringLiteral("B2"));
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "u2"));
        QCOMPARE(OperateUserName, QStringLiteral("u2"));
        QVERIFY(OperateEquipmentCode.isEmpty());
        QVERIFY(f.w->pnSite->isHidden());
    }

    void folderOfOtherAccountMakesItOperated()
    {
        SuperUser = true;
        f.w->ServerCdsLoadAllUserEquipment1(EquipmentListRow("u2", "Nest", "D4", "Delta", "Addr", "03"));
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
                                            AccountListRow("u2", 0, "Nest"));
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "Alpha"));
        QCOMPARE(OperateUserName, QStringLiteral("u1"));
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "Nest"));
        QCOMPARE(OperateUserName, QStringLiteral("u2"));
        QVERIFY(OperateEquipmentCode.isEmpty());
    }

    void superUserRefreshesOneAccount()
    {
        SuperUser = true;
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
                                            AccountListRow("u2", 0, "", "Gamma", "C3", "05"));
        f.w->lstAlertImage.setEntry(QStringLiteral("C3"), QStringLiteral("C3#0354:;0"));
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "u2"));
        OperateUserName = QStringLiteral("u2");
        f.sent.clear();
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u2", "", "C9", "Omega", "Addr", "03") +
                                        EquipmentListRow("u2", "K", "", ""));
        QCOMPARE(TreeLines(f.w->TreeView),
                 (QStringList{"u1[6]", "  Alpha[0]", "u2[6]", "  Omega[0]", "  K[8]"}));
        QCOMPARE(f.w->lstAlertImage.count(), 0);
        // Selecting the first node made its account the operated one before the status request.
        QCOMPARE(f.sent, QStringList{"*0000u1*"});
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("C3")).size(), 0);
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("C9")).size(), 1);
    }

    void iconsAndGreyText()
    {
        const QList<QIcon> &icons = EquipmentTree::images();
        QCOMPARE(icons.size(), 9);
        QList<QImage> pictures;
        for (const QIcon &icon : icons) {
            const QImage img = icon.pixmap(16, 16).toImage();
            QCOMPARE(img.size(), QSize(16, 16));
            QVERIFY(!pictures.contains(img)); // nine different pictures
            pictures << img;
        }
        auto *off = EquipmentTree::newBooster("off", "X@00*");
        auto *on = EquipmentTree::newBooster("on", "Y@00*");
        on->setImages(imgOnline, imgOnlineSel);
        auto *suspended = EquipmentTree::newAccount("s", true);
        auto *active = EquipmentTree::newAccount("a", false);
        const QColor grey(128, 128, 128);
        QCOMPARE(off->data(0, Qt::ForegroundRole).value<QBrush>().color(), grey);
        QCOMPARE(suspended->data(0, Qt::ForegroundRole).value<QBrush>().color(), grey);
        QVERIFY(on->data(0, Qt::ForegroundRole).value<QBrush>().color() != grey);
        QVERIFY(active->data(0, Qt::ForegroundRole).value<QBrush>().color() != grey);
        QCOMPARE(on->data(0, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage(),
                 pictures[imgOnline]);
        delete off;
        delete on;
        delete suspended;
        delete active;
    }

    // Names longer than the narrow tree panel are read in full from the hover text.
    void toolTipShowsWholeName()
    {
        const QString longName = QStringLiteral("Library DualStratt second floor east wing, room 214");
        OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(
            EquipmentListRow("u", "", "A1", longName, "Addr", "03") +
            EquipmentListRow("u", "North Campus Folder", "", "") +
            EquipmentListRow("u", "North Campus Folder", "B2", "Beta", "Addr", "03"));
        EquipmentTree *tree = f.w->TreeView;
        for (const QString &name : {longName, QStringLiteral("North Campus Folder"), QStringLiteral("Beta")})
            QCOMPARE(FindNode(tree, name)->data(0, Qt::ToolTipRole).toString(), name);
        QTreeWidgetItem *beta = FindNode(tree, "Beta");
        beta->setText(0, QStringLiteral("Beta renamed"));
        QCOMPARE(beta->data(0, Qt::ToolTipRole).toString(), QStringLiteral("Beta renamed"));
        std::unique_ptr<QTreeWidgetItem> copy(beta->clone());
        QCOMPARE(copy->data(0, Qt::ToolTipRole).toString(), QStringLiteral("Beta renamed"));
        std::unique_ptr<TreeNode> account(EquipmentTree::newAccount("an account", false));
        QCOMPARE(account->data(0, Qt::ToolTipRole).toString(), QStringLiteral("an account"));

        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        const QPoint at = tree->visualItemRect(FindNode(tree, longName)).center();
        QHelpEvent hover(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(tree->viewport(), &hover);
        QTRY_COMPARE(QToolTip::text(), longName);
        QToolTip::hideText();
    }

    // Other windows edit the tree with plain widget calls; the code index must follow.
    void indexFollowsEdits()
    {
        OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                                        EquipmentListRow("u", "", "B2", "Beta", "Addr", "03") +
                                        EquipmentListRow("u", "F", "", ""));
        EquipmentTree *tree = f.w->TreeView;
        QTreeWidgetItem *beta = FindNode(tree, "Beta");
        QTreeWidgetItem *folder = FindNode(tree, "F");
        // Move Beta into the folder, delete Alpha, add a copy of Beta at the top, change data.
        folder->addChild(tree->takeTopLevelItem(tree->indexOfTopLevelItem(beta)));
        delete FindNode(tree, "Alpha");
        tree->addTopLevelItem(beta->clone());
        QCOMPARE(tree->nodesOfCode("A1").size(), 0);
        QCOMPARE(tree->nodesOfCode("B2").size(), 2);
        static_cast<TreeNode *>(beta)->setNodeData(QStringLiteral("Z9@03*"));
        QCOMPARE(tree->nodesOfCode("B2").size(), 1);
        QCOMPARE(tree->nodesOfCode("Z9"), QList<TreeNode *>{static_cast<TreeNode *>(beta)});
        delete folder; // takes Beta (Z9) with it
        QCOMPARE(tree->nodesOfCode("Z9").size(), 0);
        f.w->SiteLineState(QStringLiteral("B2@03&01,Z9@03&01,A1@03&01,#500"));
        QCOMPARE(TreeLines(tree), QStringList{"Beta[2]"});
        tree->clear();
        QVERIFY(tree->codeIndex().isEmpty());
    }

    void treeInput()
    {
        OperateUserName = QStringLiteral("u");
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow("u", "", "A1", "Alpha", "Addr", "03") +
                                        EquipmentListRow("u", "F", "", ""));
        QStringList triggered;
        for (QAction *a : {f.w->miSearchSite, f.w->miDelEquipment, f.w->miDelFolder})
            connect(a, &QAction::triggered, this, [&triggered, a] { triggered << a->objectName(); });
        f.w->show();
        EquipmentTree *tree = f.w->TreeView;
        QTreeWidgetItem *folder = FindNode(tree, "F");
        // Right button selects the node under the pointer.
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(folder).center());
        QCOMPARE(tree->currentItem(), folder);
        QTest::keyRelease(tree, Qt::Key_Delete);
        tree->setCurrentItem(FindNode(tree, "Alpha"));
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
        QTest::addColumn<qsizetype>("offThreadChars");
        QTest::newRow("in the handler") << std::numeric_limits<qsizetype>::max();
        QTest::newRow("on other threads") << qsizetype(0);
    }
    void largeRepliesKeepTheirOrder()
    {
        QFETCH(qsizetype, offThreadChars);
        SuperUser = true;
        SuperOperateUserName = QStringLiteral("admin");
        f.sent.clear();
        // What the tree showed when each reply's handler had finished with it.
        QStringList seen;
        connect(&f.w->serverLink(), &ServerLink::replyDispatched, this, [&](const QString &code) {
            seen << code + QLatin1Char(' ') + TreeLines(f.w->TreeView).join(QLatin1Char(','));
        });
        // A previous tree, replaced by the new one.
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(AccountListRow("old", 0, "", "Omega", "Z9", "03"));
        f.sent.clear();
        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars, offThreadChars);
        f.w->serverLink().appendReceived(
            QStringLiteral("*1501") + EquipmentListRow("u2", "Nest", "D4", "Delta", "Addr", "03") +
            EquipmentListRow("u2", "Nest", "E5", "Echo", "Addr", "03") + QStringLiteral("*") +
            QStringLiteral("*1502") + AccountListRow("u1", 0, "", "Alpha", "A1", "03") +
            AccountListRow("u2", 3, "Nest") + QStringLiteral("*") +
            QStringLiteral("*12A1@03&01,D4@83&01,E5@03&00,Z9@03&01,#500*") +
            QStringLiteral("*21Server maintenance at noon*"));
        f.w->serverLink().workOffReplies();
        QTRY_COMPARE(seen.size(), 4);
        QVERIFY(!f.w->serverLink().isHolding());
        const QString shown = QStringLiteral("u1[6],  Alpha[2],u2[7],  Nest[8],    Delta[2],    Echo[0]");
        const QString before = QStringLiteral("old[6],  Omega[0]");
        const QString built = QStringLiteral("u1[6],  Alpha[0],u2[7],  Nest[8],    Delta[0],    Echo[0]");
        QCOMPARE(seen, (QStringList{QStringLiteral("15 ") + before, QStringLiteral("15 ") + built,
                                    QStringLiteral("12 ") + shown, QStringLiteral("21 ") + shown}));
        QCOMPARE(TreeLines(f.w->TreeView).join(QLatin1Char(',')), shown);
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("Z9")).size(), 0);
        QCOMPARE(NodeData(FindNode(f.w->TreeView, "Delta")), QStringLiteral("D4@03Addr*"));
        QCOMPARE(f.sent, (QStringList{ServerMessages::AllAccountsList(2).text,
                                      ServerMessages::StatusRequest(QStringLiteral("admin"), true).text}));
    }

    // One account's list (reply 10): read and built on another thread when large, with the same
    // tree, the same fleet and the site states after it applied to it.
    void oneAccountOffThread_data() { largeRepliesKeepTheirOrder_data(); }
    void oneAccountOffThread()
    {
        QFETCH(qsizetype, offThreadChars);
        SuperUser = false;
        OperateUserName = QStringLiteral("u");
        f.sent.clear();
        const QScopedValueRollback<qsizetype> limit(EquipmentTree::offThreadChars, offThreadChars);
        QStringList seen;
        connect(&f.w->serverLink(), &ServerLink::replyDispatched, this, [&](const QString &code) {
            seen << code + QLatin1Char(' ') + TreeLines(f.w->TreeView).join(QLatin1Char(','));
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
        QCOMPARE(fleet.boosterCount(), 2);
        QCOMPARE(fleet.indexOfCode("A1").data(FleetModel::ImageRole).toInt(), int(FleetModel::ImgOnline));
        QCOMPARE(fleet.indexOfCode("B2").data(FleetModel::FolderRole).toString(), QStringLiteral("North"));
        QCOMPARE(f.w->TreeView->codeIndex().size(), 2);
        QCOMPARE(f.sent, QStringList{ServerMessages::StatusRequest(QStringLiteral("u"), false).text});
    }

    // A tree of many accounts replaced by another: the old nodes leave the widget and its index
    // at once (they are deleted elsewhere), the new ones are all there.
    void manyAccountsReplaced()
    {
        SuperUser = true;
        const auto accounts = [](const QString &prefix, int count) {
            QString rows;
            for (int i = 0; i < count; ++i)
                rows += AccountListRow(prefix + QString::number(i), 0, "", "B" + QString::number(i),
                                       prefix + "C" + QString::number(i), "03");
            return rows;
        };
        f.w->ServerCdsLoadAllUserEquipment1({});
        f.w->ServerCdsLoadAllUserEquipment2(accounts(QStringLiteral("a"), 300));
        QCOMPARE(f.w->TreeView->topLevelItemCount(), 300);
        QCOMPARE(f.w->TreeView->codeIndex().size(), 300);
        f.w->TreeView->setCurrentItem(FindNode(f.w->TreeView, "B7"));
        f.w->ServerCdsLoadAllUserEquipment2(accounts(QStringLiteral("z"), 200));
        QCOMPARE(f.w->TreeView->topLevelItemCount(), 200);
        QCOMPARE(f.w->TreeView->codeIndex().size(), 200);
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("aC7")).size(), 0);
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("zC7")).size(), 1);
        QCOMPARE(f.w->TreeView->currentItem(), f.w->TreeView->topLevelItem(0));
        QCOMPARE(TreeLines(f.w->TreeView).mid(0, 2), (QStringList{"z0[6]", "  B0[0]"}));
        // Nodes changed after the swap keep the index right.
        delete FindNode(f.w->TreeView, "B5");
        QCOMPARE(f.w->TreeView->nodesOfCode(QStringLiteral("zC5")).size(), 0);
        QCOMPARE(f.w->TreeView->codeIndex().size(), 199);
    }

    // The handlers read the list and site-state replies as the server messages parse them.
    void listsReadAsParsed_data()
    {
        QTest::addColumn<QString>("body");
        const QString row = EquipmentListRow("u", "F", "A1", "Alpha", "Addr", "03");
        QTest::newRow("rows") << row + AccountListRow("u", 0, "", "Beta", "B2", "05", "Far");
        QTest::newRow("no row end") << row.chopped(4);
        QTest::newRow("blank and empty rows")
            << QStringLiteral("##@@ \t ##@@") + row + QStringLiteral("##@@");
        QTest::newRow("short row") << QStringLiteral("u;@;@A1;@Alpha;@x;@y##@@") + row;
        QTest::newRow("extra fields") << row.chopped(4) + QStringLiteral(";@more;@x##@@") + row;
        QTest::newRow("empty fields") << QStringLiteral(";@;@;@;@;@;@##@@");
        QTest::newRow("separators run together") << QStringLiteral("u;@;@@;@A;@;@;@;@##@@@@;@x");
        QTest::newRow("state not a number")
            << QStringLiteral("u; x;@F;@N;@C;@03;@A##@@u;@ 3 ;@F;@N;@C;@03;@A");
        QTest::newRow("site states") << QStringLiteral("A100@03&01,B2@86&00, C3 @ 1&01x,D4@03,E5&01,#250");
        QTest::newRow("site states, last without comma") << QStringLiteral("A1@03&01,B2@03&00#7,C3@03&01,");
        QTest::newRow("no site-state end") << QStringLiteral("A1@03&01,");
        QTest::newRow("empty") << QString();
    }
    void listsReadAsParsed()
    {
        QFETCH(QString, body);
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

        const SiteStateList read = ReadSiteStates(body);
        const auto parsed = ServerMessages::ParseSiteStates(body);
        QCOMPARE(read.ok, parsed.ok());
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
    }
};

TALVEX_TEST_CLASS(TestTree)

#include "tst_tree.moc"
