// Operations on the equipment tree and the server: folders, deleting, searching, suspending
// accounts, the two maintenance commands, reordering and moving boosters between folders.
#include "Catalog.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "Dialogs.h"
#include "MainWindowLog.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "TfrmMain.h"

#include <QDateTime>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace
{
// A tree item as the exchange request names it: a booster carries node data, a folder none.
ServerMessages::TreeItemRef ItemRef(const QTreeWidgetItem *node)
{
    // The first value is true for a node without data, so this is meant for boosters and folders
    // and not for account nodes.
    return {NodeData(node).isEmpty(), node->text(0)};
}

// Takes the node out of its level and puts it directly before or after anchor, keeping it open.
void MoveBeside(QTreeWidgetItem *node, QTreeWidgetItem *anchor, bool after)
{
    // Parent, tree and expansion are read up front: once taken out, the item has neither parent
    // nor tree, and its expansion is lost.
    QTreeWidgetItem *parent = node->parent();
    QTreeWidget *tree = node->treeWidget();
    const bool expanded = node->isExpanded();
    if (parent) {
        parent->removeChild(node);
        // The anchor's index is looked up after the removal, so the shift is already included.
        // With A, B and A going after B, B has moved to 0 and A is inserted at 1.
        parent->insertChild(parent->indexOfChild(anchor) + (after ? 1 : 0), node);
    } else {
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
        // A top-level item has no parent item, so the tree itself does the same two steps.
        tree->insertTopLevelItem(tree->indexOfTopLevelItem(anchor) + (after ? 1 : 0), node);
    }
    node->setExpanded(expanded);
}
} // namespace

// Needs the actions from buildMenus, as a connection to an action not yet created would fail.
void TfrmMain::connectOperations()
{
    connect(miCreateFolder, &QAction::triggered, this, &TfrmMain::miCreateFolderClick);
    connect(miDelFolder, &QAction::triggered, this, &TfrmMain::miDelFolderClick);
    connect(miModifyEquipment, &QAction::triggered, this, &TfrmMain::modifyEquipmentRequested);
    connect(miDelEquipment, &QAction::triggered, this, &TfrmMain::miDelEquipmentClick);
    connect(miRefreshLoad, &QAction::triggered, this, &TfrmMain::miRefreshLoadClick);
    connect(miSearchSite, &QAction::triggered, this, &TfrmMain::miSearchSiteClick);
    connect(miEquipmentRecycle, &QAction::triggered, this, &TfrmMain::recycleBinRequested);
    connect(miEquipmentRecycle2, &QAction::triggered, this, &TfrmMain::recycleBinRequested);
    connect(miModifyPassword, &QAction::triggered, this, &TfrmMain::modifyUserInfoRequested);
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
    // Read before the dialog opens, because its event loop may run other code that changes the
    // member.
    const int callerTag = m_createFolderTag;
    QString name;
    if (!Dialogs::instance().textInput(this, QStringLiteral("Folder"),
                                       QStringLiteral("Please input folder name:"), name))
        return;
    // Returns the part of the name that may not be used, so an empty result means that the name is
    // acceptable.
    const QString part = ServerMessages::ForbiddenPart(name);
    if (!part.isEmpty()) {
        Dialogs::instance().error(this,
                                  ServerMessages::ForbiddenPartText(QStringLiteral("Folder name"), part));
        return;
    }
    // Kept for ServerCdsCreateFolder, which runs when the answer arrives and needs to know where
    // the folder goes, so it has to be set before sending. The tree is not changed here.
    kFolderTag = callerTag;
    sendOrRefuse(ServerMessages::CreateFolder(OperateUserName, name));
}

void TfrmMain::ServerCdsCreateFolder(const QString &body)
{
    // The folder takes its name from the server's answer and not from the text typed earlier.
    const ServerMessages::Parsed<QString> name = ServerMessages::CreateFolderResult(body);
    if (!name.ok()) {
        Dialogs::instance().error(this, name.error);
        return;
    }
    TreeNode *folder = EquipmentTree::newFolder(*name);
    QTreeWidgetItem *selected = TreeView->currentItem();
    // Tag 1 forces the top level. Otherwise the folder goes below the node selected when the
    // answer arrives, which need not be the one selected when the name was entered.
    if (kFolderTag == 1 || !selected)
        TreeView->addTopLevelItem(folder);
    else
        selected->addChild(folder);
    TreeView->setCurrentItem(folder);
}

