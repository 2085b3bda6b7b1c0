// The edit-booster and recycle-bin windows over a main window whose messages are recorded.
#include "BoosterTextRows.h"
#include "DeviceDispatch.h"
#include "FakeEquipmentHost.h"
#include "MainFixture.h"
#include "Named.h"
#include "ServerLink.h"
#include "StatementDb.h"
#include "TfrmModifyEquipment.h"
#include "TfrmRecycleEquipment.h"
#include "WhileOpen.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// The apostrophe shows where text is quoted: SQL statements must double it, while the other
// messages carry it as it is.
const QString kUser = QStringLiteral("O'Brien");

// Builds an answer as the dispatch takes it, one item for each pair of parameter code and value,
// in the order given.
CommPackList Items(std::initializer_list<std::pair<const char *, const char *>> values)
{
    CommPackList items;
    for (const auto &[code, value] : values)
        items.append({.ParamCode = QString::fromLatin1(code), .DestContent = QString::fromLatin1(value)});
    return items;
}
} // namespace

class TestModifyEquipment : public QObject
{
    Q_OBJECT
    MainFixture f;
    std::unique_ptr<TfrmModifyEquipment> edit;

private slots:
    void init()
    {
        f.fresh();
        edit = std::make_unique<TfrmModifyEquipment>(f.w->equipmentHost(), f.w->serverLink(),
                                                     f.w->deviceDispatch(), *f.session);
        f.session->OperateUserName = kUser;
        f.w->ServerCdsLoadUserEquipment(EquipmentListRow(kUser, "", "A'1", "Boost A", "Old Street", "03") +
                                        EquipmentListRow(kUser, "", "B2", "Boost B", "Elsewhere", "05"));
        f.sent.clear();
        f.w->treeView()->setCurrentNode(FindNode(f.w->treeView(), QStringLiteral("Boost A")));
    }
    void cleanup()
    {
        edit.reset();
        f.release();
    }

    void openingQueryAndAnswers()
    {
        // The booster answers while the client waits: the window opens with the answer in place.
        bool answered = false;
        QTimer::singleShot(0, this, [&] {
            f.w->deviceDispatch().OnRecQueryPack(QStringLiteral("A'1"),
                                                 Items({{"0137", "00-11-22-33-44-55"}, {"0999", "skipped"}}));
            emit f.w->deviceDispatch().answerAccepted(QStringLiteral("A'1"), QStringLiteral("02"));
            answered = true;
        });
        WhileOpen(*edit, [&] {
            QVERIFY(answered);
            QVERIFY(edit->CheckEquipmentProperty);
            QCOMPARE(edit->windowTitle(), QStringLiteral("Edit booster info"));
            QCOMPARE(edit->btnModify->text(), QStringLiteral("Edit"));
            QCOMPARE(edit->edt0137->text(), QStringLiteral("00-11-22-33-44-55"));
            QCOMPARE(edit->edt0022->text(), QStringLiteral("A'1"));
            QCOMPARE(edit->edtEquipmentName->text(), QStringLiteral("Boost A"));
            QCOMPARE(edit->meoInstallAddress->toPlainText(), QStringLiteral("Old Street"));
            // Later answers go on filling the window.
            f.w->deviceDispatch().OnRecQueryPack(QStringLiteral("A'1"),
                                                 Items({{"000A", "V1.02"}, {"0030", "B3.4"}}));
            QCOMPARE(edit->edt000A->text(), QStringLiteral("V1.02"));
            QCOMPARE(edit->edt0030->text(), QStringLiteral("B3.4"));
            QVERIFY(edit->edt0137->isReadOnly());
        });
        named<QAction>(*f.w, "miModifyEquipment")->trigger();
        const QString zeros = QStringLiteral("0");
        QCOMPARE(f.sent, QStringList{"*01A'1@02" + ("170A00" + zeros.repeated(40)) +
                                     ("1B2200" + zeros.repeated(48)) + ("173000" + zeros.repeated(40)) +
                                     ("093701" + zeros.repeated(12)) + "#Boost A*"});
        QVERIFY(!edit->CheckEquipmentProperty);
        for (QLineEdit *e :
             {edit->edt0022, edit->edt0137, edit->edt000A, edit->edt0030, edit->edtEquipmentName})
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
        QVERIFY(edit->meoInstallAddress->toPlainText().isEmpty());
    }

