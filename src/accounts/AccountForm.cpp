/*
 * Builds the account windows' boxes and rows, checks what was typed and hands the finished request
 * on. A window gathers its Check values in the order they should be reported, and passChecks shows
 * the first failure. A request then goes straight to the host through sendOrShowError, or waits in
 * a FreshRequest: hold keeps it and disables the button, and finish sends it or reports the failed
 * connection.
 */
#include "AccountForm.h"

#include "Dialogs.h"
#include "FocusOrder.h"
#include "IAccountHost.h"
#include "ServerMessages.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace AccountForm
{

QLineEdit *newBox(QWidget *parent, const QString &name, bool password, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // 0 stands for no limit of its own; passed on to Qt it would make a box that takes no text.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void setPurchasedState(QCheckBox *check, QLineEdit *from)
{
    const bool on = check->isChecked();
    from->setEnabled(on);
    QPalette pal = from->palette();
    // Without a colour group this sets the base for all groups, so the grey also shows while the
    // box is disabled.
    pal.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(0xD3, 0xD3, 0xD3));
    from->setPalette(pal);
}

void bindPurchased(QCheckBox *check, QLineEdit *from)
{
    // With from as the context object the connection ends when the box is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(check, &QCheckBox::toggled, from, [check, from](bool on) {
        setPurchasedState(check, from);
        if (on)
            from->setFocus();
    });
    // toggled fires only on a change, so the starting state is set here, without moving the focus.
    setPurchasedState(check, from);
}

void addForm(QWidget *window, QBoxLayout *layout,
             std::initializer_list<std::pair<QWidget *, const char *>> rows, QPushButton *button,
             Captions &captions)
{
    auto *form = new QFormLayout;
    for (const auto &[box, caption] : rows) {
        if (!caption) {
            form->addRow(QString(), box);
            continue;
        }
        auto *label = new QLabel(window);
        label->setBuddy(box);
        // Only the caption's pointer is kept, so the text must outlive captions, as a string
        // literal does. The label stays empty until showCaptions.
        captions.append({label, caption});
        form->addRow(label, box);
    }
    layout->addLayout(form);
    layout->addWidget(button, 0, Qt::AlignRight);
    // Enter in a box of this form sends this form, also where a window has two.
    for (const auto &row : rows)
        FocusOrder::defaultWhileIn(button, {row.first});
}

void showCaptions(const Captions &captions)
{
    for (const auto &[label, caption] : captions)
        label->setText(QString::fromLatin1(caption));
}

Check partsCheck(const QString &field, const QString &text, const QStringList &parts, QWidget *caret)
{
    // An empty refusal means the text passed, so failed is simply "there is a reason".
    const QString why = ServerMessages::FieldRefusal(field, text, parts);
    return {!why.isEmpty(), false, why, caret};
}

Check passwordCheck(const QString &field, const QString &text, QWidget *caret)
{
    const QString why = ServerMessages::PasswordRefusal(field, text);
    return {!why.isEmpty(), false, why, caret};
}

bool validEmail(const QString &text)
{
    return text.contains(QLatin1Char('@'));
}

QList<Check> contactChecks(QLineEdit *email, QLineEdit *phone, const QString &phoneField,
                           QCheckBox *purchased, QLineEdit *from)
{
    const QString mail = email->text();
    const QString number = phone->text();
    const QString seller = from->text();
    const QStringList &parts = ServerMessages::FieldParts();
    // All six conditions are worked out now, from the texts read above; the order only decides
    // which failure is shown. An empty e-mail and an empty phone give just the e-mail error.
    return {
        {!validEmail(mail), true, QStringLiteral("Enter a valid email address."), email},
        partsCheck(QStringLiteral("Email"), mail, parts, email),
        {number.isEmpty(), false, QStringLiteral("Enter User Phone Number"), phone},
        partsCheck(phoneField, number, parts, phone),
        {purchased->isChecked() && seller.isEmpty(), false, QStringLiteral("Enter Purchased from"), from},
        // The text is sent even while the box is disabled.
        partsCheck(QStringLiteral("Purchased"), seller, parts, from),
    };
}

bool passChecks(QWidget *window, const QList<Check> &checks)
{
    for (const Check &c : checks) {
        if (!c.failed)
            continue;
        if (c.error)
            Dialogs::instance().error(window, c.text);
        else
            Dialogs::instance().information(window, c.text);
        if (c.caret)
            c.caret->setFocus();
        return false;
    }
    return true;
}

void sendOrShowError(IAccountHost &host, QWidget *window, const ServerMessages::Message &message)
{
    if (!message.ok()) {
        Dialogs::instance().error(window, message.error);
        return;
    }
    host.sendServerText(message.text);
}

bool FreshRequest::hold(QWidget *window, QPushButton *button, const ServerMessages::Message &message)
{
    if (waiting())
        return false; // the connection for the last submit is still being made
    if (!message.ok()) {
        Dialogs::instance().error(window, message.error);
        return false;
    }
    // The held text doubles as the waiting flag, so no separate state has to be kept in step.
    m_held = message;
    button->setEnabled(false);
    return true;
}

void FreshRequest::finish(IAccountHost &host, QWidget *window, QPushButton *button, bool connected)
{
    if (!waiting())
        return;
    // Emptied before any box or send, so a second finish arriving meanwhile finds nothing to send
    // again.
    const ServerMessages::Message request = std::exchange(m_held, {});
    // Enabled on both outcomes, so the user can submit again after a failed connection.
    button->setEnabled(true);
    if (!connected) {
        Dialogs::instance().error(
            window, QStringLiteral("Connection to server failed, Please verify the Server Address is correct."));
        return;
    }
    sendOrShowError(host, window, request);
}

} // namespace AccountForm
