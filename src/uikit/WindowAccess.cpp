/*
 * Watches the events of the whole application through one filter on qApp. When a window other than
 * a pop-up is shown, its controls get accessible names and it is fitted to its screen, both at
 * once and again when the event loop next runs. Shift+F10 or the Menu key on the focus widget
 * becomes a context menu event, sent to the point that contextMenuPoint picks. Show events still
 * go on to their widgets, while a handled key stops here.
 */
#include "WindowAccess.h"

#include "AccessibleNames.h"
#include "MenuItemAccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

void WindowAccess::install()
{
    static WindowAccess *hook = nullptr;
    // Without an application nothing is remembered, so a call made too early does not block a
    // later one.
    if (hook || !qApp)
        return;
    hook = new WindowAccess(qApp);
    qApp->installEventFilter(hook);
    MenuItemAccess::install();
}

void WindowAccess::fitToScreen(QWidget *window)
{
    if (!window || !window->isWindow() || (window->windowFlags() & Qt::Popup) == Qt::Popup ||
        window->isFullScreen())
        return;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    // The frame is known once the window has been on screen; before that only the client area.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The frame's thickness, 0 while no frame is known. With 1000 pixels available and 16 of
    // frame, the client area may take 984.
    const int extraW = std::max(0, frame.width() - inner.width());
    const int extraH = std::max(0, frame.height() - inner.height());
    const QSize room(avail.width() - extraW, avail.height() - extraH);
    QSize size = window->size().boundedTo(room);
    if (window->maximumWidth() > room.width() || window->maximumHeight() > room.height())
        window->setMaximumSize(window->maximumSize().boundedTo(room));
    // resize() keeps to the widget's limits, so a minimum larger than the room has to come down
    // before the resize below can take effect.
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    if (size != window->size())
        window->resize(size);
    // The size is read again because the resize, or the limits set above, may have changed it.
    const QSize outer(window->width() + extraW, window->height() + extraH);
    QPoint at = window->frameGeometry().topLeft();
    // right() is the last pixel inside, hence the + 1: with 0 to 999 available and a window 300
    // wide, x may go up to 700. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp requires; a window that is still too wide starts at the left edge.
    at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outer.height())));
    if (at != window->frameGeometry().topLeft())
        window->move(at);
}

QPoint WindowAccess::contextMenuPoint(QWidget *target)
{
    QWidget *owner = target->parentWidget();
    if (auto *view = qobject_cast<QAbstractItemView *>(owner); view && target == view->viewport()) {
        const QModelIndex current = view->currentIndex();
        const QRect item = current.isValid() ? view->visualRect(current) : QRect();
        // A current item that is scrolled out of view gives no useful point, so the menu then
        // opens near the viewport's corner.
        if (item.isValid() && target->rect().intersects(item))
            return QPoint(std::clamp(item.left() + 24, item.left(), item.right()), item.center().y());
        return QPoint(4, 4);
    }
    if (auto *edit = qobject_cast<QTextEdit *>(owner); edit && target == edit->viewport())
        return edit->cursorRect().center();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(owner); edit && target == edit->viewport())
        return edit->cursorRect().center();
    return target->rect().center();
}

bool WindowAccess::openContextMenu(QWidget *focus)
{
    if (!focus || focus->contextMenuPolicy() == Qt::NoContextMenu)
        return false;
    QWidget *target = focus;
    // Scroll areas open their menus from the viewport, in its coordinates, as a click does.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(focus))
        target = area->viewport();
    const QPoint pos = contextMenuPoint(target);
    // sendEvent returns after the event has been handled, so the event can live on the stack and
    // its accepted flag tells whether anyone took it.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos));
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool WindowAccess::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            break;
        if (w->isWindow() && (w->windowFlags() & Qt::Popup) != Qt::Popup) {
            fitToScreen(w);
            AccessibleNames::nameControls(w);
            // Captions set while the window shows, and the frame the window manager adds.
            QPointer<QWidget> guard(w);
            QTimer::singleShot(0, w, [guard] {
                if (guard) {
                    AccessibleNames::nameControls(guard);
                    fitToScreen(guard);
                }
            });
        } else if (!w->isWindow() && AccessibleNames::needsName(w) && AccessibleNames::nameOf(w).isEmpty()) {
            // Controls made after their window was shown.
            AccessibleNames::nameControls(w);
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // The Menu key too: not every platform turns it into a pop-up request by itself.
        if ((key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) ||
            (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)) {
            // The first receiver is the focus widget; its parents see the key only if it passes.
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->window()->focusWidget() == w) {
                openContextMenu(w);
                // The key counts as used even when no menu opened, so it does not travel on to the
                // parents.
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    // The base class returns false, so events that reach this line are delivered as usual.
    return QObject::eventFilter(watched, event);
}
