#pragma once
// "Find Password": asks the server to mail the account's password.

#include "AccountForm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class IAccountHost;
class ServerLink;

class TfrmFindPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the link and sends through host; both must outlive the
    // window.
    TfrmFindPassword(IAccountHost &host, ServerLink &link, QWidget *parent = nullptr);
    ~TfrmFindPassword() override;

    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtEmail = nullptr;
    QPushButton *btnFind = nullptr;

    void FindPasswordTextDisplay();
    // Pre-fills the user name and shows the window modally.
    void showFor(const QString &userName);
    void btnFindClick();
    void FindUserPasswordReturn(const QString &body);
    // The fresh connection asked for by connectRequested was made (or not): the request goes
    // out over it, or the error box says why not.
    void serverConnected(bool connected);

signals:
    // Find wants a fresh connection to the login window's server (serverConnected answers).
    // Unconnected: the link's present connection is used as it is.
    void connectRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    IAccountHost &m_host;
    ServerLink &m_link;
    AccountForm::FreshRequest m_request;
    QLabel *m_userLabel = nullptr;
    QLabel *m_emailLabel = nullptr;
};
