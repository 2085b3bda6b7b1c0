#pragma once
// "User Registration": a new account on the management server.

#include "AccountForm.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class IAccountHost;
class ServerLink;

class TfrmRegist : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the link and sends through host; both must outlive the
    // window.
    TfrmRegist(IAccountHost &host, ServerLink &link, QWidget *parent = nullptr);
    ~TfrmRegist() override;

    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLineEdit *edtConfirmPassword = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLineEdit *edtUserPhone = nullptr;
    QCheckBox *chkPurchased = nullptr;
    QLineEdit *edtPurchased = nullptr;
    QPushButton *btnRegist = nullptr;

    void RegistWindowTextDisplay();
    void btnRegistClick();
    void ServerCdsUserRegister(const QString &body);
    // The fresh connection asked for by connectRequested was made (or not): the registration
    // goes out over it, or the error box says why not.
    void serverConnected(bool connected);

signals:
    // Register wants a fresh connection to the login window's server (serverConnected answers).
    // Unconnected: the link's present connection is used as it is.
    void connectRequested();
    // The account was created; the login window takes its name.
    void registered(const QString &userName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    IAccountHost &m_host;
    ServerLink &m_link;
    AccountForm::FreshRequest m_request;
    QList<std::pair<QLabel *, const char *>> m_captions;
};