void TfrmMain::miDelFolderClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    // The tree's deleteRequested signal reaches this handler for every node that is not a booster,
    // account nodes included, so the kind is checked here too.
    if (NodeImage(node) != imgFolder)
        return;
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to delete ") + node->text(0) +
                                               QStringLiteral("?")))
        return;
    // Only an empty folder may go, since deleting a tree item also deletes its children.
    if (node->childCount() > 0) {
        Dialogs::instance().error(this, QStringLiteral("Item have children, cannot be deleted."));
        return;
    }
    const auto m =
        ServerMessages::ExecuteStatements({ServerMessages::SqlDeleteFolder(OperateUserName, node->text(0))});
    if (!sendOrRefuse(m, QStringLiteral("Delete folder failed.")))
        return;
    // The destructor of a QTreeWidgetItem takes it out of its tree, so no separate removal is
    // needed.
    delete node;
}

void TfrmMain::miDelEquipmentClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!IsBoosterNode(node))
        return;
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to delete ") + node->text(0) +
                                               QStringLiteral("?")))
        return;
    const QString code = OperateEquipmentCode;
    const auto m = ServerMessages::ExecuteStatements(
        ServerMessages::SqlDeleteBooster(OperateUserName, code, QDateTime::currentDateTime()));
    if (!sendOrRefuse(m, QStringLiteral("Delete fail.")))
        return;
    // Goes before the deletion, which moves the selection and so runs TreeViewChange; by then the
    // alert list no longer holds the booster.
    lstAlertImage.remove(code);
    delete node;
    // With the last node gone there is no booster left for the page to show.
    if (!TreeView->hasNodes())
        pnSite->hide();
}

void TfrmMain::miRefreshLoadClick()
{
    LoadUserTreeView(OperateUserName);
}

void TfrmMain::miSearchSiteClick()
{
    QString name;
    // An empty name is treated like a cancelled dialog, because contains would accept it for every
    // booster.
    if (!Dialogs::instance().textInput(this, QStringLiteral("Search Booster"),
                                       QStringLiteral("Booster Name:"), name) ||
        name.isEmpty())
        return;
    // The nodes are taken first: a selection may let replies run that change the tree.
    QList<QPersistentModelIndex> matches;
    // Matches part of the name with exact case: "lift" finds "Main lift" but not "Lift 2". Folders
    // and accounts are passed over.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (IsBoosterNode(*it) && (*it)->text(0).contains(name, Qt::CaseSensitive))
            matches << QPersistentModelIndex(TreeView->indexFromItem(*it));
    for (const QPersistentModelIndex &index : std::as_const(matches)) {
        // A persistent index turns invalid when its row is removed, and itemFromIndex then gives
        // null, so boosters deleted during the search are skipped instead of being reached through
        // a dangling pointer.
        QTreeWidgetItem *node = TreeView->itemFromIndex(index);
        if (!node)
            continue;
        TreeView->setCurrentItem(node);
        TreeView->setFocus();
        if (!Dialogs::instance().askContinue(this, QStringLiteral("The Next?")))
            return;
    }
    // Tests the original list, so the message appears when nothing matched and not when the user
    // has stepped through every match.
    if (matches.isEmpty())
        Dialogs::instance().information(this,
                                        QStringLiteral("Booster ") + name + QStringLiteral(" not found."));
}

