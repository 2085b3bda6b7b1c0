#pragma once
// What every window of the client gets without code of its own: accessible names for its
// controls when it is shown, a size and place inside the screen's available area, and Shift+F10
// (besides the Menu key) opening the pop-up menu of the focused control at its current item.

#include <QObject>
#include <QPoint>

class QWidget;

class WindowAccess : public QObject
{
    Q_OBJECT
public:
    // Installs the hook on the application once; later calls do nothing.
    static void install();

    // Shrinks and moves a top-level window so its frame lies inside its screen's available area.
    static void fitToScreen(QWidget *window);

    // Opens the focused control's pop-up menu as the keyboard would; false when there is none.
    static bool openContextMenu(QWidget *focus);

    // Where a keyboard-opened pop-up belongs: the current item, the caret, or the middle.
    static QPoint contextMenuPoint(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
