#pragma once
// Protocol packet window: one frame as the tree of its three layers.

#include "EscDialog.h"

class Catalog;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TfrmMapDataResolve;
struct SessionState;

// The frame to analyse in a text taken from the communication log: the true frame of an
// escaped frame shown as "escaped(Truly true)", or a plain frame without the text the log puts
// after it; a header line ("Client->Equipment (…)", "Receive (…)") and the time stamp before
// it are passed over. A text holding no such line comes back trimmed.
QString frameOfLogText(const QString &text);

class TfrmResolve : public EscDialog
{
    Q_OBJECT
public:
    // session: the selected booster's type the object table decodes with; it and catalog outlive
    // the window.
    explicit TfrmResolve(const SessionState &session, const Catalog &catalog, QWidget *parent = nullptr);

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

private:
    const Catalog &m_catalog;
};
