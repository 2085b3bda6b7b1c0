/*
 * Gives menu entries and free pop-up menus a place in the accessibility tree. Once install has
 * registered the two factories, Qt calls them when it needs an interface for an object: an action
 * shown in a menu or menu bar gets a MenuEntry, the application object an ApplicationWithPopups.
 * An entry reads its text, state and place live from the action and its owner, and hands a press
 * to the event loop. The application lists its windows first and the visible free pop-ups after
 * them.
 */
#include "MenuItemAccess.h"

#include "AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace
{

// The menu or menu bar that shows the action (the first one, when several share it).
QWidget *ownerOf(QAction *action)
{
    // An action can also be associated with other objects, such as tool buttons; these are passed
    // over. With no menu or bar among them the result is null, and the factory then makes no
    // interface.
    for (QObject *o : action->associatedObjects())
        if (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o))
            return static_cast<QWidget *>(o);
    return nullptr;
}

class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuEntry(QWidget *owner, QAction *action) : m_owner(owner), m_action(action) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: the action interface is the second base, so its address differs from
        // that of this object, and a void pointer can't be adjusted later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    bool isValid() const override { return m_action && m_owner; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_owner ? m_owner->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_owner.data());
    }
    QAccessibleInterface *child(int index) const override
    {
        // A submenu is the entry's single child, at index 0; childCount and indexOfChild follow
        // the same rule and must change together with this one.
        QMenu *sub = m_action ? m_action->menu<QMenu *>() : nullptr;
        return index == 0 && sub ? QAccessible::queryAccessibleInterface(sub) : nullptr;
    }
    int childCount() const override { return m_action && m_action->menu<QMenu *>() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && m_action && child->object() == m_action->menu<QMenu *>() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *sub = child(0);
        return sub && sub->rect().contains(x, y) ? sub : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name:
            return AccessibleNames::withoutMnemonic(m_action->text());
        case QAccessible::Description:
            return m_action->statusTip();
        case QAccessible::Help:
            return m_action->whatsThis();
        case QAccessible::Accelerator:
            // A shortcut such as Ctrl+S wins; without one, the mnemonic of "&Open" is given as
            // Alt+O.
            return m_action->shortcut().isEmpty()
                       ? QKeySequence::mnemonic(m_action->text()).toString(QKeySequence::NativeText)
                       : m_action->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        // The owner reports the entry's place in its own coordinates, while assistive tools expect
        // screen coordinates. An invalid place stays an empty rectangle and is not mapped.
        QRect r;
        if (auto *menu = qobject_cast<QMenu *>(m_owner.data()))
            r = menu->actionGeometry(m_action);
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner.data()))
            r = bar->actionGeometry(m_action);
        return r.isValid() ? QRect(m_owner->mapToGlobal(r.topLeft()), r.size()) : QRect();
    }

    QAccessible::Role role() const override
    {
        if (m_action && m_action->isSeparator())
            return QAccessible::Separator;
        return QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QAction *active = nullptr;
        if (auto *menu = qobject_cast<QMenu *>(m_owner.data()))
            active = menu->activeAction();
        else if (auto *bar = qobject_cast<QMenuBar *>(m_owner.data()))
            active = bar->activeAction();
        s.focusable = true;
        // Entries never hold keyboard focus themselves, so the highlighted one is reported as
        // focused.
        s.focused = s.hotTracked = active == m_action;
        s.disabled = !m_action->isEnabled();
        // An entry of a closed menu is still there, only off screen: tools look for it by name.
        s.invisible = !m_action->isVisible();
        s.offscreen = s.invisible || !m_owner->isVisible();
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        s.hasPopup = m_action->menu<QMenu *>() != nullptr;
        return s;
    }

    QStringList actionNames() const override
    {
        // Separators and disabled entries offer no action. An entry with a submenu offers to show
        // it, the others offer a press.
        if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
            return {};
        if (m_action->menu<QMenu *>())
            return {showMenuAction()};
        return {pressAction()};
    }

    void doAction(const QString &name) override
    {
        if (!m_action || !m_action->isEnabled())
            return;
        // The timer's lambda captures this copy and not the interface, so it still works if the
        // interface is gone by the time it runs.
        QPointer<QAction> action = m_action;
        QPointer<QWidget> owner = m_owner;
        if (name == pressAction() && !m_action->menu<QMenu *>()) {
            // The menu closes first, as a click would close it; the handler runs afterwards.
            if (auto *menu = qobject_cast<QMenu *>(owner.data()))
                menu->hide();
            // With the action as context, the call is dropped if the action is destroyed first.
            // Enabled is tested again because it may change between the request and the next turn
            // of the loop.
            QTimer::singleShot(0, action.data(), [action] {
                if (action && action->isEnabled())
                    action->trigger();
            });
        } else if (name == showMenuAction() || name == pressAction()) {
            // A press on an entry with a submenu lands here too and works as a toggle: an open
            // submenu closes, otherwise the entry becomes the active one of its bar or menu.
            QMenu *sub = m_action->menu<QMenu *>();
            if (sub && sub->isVisible())
                sub->hide();
            else if (auto *bar = qobject_cast<QMenuBar *>(owner.data()))
                bar->setActiveAction(action);
            else if (auto *menu = qobject_cast<QMenu *>(owner.data()))
                menu->setActiveAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        const QString key = text(QAccessible::Accelerator);
        return name == pressAction() && !key.isEmpty() ? QStringList{key} : QStringList{};
    }

private:
    // Guarded pointers, since Qt may keep the interface after the action or menu is deleted; they
    // then turn null and isValid reports false.
    QPointer<QWidget> m_owner;
    QPointer<QAction> m_action;
};

