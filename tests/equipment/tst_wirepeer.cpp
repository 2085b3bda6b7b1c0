// The bytes on the wire: a scripted server peer receives the operations' requests over the real
// connection, and the statements it received, run on a server's two tables, move the rows.
#include "LinkConnect.h"
#include "MainFixture.h"
#include "ScriptedServer.h"
#include "ServerLink.h"
#include "StatementDb.h"
#include "TfrmRecycleEquipment.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

// Checks the exact text the client sends and what it does to stored rows. init() connects a new
// window to a scripted peer, which answers known requests and records what it receives. The larger
// test moves, deletes and creates nodes, compares the recorded messages in order, and runs the
// statements on a local database to see that the rows follow. The other test checks the suspend
// messages.
class TestWirePeer : public QObject
{
    Q_OBJECT
    MainFixture f;
    std::unique_ptr<ScriptedServer> peer;

    void select(const QString &text)
    {
        const QPersistentModelIndex node = FindNode(f.w->treeView(), text);
        QVERIFY2(node.isValid(), qPrintable(text));
        f.w->treeView()->setCurrentNode(node);
    }
    QStringList received() const { return peer->messages(0); }

private slots:
    void init()
    {
        f.fresh();
        peer = std::make_unique<ScriptedServer>();
        // The peer listens before its port is read, and the client connects last, once port and
        // timer are set.
        QVERIFY(peer->listen());
        f.session->ServerPort = peer->port();
        f.w->recording = false;
        f.w->serverLink().timRecPackage->setInterval(5);
        f.w->serverLink().timRecPackage->start();
        QVERIFY(connectAndWait(f.w->serverLink(), QStringLiteral("127.0.0.1")));
    }
    void cleanup()
    {
        f.release();
        peer.reset();
    }

    void operationsOnTheWire()
    {
        const QString user = QStringLiteral("O'Brien");
        f.session->OperateUserName = user;
        StatementDb db(f.dir.filePath(QStringLiteral("server.db")));
        db.add(user, QString(), QStringLiteral("A'1"), QStringLiteral("Ann's"), QStringLiteral("Addr"), "03");
        db.add(user, QStringLiteral("F's"));
        db.add(user, QString(), QStringLiteral("B2"), QStringLiteral("Bob's"), QStringLiteral("Addr"), "03");
        // The reply is built here, before the other account's row is added, so that row is not in
        // the tree.
        peer->answer(QStringLiteral("*10O'Brien*"),
                     {QStringLiteral("*10") + db.listReply() + QStringLiteral("*")});
        // Another account's booster of the same code must stay where it is.
        db.add(QStringLiteral("other"), QString(), QStringLiteral("A'1"), QStringLiteral("Ann's"));
        // The 00 after the code reports success, upon which the client shows the folder.
        peer->answer(QStringLiteral("*07O'Brien;@New's*"), {QStringLiteral("*0700New's*")});
        f.w->LoadUserTreeView(user);
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("Bob's")).isValid(), 10000);
        QCOMPARE(TreeLines(f.w->treeView()), (QStringList{"Ann's[0]", "F's[8]", "Bob's[0]"}));

        // Bob's up over the folder, then into the folder now below it.
        select(QStringLiteral("Bob's"));
        f.w->miMoveUpClick(true);
        f.w->miIntoFolderClick();
        select(QStringLiteral("Ann's"));
        f.dialogs.confirmAnswers << true;
        f.w->miDelEquipmentClick();
        f.dialogs.textAnswers << QStringLiteral("New's");
        f.w->findChild<QPushButton *>(QStringLiteral("btnCreateFolder"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("New's")).isValid(), 10000);

        const QStringList got = received();
        // The list request came earlier, so the first 06 cannot be at position 0. What follows
        // must be exactly one exchange, two statement requests and one folder creation.
        const qsizetype first = got.indexOf(QRegularExpression(QStringLiteral("^\\*06.*")));
        QVERIFY2(first > 0, qPrintable(got.join('\n')));
        const QStringList ops = got.mid(first);
        QCOMPARE(ops.size(), 4);
        // Quotes are doubled inside the SQL of 05 and 06, while 07 carries the plain name. A
        // folder's row is found by its empty EquipmentName together with its FolderClassify.
        QCOMPARE(ops[0], QStringLiteral("*06UserName='O''Brien' and (EquipmentName='Bob''s' or "
                                        "(EquipmentName='' and FolderClassify='F''s'))*"));
        QCOMPARE(ops[1], QStringLiteral("*05update UserEquipment set FolderClassify='F''s' where "
                                        "UserName='O''Brien' and EquipmentCode='B2'*"));
        QVERIFY2(
            ops[2].startsWith(QStringLiteral("*05delete from RecycleUserEquipment where UserName='O''Brien' "
                                             "and EquipmentCode='A''1';@insert into RecycleUserEquipment")),
            qPrintable(ops[2]));
        QCOMPARE(ops[3], QStringLiteral("*07O'Brien;@New's*"));

        // The folder creation is not a statement and is not run, so New's appears in the tree but
        // not in the rows.
        for (int i = 0; i < 3; ++i)
            db.run(ops[i]);
        QCOMPARE(TreeLines(f.w->treeView()), (QStringList{"F's[8]", "  Bob's[0]", "New's[8]"}));
        // Rows read folder, code, name. The exchange puts Bob's ahead of F's, the update gives
        // Bob's its folder, and the delete removes this account's Ann's. The Ann's still listed is
        // the other account's.
        QCOMPARE(db.rows(), (QStringList{"F's|B2|Bob's", "F's||", "|A'1|Ann's"}));
        QCOMPARE(db.rows(QStringLiteral("RecycleUserEquipment")), QStringList{"|A'1|Ann's"});
        // Only this account's row went to the bin.
        QCOMPARE(db.db.selectTexts(QStringLiteral("select UserName from RecycleUserEquipment")),
                 QList<QStringList>{{user}});
    }

    void suspendOnTheWire()
    {
        f.session->SuperUser = true;
        // The tree is built straight from one account row, so no list request is sent and the two
        // messages below are the whole traffic.
        BuildAllTree(f.w.get(), ServerMessages::ParseAccountRows(AccountListRow("O'Brien", 0, "")), {});
        select(QStringLiteral("O'Brien"));
        f.w->miSuspendClick();
        f.w->miSuspendClick();
        // The digit after 02 is 1 to suspend and 0 to resume, and the name keeps its single quote.
        QTRY_COMPARE_WITH_TIMEOUT(received(), (QStringList{"*0201O'Brien*", "*0200O'Brien*"}), 10000);
    }
};

TALVEX_TEST_CLASS(TestWirePeer)

#include "tst_wirepeer.moc"