    void silentBoosterStillOpens()
    {
        WhileOpen(*edit, [&] {
            QCOMPARE(edit->edt0022->text(), QStringLiteral("A'1"));
            QVERIFY(edit->edt0137->text().isEmpty());
        });
        named<QAction>(*f.w, "miModifyEquipment")->trigger();
        QVERIFY(!edit->CheckEquipmentProperty);
    }

    // The rows the add window is checked against too, and the edit window's own empty name.
    void checks_data()
    {
        boosterTextRows();
        QTest::newRow("name empty") << ""
                                    << "a*b"
                                    << "Please input booster name."
                                    << "edtEquipmentName";
    }
    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, refusal);
        QFETCH(QString, caret);
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        edit->edtEquipmentName->setText(name);
        edit->meoInstallAddress->setPlainText(address);
        edit->btnModify->setFocus();
        edit->btnModify->click();
        if (refusal.isEmpty()) {
            QCOMPARE(f.sent, QStringList{"*0A" + kUser + ";@A'1;@" + name + ";@" + address + "*"});
            QCOMPARE(f.dialogs.calls.size(), 0);
            return;
        }
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")), QStringList{refusal});
        QCOMPARE(edit->focusWidget() ? edit->focusWidget()->objectName() : QString(), caret);
    }

    void enterDoesNotBreakTheAddress()
    {
        edit->show();
        edit->meoInstallAddress->setPlainText(QStringLiteral("One"));
        // setPlainText leaves the cursor at the start, and the typed text has to go on after
        // "One".
        edit->meoInstallAddress->moveCursor(QTextCursor::End);
        // Return must be swallowed, not turned into a line break or a space: "One" and " line"
        // give "One line".
        QTest::keyClick(edit->meoInstallAddress, Qt::Key_Return);
        QTest::keyClicks(edit->meoInstallAddress, QStringLiteral(" line"));
        QCOMPARE(edit->meoInstallAddress->toPlainText(), QStringLiteral("One line"));
    }

    void editResult_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("name already used") << "01"
                                           << "Booster name already exist.";
        QTest::newRow("failure") << "02"
                                 << "Edit failed.";
        QTest::newRow("success") << "00"
                                 << "";
    }
    void editResult()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        edit->show();
        edit->edtEquipmentName->setText(QStringLiteral("New's Name"));
        edit->meoInstallAddress->setPlainText(QStringLiteral("New Street, bay 3"));
        edit->btnModify->click();
        QCOMPARE(f.sent, QStringList{"*0AO'Brien;@A'1;@New's Name;@New Street, bay 3*"});
        const QPersistentModelIndex node = f.w->treeView()->currentNode();
        f.w->serverLink().dispatch({QStringLiteral("0A"), reply});
        if (!error.isEmpty()) {
            QCOMPARE(f.dialogs.texts(QStringLiteral("error")), QStringList{error});
            QCOMPARE(NodeText(node), QStringLiteral("Boost A"));
            QCOMPARE(NodeData(node), QStringLiteral("A'1@03Old Street*"));
            QCOMPARE(f.session->OperateEquipmentName, QStringLiteral("Boost A"));
            QVERIFY(edit->isVisible());
            QCOMPARE(edit->edtEquipmentName->text(), QStringLiteral("New's Name"));
            return;
        }
        QCOMPARE(f.dialogs.texts(QStringLiteral("information")), QStringList{"Edit Complete."});
        QVERIFY(!edit->isVisible());
        QCOMPARE(NodeText(node), QStringLiteral("New's Name"));
        QCOMPARE(NodeData(node), QStringLiteral("A'1@03New Street, bay 3*"));
        QCOMPARE(f.session->OperateEquipmentName, QStringLiteral("New's Name"));
        QCOMPARE(f.session->OperateInstallAddress, QStringLiteral("New Street, bay 3"));
        QCOMPARE(f.w->siteHeading(), "   Type: " + f.catalog.EquipmentTypeToName(3) +
                                         "   Name: New's Name   Address: New Street, bay 3");
        QVERIFY(edit->edtEquipmentName->text().isEmpty());
    }
};

class TestRecycleEquipment : public QObject
{
    Q_OBJECT
    MainFixture f;
    std::unique_ptr<TfrmRecycleEquipment> bin;

