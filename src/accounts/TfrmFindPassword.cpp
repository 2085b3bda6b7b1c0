/*
 * Asks the server for a forgotten password by user name and e-mail and shows the outcome.
 * btnFindClick checks the boxes and builds the request, which goes out at once or, when something
 * listens to connectRequested, is held until serverConnected. The answer comes separately, through
 * the handler registered for 0x14, and counts only if it names the user still in the box. The link
 * must outlive the dialog, whose destructor unregisters from it.
 */
#include "TfrmFindPassword.h"

#include "AccountForm.h"
#include "Dialogs.h"
#include "IAccountHost.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAccounts, "talvex.accounts")

using namespace AccountForm;

TfrmFindPassword::TfrmFindPassword(IAccountHost &host, ServerLink &link, QWidget *parent)
    : QDialog(parent), m_host(host), m_link(link)
{
    setObjectName(QStringLiteral("frmFindPassword"));
    setModal(true);
    edtUserName = newBox(this, QStringLiteral("edtUserName"), false, 50);
    edtEmail = newBox(this, QStringLiteral("edtEmail"));
    btnFind = new QPushButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    m_userLabel = new QLabel(this);
    m_userLabel->setBuddy(edtUserName);
    m_emailLabel = new QLabel(this);
    m_emailLabel->setBuddy(edtEmail);
    auto *form = new QFormLayout;
    form->addRow(m_userLabel, edtUserName);
    form->addRow(m_emailLabel, edtEmail);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btnFind, 0, Qt::AlignRight);

    connect(btnFind, &QPushButton::clicked, this, &TfrmFindPassword::btnFindClick);
    link.registerHandler(0x14, [this](const QString &body) { FindUserPasswordReturn(body); });
    FindPasswordTextDisplay();
}

TfrmFindPassword::~TfrmFindPassword()
{
    // The handler captured this; left registered, a later reply would call into a destroyed
    // dialog.
    m_link.unregisterHandler(0x14);
}

void TfrmFindPassword::FindPasswordTextDisplay()
{
    setWindowTitle(QStringLiteral("Find Password"));
    m_userLabel->setText(QStringLiteral("User Name"));
    m_emailLabel->setText(QStringLiteral("E-mail"));
    btnFind->setText(QStringLiteral("Find"));
}

void TfrmFindPassword::showFor(const QString &userName)
{
    edtUserName->setText(userName);
    // Blocks until the dialog closes. The e-mail box is not cleared, so an address typed earlier
    // is still there.
    exec();
}

void TfrmFindPassword::btnFindClick()
{
    const QString user = edtUserName->text();
    const QString email = edtEmail->text();
    if (!passChecks(
            this,
            {
                {user.isEmpty(), false, QStringLiteral("Please enter username."), edtUserName},
                {email.isEmpty(), false, QStringLiteral("Please enter E-mail."), edtEmail},
                // Any name registration takes; "%@%" would move the split between name
                // and e-mail.
                partsCheck(QStringLiteral("UserName"), user, ServerMessages::AccountNameParts(), edtUserName),
                partsCheck(QStringLiteral("Email"), email, ServerMessages::MailRequestParts(), edtEmail),
            }))
        return;
    const ServerMessages::Message request = ServerMessages::FindPassword(user, email);
    // With no listener nobody would answer with serverConnected, and a held request would leave
    // the button disabled, so it is sent directly.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TfrmFindPassword::connectRequested))) {
        sendOrShowError(m_host, this, request);
        return;
    }
    // Held before the signal goes out: a listener may call serverConnected from within the emit,
    // and finish must find the request by then.
    if (m_request.hold(this, btnFind, request))
        emit connectRequested();
}

void TfrmFindPassword::serverConnected(bool connected)
{
    m_request.finish(m_host, this, btnFind, connected);
}

void TfrmFindPassword::FindUserPasswordReturn(const QString &body)
{
    const auto reply = ServerMessages::ParseFindPassword(body);
    if (!reply.ok()) {
        qCWarning(lcAccounts).noquote() << "reply 14 dropped:" << reply.error;
        return;
    }
    // If "anna" was asked for and the box now says "ben", the reply for "anna" is ignored without
    // a box.
    if (reply->userName != edtUserName->text())
        return;
    const QString text = ServerMessages::FindPasswordResultText(reply->result);
    // 0 closes the dialog after its box; 1 and 2 leave it open for another try; other results show
    // nothing.
    switch (reply->result) {
    case 0:
        Dialogs::instance().information(this, text);
        done(Accepted);
        break;
    case 1:
    case 2:
        Dialogs::instance().error(this, text);
        break;
    default:
        break;
    }
}

// Sets the texts again on each showing, then puts the caret in the name box if that is empty,
// otherwise in the e-mail box.
void TfrmFindPassword::showEvent(QShowEvent *event)
{
    FindPasswordTextDisplay();
    QDialog::showEvent(event);
    (edtUserName->text().isEmpty() ? edtUserName : edtEmail)->setFocus();
}
