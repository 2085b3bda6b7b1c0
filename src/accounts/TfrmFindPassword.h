#pragma once
// "Find Password": asks the server to mail the account's password.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TfrmMain;

class TfrmFindPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the main window's link; main must outlive the window.
    explicit TfrmFindPassword(TfrmMain &main, QWidget *parent = nullptr);
    ~TfrmFindPassword() override;

    // A fresh connection to the login window's server; true when connected. Unset: the link's
    // present connection is used as it is.
    std::function<bool()> connectToServer;

    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtEmail = nullptr;
    QPushButton *btnFind = nullptr;

    void FindPasswordTextDisplay();
    // Pre-fills the user name and shows the window modally.
    void showFor(const QString &userName);
    void btnFindClick();
    void FindUserPasswordReturn(const QString &body);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfrmMain &m_main;
    QLabel *m_userLabel = nullptr;
    QLabel *m_emailLabel = nullptr;
};
