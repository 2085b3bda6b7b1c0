// Operations on the equipment tree and the server: folders, deleting, searching, suspending
// accounts, the two maintenance commands, reordering and moving boosters between folders.
#include "Catalog.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "Dialogs.h"
#include "MainHosts.h"
#include "MainWindowLog.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "TfrmMain.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
namespace
{
// A tree item as the exchange request names it: a booster carries node data, a folder none.
ServerMessages::TreeItemRef ItemRef(const QModelIndex &node)
{
    return {!IsBoosterNode(node), NodeText(node)};
}
} // namespace

void TfrmMain::connectOperations()
{
    connect(miCreateFolder, &QAction::triggered, this, &TfrmMain::miCreateFolderClick);
    connect(miDelFolder, &QAction::triggered, this, &TfrmMain::miDelFolderClick);
    // Windows of other layers, opened by their owners: asked for through this window's adapters.
    connect(miModifyEquipment, &QAction::triggered, m_equipmentHost, &IEquipmentHost::modifyEquipmentRequested);
    connect(miDelEquipment, &QAction::triggered, this, &TfrmMain::miDelEquipmentClick);
    connect(miRefreshLoad, &QAction::triggered, this, &TfrmMain::miRefreshLoadClick);
    connect(miSearchSite, &QAction::triggered, this, &TfrmMain::miSearchSiteClick);
    connect(miEquipmentRecycle, &QAction::triggered, m_equipmentHost, &IEquipmentHost::recycleBinRequested);
    connect(miEquipmentRecycle2, &QAction::triggered, m_equipmentHost, &IEquipmentHost::recycleBinRequested);
    connect(miModifyPassword, &QAction::triggered, m_accountHost, &IAccountHost::modifyUserInfoRequested);
    connect(miSuspend, &QAction::triggered, this, &TfrmMain::miSuspendClick);
    connect(miReboot, &QAction::triggered, this, &TfrmMain::miRebootClick);
    connect(miRestoreDefault, &QAction::triggered, this, &TfrmMain::miRestoreDefaultClick);
    for (QAction *move : {miMoveUp, miMoveDown})
        connect(move, &QAction::triggered, this, [this, move] { miMoveUpClick(controlTag(move) == 1); });
    connect(miOutofFolder, &QAction::triggered, this, &TfrmMain::miOutofFolderClick);
    connect(miIntoFolder, &QAction::triggered, this, &TfrmMain::miIntoFolderClick);
    connect(miRestartComputer, &QAction::triggered, this, &TfrmMain::miRestartComputerClick);
}

// True means that the request was well formed and handed to SendServerText, not that the server
// has carried it out. Callers change the tree only after true. The log gets the exact error even
// when the user sees failureText instead.
bool TfrmMain::sendOrRefuse(const ServerMessages::Message &m, const QString &failureText)
{
    if (!m.ok()) {
        qCWarning(lcMainWindow).noquote() << "request not sent:" << m.error;
        Dialogs::instance().error(this, failureText.isEmpty() ? m.error : failureText);
        return false;
    }
    SendServerText(m.text);
    return true;
}

void TfrmMain::miCreateFolderClick()
{
    const int callerTag = m_createFolderTag;
    QString name;
    if (!Dialogs::instance().textInput(this, QStringLiteral("Folder"),
                                       QStringLiteral("Please input folder name:"), name))
        return;
    const QString part = ServerMessages::ForbiddenPart(name);
    if (!part.isEmpty()) {
        Dialogs::instance().error(this,
                                  ServerMessages::ForbiddenPartText(QStringLiteral("Folder name"), part));
        return;
    }
    kFolderTag = callerTag;
    sendOrRefuse(ServerMessages::CreateFolder(m_session.OperateUserName, name));
}

void TfrmMain::ServerCdsCreateFolder(const QString &body)
{
    const ServerMessages::Parsed<QString> name = ServerMessages::CreateFolderResult(body);
    if (!name.ok()) {
        Dialogs::instance().error(this, name.error);
        return;
    }
    const QModelIndex selected = TreeView->currentNode();
    const QModelIndex parent = kFolderTag == 1 ? QModelIndex() : selected;
    TreeView->setCurrentNode(m_fleet->addFolder(parent, m_fleet->rowCount(parent), *name));
}

