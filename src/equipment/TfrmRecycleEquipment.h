#pragma once
// "Booster Recycle Bin": the boosters the account deleted, to restore into the tree or delete
// for good.

#include <QDialog>

class IEquipmentHost;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class ServerLink;
struct SessionState;

class TfrmRecycleEquipment : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the link and opens on the host's "Booster Recycle Bin"
    // entries; host, link and session must outlive the window.
    TfrmRecycleEquipment(IEquipmentHost &host, ServerLink &link, SessionState &session,
                         QWidget *parent = nullptr);
    ~TfrmRecycleEquipment() override;

    QTreeWidget *lvEquipment = nullptr; // six columns, whole rows selected
    QMenu *PopupMenu1 = nullptr;
    QAction *miRestore = nullptr;
    QAction *miDelete = nullptr;

    void RecycleEquipmentTextDisplay();
    // Captions, the list request, the window shown modally.
    void miEquipmentRecycleClick();
    void ServerCdsEquipmentRecycleBin(const QString &body);
    void PopupMenu1Popup();
    void miRestoreClick();
    void miDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    IEquipmentHost &m_host;
    ServerLink &m_link;
    SessionState &m_session;
};
