/*
 * Lets page code treat different widget classes alike. A widget is classified by its class, the
 * class selects a row of function pointers in a constant table, and showing, clearing and
 * collecting values go through that row. The edited state is kept together with the font colour:
 * marking turns the text blue, and showing a plain or error font takes the mark away again.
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
    // Has to come before the QAbstractButton test: a check box is also an abstract button and
    // would otherwise end up as Other.
    if (qobject_cast<const QCheckBox *>(w))
        return ControlKind::Check;
    if (qobject_cast<const QLabel *>(w))
        return ControlKind::Label;
    if (qobject_cast<const QTabWidget *>(w))
        return ControlKind::Tabs;
    if (qobject_cast<const QScrollArea *>(w))
        return ControlKind::ScrollBox;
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
    // The direct children of a scroll area are its viewport and scroll bars, so the controls are
    // read from its content widget. An area without one gives an empty list.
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
    // Both "edt031F" and a suffixed "edt031FA" give "031F"; a name of three characters or fewer
    // gives an empty string.
    return w->objectName().mid(3, 4);
}

namespace
{

QString editText(const QWidget *w)
{
    return static_cast<const QLineEdit *>(w)->text();
}
void setEditText(QWidget *w, const QString &text)
{
    static_cast<QLineEdit *>(w)->setText(text);
}
QString listText(const QWidget *w)
{
    return static_cast<const QComboBox *>(w)->currentText();
}
void setListText(QWidget *w, const QString &text)
{
    if (auto *p = qobject_cast<PickList *>(w))
        p->setText(text);
    else
        static_cast<QComboBox *>(w)->setCurrentText(text);
}
QString labelText(const QWidget *w)
{
    return static_cast<const QLabel *>(w)->text();
}
void setLabelText(QWidget *w, const QString &text)
{
    static_cast<QLabel *>(w)->setText(text);
}

// Builds the table's functions from a pair of text accessors at compile time, so edits, lists and
// labels share one behaviour and differ only in how the text is read and written.
template <QString (*Text)(const QWidget *), void (*SetText)(QWidget *, const QString &)> struct TextKind {
    static void show(QWidget *w, const QString &value, int) { SetText(w, value); }
    static void clear(QWidget *w)
    {
        SetText(w, QString());
        // Comes after the text is emptied, so a mark set by a change handler during SetText does
        // not survive.
        showPlainFont(w, false);
    }
    // The text, when edited and not empty.
    static QString setValue(const QWidget *w)
    {
        const QString text = Text(w);
        return isEdited(w) ? text : QString();
    }
};
using EditKind = TextKind<editText, setEditText>;
using ListKind = TextKind<listText, setListText>;
using LabelKind = TextKind<labelText, setLabelText>;

void showCheck(QWidget *w, const QString &value, int)
{
    // Anything but exactly "1" unticks the box, an empty value included.
    static_cast<QCheckBox *>(w)->setChecked(value == QLatin1String("1"));
}
void clearCheck(QWidget *w)
{
    static_cast<QCheckBox *>(w)->setChecked(false);
    showPlainFont(w, false);
}
QString checkSetValue(const QWidget *w)
{
    if (!isEdited(w))
        return {};
    // An edited but unticked box gives "0" rather than an empty string, because empty means
    // nothing to send.
    return static_cast<const QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void showLamp(QWidget *w, const QString &, int alertLevel)
{
    // Tags 3 and above mark lamps the display leaves alone.
    if (controlTag(w) >= 3)
        return;
    static const unsigned kLevelColour[] = {LampColour::Green, LampColour::Red, LampColour::Yellow};
    auto *lamp = static_cast<RoundLamp *>(w);
    // Shown before the level is checked, so a lamp with an unknown level still appears, in the
    // colours it had.
    lamp->show();
    if (alertLevel < 0 || alertLevel >= int(std::size(kLevelColour)))
        return; // an unknown level leaves the colours
    const QColor c = QColor::fromRgb(kLevelColour[alertLevel]);
    lamp->setBrushColor(c);
    lamp->setPenColor(c);
}
void clearLamp(QWidget *w)
{
    w->hide();
    // Only the brush turns white; the pen keeps its colour until showLamp gets a known level.
    static_cast<RoundLamp *>(w)->setBrushColor(QColor::fromRgb(LampColour::White));
}

using namespace Qt::StringLiterals;
// Null pointers mean the kind lacks that operation, so callers test them first. Lamps are not
// queried themselves; PageBuilder puts a label with the same code beside them, and labels are.
constexpr BoundKind kBoundKinds[] = {
    {ControlKind::Edit, "edt"_L1, true, true, true, editText, setEditText, EditKind::show, EditKind::clear,
     EditKind::setValue},
    {ControlKind::List, "cbo"_L1, true, true, false, listText, setListText, ListKind::show, ListKind::clear,
     ListKind::setValue},
    {ControlKind::Label, "lbl"_L1, true, true, false, labelText, setLabelText, LabelKind::show,
     LabelKind::clear, nullptr},
    {ControlKind::Check, "chk"_L1, true, true, false, nullptr, nullptr, showCheck, clearCheck, checkSetValue},
    {ControlKind::Lamp, "shp"_L1, false, false, false, nullptr, nullptr, showLamp, clearLamp, nullptr},
    // Anything else with a tag: asked for when its name happens to carry a catalog code.
    {ControlKind::Other, {}, true, false, false, nullptr, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

const BoundKind *boundKind(ControlKind kind)
{
    for (const BoundKind &k : kBoundKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

bool nameBinds(const QString &name, const BoundKind &kind)
{
    // Names shorter than seven characters cannot carry a prefix and a code.
    return !kind.prefix.isEmpty() && name.size() >= 7 && name.startsWith(kind.prefix);
}

QString controlText(const QWidget *w)
{
    const BoundKind *k = boundKind(controlKind(w));
    // Two things can be missing: the row, as for containers, or its text function, as for check
    // boxes and lamps.
    return k && k->text ? k->text(w) : QString();
}

void setControlText(QWidget *w, const QString &text)
{
    const BoundKind *k = boundKind(controlKind(w));
    if (k && k->setText)
        k->setText(w, text);
}

void markEdited(QWidget *w)
{
    setFontColour(w, FontColour::Blue);
    setEdited(w, true);
}

void showPlainFont(QWidget *w, bool error)
{
    setFontColour(w, error ? FontColour::Red : FontColour::Normal);
    // An error value drops the mark too, so what is shown in red is not collected as an edit.
    setEdited(w, false);
}

void setNeverEdited(QWidget *w)
{
    // This only records the wish: markEdited does not look at it, so code that marks a control has
    // to ask neverEdited first.
    w->setProperty("neverEdited", true);
}

bool neverEdited(const QWidget *w)
{
    return w->property("neverEdited").toBool();
}