void TfrmMain::miDelFolderClick()
{
    const QPersistentModelIndex node = TreeView->currentNode();
    if (!IsFolderNode(node))
        return;
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to delete ") + NodeText(node) +
                                               QStringLiteral("?")))
        return;
    if (m_fleet->rowCount(node) > 0) {
        Dialogs::instance().error(this, QStringLiteral("Item have children, cannot be deleted."));
        return;
    }
    const auto m = ServerMessages::ExecuteStatements(
        {ServerMessages::SqlDeleteFolder(m_session.OperateUserName, NodeText(node))});
    if (!sendOrRefuse(m, QStringLiteral("Delete folder failed.")))
        return;
    m_fleet->removeNode(node);
}

void TfrmMain::miDelEquipmentClick()
{
    const QPersistentModelIndex node = TreeView->currentNode();
    if (!IsBoosterNode(node))
        return;
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to delete ") + NodeText(node) +
                                               QStringLiteral("?")))
        return;
    const QString code = m_session.OperateEquipmentCode;
    const auto m = ServerMessages::ExecuteStatements(
        ServerMessages::SqlDeleteBooster(m_session.OperateUserName, code, QDateTime::currentDateTime()));
    if (!sendOrRefuse(m, QStringLiteral("Delete fail.")))
        return;
    lstAlertImage.remove(code);
    m_fleet->removeNode(node);
    if (!TreeView->hasNodes())
        pnSite->hide();
}

void TfrmMain::miRefreshLoadClick()
{
    LoadUserTreeView(m_session.OperateUserName);
}

void TfrmMain::miSearchSiteClick()
{
    QString name;
    if (!Dialogs::instance().textInput(this, QStringLiteral("Search Booster"),
                                       QStringLiteral("Booster Name:"), name) ||
        name.isEmpty())
        return;
    // The nodes are taken first: a selection may let replies run that change the tree.
    QList<QPersistentModelIndex> matches;
    const auto walk = [&](const auto &self, const QModelIndex &parent) -> void {
        for (int r = 0, n = m_fleet->rowCount(parent); r < n; ++r) {
            const QModelIndex i = m_fleet->index(r, 0, parent);
            if (IsBoosterNode(i)) {
                if (NodeText(i).contains(name, Qt::CaseSensitive))
                    matches << QPersistentModelIndex(i);
            } else {
                self(self, i);
            }
        }
    };
    walk(walk, {});
    for (const QPersistentModelIndex &node : std::as_const(matches)) {
        if (!node.isValid())
            continue;
        // A booster the filter box hides shows again.
        if (!TreeView->viewIndex(node).isValid())
            edtTreeFilter->clear();
        TreeView->reveal(node);
        TreeView->setCurrentNode(node);
        TreeView->setFocus();
        if (!Dialogs::instance().askContinue(this, QStringLiteral("The Next?")))
            return;
    }
    if (matches.isEmpty())
        Dialogs::instance().information(this,
                                        QStringLiteral("Booster ") + name + QStringLiteral(" not found."));
}

void TfrmMain::miSuspendClick()
{
    const QPersistentModelIndex node = TreeView->currentNode();
    const int image = NodeImage(node);
    if (image != imgUser && image != imgUserSuspended)
        return;
    const QString account = NodeText(node);
    // The node's icon, not the entry's check mark, which the click has just toggled.
    if (image == imgUserSuspended) {
        if (sendOrRefuse(ServerMessages::SuspendAccount(account, false)))
            m_fleet->setSuspended(node, false);
    } else if (Dialogs::instance().confirm(this, QStringLiteral("Do you want to suspend this user?"))) {
        if (sendOrRefuse(ServerMessages::SuspendAccount(account, true)))
            m_fleet->setSuspended(node, true);
    }
    miSuspend->setChecked(NodeImage(node) == imgUserSuspended);
}

void TfrmMain::miRebootClick()
{
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to Reboot Norvane?")))
        return;
    // Qt does not support exceptions leaving a slot, so a conversion error is caught here and
    // shown.
    try {
        m_dispatch->SendDataToAdd(QStringLiteral("03"), QStringLiteral("04800101"));
    } catch (const EConvertError &e) {
        Dialogs::instance().error(this, e.text());
    }
}

