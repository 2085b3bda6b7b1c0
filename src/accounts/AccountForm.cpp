#include "AccountForm.h"

#include "Dialogs.h"
#include "ServerMessages.h"

#include <QCheckBox>
#include <QLineEdit>

namespace AccountForm
{

QLineEdit *newBox(QWidget *parent, const QString &name, bool password, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void setPurchasedState(QCheckBox *check, QLineEdit *from)
{
    const bool on = check->isChecked();
    from->setEnabled(on);
    QPalette pal = from->palette();
    pal.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(0xD3, 0xD3, 0xD3));
    from->setPalette(pal);
}

void bindPurchased(QCheckBox *check, QLineEdit *from)
{
    QObject::connect(check, &QCheckBox::toggled, from, [check, from](bool on) {
        setPurchasedState(check, from);
        if (on)
            from->setFocus();
    });
    setPurchasedState(check, from);
}

QString forbidden(const QString &field, const QString &text)
{
    const QString part = ServerMessages::ForbiddenPart(text);
    return part.isEmpty() ? QString() : ServerMessages::ForbiddenPartText(field, part);
}

Check forbiddenCheck(const QString &field, const QString &text, QWidget *caret)
{
    const QString why = forbidden(field, text);
    return {!why.isEmpty(), false, why, caret};
}

bool validEmail(const QString &text)
{
    return text.contains(QLatin1Char('@'));
}

bool passChecks(QWidget *window, std::initializer_list<Check> checks)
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

} // namespace AccountForm
