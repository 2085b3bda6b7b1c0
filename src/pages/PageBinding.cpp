/*
 * Answers the questions the page code asks about a widget: what kind it is, which children it
 * holds, which parameter code its name carries and what text it shows. Nothing is kept here; the
 * edited and never-edited states sit on the widgets themselves. Code that walks a page combines
 * controlKind(), isContainer() and childControls() to get from a root panel down to its bound
 * controls.
 */
#include "PageBinding.h"

#include "Controls.h"
#include "PickList.h"
#include "RoundLamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

ControlKind controlKind(const QWidget *w)
{
    if (qobject_cast<const RoundLamp *>(w))
        return ControlKind::Lamp;
    if (qobject_cast<const QLineEdit *>(w))
        return ControlKind::Edit;
    if (qobject_cast<const QComboBox *>(w))
        return ControlKind::List;
    if (qobject_cast<const QCheckBox *>(w))
        return ControlKind::Check;
    if (qobject_cast<const QLabel *>(w))
        return ControlKind::Label;
    if (qobject_cast<const QTabWidget *>(w))
        return ControlKind::Tabs;
    if (qobject_cast<const QScrollArea *>(w))
        return ControlKind::ScrollBox;
    // QCheckBox is a QAbstractButton too, so this general test has to come after the check box
    // test above.
    if (qobject_cast<const QAbstractButton *>(w))
        return ControlKind::Other;
    return ControlKind::Container;
}

bool isContainer(ControlKind k)
{
    return k == ControlKind::Container || k == ControlKind::ScrollBox;
}

QList<QWidget *> childControls(QWidget *container)
{
    QWidget *parent = container;
    // The rows of a scroll area belong to its content widget, not to the area. Without a content
    // widget the list is empty.
    if (auto *sb = qobject_cast<QScrollArea *>(container))
        parent = sb->widget();
    QList<QWidget *> out;
    if (!parent)
        return out;
    for (QObject *o : parent->children())
        if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow())
            out.append(static_cast<QWidget *>(o));
    return out;
}

QString nameCode(const QWidget *w)
{
    // "edt031F" gives "031F". Characters after the seventh are left out, so a suffixed copy yields
    // the same code; a shorter name gives a shorter or empty result.
    return w->objectName().mid(3, 4);
}

QString controlText(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    return {};
}

void setControlText(QWidget *w, const QString &text)
{
    // PickList is tested before QComboBox so that its own setText() is used rather than
    // setCurrentText().
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<PickList *>(w))
        p->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(text);
    else if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
}

void markEdited(QWidget *w)
{
    setFontColour(w, FontColour::Blue);
    setEdited(w, true);
}

void showPlainFont(QWidget *w, bool error)
{
    setFontColour(w, error ? FontColour::Red : FontColour::Normal);
    setEdited(w, false);
}

void setNeverEdited(QWidget *w)
{
    w->setProperty("neverEdited", true);
}

bool neverEdited(const QWidget *w)
{
    // A widget without the property reads as false.
    return w->property("neverEdited").toBool();
}
