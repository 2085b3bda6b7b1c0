#pragma once
// Tab order helpers for windows whose controls are not made in the order they are seen.

#include <initializer_list>

class QPushButton;
class QWidget;

namespace FocusOrder
{
// Tab leads through the controls in the given order, starting after the first one's place.
void chain(std::initializer_list<QWidget *> controls);
// Enter in any of the boxes presses button: it becomes the window's default while they have focus.
void defaultWhileIn(QPushButton *button, std::initializer_list<QWidget *> boxes);
} // namespace FocusOrder
