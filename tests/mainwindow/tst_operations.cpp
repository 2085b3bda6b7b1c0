// The tree's operations: the messages they send, the tree they leave, and what the sent
// statements do to a server's tables.
#include "DeviceDispatch.h"
#include "IAccountHost.h"
#include "IEquipmentHost.h"
#include "MainFixture.h"
#include "Named.h"
#include "ServerLink.h"
#include "StatementDb.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace
{
// The quote in the name is deliberate: SQL text has to double it ('O''Brien'), while requests that
// are not SQL, such as 07 and 10, carry it as it is.
const QString kUser = QStringLiteral("O'Brien");

// The last message of a code ("*05...*"), or empty.
QString lastOf(const QStringList &sent, const QString &code)
{
    // The code is the two characters after the opening star, so "*5001*" has the code 50.
    // Searching from the end finds the newest message even when others of a different code follow
    // it.
    for (qsizetype i = sent.size() - 1; i >= 0; --i)
        if (sent[i].mid(1, 2) == code)
            return sent[i];
    return {};
}
} // namespace

// Each test acts on the window as a user would, through menu entries, keys and buttons, or calls
// the slot directly, then compares the recorded messages and the tree's lines with expected ones.
// The window changes its tree without waiting for a server in the move and delete tests; where the
// table matters too, the recorded message is run on the StatementDb and its rows are checked.
// Questions that have no queued answer count as Yes, and a text prompt without one counts as
// cancelled.
class TestOperations : public QObject
{
    Q_OBJECT
    MainFixture f;
    // Declared after the fixture, so it is destroyed first, while the temporary directory with its
    // file still exists.
    std::unique_ptr<StatementDb> server;

    // Boost A, F1 (Boost B), F'2, Plain, Boost D: in the tree and in the server's table.
    void loadTree()
    {
        // Set before the load, since the statements expected below name this account.
        f.session->OperateUserName = kUser;
        struct Row {
            const char *folder, *code, *name;
        };
        // The order matters: it is both the order of the reply and the stored order in the table.
        // F'2 and B'2 contain quotes so that folder names and codes are tested for doubling as
        // well as the account.
        const Row rows[] = {{"", "A1", "Boost A"}, {"F1", "", ""},      {"F1", "B'2", "Boost B"},
                            {"F'2", "", ""},       {"", "C3", "Plain"}, {"", "D4", "Boost D"}};
        QString reply;
        for (const Row &r : rows) {
            const QString folder = QString::fromUtf8(r.folder), code = QString::fromUtf8(r.code),
                          name = QString::fromUtf8(r.name);
            // The same values go into the list reply and the table, so window and server start out
            // equal. A folder row has neither code nor type.
            reply += EquipmentListRow(kUser, folder, code, name, QStringLiteral("Addr"),
                                      code.isEmpty() ? QString() : QStringLiteral("03"));
            server->add(kUser, folder, code, name, QStringLiteral("Addr"), code.isEmpty() ? QString() : "03");
        }
        f.w->ServerCdsLoadUserEquipment(reply);
        // Forgets whatever the load itself sent, so that a test can compare the complete list of
        // messages and notice an extra one.
        f.sent.clear();
        treeReply = reply;
    }
    QString treeReply; // the list reply loadTree gave
    void select(const QString &text)
    {
        // A failed check here returns from this helper only. The calling test is marked as failed
        // but runs on with the previous current node.
        const QPersistentModelIndex node = FindNode(f.w->treeView(), text);
        QVERIFY2(node.isValid(), qPrintable(text));
        f.w->treeView()->setCurrentNode(node);
    }
    // The tree the server's rows give after a reload.
    QStringList reloadedTree()
    {
        // A second window with its own session and message list reads the table, so the window
        // under test keeps its selection and its messages. The list and the session are declared
        // before the window because it holds references to them.
        QStringList sent;
        SessionState session;
        RecordingMain other(session, f.catalog, sent);
        other.ServerCdsLoadUserEquipment(server->listReply());
        return TreeLines(other.treeView());
    }

private slots:
    // Runs before each test function and each data row. The window must exist before loadTree
    // fills it, and so must the server object; its constructor drops and recreates the tables, so
    // the reused file starts with just the six rows.
    void init()
    {
        f.fresh();
        server = std::make_unique<StatementDb>(f.dir.filePath(QStringLiteral("server.db")));
        loadTree();
    }
    void cleanup()
    {
        server.reset();
        f.release();
    }

