// The main window's router entry and the entries only diagnostic mode offers.
#include "PublicU.h"
#include "TfrmMain.h"
#include "TfrmRouterOperate.h"

#include <QAction>

void TfrmMain::miRouterClick()
{
    if (!frmRouterOperate)
        frmRouterOperate = new TfrmRouterOperate(this);
    frmRouterOperate->exec();
}

void TfrmMain::showDiagnosticEntries()
{
    // Diagnostic mode (a double-click on the heading's small panel) is the only way to them.
    miRouter->setVisible(m_session.DictateTest);
    miReport->setVisible(m_session.DictateTest || reportOffered());
}
