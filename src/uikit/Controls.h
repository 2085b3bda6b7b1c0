#pragma once
// Small helpers for the named controls of the windows: tag, edited mark, font colour, waits.

#include <QColor>
#include <QWidget>

// The control tag of the window designs, kept as the int property "tag".
int controlTag(const QObject *control);
void setControlTag(QObject *control, int tag);

// Text colour of edits, drop-downs, labels and check boxes; Grey: a value no longer current.
enum class FontColour { Normal, Red, Blue, Grey };
void setFontColour(QWidget *control, FontColour colour);
FontColour fontColour(const QWidget *control);

// The "edited" mark the set collector reads (shown in blue).
bool isEdited(const QObject *control);
void setEdited(QObject *control, bool edited);

// Buttons of a page's action bar (Refresh, Apply, ...). The main window moves them into a bar
// outside the scrolled page area, so they stay reachable at any window size.
void setPageBarButton(QWidget *button);
bool isPageBarButton(const QObject *control);
