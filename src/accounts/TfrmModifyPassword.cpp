#include "TfrmModifyPassword.h"

#include "AccountForm.h"
#include "Dialogs.h"
#include "IAccountHost.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountForm;

TfrmModifyPassword::TfrmModifyPassword(IAccountHost &host, ServerLink &link, SessionState &session,
                                       QWidget *parent)
    : QDialog(parent), m_host(host), m_link(link), m_session(session)
{
    setObjectName(QStringLiteral("frmModifyPassword"));
    setModal(true);
    edtUserName = newBox(this, QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    edtOldPassword = newBox(this, QStringLiteral("edtOldPassword"), true, 50);
    edtNewPassword = newBox(this, QStringLiteral("edtNewPassword"), true, 50);
    edtConfirmPassword = newBox(this, QStringLiteral("edtConfirmPassword"), true, 50);
    btnModifyPassword = new QPushButton(this);
    btnModifyPassword->setObjectName(QStringLiteral("btnModifyPassword"));
    edtEmail = newBox(this, QStringLiteral("edtEmail"));
    edtUserPhone = newBox(this, QStringLiteral("edtUserPhone"));
    chkPurchased = new QCheckBox(this);
    chkPurchased->setObjectName(QStringLiteral("chkPurchased"));
    edtPurchased = newBox(this, QStringLiteral("edtPurchased"));
    btnModifyInfo = new QPushButton(this);
    btnModifyInfo->setObjectName(QStringLiteral("btnModifyInfo"));

    auto *layout = new QVBoxLayout(this);
    addForm(this, layout,
            {{edtUserName, "User Name"},
             {edtOldPassword, "Old Password"},
             {edtNewPassword, "New Password"},
             {edtConfirmPassword, "Confirm Password"}},
            btnModifyPassword, m_captions);
    addForm(this, layout,
            {{edtEmail, "E-mail"},
             {edtUserPhone, "User Phone"},
             {chkPurchased, nullptr},
             {edtPurchased, "Purchased from"}},
            btnModifyInfo, m_captions);
    bindPurchased(chkPurchased, edtPurchased);

    connect(btnModifyPassword, &QPushButton::clicked, this, &TfrmModifyPassword::btnModifyPasswordClick);
    connect(btnModifyInfo, &QPushButton::clicked, this, &TfrmModifyPassword::btnModifyInfoClick);
    connect(&host, &IAccountHost::modifyUserInfoRequested, this, [this] { exec(); });
    link.registerHandler(0x0B, [this](const QString &body) { ServerCdsModifyPassword(body); });
    link.registerHandler(0x0C, [this](const QString &body) { ServerCdsModifyEmail(body); });
    ModifyPasswordTextDisplay();
}

TfrmModifyPassword::~TfrmModifyPassword()
{
    m_link.unregisterHandler(0x0B);
    m_link.unregisterHandler(0x0C);
}

void TfrmModifyPassword::ModifyPasswordTextDisplay()
{
    setWindowTitle(QStringLiteral("Modify User Information"));
    showCaptions(m_captions);
    chkPurchased->setText(QStringLiteral("Purchased Extension"));
    btnModifyPassword->setText(QStringLiteral("Modify"));
    btnModifyInfo->setText(QStringLiteral("Modify"));
}

void TfrmModifyPassword::btnModifyPasswordClick()
{
    const QString oldPassword = edtOldPassword->text();
    const QString newPassword = edtNewPassword->text();
    if (!passChecks(
            this,
            {
                {oldPassword.isEmpty(), false, QStringLiteral("Please enter old password."), edtOldPassword},
                passwordCheck(QStringLiteral("Old Password"), oldPassword, edtOldPassword),
                {newPassword.isEmpty(), false, QStringLiteral("Please enter new password."), edtNewPassword},
                passwordCheck(QStringLiteral("New Password"), newPassword, edtNewPassword),
                {newPassword != edtConfirmPassword->text(), true,
                 QStringLiteral("New password and confirm password is not the same."), edtConfirmPassword},
            }))
        return;
    sendOrShowError(m_host, this,
                    ServerMessages::ChangePassword(edtUserName->text(), oldPassword, newPassword));
}

void TfrmModifyPassword::btnModifyInfoClick()
{
    if (!passChecks(this, contactChecks(edtEmail, edtUserPhone, QStringLiteral("UserPhone"), chkPurchased,
                                        edtPurchased)))
        return;
    sendOrShowError(m_host, this,
                    ServerMessages::ChangeUserInfo(edtUserName->text(), edtEmail->text(),
                                                   edtUserPhone->text(), chkPurchased->isChecked(),
                                                   edtPurchased->text()));
}

void TfrmModifyPassword::ServerCdsModifyPassword(const QString &body)
{
    const QString text = ServerMessages::ChangePasswordResultText(body);
    if (!ServerMessages::ChangePasswordSucceeded(body)) {
        Dialogs::instance().error(this, text);
        if (body == QLatin1String("01"))
            edtOldPassword->setFocus();
        return;
    }
    m_session.OperatePassword = edtNewPassword->text();
    Dialogs::instance().information(this, text);
    done(Accepted);
}

void TfrmModifyPassword::ServerCdsModifyEmail(const QString &body)
{
    // Only "01" keeps the window open, with the cursor in the e-mail box.
    if (body == QLatin1String("01")) {
        Dialogs::instance().error(this, ServerMessages::UserInfoResultText(body));
        edtEmail->setFocus();
        return;
    }
    Dialogs::instance().information(this, ServerMessages::UserInfoResultText(body));
    done(Accepted);
}

void TfrmModifyPassword::showEvent(QShowEvent *event)
{
    ModifyPasswordTextDisplay();
    edtUserName->setText(m_session.OperateUserName);
    for (QLineEdit *e :
         {edtOldPassword, edtNewPassword, edtConfirmPassword, edtEmail, edtUserPhone, edtPurchased})
        e->clear();
    chkPurchased->setChecked(false);
    QDialog::showEvent(event);
    edtOldPassword->setFocus();
}
