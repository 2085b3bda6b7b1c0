// talvex-client: the operator's desktop client. Builds the parts in their start-up order and
// hands over to the main window, whose first showing leads through the login window.

#include "ClientSession.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "PageController.h"
#include "TdmNet.h"
#include "TfrmFindPassword.h"
#include "TfrmMain.h"
#include "TfrmModifyEquipment.h"
#include "TfrmModifyPassword.h"
#include "TfrmRecycleEquipment.h"
#include "TfrmRegist.h"

#include <QLineEdit>

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvex"));
    QApplication::setApplicationName(QStringLiteral("talvex-client"));
    // No application display name: the window system would append it to every window title
    // ("Login — ..."); the task-bar entry shows the main window's own caption.

    // Data module first: its start-up values feed the windows made below.
    QString error;
    if (!dmNet.DataModuleCreate(QStringLiteral("LocalData.db"), &error))
        Dialogs::instance().error(nullptr, error);

    // The settings file opens with the main window, before the windows that read it.
    OpenClientSettings();
    TfrmMain frmMain;
    // Every other window, once for the whole run: the device-type pages, then the login window.
    PageController pages;
    pages.attach(frmMain);
    ClientSession session(frmMain);
    // A booster identified on the serial link shows its page.
    session.backend().onComEquipmentWin = [&pages](const QString &type, const QString &code) {
        pages.OnComEquipmentWin(type, code);
    };

    // Equipment and account windows, opened from the main window's menus and the login window.
    TfrmModifyEquipment frmModifyEquipment(frmMain, &frmMain);
    TfrmRecycleEquipment frmRecycleEquipment(frmMain, &frmMain);
    TfrmModifyPassword frmModifyPassword(frmMain, &frmMain);
    TfrmRegist frmRegist(frmMain, &session.login());
    TfrmFindPassword frmFindPassword(frmMain, &session.login());
    TfrmLogin &login = session.login();
    login.onShowRegistration = [&frmRegist] { frmRegist.exec(); };
    login.onShowFindPassword = [&frmFindPassword](const QString &user) { frmFindPassword.showFor(user); };
    frmFindPassword.connectToServer = [&login] { return login.connectFresh(); };
    QObject::connect(&frmRegist, &TfrmRegist::registered, &login, [&login](const QString &user) {
        login.edtUserName->setText(user);
        login.edtPassword->setFocus();
    });

    // Shown from inside the event loop: the login window that the first showing opens can then
    // end the run through that loop.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.show(); });
    return QApplication::exec();
}
