#pragma once
// The tool windows close when Esc is released, not when it is pressed.

#include <QEvent>
#include <QKeyEvent>

inline bool IsEscPress(const QEvent *event)
{
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

inline bool IsEscRelease(const QEvent *event)
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && !key->isAutoRepeat();
}
