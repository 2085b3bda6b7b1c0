// The main window's entries that open the add-equipment window ("Add Booster", the button above
// the tree, "Set Norvane Property") and the antenna position tool.

#include "TfrmMain.h"

#include "DeviceDispatch.h"
#include "MainHosts.h"
#include "ServerLink.h"
#include "TfrmAddEquipment.h"
#include "TfrmRssiPosition.h"

#include <QAction>
#include <QFrame>

TfrmAddEquipment *TfrmMain::addEquipmentWindow()
{
    if (auto *w = findChild<TfrmAddEquipment *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return new TfrmAddEquipment(m_session, m_catalog, *m_equipmentHost, &serverLink(), nullptr, this);
}

TfrmRssiPosition *TfrmMain::rssiPositionWindow()
{
    if (auto *w = findChild<TfrmRssiPosition *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    auto *w = new TfrmRssiPosition(this);
    // Reads the flag at each call, so the window sees the value miRssiPositionClick has set at
    // that moment.
    w->routed = [this] { return CheckRssiPosition; };
    w->sendDataToAdd = [this](const QString &flag, const QString &dictate) {
        deviceDispatch().SendDataToAdd(flag, dictate);
    };
    // Registered once, when the window is made; later openings reuse the same consumer.
    deviceDispatch().setAnswerConsumer(AnswerRole::Antenna, w);
    return w;
}

void TfrmMain::miAddEquipmentClick()
{
    addEquipmentWindow()->exec();
    if (TreeView->hasNodes())
        pnSite->setVisible(IsBoosterNode(TreeView->currentNode()));
}

void TfrmMain::miSetEquipmentPropertyClick()
{
    // The window needs the port the local link holds.
    if (m_host)
        m_host->closeLocalCom();
    // Blocks until the window closes; only then is the port opened again, whatever the outcome.
    addEquipmentWindow()->exec();
    if (m_host)
        m_host->openLocalCom(m_host->loginComPort());
}

void TfrmMain::miRssiPositionClick()
{
    TfrmRssiPosition *w = rssiPositionWindow();
    CheckRssiPosition = true;
    w->prepare(m_session.OperateEquipmentName, m_session.OperateEquipmentType.toInt(nullptr, 16));
    w->exec();
    CheckRssiPosition = false;
}
