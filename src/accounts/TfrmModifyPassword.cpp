#include "TfrmModifyPassword.h"

#include "AccountForm.h"
#include "Dialogs.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "TfrmMain.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountForm;

TfrmModifyPassword::TfrmModifyPassword(TfrmMain &main, QWidget *parent) : QDialog(parent), m_main(main)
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
    auto addRows = [this, layout](std::initializer_list<std::pair<QWidget *, const char *>> rows,
                                  QPushButton *button) {
        auto *form = new QFormLayout;
        for (const auto &[box, caption] : rows) {
            if (!caption) {
                form->addRow(QString(), box);
                continue;
            }
            auto *label = new QLabel(this);
            label->setBuddy(box);
            m_captions.append({label, caption});
            form->addRow(label, box);
        }
        layout->addLayout(form);
        layout->addWidget(button, 0, Qt::AlignRight);
    };
    addRows({{edtUserName, "User Name"},
             {edtOldPassword, "Old Password"},
             {edtNewPassword, "New Password"},
             {edtConfirmPassword, "Confirm Password"}},
            btnModifyPassword);
    addRows({{edtEmail, "E-mail"},
             {edtUserPhone, "User Phone"},
             {chkPurchased, nullptr},
             {edtPurchased, "Purchased from"}},
            btnModifyInfo);
    bindPurchased(chkPurchased, edtPurchased);

    connect(btnModifyPassword, &QPushButton::clicked, this, &TfrmModifyPassword::btnModifyPasswordClick);
    connect(btnModifyInfo, &QPushButton::clicked, this, &TfrmModifyPassword::btnModifyInfoClick);
    connect(&main, &TfrmMain::modifyUserInfoRequested, this, [this] { exec(); });
    main.serverLink().registerHandler(0x0B, [this](const QString &body) { ServerCdsModifyPassword(body); });
    main.serverLink().registerHandler(0x0C, [this](const QString &body) { ServerCdsModifyEmail(body); });
    ModifyPasswordTextDisplay();
}

TfrmModifyPassword::~TfrmModifyPassword()
{
    m_main.serverLink().unregisterHandler(0x0B);
    m_main.serverLink().unregisterHandler(0x0C);
}

void TfrmModifyPassword::ModifyPasswordTextDisplay()
{
    setWindowTitle(QStringLiteral("Modify User Information"));
    for (const auto &[label, caption] : std::as_const(m_captions))
        label->setText(QString::fromLatin1(caption));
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
                forbiddenCheck(QStringLiteral("Old Password"), oldPassword, edtOldPassword),
                {newPassword.isEmpty(), false, QStringLiteral("Please enter new password."), edtNewPassword},
                forbiddenCheck(QStringLiteral("New Password"), newPassword, edtNewPassword),
                {newPassword != edtConfirmPassword->text(), true,
                 QStringLiteral("New password and confirm password is not the same."), edtConfirmPassword},
            }))
        return;
    const ServerMessages::Message m =
        ServerMessages::ChangePassword(edtUserName->text(), oldPassword, newPassword);
    if (!m.ok()) {
        Dialogs::instance().error(this, m.error);
        return;
    }
    m_main.SendServerText(m.text);
}

void TfrmModifyPassword::btnModifyInfoClick()
{
    const QString email = edtEmail->text();
    const QString phone = edtUserPhone->text();
    const QString from = edtPurchased->text();
    const bool purchased = chkPurchased->isChecked();
    if (!passChecks(
            this,
            {
                {!validEmail(email), true, QStringLiteral("Enter a valid email address."), edtEmail},
                forbiddenCheck(QStringLiteral("Email"), email, edtEmail),
                {phone.isEmpty(), false, QStringLiteral("Enter User Phone Number"), edtUserPhone},
                forbiddenCheck(QStringLiteral("UserPhone"), phone, edtUserPhone),
                {purchased && from.isEmpty(), false, QStringLiteral("Enter Purchased from"), edtPurchased},
                forbiddenCheck(QStringLiteral("Purchased"), from, edtPurchased),
            }))
        return;
    const ServerMessages::Message m =
        ServerMessages::ChangeUserInfo(edtUserName->text(), email, phone, purchased, from);
    if (!m.ok()) {
        Dialogs::instance().error(this, m.error);
        return;
    }
    m_main.SendServerText(m.text);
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
    OperatePassword = edtNewPassword->text();
    Dialogs::instance().information(this, text);
    done(Accepted);
}

void TfrmModifyPassword::ServerCdsModifyEmail(const QString &body)
{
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
    edtUserName->setText(OperateUserName);
    for (QLineEdit *e :
         {edtOldPassword, edtNewPassword, edtConfirmPassword, edtEmail, edtUserPhone, edtPurchased})
        e->clear();
    chkPurchased->setChecked(false);
    QDialog::showEvent(event);
    edtOldPassword->setFocus();
}
