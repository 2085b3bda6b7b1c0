// The main window's side of the equipment windows: where an added booster lands in the tree,
// "Set Norvane Property" giving the local link's port to the window and taking it back, and the
// antenna tool taking the answers while it is open.
#include "../mainwindow/MainFixture.h"
#include "Named.h"

#include "ClientSettings.h"
#include "DeviceDispatch.h"
#include "EquipmentTree.h"
#include "LinkLoginBackend.h"
#include "ServerLink.h"
#include "TfrmAddEquipment.h"
#include "TfrmRssiPosition.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{

// Stands in for the window's host and only writes down each close and open request. The test adds
// its own entry to the same list, so a single comparison proves the order of all three events.
struct LocalLinkHost : FixtureHost {
    QStringList calls;
    void closeLocalCom() override { calls << "close"; }
    void openLocalCom(const QString &port) override { calls << "open " + port; }
};

} // namespace

// The booster, property and antenna tests drive the window in m_f and then read back what it sent,
// showed or asked of its host. The baud rate test borrows only the window's link, dispatch and the
// fixture's directory.
class TestMainEquipmentTools : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f.fresh(); }
    void cleanup() { m_f.release(); }

    void addedBoosterPlacement_data();
    void addedBoosterPlacement();
    void setNorvaneProperty();
    void antennaTool();
    void localLinkBaudRate_data();
    void localLinkBaudRate();

private:
    MainFixture m_f;
};

// The second field of the request is the folder. Selecting North puts its name there and the new
// node below it; a top-level booster or no selection leaves the field empty and the node at the
// top.
void TestMainEquipmentTools::addedBoosterPlacement_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("parent"); // text of the new node's parent, "" at the top
    QTest::newRow("a folder") << "North"
                              << "*08demo;@North;@NV7;@Roof;@Hall*"
                              << "North";
    QTest::newRow("a booster") << "Lobby"
                               << "*08demo;@;@NV7;@Roof;@Hall*"
                               << "";
    QTest::newRow("nothing") << ""
                             << "*08demo;@;@NV7;@Roof;@Hall*"
                             << "";
}

void TestMainEquipmentTools::addedBoosterPlacement()
{
    QFETCH(QString, selected);
    QFETCH(QString, request);
    QFETCH(QString, parent);
    m_f.session->OperateUserName = "demo";
    EquipmentTree *tree = m_f.w->treeView();
    FleetModel &fleet = m_f.w->fleet();
    const QModelIndex folder = fleet.addFolder({}, -1, "North");
    fleet.addBooster(folder, -1, "Inside", "NV2", "01", "here");
    fleet.addBooster({}, -1, "Lobby", "NV1", "03", "there");
    tree->setCurrentNode(selected.isEmpty() ? QModelIndex() : QModelIndex(FindNode(tree, selected)));
    m_f.w->alertImages().setStatus("NV1", "054A:;1");

    TfrmAddEquipment *w = m_f.w->addEquipmentWindow();
    QCOMPARE(m_f.w->addEquipmentWindow(), w); // one window for the run
    w->edtEquipmentCode->setText("NV7");
    w->edtEquipmentName->setText("Roof");
    w->meoInstallAddress->setPlainText("Hall");
    w->btnAddClick();
    QCOMPARE(m_f.sent, QStringList{request});

    m_f.w->serverLink().appendReceived("*0800*");
    m_f.w->serverLink().workOffReplies();
    QCOMPARE(m_f.dialogs.texts("information"), QStringList{"Booster Added."});
    QCOMPARE(NodesOfCode(tree, "NV7").size(), 1);
    const QPersistentModelIndex added = FindNode(tree, "Roof");
    QCOMPARE(NodeText(added.parent()), parent);
    QCOMPARE(added.row(), fleet.rowCount(added.parent()) - 1);
    QCOMPARE(NodeData(added), QStringLiteral("NV7@00Hall*"));
    QCOMPARE(NodeImage(added), int(imgOffline));
    QCOMPARE(tree->currentNode(), QModelIndex(added));
    QCOMPARE(m_f.session->OperateEquipmentCode, QStringLiteral("NV7"));
    QCOMPARE(m_f.w->alertImages().count(), 0);
    QCOMPARE(m_f.sent.last(), QStringLiteral("*0000demo*"));
}

