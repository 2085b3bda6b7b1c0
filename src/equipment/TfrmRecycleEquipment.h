#pragma once
// "Booster Recycle Bin": the boosters the account deleted, to restore into the tree or delete
// for good.

#include <QDialog>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmMain;

class TfrmRecycleEquipment : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the main window's link and opens on both "Booster
    // Recycle Bin" entries; main must outlive the window.
    explicit TfrmRecycleEquipment(TfrmMain &main, QWidget *parent = nullptr);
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
    TfrmMain &m_main;
};
