#pragma once
// "Modify User Information": the logged-in account's password, e-mail, phone and purchase
// details.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmMain;

class TfrmModifyPassword : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handlers with the main window's link and opens on "Modify User
    // Information"; main must outlive the window.
    explicit TfrmModifyPassword(TfrmMain &main, QWidget *parent = nullptr);
    ~TfrmModifyPassword() override;

    QLineEdit *edtUserName = nullptr; // read-only: OperateUserName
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
    TfrmMain &m_main;
    QList<std::pair<QLabel *, const char *>> m_captions;
};
