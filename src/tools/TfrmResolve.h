#pragma once
// Protocol packet window: one frame as the tree of its three layers.

#include "TEscDialog.h"

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TfrmMapDataResolve;

class TfrmResolve : public TEscDialog
{
    Q_OBJECT
public:
    explicit TfrmResolve(QWidget *parent = nullptr);

    QPlainTextEdit *mmoResolvePack = nullptr;
    QTreeWidget *TreeView = nullptr;
    QPushButton *btnResolvePack = nullptr;
    QPushButton *btnMapPack = nullptr;
    QString MapPackageStr; // object list of the last resolved frame
    TfrmMapDataResolve *frmMapDataResolve = nullptr;

    void btnResolvePackClick();
    void btnMapPackClick();

protected:
    void showEvent(QShowEvent *event) override;
};
