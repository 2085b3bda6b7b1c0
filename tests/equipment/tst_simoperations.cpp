// The tree operations, the edit and recycle-bin windows and the account windows against the
// simulator, through the real main window and its connection.
//
// Statement (05) and exchange (06) requests have no reply: a simulator that cannot run them yet
// says "refused 05" / "refused 06" in its output, and the tests that need them skip.
#include "DeviceDispatch.h"
#include "LinkConnect.h"
#include "MainFixture.h"
#include "Named.h"
#include "ServerLink.h"
#include "SimProcess.h"
#include "TfrmFindPassword.h"
#include "TfrmModifyEquipment.h"
#include "TfrmModifyPassword.h"
#include "TfrmRecycleEquipment.h"
#include "TfrmRegist.h"
#include "WhileOpen.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QtTest>

// Drives the client's tree and account windows as a user would, then checks that the simulator
// agrees. init() gives each test a new window and a new simulator with its own database. A typical
// test logs in with loginDemo(), queues dialog answers, fires a click or menu action, checks the
// tree, and calls reload() to compare it with what the server stored. For requests without a
// reply, served() must come before refused(), since refused() looks only at output already
// collected. loginElsewhere() checks account changes from outside the client's own connection.
class TestSimOperations : public QObject
{
    Q_OBJECT
    MainFixture f;
    // Created in init() and dropped in cleanup(), so its output and port belong to the running
    // test alone.
    std::unique_ptr<SimProcess> sim;

