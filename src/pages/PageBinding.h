#pragma once
// The binding convention of the pages: which widgets are bound controls, containers or tab
// controls, the code in a control's name, and the edited mark / font states.

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QWidget>

enum class ControlKind {
    Edit,      // QLineEdit ("edt")
    List,      // PickList / QComboBox ("cbo")
    Label,     // QLabel ("lbl")
    Check,     // QCheckBox ("chk")
    Lamp,      // RoundLamp ("shp")
    Tabs,      // QTabWidget: walked page by page
    ScrollBox, // QScrollArea: its box's children
    Container, // panels and plain widgets holding controls
    Other,     // buttons and anything else
};

ControlKind controlKind(const QWidget *w);
bool isContainer(ControlKind k);

// What display, clearing and the two collectors do with a kind of control: one row per kind.
struct BoundKind {
    ControlKind kind;
    QLatin1StringView prefix;         // the name prefix that binds it to a code; empty: never shown
    bool queried;                     // a refresh asks for its code
    bool fontState;                   // shown values set its font (normal or error red) and hint
    bool rangeChecked;                // an edited value passes the range rules before an apply
    QString (*text)(const QWidget *); // nullptr: no text
    void (*setText)(QWidget *, const QString &); // nullptr: no text
    void (*show)(QWidget *, const QString &value, int alertLevel);
    void (*clear)(QWidget *);
    // What an apply sends for it; empty: nothing (not edited, or nothing to send).
    QString (*setValue)(const QWidget *);
};
// The row of a kind; nullptr for containers and tab controls.
const BoundKind *boundKind(ControlKind kind);
// A control's name binds it: the kind's prefix and room for a code.
bool nameBinds(const QString &name, const BoundKind &kind);

// Direct child controls of a container, in creation order (for a scroll box, those of its box).
QList<QWidget *> childControls(QWidget *container);

// The visible flag of a control itself (never its parents').
inline bool controlShown(const QWidget *w)
{
    return !w->isHidden();
}

// Characters 4-7 of a bound control's name: its parameter code.
QString nameCode(const QWidget *w);

// Text of edits, lists and labels; empty for anything else.
QString controlText(const QWidget *w);
void setControlText(QWidget *w, const QString &text);

// The edited mark: blue text plus the "edited" property the set collector reads.
void markEdited(QWidget *w);
// Normal (or error red) text, no edited mark.
void showPlainFont(QWidget *w, bool error);
// A bound box that takes typing but never the edited mark, so it is never sent.
void setNeverEdited(QWidget *w);
bool neverEdited(const QWidget *w);

// Lamp colours of the alert levels and the cleared lamp.
namespace LampColour
{
inline constexpr unsigned Green = 0x008000;
inline constexpr unsigned Red = 0xFF0000;
inline constexpr unsigned Yellow = 0xFFFF00;
inline constexpr unsigned White = 0xFFFFFF;
// A lamp whose state is no longer known (the link to the booster is lost).
inline constexpr unsigned Grey = 0xA0A0A0;
} // namespace LampColour
