#include "TfrmRegist.h"

#include "AccountForm.h"
#include "Dialogs.h"
#include "IAccountHost.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountForm;

TfrmRegist::TfrmRegist(IAccountHost &host, ServerLink &link, QWidget *parent)
    : QDialog(parent), m_host(host), m_link(link)
{
    setObjectName(QStringLiteral("frmRegist"));
    setModal(true);
    edtUserName = newBox(this, QStringLiteral("edtUserName"), false, 50);
    edtPassword = newBox(this, QStringLiteral("edtPassword"), true, 50);
    edtConfirmPassword = newBox(this, QStringLiteral("edtConfirmPassword"), true, 50);
    edtEmail = newBox(this, QStringLiteral("edtEmail"));
    edtUserPhone = newBox(this, QStringLiteral("edtUserPhone"));
    chkPurchased = new QCheckBox(this);
    chkPurchased->setObjectName(QStringLiteral("chkPurchased"));
    edtPurchased = newBox(this, QStringLiteral("edtPurchased"));
    btnRegist = new QPushButton(this);
    btnRegist->setObjectName(QStringLiteral("btnRegist"));

    addForm(this, new QVBoxLayout(this),
            {
                {edtUserName, "User Name"},
                {edtPassword, "Password"},
                {edtConfirmPassword, "Confirm Password"},
                {edtEmail, "E-mail"},
                {edtUserPhone, "User Phone"},
                {chkPurchased, nullptr},
                {edtPurchased, "Purchased from"},
            },
            btnRegist, m_captions);
    bindPurchased(chkPurchased, edtPurchased);

    connect(btnRegist, &QPushButton::clicked, this, &TfrmRegist::btnRegistClick);
    link.registerHandler(0x0E, [this](const QString &body) { ServerCdsUserRegister(body); });
    RegistWindowTextDisplay();
}

TfrmRegist::~TfrmRegist()
{
    m_link.unregisterHandler(0x0E);
}

void TfrmRegist::RegistWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("User Registration"));
    showCaptions(m_captions);
    chkPurchased->setText(QStringLiteral("Purchased Extension"));
    btnRegist->setText(QStringLiteral("Register"));
}

void TfrmRegist::btnRegistClick()
{
    const QString user = edtUserName->text();
    const QString password = edtPassword->text();
    QList<Check> checks{
        {user.isEmpty(), false, QStringLiteral("Please enter username."), edtUserName},
        partsCheck(QStringLiteral("UserName"), user, ServerMessages::AccountNameParts(), edtUserName),
        {password.isEmpty(), false, QStringLiteral("Please enter password."), edtPassword},
        passwordCheck(QStringLiteral("Password"), password, edtPassword),
    };
    checks += contactChecks(edtEmail, edtUserPhone, QStringLiteral("Phone"), chkPurchased, edtPurchased);
    checks.append({password != edtConfirmPassword->text(), true,
                   QStringLiteral("Password and confirm password is not the same."), edtConfirmPassword});
    if (!passChecks(this, checks))
        return;
    const QString email = edtEmail->text();
    const QString phone = edtUserPhone->text();
    const QString from = edtPurchased->text();
    const bool purchased = chkPurchased->isChecked();
    const ServerMessages::Message request =
        ServerMessages::RegisterAccount(user, password, email, phone, purchased, from);
    if (!isSignalConnected(QMetaMethod::fromSignal(&TfrmRegist::connectRequested)))
        sendOrShowError(m_host, this, request);
    else if (m_request.hold(this, btnRegist, request))
        emit connectRequested();
}

void TfrmRegist::serverConnected(bool connected)
{
    m_request.finish(m_host, this, btnRegist, connected);
}

void TfrmRegist::ServerCdsUserRegister(const QString &body)
{
    const QString text = ServerMessages::RegisterResultText(body);
    // These three codes are refusals and leave all the entries in place. "01" puts the cursor in
    // the user name and "02" in the e-mail, while "03" points to no box and leaves the focus
    // alone.
    if (body == QLatin1String("01") || body == QLatin1String("02") || body == QLatin1String("03")) {
        Dialogs::instance().error(this, text);
        if (body == QLatin1String("01"))
            edtUserName->setFocus();
        else if (body == QLatin1String("02"))
            edtEmail->setFocus();
        return;
    }
    Dialogs::instance().information(this, text);
    // Copied before the boxes are cleared, because registered() below still needs the name.
    const QString user = edtUserName->text();
    for (QLineEdit *e : {edtUserName, edtPassword, edtConfirmPassword, edtEmail, edtUserPhone, edtPurchased})
        e->clear();
    chkPurchased->setChecked(false);
    emit registered(user);
    done(Accepted);
}

void TfrmRegist::showEvent(QShowEvent *event)
{
    // Unlike a successful registration, showing the window clears nothing, so a form closed
    // half-filled comes back with its entries.
    RegistWindowTextDisplay();
    QDialog::showEvent(event);
}