    // A login on a connection of its own: the simulator's answer, empty when none came.
    QString loginElsewhere(const QString &user, const QString &password)
    {
        // A blocking socket apart from the client's link, so a trial login leaves the client's own
        // session as it is. The waits here do not run the event loop, so the client stands still
        // meanwhile.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim->port));
        if (!socket.waitForConnected(10000))
            return {};
        socket.write(
            QString(QStringLiteral("*09") + user + QStringLiteral(";@") + password + QStringLiteral("*"))
                .toUtf8());
        QByteArray in;
        // The answer may arrive in pieces, so reading goes on until "*09" and an asterisk after it
        // are both in. The search starts one past the opening asterisk, or that one would count as
        // the end.
        while (!in.contains("*09") || in.indexOf('*', in.indexOf("*09") + 1) < 0) {
            if (!socket.waitForReadyRead(10000))
                return {};
            in += socket.readAll();
        }
        // For "*0903*" the start is 0 + 3 = 3 and the closing asterisk is at 5, so the two
        // characters "03" are returned.
        const qsizetype from = in.indexOf("*09") + 3;
        return QString::fromUtf8(in.mid(from, in.indexOf('*', from) - from));
    }
    // Asks for the account's list and waits for the tree built from it.
    bool reload()
    {
        // The spy exists before the request goes out, so a quick reply is not missed.
        QSignalSpy built(&f.w->serverLink(), &ServerLink::replyDispatched);
        f.w->LoadUserTreeView(f.session->OperateUserName);
        return QTest::qWaitFor(
            [&] {
                // Other replies can be dispatched in between, so the whole record is searched for
                // code 10, the account list, on every poll.
                for (const QList<QVariant> &args : built)
                    if (args.at(0).toString() == QLatin1String("10"))
                        return true;
                return false;
            },
            10000);
    }
    bool loginDemo()
    {
        QString result;
        if (!f.login(QStringLiteral("demo"), QStringLiteral("demo"), result) || result != QLatin1String("00"))
            return false;
        // reload() asks for the list of OperateUserName, so the session must hold the name first.
        f.session->OperateUserName = QStringLiteral("demo");
        f.session->OperatePassword = QStringLiteral("demo");
        return reload();
    }
    // Makes the node with this text current, which is what the click handlers act on. A missing
    // node fails the test, but QVERIFY2 returns from this helper and not from the test that called
    // it.
    void select(const QString &text)
    {
        const QPersistentModelIndex node = FindNode(f.w->treeView(), text);
        QVERIFY2(node.isValid(), qPrintable(text));
        f.w->treeView()->setCurrentNode(node);
    }
    // Skips when the simulator refused a request of that code since the test began.
    bool refused(const QString &code) const
    {
        // Each test has its own simulator, so a refusal from an earlier test cannot show up here,
        // and one from this test stays visible to its end.
        return sim->output.contains(QStringLiteral("refused ") + code);
    }
    // Waits, letting the client's events run, until the simulator printed a line with text.
    bool simSaid(const QString &text)
    {
        // The zero timeout makes each look at the output a short poll. The waiting is done by
        // qWaitFor, which keeps the event loop running so that the client can send its request.
        return QTest::qWaitFor([&] { return sim->waitForLine(text, 0); }, 10000);
    }
    // Waits until the simulator logged the outcome of the last request of that code.
    bool served(const QString &code)
    {
        // Code 05 ends in a "statements:" line and any other code is taken as an exchange, so this
        // helper fits 05 and 06 alone.
        const QString done =
            code == QLatin1String("05") ? QStringLiteral("statements:") : QStringLiteral("exchanged");
        // The baseline counts what is already in the output, refusals included, so an earlier
        // request of the same code is not taken for this one. Call this right after the operation:
        // a line collected before the call belongs to the baseline and does not end the wait.
        const qsizetype before =
            sim->output.count(done) + sim->output.count(QStringLiteral("refused ") + code);
        return QTest::qWaitFor(
            [&] {
                sim->waitForLine(done, 0);
                // With one earlier "exchanged" and no refusal the baseline is 1 and the wait ends
                // at 2, whether the new line is a success or a refusal. Telling the two apart is
                // left to refused().
                return sim->output.count(done) + sim->output.count(QStringLiteral("refused ") + code) >
                       before;
            },
            10000);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so a build without the simulator does
        // not fail here.
        if (!QFile::exists(SimProcess::program()))
            QSKIP("talvex-sim is not built");
    }
    void init()
    {
        // fresh() goes first, because the lines below set up the window and session it provides.
        f.fresh();
        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({QStringLiteral("--site-interval"), QStringLiteral("0"),
                             QStringLiteral("--database"), sim->workDir.filePath(QStringLiteral("sim.db"))}),
                 qPrintable(sim->output));
        f.w->recording = false;
        // The port is read after the simulator has started, and must be set before a test
        // connects.
        f.session->ServerPort = sim->port;
        f.w->serverLink().timRecPackage->setInterval(5);
        f.w->serverLink().timRecPackage->start();
    }
    void cleanup()
    {
        // The client is released while the simulator still runs, so it does not lose its server in
        // the middle of closing.
        f.release();
        sim.reset();
    }

    void createFolder()
    {
        QVERIFY(loginDemo());
        // The answer is queued before the click, because the name dialog asks for it during the
        // click. The apostrophes check that quotes in a name survive the trip.
        f.dialogs.textAnswers << QStringLiteral("O'Brien's");
        f.w->findChild<QPushButton *>(QStringLiteral("btnCreateFolder"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("O'Brien's")).isValid(), 10000);
        // An invalid parent means that the node is at the top level.
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("O'Brien's")).parent().isValid());
        QVERIFY(reload());
        // After the reload the node is built from the server's list, so its icon shows that the
        // server stored a folder.
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("O'Brien's"))), int(imgFolder));

        f.dialogs.textAnswers << QStringLiteral("O'Brien's");
        f.w->miCreateFolderClick();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.texts(QStringLiteral("error")),
                                  QStringList{"Folder name already used."}, 10000);
    }

    void createFolderFailure()
    {
        // Not logged in: the simulator fails the request.
        QVERIFY(connectAndWait(f.w->serverLink(), QStringLiteral("127.0.0.1")));
        // The name is set by hand, so the request names an account although this connection never
        // logged in.
        f.session->OperateUserName = QStringLiteral("demo");
        f.dialogs.textAnswers << QStringLiteral("Nowhere");
        f.w->miCreateFolderClick();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.texts(QStringLiteral("error")), QStringList{"Add folder failed."},
                                  10000);
        // A failed request must leave no node behind.
        QVERIFY(!f.w->treeView()->hasNodes());
    }

    void deleteFolder()
    {
        QVERIFY(loginDemo());
        f.dialogs.textAnswers << QStringLiteral("Empty's");
        f.w->findChild<QPushButton *>(QStringLiteral("btnCreateFolder"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("Empty's")).isValid(), 10000);
        // A folder with boosters is refused here.
        select(QStringLiteral("North Campus"));
        f.w->miDelFolderClick();
        // Checked without waiting, so the refusal has to come from the client during the click.
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")),
                 QStringList{"Item have children, cannot be deleted."});
        select(QStringLiteral("Empty's"));
        f.w->miDelFolderClick();
        // The node is gone before the simulator's outcome is known, so this shows the client's
        // side alone. The reload further down shows the server's.
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Empty's")).isValid());
        QVERIFY(served(QStringLiteral("05")));
        if (refused(QStringLiteral("05")))
            QSKIP("the simulator refuses the delete-folder statement (needs the new simulator)");
        QVERIFY(reload());
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Empty's")).isValid());
        QVERIFY(FindNode(f.w->treeView(), QStringLiteral("North Campus")).isValid());
    }

    void deleteRestoreAndDeleteForGood()
    {
        QVERIFY(loginDemo());
        TfrmRecycleEquipment bin(f.w->equipmentHost(), f.w->serverLink(), *f.session);
        select(QStringLiteral("Library DualStratt"));
        // Selecting the node put its code in the session. It is kept now, because the node is
        // about to disappear and the bin is searched by code.
        const QString code = f.session->OperateEquipmentCode;
        f.w->miDelEquipmentClick();
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).isValid());
        QVERIFY(served(QStringLiteral("05")));
        if (refused(QStringLiteral("05")))
            QSKIP("the simulator refuses the delete-booster statements (needs the new simulator)");
        QVERIFY(reload());
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).isValid());

        // In the bin, with its folder (the seed's bin holds other boosters too).
        auto rowOf = [&bin](const QString &code) -> QTreeWidgetItem * {
            for (int i = 0; i < bin.lvEquipment->topLevelItemCount(); ++i)
                if (bin.lvEquipment->topLevelItem(i)->text(1) == code)
                    return bin.lvEquipment->topLevelItem(i);
            return nullptr;
        };
        // The bin's count without this booster, taken on the first visit. With 4 rows in the bin
        // it is 3, and the list must be back at 3 after the final delete.
        int others = 0;
        // The steps are handed over before the menu action opens the window, and they run while it
        // is open.
        WhileOpen(bin, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(code), 10000);
            QTreeWidgetItem *row = rowOf(code);
            others = bin.lvEquipment->topLevelItemCount() - 1;
            QCOMPARE(row->text(0), QStringLiteral("Library DualStratt"));
            QCOMPARE(row->text(2), QStringLiteral("North Campus"));
            bin.lvEquipment->setCurrentItem(row);
            bin.miRestore->trigger();
            QVERIFY(!rowOf(code));
        });
        named<QAction>(*f.w, "miEquipmentRecycle")->trigger();
        // The restore reloaded the tree: the booster is back in its old folder.
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).isValid(),
                                 10000);
        QCOMPARE(NodeText(FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).parent()),
                 QStringLiteral("North Campus"));

        // Deleted again, then for good.
        select(QStringLiteral("Library DualStratt"));
        f.w->miDelEquipmentClick();
        WhileOpen(bin, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(rowOf(code), 10000);
            bin.lvEquipment->setCurrentItem(rowOf(code));
            bin.miDelete->trigger();
        });
        named<QAction>(*f.w, "miEquipmentRecycle2")->trigger();
        // Started after the previous visit, so a 0D reply found below belongs to the new opening.
        // Without that wait the count could be taken from rows the list still held from before.
        QSignalSpy replies(&f.w->serverLink(), &ServerLink::replyDispatched);
        WhileOpen(bin, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(replies.cbegin(), replies.cend(),
                                                 [](const QList<QVariant> &r) {
                                                     return r.at(0).toString() == QLatin1String("0D");
                                                 }),
                                     10000);
            QCOMPARE(bin.lvEquipment->topLevelItemCount(), others);
            QVERIFY(!rowOf(code));
        });
        named<QAction>(*f.w, "miEquipmentRecycle")->trigger();
        QVERIFY(reload());
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).isValid());
        // The second delete and the final one were not checked for refusals on the way, so this
        // covers the whole test.
        QVERIFY(!refused(QStringLiteral("05")));
    }

    void moves()
    {
        QVERIFY(loginDemo());
        // Exchanges: the reloaded order is the order the client showed.
        const QPersistentModelIndex top = f.w->treeView()->fleet().index(1, 0);
        const QString second = NodeText(top);
        f.w->treeView()->setCurrentNode(top);
        f.w->miMoveUpClick(true);
        QCOMPARE(NodeText(f.w->treeView()->fleet().index(0, 0)), second);
        // With false the node moves down, so row 2 trades places with row 3.
        f.w->treeView()->setCurrentNode(f.w->treeView()->fleet().index(2, 0));
        f.w->miMoveUpClick(false);
        // Taken before the waiting starts, so it is the order right after the two moves.
        const QStringList shown = TreeLines(f.w->treeView());
        QVERIFY(served(QStringLiteral("06")));
        if (refused(QStringLiteral("06")))
            QSKIP("the simulator refuses the exchange (needs the new simulator)");
        QVERIFY(reload());
        QStringList reloaded = TreeLines(f.w->treeView());
        // Icons follow the site states: compare the texts only.
        auto texts = [](QStringList lines) {
            // A line such as "Kept's[8]" is cut at the bracket to "Kept's". Leading spaces stay,
            // so the folder level is still compared.
            for (QString &l : lines)
                l = l.section(QLatin1Char('['), 0, 0);
            return lines;
        };
        QCOMPARE(texts(reloaded), texts(shown));

        // Out of and into a folder.
        select(QStringLiteral("Library DualStratt"));
        f.w->miOutofFolderClick();
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).parent().isValid());
        QVERIFY(reload());
        QVERIFY(!FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).parent().isValid());
        const QPersistentModelIndex booster = FindNode(f.w->treeView(), QStringLiteral("Library DualStratt"));
        // Walk it up until a folder is its next sibling, then into it.
        QPersistentModelIndex folder;
        // The row is read anew on each pass, since the persistent index follows the booster. With
        // the booster at row 5 and the folder at row 3, two moves put the booster at 3 and the
        // folder at 4, and the loop ends. In the last row there is no next sibling, which counts
        // as no folder. The guard stops the walk after 40 passes if no folder is met.
        for (int guard = 0; guard < 40 && !folder.isValid(); ++guard) {
            f.w->treeView()->setCurrentNode(booster);
            const QModelIndex next = f.w->treeView()->fleet().index(booster.row() + 1, 0);
            if (NodeImage(next) == imgFolder)
                folder = next;
            else
                f.w->miMoveUpClick(true);
        }
        QVERIFY(folder.isValid());
        const QString folderName = NodeText(folder);
        f.w->miIntoFolderClick();
        QCOMPARE(NodeText(FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).parent()),
                 folderName);
        QVERIFY(reload());
        QCOMPARE(NodeText(FindNode(f.w->treeView(), QStringLiteral("Library DualStratt")).parent()),
                 folderName);
        // The steps out of and into the folder were not checked for refusals on the way. One from
        // any point of the test shows up here.
        QVERIFY(!refused(QStringLiteral("05")) && !refused(QStringLiteral("06")));
    }

    void suspendAndResume()
    {
        QString result;
        QVERIFY(f.login(QStringLiteral("admin"), QStringLiteral("admin"), result));
        // Set before the load, so that the session already counts as a super user's when the tree
        // of accounts is requested.
        f.session->SuperUser = true;
        f.session->SuperOperateUserName = QStringLiteral("admin");
        f.w->LoadAllTreeView();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("field")).isValid(), 10000);
        select(QStringLiteral("field"));
        f.w->miSuspendClick();
        // The icon changes during the click, ahead of the simulator. The log line is awaited next,
        // because the login from outside uses another connection and could otherwise overtake the
        // suspension.
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("field"))), int(imgUserSuspended));
        QVERIFY(simSaid(QStringLiteral("account field suspended")));
        // The password is the right one, so 03 comes from the suspension.
        QCOMPARE(loginElsewhere(QStringLiteral("field"), QStringLiteral("field")), QStringLiteral("03"));
        // The same entry toggles: on a suspended account it resumes.
        f.w->miSuspendClick();
        QCOMPARE(NodeImage(FindNode(f.w->treeView(), QStringLiteral("field"))), int(imgUser));
        QVERIFY(simSaid(QStringLiteral("account field resumed")));
        QCOMPARE(loginElsewhere(QStringLiteral("field"), QStringLiteral("field")), QStringLiteral("00"));
    }

    void maintenanceCommandsReachTheBooster()
    {
        QVERIFY(loginDemo());
        // A booster the site states show on line.
        QPersistentModelIndex online;
        // The lambda runs anew at each try, because site states can arrive after the list. The
        // loop does not stop at the first hit, so the last booster found is used, and one in alarm
        // counts as on line too.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString &code : f.w->fleet().codes())
                    if (const QModelIndex n = f.w->fleet().indexOfCode(code);
                        NodeImage(n) == imgOnline || NodeImage(n) == imgAlarm)
                        online = n;
                return online.isValid();
            }(),
            10000);
        f.w->treeView()->setCurrentNode(online);
        const QString code = f.session->OperateEquipmentCode;
        QSignalSpy answers(&f.w->deviceDispatch(), &DeviceDispatch::answerAccepted);
        for (QAction *entry : {named<QAction>(*f.w, "miReboot"), named<QAction>(*f.w, "miRestoreDefault")}) {
            // Emptied for each command, so first() below is the answer to this entry and not to
            // the one before.
            answers.clear();
            entry->trigger();
            QVERIFY2(answers.wait(10000), qPrintable(entry->objectName()));
            QCOMPARE(answers.first().at(0).toString(), code);
            QCOMPARE(answers.first().at(1).toString(), QStringLiteral("03"));
        }
    }

    void editNameAndAddress()
    {
        QVERIFY(loginDemo());
        TfrmModifyEquipment edit(f.w->equipmentHost(), f.w->serverLink(), f.w->deviceDispatch(), *f.session);
        select(QStringLiteral("Library DualStratt"));
        // The window closes itself after a successful edit, which the last of these steps waits
        // for.
        WhileOpen(edit, [&] {
            QCOMPARE(edit.edtEquipmentName->text(), QStringLiteral("Library DualStratt"));
            edit.edtEquipmentName->setText(QStringLiteral("O'Brien's Library"));
            edit.meoInstallAddress->setPlainText(QStringLiteral("1 Quay Street"));
            edit.btnModify->click();
            QTRY_VERIFY_WITH_TIMEOUT(!edit.isVisible(), 10000);
        });
        named<QAction>(*f.w, "miModifyEquipment")->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")), QStringList{"Edit Complete."});
        QVERIFY(FindNode(f.w->treeView(), QStringLiteral("O'Brien's Library")).isValid());
        QVERIFY(reload());
        const QPersistentModelIndex node = FindNode(f.w->treeView(), QStringLiteral("O'Brien's Library"));
        QVERIFY(node.isValid());
        // The address is not part of the node's text, so it is looked for in the data that the
        // reload gave the node.
        QVERIFY2(NodeData(node).contains(QStringLiteral("1 Quay Street")), qPrintable(NodeData(node)));

        // The quoted name in an exchange condition.
        f.w->treeView()->setCurrentNode(node);
        // A node in row 0 of its folder has nothing above it and is moved down instead.
        const bool up = node.row() > 0;
        f.w->miMoveUpClick(up);
        const QStringList shown = TreeLines(f.w->treeView());
        QVERIFY(served(QStringLiteral("06")));
        if (refused(QStringLiteral("06")))
            QSKIP("the simulator refuses the exchange (needs the new simulator)");
        QVERIFY(reload());
        // The position of the booster's line is compared and not the whole tree, since icons may
        // change with the site states. The two leading spaces in the pattern place it inside a
        // folder, and ".*" takes in the icon.
        QCOMPARE(
            TreeLines(f.w->treeView()).indexOf(QRegularExpression(QStringLiteral("^  O'Brien's Library.*"))),
            shown.indexOf(QRegularExpression(QStringLiteral("^  O'Brien's Library.*"))));
    }

    void searchWalk()
    {
        QVERIFY(loginDemo());
        QStringList matches;
        for (const QString &code : f.w->fleet().codes())
            for (const QModelIndex &n : f.w->fleet().indexesOfCode(code))
                if (NodeText(n).contains(QLatin1Char('a')))
                    matches << NodeText(n);
        // The walk is continued twice and stopped at the third question, so it needs three matches
        // to ask about.
        QVERIFY(matches.size() >= 3);
        f.dialogs.textAnswers << QStringLiteral("a");
        f.dialogs.confirmAnswers = {true, true, false};
        named<QAction>(*f.w, "miSearchSite")->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("askContinue")).size(), 3);
        // Stopping leaves a match as the current node and brings no closing message.
        QVERIFY(NodeText(f.w->treeView()->currentNode()).contains(QLatin1Char('a')));
        QVERIFY(f.dialogs.texts(QStringLiteral("information")).isEmpty());
    }

    void registerThenLogIn()
    {
        // Registering needs a connection but no login.
        QVERIFY(connectAndWait(f.w->serverLink(), QStringLiteral("127.0.0.1")));
        TfrmRegist regist(f.w->accountHost(), f.w->serverLink());
        QSignalSpy registered(&regist, &TfrmRegist::registered);
        regist.show();
        regist.edtUserName->setText(QStringLiteral("O'Neil"));
        regist.edtPassword->setText(QStringLiteral("s3cret"));
        regist.edtConfirmPassword->setText(QStringLiteral("s3cret"));
        regist.edtEmail->setText(QStringLiteral("oneil@example.com"));
        regist.edtUserPhone->setText(QStringLiteral("555-0199"));
        regist.btnRegist->click();
        QVERIFY(registered.wait(10000));
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")), QStringList{"Registered successfully."});
        // A login from outside shows that the simulator stored the quoted name and the password as
        // typed.
        QCOMPARE(loginElsewhere(QStringLiteral("O'Neil"), QStringLiteral("s3cret")), QStringLiteral("00"));

        // The new account's name and a folder name, both quoted, in a statement.
        QString result;
        QVERIFY(f.login(QStringLiteral("O'Neil"), QStringLiteral("s3cret"), result));
        QCOMPARE(result, QStringLiteral("00"));
        f.session->OperateUserName = QStringLiteral("O'Neil");
        f.dialogs.textAnswers << QStringLiteral("Neil's");
        f.w->miCreateFolderClick();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("Neil's")).isValid(), 10000);
        // No select() comes in between, so the delete relies on the new folder being the current
        // node.
        f.w->miDelFolderClick();
        QVERIFY(served(QStringLiteral("05")));
        if (refused(QStringLiteral("05")))
            QSKIP("the simulator refuses the delete-folder statement (needs the new simulator)");
        f.dialogs.textAnswers << QStringLiteral("Kept's");
        f.w->miCreateFolderClick();
        QTRY_VERIFY_WITH_TIMEOUT(FindNode(f.w->treeView(), QStringLiteral("Kept's")).isValid(), 10000);
        QVERIFY(reload());
        // The whole tree is compared: Neil's must be gone on the server, and Kept's, with its
        // folder icon 8, is the one node left.
        QCOMPARE(TreeLines(f.w->treeView()), QStringList{"Kept's[8]"});
        // The same name again.
        f.dialogs.calls.clear();
        regist.show();
        regist.edtUserName->setText(QStringLiteral("O'Neil"));
        regist.edtPassword->setText(QStringLiteral("x"));
        regist.edtConfirmPassword->setText(QStringLiteral("x"));
        regist.edtEmail->setText(QStringLiteral("other@example.com"));
        regist.edtUserPhone->setText(QStringLiteral("1"));
        regist.btnRegist->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.texts(QStringLiteral("error")),
                                  QStringList{"Exist same user name."}, 10000);
    }

    void changePassword()
    {
        QVERIFY(loginDemo());
        TfrmModifyPassword account(f.w->accountHost(), f.w->serverLink(), *f.session);
        WhileOpen(account, [&] {
            QCOMPARE(account.edtUserName->text(), QStringLiteral("demo"));
            // A wrong old password must leave the window open. The second try changes this field
            // alone and reuses the new password already typed in.
            account.edtOldPassword->setText(QStringLiteral("wrong"));
            account.edtNewPassword->setText(QStringLiteral("n3w"));
            account.edtConfirmPassword->setText(QStringLiteral("n3w"));
            account.btnModifyPassword->click();
            QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.texts(QStringLiteral("error")),
                                      QStringList{"Old Password Error."}, 10000);
            account.edtOldPassword->setText(QStringLiteral("demo"));
            account.btnModifyPassword->click();
            QTRY_VERIFY_WITH_TIMEOUT(!account.isVisible(), 10000);
        });
        named<QAction>(*f.w, "miModifyPassword")->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")),
                 QStringList{"Password modified successfully."});
        // The session keeps the password as well, so it must change along with the server's.
        QCOMPARE(f.session->OperatePassword, QStringLiteral("n3w"));
        // Seen from outside, the old password now gives 04 and the new one 00.
        QCOMPARE(loginElsewhere(QStringLiteral("demo"), QStringLiteral("demo")), QStringLiteral("04"));
        QCOMPARE(loginElsewhere(QStringLiteral("demo"), QStringLiteral("n3w")), QStringLiteral("00"));
    }

    void findPassword()
    {
        TfrmFindPassword find(f.w->accountHost(), f.w->serverLink());
        // A fresh connection for every click, as the login window makes it.
        connect(&find, &TfrmFindPassword::connectRequested, &find, [this, &find] {
            find.serverConnected(connectAndWait(f.w->serverLink(), QStringLiteral("127.0.0.1")));
        });
        WhileOpen(find, [&] {
            find.edtEmail->setText(QStringLiteral("nobody@example.com"));
            find.btnFind->click();
            // An unknown address gives one error and leaves the window open for the next try.
            QTRY_COMPARE_WITH_TIMEOUT(f.dialogs.texts(QStringLiteral("error")).size(), 1, 10000);
            find.edtEmail->setText(QStringLiteral("demo@example.com"));
            find.btnFind->click();
            QTRY_VERIFY_WITH_TIMEOUT(!find.isVisible(), 10000);
        });
        // The steps above run while this call has the window open, so they must be set up before
        // it.
        find.showFor(QStringLiteral("demo"));
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")),
                 QStringList{"Your user name and password will be emailed to you."});
    }
};

TALVEX_TEST_CLASS(TestSimOperations)

#include "tst_simoperations.moc"