    // Turns each line of the list into its six cells joined by "|", so one comparison covers the
    // contents and the order. Six is the number of columns that opening() expects.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < bin->lvEquipment->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << bin->lvEquipment->topLevelItem(i)->text(c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Builds one record of the server's list: six fields in column order, joined by ";@" and
    // closed by "##@@". An empty folder leaves two separators side by side, "a1;@;@Addr", and must
    // come out as an empty cell.
    static QString binRow(const QString &name, const QString &code, const QString &folder)
    {
        return QStringList{name,
                           code,
                           folder,
                           QStringLiteral("Addr"),
                           QStringLiteral("2026-12-01 10:00:00"),
                           QStringLiteral("03")}
                   .join(QStringLiteral(";@")) +
               QStringLiteral("##@@");
    }

private slots:
    void init()
    {
        f.fresh();
        bin = std::make_unique<TfrmRecycleEquipment>(f.w->equipmentHost(), f.w->serverLink(), *f.session);
        f.session->OperateUserName = kUser;
    }
    void cleanup()
    {
        bin.reset();
        f.release();
    }

    void opening_data()
    {
        QTest::addColumn<bool>("super");
        QTest::addColumn<QString>("title");
        QTest::newRow("ordinary account") << false << "Booster Recycle Bin";
        QTest::newRow("all-accounts view") << true << "User Name:O'Brien  Booster Recycle Bin";
    }
    void opening()
    {
        QFETCH(bool, super);
        QFETCH(QString, title);
        f.session->SuperUser = super;
        WhileOpen(*bin, [&] {
            QCOMPARE(bin->windowTitle(), title);
            QCOMPARE(f.sent, QStringList{"*0DO'Brien*"});
            QTreeWidgetItem *header = bin->lvEquipment->headerItem();
            QStringList columns;
            for (int c = 0; c < header->columnCount(); ++c)
                columns << header->text(c);
            QCOMPARE(columns, (QStringList{"Booster Name", "Norvane ID Code", "Folder", "Location Address",
                                           "Delete Time", "Booster Type"}));
        });
        named<QAction>(*f.w, "miEquipmentRecycle")->trigger();
    }

