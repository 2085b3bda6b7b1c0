// The main window's entries that open the add-equipment window ("Add Booster", the button above
// the tree, "Set Norvane Property") and the antenna position tool.

#include "TfrmMain.h"

#include "DeviceDispatch.h"
#include "IEquipmentHost.h"
#include "ServerLink.h"
#include "TfrmAddEquipment.h"
#include "TfrmRssiPosition.h"

#include <QAction>
#include <QFrame>

namespace
{

// The main window as the equipment windows see it.
class MainEquipmentHost : public QObject, public IEquipmentHost
{
public:
    explicit MainEquipmentHost(TfrmMain &main) : QObject(&main), m_main(main)
    {
        setObjectName(QStringLiteral("mainEquipmentHost"));
    }

    QString readSetting(const QString &key, const QString &def) const override
    {
        return m_main.host() ? m_main.host()->readSetting(key, def) : def;
    }
    void writeSetting(const QString &key, const QString &value) override
    {
        if (m_main.host())
            m_main.host()->writeSetting(key, value);
    }
    QString loginServerAddress() const override
    {
        return m_main.host() ? m_main.host()->loginServerAddress() : QString();
    }
    QString loginComPort() const override
    {
        return m_main.host() ? m_main.host()->loginComPort() : QString();
    }
    void sendServerText(const QString &text) override { m_main.SendServerText(text); }
    QString selectedFolderName() const override
    {
        const QModelIndex node = m_main.TreeView->currentNode();
        return IsFolderNode(node) ? NodeText(node) : QString();
    }
    void addBoosterNode(const QString &name, const QString &code, const QString &address) override
    {
        FleetModel &fleet = m_main.fleet();
        const QModelIndex selected = m_main.TreeView->currentNode();
        const QModelIndex parent = IsFolderNode(selected) ? selected : QModelIndex();
        m_main.TreeView->setCurrentNode(
            fleet.addBooster(parent, fleet.rowCount(parent), name, code, QStringLiteral("00"), address));
    }
    void clearAlarmRegister() override { m_main.lstAlertImage.clear(); }

private:
    TfrmMain &m_main;
};

} // namespace

TfrmAddEquipment *TfrmMain::addEquipmentWindow()
{
    if (auto *w = findChild<TfrmAddEquipment *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    auto *host = new MainEquipmentHost(*this);
    return new TfrmAddEquipment(*host, &serverLink(), nullptr, this);
}

TfrmRssiPosition *TfrmMain::rssiPositionWindow()
{
    if (auto *w = findChild<TfrmRssiPosition *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    auto *w = new TfrmRssiPosition(this);
    w->routed = [this] { return CheckRssiPosition; };
    w->sendDataToAdd = [this](const QString &flag, const QString &dictate) {
        deviceDispatch().SendDataToAdd(flag, dictate);
    };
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
    addEquipmentWindow()->exec();
    if (m_host)
        m_host->openLocalCom(m_host->loginComPort());
}

void TfrmMain::miRssiPositionClick()
{
    TfrmRssiPosition *w = rssiPositionWindow();
    CheckRssiPosition = true;
    w->prepare(OperateEquipmentName, OperateEquipmentType.toInt(nullptr, 16));
    w->exec();
    CheckRssiPosition = false;
}