// Takes the same path as miRebootClick and differs only in the question and the data sent.
void TfrmMain::miRestoreDefaultClick()
{
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to Restore Default Settings?")))
        return;
    try {
        m_dispatch->SendDataToAdd(QStringLiteral("03"), QStringLiteral("04810101"));
    } catch (const EConvertError &e) {
        Dialogs::instance().error(this, e.text());
    }
}

void TfrmMain::miMoveUpClick(bool up)
{
    const QModelIndex node = TreeView->currentNode();
    const QModelIndex neighbour = SiblingAt(node, up ? -1 : 1);
    if (!neighbour.isValid())
        return;
    if (!sendOrRefuse(
            ServerMessages::ExchangeOrder(m_session.OperateUserName, ItemRef(node), ItemRef(neighbour))))
        return;
    // The neighbour moves, not the selected node: the selection and its page stay untouched.
    // Up: the neighbour after the node; down: the neighbour before it.
    m_fleet->moveNode(neighbour, node.parent(), up ? node.row() + 1 : node.row());
}

void TfrmMain::miOutofFolderClick()
{
    const QPersistentModelIndex node = TreeView->currentNode();
    const QModelIndex folder = node.parent();
    if (!IsBoosterNode(node) || !IsFolderNode(folder))
        return;
    if (!sendOrRefuse(ServerMessages::ExecuteStatements(
            {ServerMessages::SqlMoveOutOfFolder(m_session.OperateUserName, m_session.OperateEquipmentCode)})))
        return;
    // Last in the folder's account (the all-accounts view) or last at the top.
    const QModelIndex to = m_session.SuperUser ? folder.parent() : QModelIndex();
    m_fleet->moveNode(node, to, m_fleet->rowCount(to));
    movedNodeSelected(node);
}

void TfrmMain::miIntoFolderClick()
{
    const QPersistentModelIndex node = TreeView->currentNode();
    const QPersistentModelIndex folder = SiblingAt(node, 1);
    if (!IsBoosterNode(node) || !IsFolderNode(folder))
        return;
    if (!sendOrRefuse(ServerMessages::ExecuteStatements({ServerMessages::SqlMoveIntoFolder(
            m_session.OperateUserName, NodeText(folder), m_session.OperateEquipmentCode)})))
        return;
    m_fleet->moveNode(node, folder, m_fleet->rowCount(folder));
    movedNodeSelected(node);
}

void TfrmMain::movedNodeSelected(const QModelIndex &node)
{
    // The moved booster stays current; its selection runs again as for a newly chosen node.
    if (TreeView->currentNode() == node)
        TreeViewChange(node);
    else
        TreeView->setCurrentNode(node);
}

void TfrmMain::miRestartComputerClick()
{
    // Sent without a question. The outcome arrives later in ServerCdsRestartComputer.
    sendOrRefuse(ServerMessages::RestartServer());
}

void TfrmMain::ServerCdsRestartComputer(const QString &body)
{
    if (ServerMessages::RestartServerSucceeded(body))
        Dialogs::instance().information(this, QStringLiteral("Restart the computer successed"),
                                        QStringLiteral("hint"));
}

void TfrmMain::modifiedEquipmentShow()
{
    const QModelIndex node = TreeView->currentNode();
    if (IsBoosterNode(node)) {
        // The edited booster's node carries no class until its page tells it again.
        m_fleet->setType(NodeCode(node), m_session.OperateEquipmentType);
        m_fleet->setBoosterInfo(node, m_session.OperateEquipmentName, m_session.OperateInstallAddress);
        m_fleet->setClassSuffix(node, {});
    }
    bool ok = false;
    const int type = m_session.OperateEquipmentType.toInt(&ok, 16);
    setSiteHeading(QStringLiteral("   Type: ") + m_catalog.EquipmentTypeToName(ok ? type : 0) +
                   QStringLiteral("   Name: ") + m_session.OperateEquipmentName +
                   QStringLiteral("   Address: ") + m_session.OperateInstallAddress);
    emit m_pageWindow->equipmentInfoChanged(m_session.OperateEquipmentType, m_session.OperateEquipmentName,
                              m_session.OperateInstallAddress);
}