    void list_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("empty bin") << "" << QStringList{};
        QTest::newRow("rows in reply order, trailing separator")
            << binRow("B", "b2", "F") + binRow("A", "a1", "")
            << QStringList{"B|b2|F|Addr|2026-12-01 10:00:00|03", "A|a1||Addr|2026-12-01 10:00:00|03"};
        // Separators at the start and doubled at the end produce empty pieces, which must not
        // become blank lines in the list.
        QTest::newRow("empty pieces skipped")
            << "##@@" + binRow("A", "a1", "") + "##@@" << QStringList{"A|a1||Addr|2026-12-01 10:00:00|03"};
    }
    void list()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, rows);
        // An older row is loaded first, so the comparison shows that a reply replaces the list and
        // does not add to it, even when the bin is empty.
        bin->ServerCdsEquipmentRecycleBin(binRow("Old", "o", ""));
        f.w->serverLink().dispatch({QStringLiteral("0D"), payload});
        // The fetched local variable hides the method of the same name, so this-> is needed.
        QCOMPARE(this->rows(), rows);
    }

    // The window needs no main window: its host's entry opens it, it asks and restores for the
    // session it was given and has its host reload that account's tree.
    void restoreOnItsHost()
    {
        SessionState own;
        own.OperateUserName = QStringLiteral("bob");
        FakeEquipmentHost host;
        ServerLink link(own);
        TfrmRecycleEquipment window(host, link, own);
        QStringList askedOnOpening;
        WhileOpen(window, [&] {
            askedOnOpening = host.sent;
            link.dispatch({QStringLiteral("0D"), binRow("Back", "y2", "")});
            window.lvEquipment->setCurrentItem(window.lvEquipment->topLevelItem(0));
            window.miRestore->trigger();
        });
        emit host.recycleBinRequested();
        QCOMPARE(askedOnOpening, QStringList{"*0Dbob*"});
        QCOMPARE(host.sent.size(), 2);
        QVERIFY(host.sent.last().startsWith(QStringLiteral("*05")));
        QVERIFY(host.sent.last().contains(QStringLiteral("UserName='bob'")));
        QCOMPARE(host.treesLoaded, QStringList{"bob"});
        QCOMPARE(window.lvEquipment->topLevelItemCount(), 0);
        QVERIFY(f.sent.isEmpty());
    }

    void deleteAndRestore()
    {
        StatementDb server(f.dir.filePath(QStringLiteral("server.db")));
        // Another user's booster has the same code y2, so a statement that left out the user name
        // would touch this row too and be noticed.
        server.db.exec(QStringLiteral(
            "insert into RecycleUserEquipment values ('O''Brien','F''s','x''1','Gone','Addr','t0','t1','03');"
            "insert into RecycleUserEquipment values ('O''Brien','','y2','Back','Addr','t0','t1','05');"
            "insert into RecycleUserEquipment values ('Other','','y2','Theirs','Addr','t0','t1','05')"));
        // The list is filled by hand with the same two boosters; it is not read from the database,
        // so the two must be kept in step.
        bin->ServerCdsEquipmentRecycleBin(binRow("Gone", "x'1", "F's") + binRow("Back", "y2", ""));

        // Current item and selection are separate in a tree widget, so both are cleared before the
        // menu is asked what it offers.
        bin->lvEquipment->setCurrentItem(nullptr);
        bin->lvEquipment->clearSelection();
        bin->PopupMenu1Popup();
        QVERIFY(!bin->miRestore->isVisible());
        QVERIFY(!bin->miDelete->isVisible());

        bin->lvEquipment->setCurrentItem(bin->lvEquipment->topLevelItem(0));
        bin->PopupMenu1Popup();
        QVERIFY(bin->miRestore->isVisible());
        QVERIFY(bin->miDelete->isVisible());
        // This answer serves the first question only. The second trigger finds none queued and
        // goes ahead, so the same question is recorded twice but only one statement is sent.
        f.dialogs.confirmAnswers << false;
        bin->miDelete->trigger();
        QVERIFY(f.sent.isEmpty());
        bin->miDelete->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("confirm")),
                 (QStringList{"Do you want to delete Gone?", "Do you want to delete Gone?"}));
        QCOMPARE(f.sent, QStringList{"*05delete from RecycleUserEquipment where UserName='O''Brien' and "
                                     "EquipmentCode='x''1'*"});
        // The row leaves the list at once, without a reply from the server.
        QCOMPARE(rows().size(), 1);
        server.run(f.sent.last());
        // Each line is folder, code and name, so an empty folder gives a leading "|".
        QCOMPARE(server.rows(QStringLiteral("RecycleUserEquipment")),
                 (QStringList{"|y2|Back", "|y2|Theirs"}));

        // Emptied so that the indexes below count only the messages of the restore. After the
        // deletion, Back is the first row.
        f.sent.clear();
        bin->lvEquipment->setCurrentItem(bin->lvEquipment->topLevelItem(0));
        bin->miRestore->trigger();
        QVERIFY(f.dialogs.texts(QStringLiteral("confirm")).size() == 2); // no question for a restore
        QCOMPARE(f.sent.size(), 2);
        const QString where = " where UserName='O''Brien' and EquipmentCode='y2'";
        // Both statements travel in one message, and the copy must stand first: after the delete,
        // the select would find nothing. The columns are named because the recycle table has eight
        // and only seven are copied.
        QCOMPARE(f.sent[0],
                 "*05insert into UserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,"
                 "InstallAddress,AddTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,"
                 "EquipmentName,InstallAddress,AddTime,EquipmentType from RecycleUserEquipment" +
                     where + ";@delete from RecycleUserEquipment" + where + "*");
        // The reload follows the statements.
        QCOMPARE(f.sent[1], QStringLiteral("*10O'Brien*"));
        QVERIFY(rows().isEmpty());
        server.run(f.sent[0]);
        QCOMPARE(server.rows(), QStringList{"|y2|Back"});
        // The other user's y2 is still in the bin after both the copy and the delete.
        QCOMPARE(server.rows(QStringLiteral("RecycleUserEquipment")), QStringList{"|y2|Theirs"});
        // With the list empty again there is nothing to act on, so the menu must hide its entries.
        bin->PopupMenu1Popup();
        QVERIFY(!bin->miRestore->isVisible());
    }

    void restoredBoosterReturnsToItsFolder()
    {
        StatementDb server(f.dir.filePath(QStringLiteral("server.db")));
        server.add(kUser, QStringLiteral("F's"));
        server.db.exec(QStringLiteral("insert into RecycleUserEquipment values "
                                      "('O''Brien','F''s','x''1','Gone','Addr','t0','t1','03')"));
        bin->ServerCdsEquipmentRecycleBin(binRow("Gone", "x'1", "F's"));
        bin->lvEquipment->setCurrentItem(bin->lvEquipment->topLevelItem(0));
        bin->miRestore->trigger();
        server.run(f.sent.first());
        f.w->ServerCdsLoadUserEquipment(server.listReply());
        QCOMPARE(TreeLines(f.w->treeView()), (QStringList{"F's[8]", "  Gone[0]"}));
    }
};

TALVEX_TEST_CLASS(TestModifyEquipment)
TALVEX_TEST_CLASS(TestRecycleEquipment)

#include "tst_equipment.moc"