void TestMainEquipmentTools::setNorvaneProperty()
{
    LocalLinkHost host;
    host.comPort = "ttyNOSUCHPORT";
    m_f.w->setHost(&host);
    m_f.session->RemoteMode = false;
    QString title;
    QTimer::singleShot(0, m_f.w.get(), [&] {
        title = m_f.w->addEquipmentWindow()->windowTitle();
        host.calls << "window";
        m_f.w->addEquipmentWindow()->reject();
    });
    named<QAction>(*m_f.w, "miSetEquipmentProperty")->trigger();
    QCOMPARE(title, QStringLiteral("Norvane Property"));
    QCOMPARE(host.calls, (QStringList{"close", "window", "open ttyNOSUCHPORT"}));
    QCOMPARE(m_f.dialogs.texts("error"), QStringList{"Open ttyNOSUCHPORT fail."});
    m_f.w->setHost(&m_f.host);
}

void TestMainEquipmentTools::antennaTool()
{
    m_f.session->OperateEquipmentCode = "NV3";
    m_f.session->OperateEquipmentName = "Dual";
    m_f.session->OperateEquipmentType = "03";
    QStringList shown;
    QTimer::singleShot(0, m_f.w.get(), [&] {
        TfrmRssiPosition *t = m_f.w->rssiPositionWindow();
        QVERIFY(m_f.w->CheckRssiPosition);
        shown << t->lblEquipmentName->text() << (t->shownPanel() ? t->shownPanel()->objectName() : QString());
        t->btnAQuery1Click(t->pnDualStratt->findChild<QPushButton *>("btnCQuery2"));
        CommPackList items;
        items.append({.ParamCode = "0562", .DestContent = "-71"});
        m_f.w->deviceDispatch().OnRecQueryPack("NV3", items);
        shown << t->pnDualStratt->findChild<QLabel *>("lblC05622")->text();
        t->reject();
    });
    named<QAction>(*m_f.w, "miRssiPosition")->trigger();
    QVERIFY(!m_f.w->CheckRssiPosition);
    QCOMPARE(shown, (QStringList{"Dual", "pnDualStratt", "-71dBm"}));
    QCOMPARE(m_f.sent.size(), 1);
    QVERIFY2(m_f.sent[0].startsWith("*01NV3@020462050004720500#"), qPrintable(m_f.sent[0]));
}

void TestMainEquipmentTools::localLinkBaudRate_data()
{
    QTest::addColumn<QString>("setting"); // "" when the file has none
    QTest::addColumn<int>("baud");
    // An empty setting means that the key is not written at all, so this row checks the fallback
    // of 9600.
    QTest::newRow("default") << "" << 9600;
    QTest::newRow("set") << "19200" << 19200;
}

void TestMainEquipmentTools::localLinkBaudRate()
{
    QFETCH(QString, setting);
    QFETCH(int, baud);
    ClientSettings settings;
    settings.open(*m_f.session, m_f.dir.filePath("ClientConfig.ini"));
    if (!setting.isEmpty())
        settings.write("BaudRate", setting);
    LinkLoginBackend backend(*m_f.session, m_f.catalog, settings, m_f.w->serverLink(), m_f.w->deviceDispatch());
    backend.createLocalCom();
    backend.OpenCom(m_f.dir.filePath("no-such-port"));
    QCOMPARE(backend.localCom()->BaudRate, baud);
    backend.CloseCom();
    settings.release();
    QFile::remove(m_f.dir.filePath("ClientConfig.ini"));
}

TALVEX_TEST_CLASS(TestMainEquipmentTools)
#include "tst_MainEquipmentTools.moc"
