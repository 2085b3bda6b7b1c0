#pragma once
// "Modify User Information": the logged-in account's password, e-mail, phone and purchase
// details.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class IAccountHost;
class QPushButton;
class ServerLink;
struct SessionState;

class TfrmModifyPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handlers with the link and opens on the host's "Modify User
    // Information"; host, link and session must outlive the window.
    TfrmModifyPassword(IAccountHost &host, ServerLink &link, SessionState &session,
                       QWidget *parent = nullptr);
    ~TfrmModifyPassword() override;

    QLineEdit *edtUserName = nullptr; // read-only: the session's user name
    QLineEdit *edtOldPassword = nullptr;
    QLineEdit *edtNewPassword = nullptr;
    QLineEdit *edtConfirmPassword = nullptr;
    QPushButton *btnModifyPassword = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLineEdit *edtUserPhone = nullptr;
    QCheckBox *chkPurchased = nullptr;
    QLineEdit *edtPurchased = nullptr;
    QPushButton *btnModifyInfo = nullptr;

    void ModifyPasswordTextDisplay();
    void btnModifyPasswordClick();
    void btnModifyInfoClick();
    void ServerCdsModifyPassword(const QString &body);
    void ServerCdsModifyEmail(const QString &body);

protected:
    void showEvent(QShowEvent *event) override;

private:
    IAccountHost &m_host;
    ServerLink &m_link;
    SessionState &m_session;
    QList<std::pair<QLabel *, const char *>> m_captions;
};
