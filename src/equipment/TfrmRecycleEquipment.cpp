#include "TfrmRecycleEquipment.h"

#include "Dialogs.h"
#include "EquipmentLog.h"
#include "IEquipmentHost.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// This order is shared by the header labels and by the string list built for each reply row;
// change all three together. columnCount stays last so that it equals the number of columns, here
// 6.
enum Column { colName, colCode, colFolder, colAddress, colDelTime, colType, columnCount };
}

TfrmRecycleEquipment::TfrmRecycleEquipment(IEquipmentHost &host, ServerLink &link, SessionState &session,
                                           QWidget *parent)
    : QDialog(parent), m_host(host), m_link(link), m_session(session)
{
    setObjectName(QStringLiteral("frmRecycleEquipment"));
    setModal(true);
    lvEquipment = new QTreeWidget(this);
    lvEquipment->setObjectName(QStringLiteral("lvEquipment"));
    lvEquipment->setColumnCount(columnCount);
    lvEquipment->setRootIsDecorated(false);
    lvEquipment->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvEquipment->setSelectionMode(QAbstractItemView::SingleSelection);
    lvEquipment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvEquipment->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvEquipment);
    resize(760, 360);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    miRestore = PopupMenu1->addAction(QStringLiteral("Restore"));
    miRestore->setObjectName(QStringLiteral("miRestore"));
    miDelete = PopupMenu1->addAction(QStringLiteral("Delete"));
    miDelete->setObjectName(QStringLiteral("miDelete"));
    connect(miRestore, &QAction::triggered, this, &TfrmRecycleEquipment::miRestoreClick);
    connect(miDelete, &QAction::triggered, this, &TfrmRecycleEquipment::miDeleteClick);
    connect(lvEquipment, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(lvEquipment->viewport()->mapToGlobal(pos));
    });

    connect(&host, &IEquipmentHost::recycleBinRequested, this,
            &TfrmRecycleEquipment::miEquipmentRecycleClick);
    link.registerHandler(0x0D, [this](const QString &body) { ServerCdsEquipmentRecycleBin(body); });
    RecycleEquipmentTextDisplay();
}

TfrmRecycleEquipment::~TfrmRecycleEquipment()
{
    m_link.unregisterHandler(0x0D);
}

void TfrmRecycleEquipment::RecycleEquipmentTextDisplay()
{
    setWindowTitle(m_session.SuperUser ? QStringLiteral("User Name:") + m_session.OperateUserName +
                                             QStringLiteral("  Booster Recycle Bin")
                                       : QStringLiteral("Booster Recycle Bin"));
    lvEquipment->setHeaderLabels({QStringLiteral("Booster Name"), QStringLiteral("Norvane ID Code"),
                                  QStringLiteral("Folder"), QStringLiteral("Location Address"),
                                  QStringLiteral("Delete Time"), QStringLiteral("Booster Type")});
    miRestore->setText(QStringLiteral("Restore"));
    miDelete->setText(QStringLiteral("Delete"));
}

void TfrmRecycleEquipment::miEquipmentRecycleClick()
{
    RecycleEquipmentTextDisplay();
    const ServerMessages::Message m = ServerMessages::RecycleBinList(m_session.OperateUserName);
    if (m.ok())
        m_host.sendServerText(m.text);
    else
        qCWarning(lcEquipment).noquote() << "recycle bin not asked for:" << m.error;
    exec();
}

// Each reply is a complete list: clear() deletes the old items, and the tree takes ownership of
// the new ones. A body without rows leaves the list empty.
void TfrmRecycleEquipment::ServerCdsEquipmentRecycleBin(const QString &body)
{
    lvEquipment->clear();
    QList<QTreeWidgetItem *> rows;
    for (const ServerMessages::RecycleRow &r : ServerMessages::ParseRecycleRows(body))
        rows << new QTreeWidgetItem(QStringList{r.EquipmentName, r.EquipmentCode, r.FolderClassify,
                                                r.InstallAddress, r.DelTime, r.EquipmentType});
    lvEquipment->addTopLevelItems(rows);
}

void TfrmRecycleEquipment::PopupMenu1Popup()
{
    // Qt can keep a current item that is no longer selected, so both are checked. Without a
    // selected row the two entries are hidden, not greyed out.
    const bool selected = lvEquipment->currentItem() && lvEquipment->currentItem()->isSelected();
    miRestore->setVisible(selected);
    miDelete->setVisible(selected);
}

void TfrmRecycleEquipment::miDeleteClick()
{
    QTreeWidgetItem *row = lvEquipment->currentItem();
    if (!row)
        return;
    if (!Dialogs::instance().confirm(this, QStringLiteral("Do you want to delete ") + row->text(colName) +
                                               QStringLiteral("?")))
        return;
    const ServerMessages::Message m = ServerMessages::ExecuteStatements(
        {ServerMessages::SqlDeleteFromRecycleBin(m_session.OperateUserName, row->text(colCode))});
    if (!m.ok()) {
        Dialogs::instance().error(this, m.error);
        return;
    }
    m_host.sendServerText(m.text);
    delete row;
}

void TfrmRecycleEquipment::miRestoreClick()
{
    QTreeWidgetItem *row = lvEquipment->currentItem();
    if (!row)
        return;
    const ServerMessages::Message m = ServerMessages::ExecuteStatements(
        ServerMessages::SqlRestoreFromRecycleBin(m_session.OperateUserName, row->text(colCode)));
    if (!m.ok()) {
        Dialogs::instance().error(this, m.error);
        return;
    }
    // The reload follows the statements on the same connection, so the server reads them first.
    m_host.sendServerText(m.text);
    m_host.loadUserTree(m_session.OperateUserName);
    delete row;
}

void TfrmRecycleEquipment::showEvent(QShowEvent *event)
{
    RecycleEquipmentTextDisplay();
    QDialog::showEvent(event);
}