void TfrmMain::miSuspendClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    const int image = NodeImage(node);
    if (image != imgUser && image != imgUserSuspended)
        return;
    const QString account = node->text(0);
    // The node's icon, not the entry's check mark, which the click has just toggled.
    if (image == imgUserSuspended) {
        // Lifting a suspension needs no confirmation, while imposing one does. In both cases the
        // icon changes only once the request has gone out.
        if (sendOrRefuse(ServerMessages::SuspendAccount(account, false)))
            SetNodeImages(node, imgUser, imgUser);
    } else if (Dialogs::instance().confirm(this, QStringLiteral("Do you want to suspend this user?"))) {
        if (sendOrRefuse(ServerMessages::SuspendAccount(account, true)))
            SetNodeImages(node, imgUserSuspended, imgUserSuspended);
    }
    // Needed on each path, since the click has toggled the mark even if nothing was sent. If the
    // user cancels for an active account, the icon is still imgUser and the mark is cleared again.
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
    QTreeWidgetItem *node = TreeView->currentItem();
    // The direction also serves as MoveBeside's after argument. With A, B and B selected, up puts
    // A after B; with B, C and B selected, down puts C before B.
    QTreeWidgetItem *neighbour = SiblingAt(node, up ? -1 : 1);
    if (!neighbour)
        return;
    // The server is asked first, so a refused request leaves the order on screen unchanged.
    if (!sendOrRefuse(ServerMessages::ExchangeOrder(OperateUserName, ItemRef(node), ItemRef(neighbour))))
        return;
    // The neighbour moves, not the selected node: the selection and its page stay untouched.
    const QSignalBlocker blocker(TreeView);
    // Up: the node before its previous sibling; down: the next sibling before the node.
    MoveBeside(neighbour, node, up);
}

void TfrmMain::miOutofFolderClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    QTreeWidgetItem *folder = node ? node->parent() : nullptr;
    if (!IsBoosterNode(node) || NodeImage(folder) != imgFolder)
        return;
    if (!sendOrRefuse(ServerMessages::ExecuteStatements(
            {ServerMessages::SqlMoveOutOfFolder(OperateUserName, OperateEquipmentCode)})))
        return;
    // The booster moves as a copy, so the original can be deleted without being detached first.
    QTreeWidgetItem *copy = node->clone();
    // The super user's folders lie below account nodes, so the booster stays with its account:
    // account, folder, booster becomes account, booster. Otherwise it goes to the end of the top
    // level.
    if (SuperUser && folder->parent())
        folder->parent()->addChild(copy);
    else
        TreeView->addTopLevelItem(copy);
    {
        // Deleting the current node makes the tree select another one. With its signals blocked no
        // page follows that interim choice, and setCurrentItem below reports the copy once.
        const QSignalBlocker blocker(TreeView);
        delete node;
    }
    TreeView->setCurrentItem(copy);
}

void TfrmMain::miIntoFolderClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    // The target is the sibling directly below the booster, which is the condition under which
    // PopupMenu1Popup offers the entry.
    QTreeWidgetItem *folder = SiblingAt(node, 1);
    if (!IsBoosterNode(node) || NodeImage(folder) != imgFolder)
        return;
    // The folder is identified to the server by its displayed name, together with the account and
    // the booster's code.
    if (!sendOrRefuse(ServerMessages::ExecuteStatements(
            {ServerMessages::SqlMoveIntoFolder(OperateUserName, folder->text(0), OperateEquipmentCode)})))
        return;
    QTreeWidgetItem *copy = node->clone();
    // The copy becomes the folder's last child. It is added before the original is deleted, so the
    // booster is in the tree throughout.
    folder->addChild(copy);
    {
        const QSignalBlocker blocker(TreeView);
        delete node;
    }
    TreeView->setCurrentItem(copy);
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

// Brings the tree, the heading and the listeners into line with the Operate fields, which have to
// hold the new values before the call.
void TfrmMain::modifiedEquipmentShow()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (IsBoosterNode(node)) {
        // The node data is the code, an @, the type, the address and a closing asterisk: C1, 0A
        // and Hall give "C1@0AHall*". Nothing separates type and address, and onlineBoosters takes
        // two characters as the type, so the type has to keep that length.
        if (auto *booster = dynamic_cast<TreeNode *>(node))
            booster->setNodeData(OperateEquipmentCode + QLatin1Char('@') + OperateEquipmentType +
                                 OperateInstallAddress + QLatin1Char('*'));
        node->setText(0, OperateEquipmentName);
    }
    bool ok = false;
    // The type is hexadecimal text, so "0A" gives 10. Text that cannot be read falls back to type
    // 0 in the heading, while the signal below still carries it unchanged.
    const int type = OperateEquipmentType.toInt(&ok, 16);
    setSiteHeading(QStringLiteral("   Type: ") + EquipmentTypeToName(ok ? type : 0) +
                   QStringLiteral("   Name: ") + OperateEquipmentName + QStringLiteral("   Address: ") +
                   OperateInstallAddress);
    emit equipmentInfoChanged(OperateEquipmentType, OperateEquipmentName, OperateInstallAddress);
}
