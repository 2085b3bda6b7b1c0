#pragma once
// "User Registration": a new account on the management server.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmMain;

class TfrmRegist : public QDialog
{
    Q_OBJECT
public:
    // Registers its reply handler with the main window's link; main must outlive the window.
    explicit TfrmRegist(TfrmMain &main, QWidget *parent = nullptr);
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

signals:
    // The account was created; the login window takes its name.
    void registered(const QString &userName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfrmMain &m_main;
    QList<std::pair<QLabel *, const char *>> m_captions;
};
