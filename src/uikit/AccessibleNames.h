#pragma once
// Accessible names for a window's controls, so a screen reader can say what each box is for.
// A control without a name of its own takes its label's text: the buddy label, the label left
// of it in its layout row or, on hand-placed tables, "<row> <column>" from the row and column
// headings. Names given in code are never replaced.

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace AccessibleNames
{

// Names every control under root (root included) that has no accessible name yet.
void nameControls(QWidget *root);

// What a screen reader reads as the control's name.
QString nameOf(QWidget *control);

// A caption as read aloud: a single "&" marks the mnemonic and goes, "&&" is a literal "&".
QString withoutMnemonic(QString text);

// Controls under root a screen reader would announce without a name.
QList<QWidget *> unnamedControls(QWidget *root);

// Whether the widget is an operable control or a state display that needs a name.
bool needsName(const QWidget *widget);

// Captions of hand-placed tables: a row heading (band, line) or a column heading; spoken
// replaces the caption's text in the names (a bare channel number, for one).
void markRowHeading(QLabel *label, const QString &spoken = {});
void markColumnHeading(QLabel *label, const QString &spoken = {});

} // namespace AccessibleNames
