/*
 * Closes the dialog when Esc is released and swallows the press, which QDialog would otherwise
 * answer by rejecting at once; keys arrive through the dialog's own handlers or, for watched
 * controls, through the event filter.
 */
#include "EscDialog.h"

#include <QKeyEvent>

namespace
{
bool isEscPress(const QEvent *event)
{
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

bool isEscRelease(const QEvent *event)
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // While a key is held, auto-repeat can send release events too; only the real release counts.
    return key->key() == Qt::Key_Escape && !key->isAutoRepeat();
}
} // namespace

void EscDialog::watchEsc(std::initializer_list<QWidget *> controls)
{
    for (QWidget *w : controls)
        w->installEventFilter(this);
}

void EscDialog::keyPressEvent(QKeyEvent *event)
{
    if (isEscPress(event))
        return; // closes on release
    QDialog::keyPressEvent(event);
}

void EscDialog::keyReleaseEvent(QKeyEvent *event)
{
    if (isEscRelease(event)) {
        close();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool EscDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (isEscRelease(event)) {
        close();
        return true;
    }
    // Stops the press before the control can act on it.
    if (isEscPress(event))
        return true;
    return QDialog::eventFilter(watched, event);
}
