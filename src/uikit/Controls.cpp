/*
 * Keeps small marks on controls as dynamic Qt properties, so a plain QObject can carry them
 * without a subclass. The setters write a property and the getters read it back; one never set
 * reads as 0 or false. Only setFontColour changes how the control looks, through its palette and
 * font; setEdited stores its flag and leaves the colour to the caller.
 */
#include "Controls.h"

#include <QApplication>
#include <QPalette>

int controlTag(const QObject *control)
{
    return control ? control->property("tag").toInt() : 0;
}

void setControlTag(QObject *control, int tag)
{
    if (control)
        control->setProperty("tag", tag);
}

void setFontColour(QWidget *control, FontColour colour)
{
    if (!control)
        return;
    // The stored number also indexes both colour tables below, so the order of FontColour and of
    // the tables must stay the same.
    control->setProperty("fontColour", static_cast<int>(colour));
    // Normal follows the application palette; the marks are fixed colours, lighter ones on a
    // dark theme's boxes so they stay readable.
    static const QColor kMarks[] = {QColor(), QColor(0xd0, 0x10, 0x10), QColor(0x10, 0x40, 0xe0),
                                    QColor(0x90, 0x90, 0x90)};
    static const QColor kDarkMarks[] = {QColor(), QColor(0xff, 0x78, 0x78), QColor(0x84, 0xb4, 0xff),
                                        QColor(0xa8, 0xa8, 0xa8)};
    // Taken from the application, not the control, so a colour left by an earlier call can't pass
    // for the normal one.
    const QPalette app = QApplication::palette(control);
    // Lightness runs from 0 to 255: a white box gives 255 and the first table, a box at 40 the
    // dark one.
    const bool dark = app.color(QPalette::Base).lightness() < 128;
    const QColor c = colour == FontColour::Normal ? app.color(QPalette::Text)
                                                  : (dark ? kDarkMarks : kMarks)[static_cast<int>(colour)];
    // The edited mark is more than a colour: edited values are also set in italics.
    if (control->font().italic() != (colour == FontColour::Blue)) {
        QFont f = control->font();
        f.setItalic(colour == FontColour::Blue);
        control->setFont(f);
    }
    QPalette pal = control->palette();
    // Edits draw with Text, labels with WindowText and push buttons with ButtonText, so one call
    // serves them all.
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    control->setPalette(pal);
}

FontColour fontColour(const QWidget *control)
{
    return control ? static_cast<FontColour>(control->property("fontColour").toInt()) : FontColour::Normal;
}

bool isEdited(const QObject *control)
{
    return control && control->property("edited").toBool();
}

void setPageBarButton(QWidget *button)
{
    button->setProperty("pageBarButton", true);
}

bool isPageBarButton(const QObject *control)
{
    return control && control->property("pageBarButton").toBool();
}

void setEdited(QObject *control, bool edited)
{
    if (control)
        control->setProperty("edited", edited);
}