// A menu that shows as a pop-up of its own: not a submenu of a menu bar or another menu.
bool isFreePopup(const QWidget *w)
{
    const auto *menu = qobject_cast<const QMenu *>(w);
    if (!menu || !menu->isWindow() || !menu->isVisible() || menu->isTearOffMenuVisible())
        return false;
    // A submenu's menuAction sits in the menu or bar that leads to it, so a File menu in a menu
    // bar is rejected here and isn't listed twice.
    for (QObject *o : menu->menuAction()->associatedObjects())
        if (o != menu && (qobject_cast<QMenu *>(o) || qobject_cast<QMenuBar *>(o)))
            return false;
    return true;
}

QList<QWidget *> freePopups()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isFreePopup(w))
            out.append(w);
    return out;
}

class ApplicationWithPopups : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        // The pop-ups are collected anew on every call, as they come and go between calls; nothing
        // is cached.
        return QAccessibleApplication::childCount() + int(freePopups().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        // Pop-up indexes start after the windows: with two windows and one pop-up the count is 3,
        // and index 2 gives popups.at(0).
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget *> popups = freePopups();
        return index - windows < popups.size()
                   ? QAccessible::queryAccessibleInterface(popups.at(index - windows))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        // The reverse of child: with two windows, the second pop-up has i = 1 and index 3. An
        // object that is no widget casts to null, which the list never holds, and gives -1.
        const qsizetype i = freePopups().indexOf(qobject_cast<QWidget *>(child->object()));
        return i < 0 ? -1 : QAccessibleApplication::childCount() + int(i);
    }
};

} // namespace

QAccessibleInterface *MenuItemAccess::applicationFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name first and then with those of its base classes.
    // Answering to the first name gets in ahead of the toolkit's own interface for the base class.
    if (!object || object != qApp || className != QLatin1String(qApp->metaObject()->className()))
        return nullptr;
    return new ApplicationWithPopups;
}

QAccessibleInterface *MenuItemAccess::factory(const QString &className, QObject *object)
{
    // A subclass of QAction is served as well, once Qt's walk up the base classes reaches this
    // name.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    QWidget *owner = action ? ownerOf(action) : nullptr;
    return owner ? new MenuEntry(owner, action) : nullptr;
}

void MenuItemAccess::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&MenuItemAccess::factory);
    QAccessible::installFactory(&MenuItemAccess::applicationFactory);
    // An interface the application got before the factory came is dropped for a new one.
    if (qApp) {
        // Qt caches one interface per object, so an older one would hide the factory for good. If
        // this query itself creates the interface, it is already of the new type and stays.
        QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
        if (app && !dynamic_cast<ApplicationWithPopups *>(app))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
    }
}