    void exchange_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("tree");
        // The condition has to select exactly two rows or StatementDb::run throws. A folder is
        // therefore matched with EquipmentName='' as well: FolderClassify='F1' alone would also
        // pick Boost B, which lies in that folder.
        const QString account = "UserName='O''Brien' and ";
        QTest::newRow("two boosters, down")
            << "Plain" << false << account + "(EquipmentName='Plain' or EquipmentName='Boost D')"
            << QStringList{"Boost A[0]", "F1[8]", "  Boost B[0]", "F'2[8]", "Boost D[0]", "Plain[0]"};
        // The exchange leaves Boost B stored ahead of its folder's row: Boost A, F'2, Boost B, F1.
        // The reloaded tree must still show it inside F1.
        QTest::newRow("two folders, up")
            << "F'2" << true
            << account + "EquipmentName='' and (FolderClassify='F''2' or FolderClassify='F1')"
            << QStringList{"Boost A[0]", "F'2[8]", "F1[8]", "  Boost B[0]", "Plain[0]", "Boost D[0]"};
        // In a mixed pair the booster comes first in the condition, whichever of the two is
        // selected. In a pair of the same kind the selected one comes first.
        QTest::newRow("folder down over a booster")
            << "F'2" << false
            << account + "(EquipmentName='Plain' or (EquipmentName='' and FolderClassify='F''2'))"
            << QStringList{"Boost A[0]", "F1[8]", "  Boost B[0]", "Plain[0]", "F'2[8]", "Boost D[0]"};
        // Only the rows of F1 and Boost A change places, giving F1, Boost A, Boost B. Boost B
        // needs no move of its own, since it names its folder and is shown under it.
        QTest::newRow("folder with its booster up over a booster")
            << "F1" << true
            << account + "(EquipmentName='Boost A' or (EquipmentName='' and FolderClassify='F1'))"
            << QStringList{"F1[8]", "  Boost B[0]", "Boost A[0]", "F'2[8]", "Plain[0]", "Boost D[0]"};
    }
    void exchange()
    {
        QFETCH(QString, selected);
        QFETCH(bool, up);
        QFETCH(QString, condition);
        QFETCH(QStringList, tree);
        select(selected);
        // A persistent index follows the node through the move, so the later checks can tell that
        // the same node is still current and still expanded.
        const QPersistentModelIndex node = f.w->treeView()->currentNode();
        f.w->treeView()->setNodeExpanded(node, true);
        (up ? named<QAction>(*f.w, "miMoveUp") : named<QAction>(*f.w, "miMoveDown"))->trigger();
        QCOMPARE(f.sent, QStringList{"*06" + condition + "*"});
        QCOMPARE(TreeLines(f.w->treeView()), tree);
        QCOMPARE(f.w->treeView()->currentNode(), QModelIndex(node));
        // Only F1 has a child here, so the expanded state is checked for that data row alone.
        if (node.model()->rowCount(node) > 0)
            QVERIFY(f.w->treeView()->isNodeExpanded(node));
        // The server's order after the exchange is the order the tree shows.
        server->run(f.sent.first());
        QCOMPARE(reloadedTree(), tree);
    }

    void noNeighbourSendsNothing()
    {
        // Boost A is the first node of the top level, and Boost B is the only child of F1. A
        // neighbour must have the same parent, so F'2 below Boost B does not count. The argument
        // true moves up, false moves down.
        select(QStringLiteral("Boost A"));
        f.w->miMoveUpClick(true);
        select(QStringLiteral("Boost B"));
        f.w->miMoveUpClick(false);
        QVERIFY(f.sent.isEmpty());
    }

    void moveOutAndInto()
    {
        select(QStringLiteral("Boost B"));
        named<QAction>(*f.w, "miOutofFolder")->trigger();
        QCOMPARE(f.sent.last(), QStringLiteral("*05update UserEquipment set FolderClassify='' where "
                                               "UserName='O''Brien' and EquipmentCode='B''2'*"));
        // The window puts the booster at the end of the top level, while the statement changes its
        // folder but not its place in the table.
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"Boost A[0]", "F1[8]", "F'2[8]", "Plain[0]", "Boost D[0]", "Boost B[0]"}));
        QCOMPARE(NodeText(f.w->treeView()->currentNode()), QStringLiteral("Boost B"));
        QCOMPARE(f.session->OperateEquipmentCode, QStringLiteral("B'2"));
        // One node for the code proves that the move left no stale entry in the model's index by
        // code.
        QCOMPARE(NodesOfCode(f.w->treeView(), QStringLiteral("B'2")).size(), 1);
        server->run(f.sent.last());

        select(QStringLiteral("Plain"));
        f.w->miMoveUpClick(true); // Plain above F'2: its next sibling is now the folder
        select(QStringLiteral("Plain"));
        named<QAction>(*f.w, "miIntoFolder")->trigger();
        QCOMPARE(f.sent.last(), QStringLiteral("*05update UserEquipment set FolderClassify='F''2' where "
                                               "UserName='O''Brien' and EquipmentCode='C3'*"));
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"Boost A[0]", "F1[8]", "F'2[8]", "  Plain[0]", "Boost D[0]", "Boost B[0]"}));
        QCOMPARE(NodeText(f.w->treeView()->currentNode()), QStringLiteral("Plain"));
        // The last two messages are the exchange (06) from moving Plain up and the update (05)
        // from putting it into the folder. They run in the order they were sent; the first update
        // has already been run above.
        server->run(f.sent[f.sent.size() - 2]);
        server->run(f.sent.last());
        // Boost B still has the third place because its update kept the row where it was. Plain
        // stands before the row of F'2 because of the exchange.
        QCOMPARE(server->rows(), (QStringList{"|A1|Boost A", "F1||", "|B'2|Boost B", "F'2|C3|Plain", "F'2||",
                                              "|D4|Boost D"}));
    }

    void moveOutInTheAllAccountsView()
    {
        f.session->SuperUser = true;
        // Boosters that lie in folders come in a list of their own, while bob's booster outside
        // any folder is part of his account row.
        const QList<TUserEquipmentField> boosters =
            ServerMessages::ParseEquipmentRows(EquipmentListRow("ann", "F", "X1", "Inner", "Addr", "03"));
        BuildAllTree(f.w.get(), 
            ServerMessages::ParseAccountRows(AccountListRow("ann", 0, "F") +
                                             AccountListRow("bob", 0, "", "Other", "Y2", "03")),
            boosters);
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"ann[6]", "  F[8]", "    Inner[0]", "bob[6]", "  Other[0]"}));
        select(QStringLiteral("Inner"));
        // Selecting a node makes its owner the operated account, so the statement below names ann
        // and not the account set by loadTree.
        QCOMPARE(f.session->OperateUserName, QStringLiteral("ann"));
        f.w->miOutofFolderClick();
        // Leaving the folder means going to the end of ann's own nodes, not to the end of the
        // whole tree, where it would fall under bob.
        QCOMPARE(TreeLines(f.w->treeView()),
                 (QStringList{"ann[6]", "  F[8]", "  Inner[0]", "bob[6]", "  Other[0]"}));
        QCOMPARE(f.sent.last(),
                 QStringLiteral("*05update UserEquipment set FolderClassify='' where UserName='ann' and "
                                "EquipmentCode='X1'*"));
    }

    void createFolder_data()
    {
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("error");
        const QStringList before{"Boost A[0]", "F1[8]", "  Boost B[0]", "F'2[8]", "Plain[0]", "Boost D[0]"};
        // The reply starts with a two-digit result, and on 00 the folder's name follows. The
        // button adds the folder after the last top-level node, although F1 is selected.
        QTest::newRow("button: top level") << true << "00New's" << before + QStringList{"New's[8]"} << "";
        // The blanks around the name in the reply must not reach the tree, which shows "New's" as
        // the last child of F1.
        QTest::newRow("menu: under the selected node")
            << false << "00 New's " << QStringList{"Boost A[0]", "F1[8]",    "  Boost B[0]", "  New's[8]",
                                                   "F'2[8]",     "Plain[0]", "Boost D[0]"}
            << "";
        QTest::newRow("name taken") << true << "01" << before << "Folder name already used.";
        QTest::newRow("failure") << true << "02" << before << "Add folder failed.";
    }
    void createFolder()
    {
        QFETCH(bool, button);
        QFETCH(QString, reply);
        QFETCH(QStringList, tree);
        QFETCH(QString, error);
        select(QStringLiteral("F1"));
        f.dialogs.textAnswers << QStringLiteral("New's");
        if (button)
            f.w->findChild<QPushButton *>(QStringLiteral("btnCreateFolder"))->click();
        else
            named<QAction>(*f.w, "miCreateFolder")->trigger();
        QCOMPARE(f.dialogs.calls.first().title, QStringLiteral("Folder"));
        QCOMPARE(f.dialogs.calls.first().text, QStringLiteral("Please input folder name:"));
        // The name is sent with a single quote because this request is not an SQL statement.
        QCOMPARE(f.sent, QStringList{"*07O'Brien;@New's*"});
        // The reply holds no place for the new folder. The tag is 1 after the button and 0 after
        // the menu entry, matching the two places expected in the data.
        QCOMPARE(f.w->kFolderTag, button ? 1 : 0);
        // Hands the reply straight to the link's handlers, so no connection is needed.
        f.w->serverLink().dispatch({QStringLiteral("07"), reply});
        QCOMPARE(TreeLines(f.w->treeView()), tree);
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")),
                 error.isEmpty() ? QStringList() : QStringList{error});
        if (error.isEmpty())
            QCOMPARE(NodeText(f.w->treeView()->currentNode()), QStringLiteral("New's"));
    }

    void refusedTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("star") << "a*b"
                              << "*";
        QTest::newRow("field separator") << "a;@b"
                                         << ";@";
        // The message names the part that was found, not the whole separator: "a##@@b" contains
        // "#@" in its middle, and that pair is reported.
        QTest::newRow("row separator") << "a##@@b"
                                       << "#@";
        QTest::newRow("ampersand") << "R&D"
                                   << "&";
        QTest::newRow("caret") << "a^b"
                               << "^";
        QTest::newRow("comma") << "North, East"
                               << ",";
    }
    void refusedTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, part);
        f.dialogs.textAnswers << name;
        f.w->miCreateFolderClick();
        // The prompt has been answered by now, so the name is checked between the answer and the
        // request.
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")),
                 QStringList{"Folder name cannot contain '" + part + "' char."});
    }

    void emptyFolderNameIsSentAndCancelSendsNothing()
    {
        f.w->miCreateFolderClick(); // cancelled
        QVERIFY(f.sent.isEmpty());
        // An empty answer is still an answer: the request goes out with nothing after the
        // separator and the server has to judge it.
        f.dialogs.textAnswers << QString();
        f.w->miCreateFolderClick();
        QCOMPARE(f.sent, QStringList{"*07O'Brien;@*"});
    }

    void deleteFolder()
    {
        // With children: asked, then refused without a request.
        select(QStringLiteral("F1"));
        // The tree reacts to the release of the Delete key, so a press alone would not test
        // anything. No answer is queued, so the question counts as confirmed and the refusal comes
        // afterwards.
        QTest::keyRelease(f.w->treeView(), Qt::Key_Delete);
        QCOMPARE(f.dialogs.texts(QStringLiteral("confirm")), QStringList{"Do you want to delete F1?"});
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")),
                 QStringList{"Item have children, cannot be deleted."});
        QVERIFY(f.sent.isEmpty());
        // No: nothing.
        select(QStringLiteral("F'2"));
        f.dialogs.confirmAnswers << false;
        named<QAction>(*f.w, "miDelFolder")->trigger();
        QVERIFY(f.sent.isEmpty());
        QVERIFY(FindNode(f.w->treeView(), QStringLiteral("F'2")).isValid());
        // Yes on the empty folder.
        named<QAction>(*f.w, "miDelFolder")->trigger();
        // The condition is the folder name alone, which would match boosters inside the folder
        // too. Refusing folders with children first is what keeps this statement down to the
        // folder's own row.
        QCOMPARE(f.sent, QStringList{"*05delete from UserEquipment where UserName='O''Brien' and "
                                     "FolderClassify='F''2'*"});
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("F'2")).isValid());
        server->run(f.sent.last());
        QCOMPARE(server->rows(),
                 (QStringList{"|A1|Boost A", "F1||", "F1|B'2|Boost B", "|C3|Plain", "|D4|Boost D"}));
    }

    void deleteBooster()
    {
        select(QStringLiteral("Boost B"));
        // Puts the booster into the alarm register so that the test can see the deletion take it
        // out again.
        f.w->alertImages().setStatus(QStringLiteral("B'2"), QStringLiteral("054A:;0"));
        f.dialogs.confirmAnswers << false;
        QTest::keyRelease(f.w->treeView(), Qt::Key_Delete);
        QVERIFY(f.sent.isEmpty());
        QTest::keyRelease(f.w->treeView(), Qt::Key_Delete);
        QCOMPARE(f.dialogs.texts(QStringLiteral("confirm")),
                 (QStringList{"Do you want to delete Boost B?", "Do you want to delete Boost B?"}));
        QCOMPARE(f.sent.size(), 1);
        // Cuts off the leading "*05" and the closing star, four characters together, and splits
        // the rest at the separator between statements.
        const QStringList statements = f.sent.first().mid(3, f.sent.first().size() - 4).split(";@");
        QCOMPARE(statements.size(), 3);
        const QString where = " where UserName='O''Brien' and EquipmentCode='B''2'";
        // The order of the three statements matters. The old recycle row goes first, so a code has
        // at most one per account; the copy must be made before the last statement deletes its
        // source.
        QCOMPARE(statements[0], "delete from RecycleUserEquipment" + where);
        // Matched by pattern because the deletion time is the moment of the click. The condition
        // is escaped so that it is compared as plain text.
        QVERIFY2(QRegularExpression(
                     "^insert into RecycleUserEquipment \\(UserName,FolderClassify,EquipmentCode,"
                     "EquipmentName,InstallAddress,AddTime,DelTime,EquipmentType\\) select "
                     "UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
                     "'\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d',EquipmentType from UserEquipment" +
                     QRegularExpression::escape(where) + "$")
                     .match(statements[1])
                     .hasMatch(),
                 qPrintable(statements[1]));
        QCOMPARE(statements[2], "delete from UserEquipment" + where);
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Boost B")).isValid());
        QVERIFY(!f.w->alertImages().contains(QStringLiteral("B'2")));

        server->run(f.sent.first());
        QCOMPARE(server->rows(), (QStringList{"|A1|Boost A", "F1||", "F'2||", "|C3|Plain", "|D4|Boost D"}));
        QCOMPARE(server->rows(QStringLiteral("RecycleUserEquipment")), QStringList{"F1|B'2|Boost B"});
        // A second deletion of a booster of that code leaves one recycle row.
        server->add(kUser, QStringLiteral("F1"), QStringLiteral("B'2"), QStringLiteral("Boost B"));
        // Running the same message again stands for a second deletion: its first statement removes
        // the earlier recycle row before the new copy goes in.
        server->run(f.sent.first());
        QCOMPARE(server->rows(QStringLiteral("RecycleUserEquipment")).size(), 1);
    }

    void deletingTheLastNodeHidesTheSite()
    {
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow(kUser, "", "A1", "Only", "Addr", "03"));
        select(QStringLiteral("Only"));
        // Shown explicitly so that the deletion has something to hide. isHidden reads the panel's
        // own state, so the check does not depend on the main window being visible.
        named<QFrame>(*f.w, "pnSite")->show();
        f.w->miDelEquipmentClick();
        QVERIFY(!f.w->treeView()->hasNodes());
        QVERIFY(named<QFrame>(*f.w, "pnSite")->isHidden());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("endsOn");
        QTest::addColumn<QString>("information");
        // Three boosters match but only two answers are queued. The third question counts as Yes,
        // finds no further match and leaves the selection on Boost D without a message.
        QTest::newRow("Yes, Yes walks all three") << "Boost" << QList<bool>{true, true} << 3 << "Boost D"
                                                  << "";
        QTest::newRow("the first Cancel stops") << "Boost" << QList<bool>{false} << 1 << "Boost A"
                                                << "";
        // Yes on Boost A moves on to Boost B, and Cancel there ends the search: two questions,
        // with the selection on the second match.
        QTest::newRow("Yes then Cancel") << "Boost" << QList<bool>{true, false} << 2 << "Boost B"
                                         << "";
        // The text is the name of a folder, and the search looks at boosters only. The selection
        // stays on Boost A and the user is told.
        QTest::newRow("folders do not match") << "F1" << QList<bool>{} << 0 << "Boost A"
                                              << "Booster F1 not found.";
        QTest::newRow("case counts") << "boost" << QList<bool>{} << 0 << "Boost A"
                                     << "Booster boost not found.";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<bool>, answers);
        QFETCH(int, asked);
        QFETCH(QString, endsOn);
        QFETCH(QString, information);
        // Shown first: showing starts the session, whose scope starts the fleet afresh.
        f.w->show();
        f.w->ServerCdsLoadUserEquipment(treeReply);
        select(QStringLiteral("Boost A"));
        f.dialogs.textAnswers << text;
        f.dialogs.confirmAnswers = answers;
        QTest::keyClick(f.w->treeView(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.dialogs.calls.first().title, QStringLiteral("Search Booster"));
        QCOMPARE(f.dialogs.calls.first().text, QStringLiteral("Booster Name:"));
        // Builds a list of as many equal questions as expected; for zero it is empty, meaning the
        // question was not asked at all.
        QCOMPARE(f.dialogs.texts(QStringLiteral("askContinue")),
                 QStringList(asked, QStringLiteral("The Next?")));
        QCOMPARE(NodeText(f.w->treeView()->currentNode()), endsOn);
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")),
                 information.isEmpty() ? QStringList() : QStringList{information});
    }

    void suspend()
    {
        f.session->SuperUser = true;
        // The second argument of an account row is its suspended flag, so demo starts active and
        // paused starts suspended.
        BuildAllTree(f.w.get(), 
            ServerMessages::ParseAccountRows(AccountListRow("demo", 0, "") + AccountListRow("paused", 1, "")),
            {});
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), QStringLiteral("paused")));
        // The check mark is set when the menu opens, from the current node, so the popup slot has
        // to run after each change of selection.
        f.w->PopupMenu1Popup();
        QVERIFY(named<QAction>(*f.w, "miSuspend")->isChecked());
        named<QAction>(*f.w, "miSuspend")->trigger();
        // After the code 02 comes the wanted state, 00 for active and 01 for suspended, and then
        // the account name. Lifting a suspension asks no question.
        QCOMPARE(f.sent, QStringList{"*0200paused*"});
        QVERIFY(f.dialogs.texts(QStringLiteral("confirm")).isEmpty());
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("paused"))), int(imgUser));

        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), QStringLiteral("demo")));
        f.w->PopupMenu1Popup();
        QVERIFY(!named<QAction>(*f.w, "miSuspend")->isChecked());
        // The first try is refused and the second confirmed. In between the message count must
        // stay at 1, which is the message for the other account.
        f.dialogs.confirmAnswers << false << true;
        named<QAction>(*f.w, "miSuspend")->trigger();
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("demo"))), int(imgUser));
        named<QAction>(*f.w, "miSuspend")->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("confirm")),
                 (QStringList{"Do you want to suspend this user?", "Do you want to suspend this user?"}));
        QCOMPARE(f.sent.last(), QStringLiteral("*0201demo*"));
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("demo"))), int(imgUserSuspended));
    }

    void maintenanceCommands_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("object");
        // The columns are the menu entry's object name, the question and the part of the message
        // that differs between the two commands.
        QTest::newRow("reboot") << "miReboot"
                                << "Do you want to Reboot Norvane?"
                                << "04800101";
        QTest::newRow("restore default") << "miRestoreDefault"
                                         << "Do you want to Restore Default Settings?"
                                         << "04810101";
    }
    void maintenanceCommands()
    {
        QFETCH(QString, entry);
        QFETCH(QString, question);
        QFETCH(QString, object);
        select(QStringLiteral("Plain"));
        auto *action = f.w->findChild<QAction *>(entry);
        f.dialogs.confirmAnswers << false;
        action->trigger();
        QVERIFY(f.sent.isEmpty());
        action->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("confirm")), (QStringList{question, question}));
        // The message joins the selected booster's code, the command and the booster's name: for
        // the reboot row it is "*01C3@0304800101#Plain*".
        QCOMPARE(f.sent, QStringList{"*01C3@03" + object + "#Plain*"});
    }

    void refreshAndRestart()
    {
        named<QAction>(*f.w, "miRefreshLoad")->trigger();
        QCOMPARE(f.sent, QStringList{"*10O'Brien*"});
        named<QAction>(*f.w, "miRestartComputer")->setVisible(true);
        named<QAction>(*f.w, "miRestartComputer")->trigger();
        QCOMPARE(lastOf(f.sent, "50"), QStringLiteral("*5001*"));
        // Result 00 must stay silent; only the 01 that follows brings up the hint, so exactly one
        // dialog is recorded at the end.
        f.w->serverLink().dispatch({QStringLiteral("50"), QStringLiteral("00")});
        QVERIFY(f.dialogs.calls.isEmpty());
        f.w->serverLink().dispatch({QStringLiteral("50"), QStringLiteral("01")});
        QCOMPARE(f.dialogs.calls.size(), 1);
        QCOMPARE(f.dialogs.calls.first().text, QStringLiteral("Restart the computer successed"));
        QCOMPARE(f.dialogs.calls.first().title, QStringLiteral("hint"));
    }

    void windowsOfOtherLayersAreAskedFor()
    {
        // The main window does not open these windows itself but asks for them by signal. The
        // spies must be connected before the entries are triggered, or the signals would be
        // missed.
        QSignalSpy edit(&f.w->equipmentHost(), &IEquipmentHost::modifyEquipmentRequested);
        QSignalSpy bin(&f.w->equipmentHost(), &IEquipmentHost::recycleBinRequested);
        QSignalSpy account(&f.w->accountHost(), &IAccountHost::modifyUserInfoRequested);
        named<QAction>(*f.w, "miModifyEquipment")->trigger();
        named<QAction>(*f.w, "miEquipmentRecycle")->trigger();
        named<QAction>(*f.w, "miEquipmentRecycle2")->trigger();
        named<QAction>(*f.w, "miModifyPassword")->trigger();
        QCOMPARE(edit.size(), 1);
        // Both recycle bin entries lead to the same request, hence two signals.
        QCOMPARE(bin.size(), 2);
        QCOMPARE(account.size(), 1);
    }
};

TALVEX_TEST_CLASS(TestOperations)

#include "tst_operations.moc"
