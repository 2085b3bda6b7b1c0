#pragma once
// The accessible side of menu entries. An assistive tool's "press" on an entry triggers it on
// the next turn of the event loop rather than inside the tool's request: an entry that opens a
// modal window or asks a question would otherwise hold the tool's call until that window closes,
// and the tool gives up on it. Keyboard and mouse use of the menus is unchanged.
// A pop-up menu on show that no menu bar or menu leads to (a control's right-click menu) is a
// child of the application, beside the windows: the toolkit leaves pop-ups out of that list, and
// a tool walking down from the application would never reach the entries.

class QAccessibleInterface;
class QObject;
class QString;

namespace MenuItemAccess
{
// The accessibility factory: an interface for a QAction shown in a menu or menu bar, else none.
QAccessibleInterface *factory(const QString &className, QObject *object);
// The application's interface with those pop-ups, for the application object, else none.
QAccessibleInterface *applicationFactory(const QString &className, QObject *object);
// Installs both factories once.
void install();
} // namespace MenuItemAccess
