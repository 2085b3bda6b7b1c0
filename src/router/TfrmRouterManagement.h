#pragma once
// The router list window ("Router Configuration"): add, modify, delete and choose the current router.

#include "RouterFile.h"

#include <QDialog>

class QAction;
class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

class TfrmRouterManagement : public QDialog
{
    Q_OBJECT
public:
    TfrmRouterManagement(const QString &routerFilePath, QWidget *parent = nullptr);

    // Appended to the current router's name in the list.
    static inline const QString CurrentMark = QStringLiteral(" √");

    QFrame *Panel1 = nullptr;
    QListWidget *lstRouter = nullptr;
    QPushButton *btnAdd = nullptr;
    QFrame *Panel2 = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtHost = nullptr;
    QLineEdit *edtDescribe = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *miSelectHost = nullptr;
    QAction *miModify = nullptr;
    QAction *miDelete = nullptr;

    void lstRouterClick();
    void PopupMenu1Popup();
    void btnAddClick();
    void miModifyClick();
    void btnSaveClick();
    void btnModifyClick();
    void btnCancelClick();
    void miDeleteClick();
    void miSelectHostClick();

signals:
    // The page window opens this router and shows its caption.
    void routerShown(const RouterLine &router);
    // The list became empty: the page window shows nothing.
    void routersEmptied();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void normalState();
    void showFields(const RouterLine &router);
    void clearEdits();
    // The selected item's name without the mark, or empty when none is selected.
    QString selectedName() const;
    QListWidgetItem *addListItem(const RouterLine &router);
    RouterLine typedRouter() const;
    // Reports a refusal with the caret in the field concerned; true when there was one.
    bool refused(RouterFile::Refusal refusal);
    bool write(const RouterFile &file);

    QString m_path;
};
