#include "AccessibleNames.h"

#include "Controls.h"
#include "RoundLamp.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <optional>

namespace
{

const char *const kAutoName = "autoAccessibleName";
const char *const kHeading = "accessibleHeading"; // 1 row heading, 2 column heading

QString cleanText(QString text)
{
    // Mnemonic marks and line breaks are layout, not words.
    text = AccessibleNames::withoutMnemonic(std::move(text));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The words a heading stands for: its own text unless it was marked with others.
QString headingText(const QWidget *label)
{
    const QString spoken = label->property("accessibleHeadingText").toString();
    return spoken.isEmpty() ? cleanText(static_cast<const QLabel *>(label)->text()) : spoken;
}

bool isCaption(const QLabel *label)
{
    return label && controlTag(label) == 0 && !cleanText(label->text()).isEmpty();
}

// The layout that holds w as one of its own items, searched from its parent's layout down.
QLayout *holdingLayout(QLayout *layout, const QWidget *w)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return layout;
        if (QLayout *found = holdingLayout(item->layout(), w))
            return found;
    }
    return nullptr;
}

QLayout *holdingLayout(const QWidget *w)
{
    return w->parentWidget() ? holdingLayout(w->parentWidget()->layout(), w) : nullptr;
}

QLabel *labelAt(QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

struct Found {
    QLabel *label = nullptr; // a single label names the control
    QString text;            // otherwise a composed name
};

// The label beside w in its layout row, or "<row> <column>" from a grid's headings.
std::optional<Found> fromLayout(QWidget *w)
{
    QLayout *layout = holdingLayout(w);
    if (!layout)
        return std::nullopt;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(w)); isCaption(label))
            return Found{label, {}};
        return Found{};
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        if (column > 0)
            if (QLabel *left = labelAt(grid, row, column - 1); isCaption(left))
                return Found{left, {}};
        QLabel *rowHead = column > 0 ? labelAt(grid, row, 0) : nullptr;
        QLabel *columnHead = row > 0 ? labelAt(grid, 0, column) : nullptr;
        QStringList parts;
        if (isCaption(rowHead))
            parts << cleanText(rowHead->text());
        if (isCaption(columnHead))
            parts << cleanText(columnHead->text());
        return Found{nullptr, parts.join(QLatin1Char(' '))};
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout);
        box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft)) {
        // The nearest label before it, unless another control stands between them.
        for (int i = box->indexOf(w) - 1; i >= 0; --i) {
            QWidget *before = box->itemAt(i)->widget();
            if (!before)
                continue;
            if (auto *label = qobject_cast<QLabel *>(before); isCaption(label))
                return Found{label, {}};
            if (AccessibleNames::needsName(before))
                break;
        }
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout);
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        // A caption straight above it.
        const int i = box->indexOf(w) + (box->direction() == QBoxLayout::TopToBottom ? -1 : 1);
        if (i >= 0 && i < box->count())
            if (auto *label = qobject_cast<QLabel *>(box->itemAt(i)->widget()); isCaption(label))
                return Found{label, {}};
    }
    return Found{};
}

// Hand-placed controls are named from what stands beside and above them, inside the nearest
// ancestor that a layout places (a page, a panel of a dialog).
QWidget *placementScope(QWidget *w)
{
    QWidget *scope = w->parentWidget();
    while (scope && !scope->isWindow() && scope->parentWidget() && !holdingLayout(scope))
        scope = scope->parentWidget();
    return scope;
}

QRect rectIn(const QWidget *w, const QWidget *scope)
{
    return QRect(w->mapTo(scope, QPoint(0, 0)), w->size());
}

struct Placed {
    QWidget *widget;
    QRect rect;
    int heading; // labels: 0 caption, 1 row heading, 2 column heading; -1 a control
};

QList<Placed> placedIn(QWidget *scope)
{
    QList<Placed> out;
    for (QWidget *child : scope->findChildren<QWidget *>()) {
        if (child->isWindow())
            continue;
        if (auto *label = qobject_cast<QLabel *>(child); isCaption(label))
            out.append({child, rectIn(child, scope), label->property(kHeading).toInt()});
        else if (AccessibleNames::needsName(child) || controlTag(child) != 0)
            out.append({child, rectIn(child, scope), -1});
    }
    return out;
}

bool spansY(const QRect &r, int y)
{
    return r.top() <= y && y <= r.bottom();
}

bool spansX(const QRect &r, int x)
{
    return r.left() <= x && x <= r.right();
}

Found fromPlacement(QWidget *w, const QList<Placed> &placed, QWidget *scope)
{
    const QRect r = rectIn(w, scope);
    const QPoint c = r.center();
    // Table cells: the row's headings left of it, the column heading above it.
    QList<const Placed *> rowHeads;
    const Placed *columnHead = nullptr;
    const Placed *near = nullptr;
    for (const Placed &p : placed) {
        if (p.heading < 0 || p.widget == w)
            continue;
        if (p.heading == 1 && spansY(p.rect, c.y()) && p.rect.right() <= r.left() + 2)
            rowHeads.append(&p);
        if (p.heading == 2 && spansX(p.rect, c.x()) && p.rect.bottom() <= r.top() + 2 &&
            (!columnHead || p.rect.bottom() > columnHead->rect.bottom()))
            columnHead = &p;
        if (spansY(p.rect, c.y()) && p.rect.right() <= r.left() + 4 &&
            (!near || p.rect.right() > near->rect.right()))
            near = &p;
    }
    if (!rowHeads.isEmpty()) {
        std::sort(rowHeads.begin(), rowHeads.end(),
                  [](const Placed *a, const Placed *b) { return a->rect.left() < b->rect.left(); });
        QStringList parts;
        for (const Placed *p : rowHeads)
            parts << headingText(p->widget);
        if (columnHead)
            parts << headingText(columnHead->widget);
        return Found{nullptr, parts.join(QLatin1Char(' '))};
    }
    if (!near) {
        // A caption straight above it, with nothing between them.
        const Placed *above = nullptr;
        for (const Placed &p : placed)
            if (p.widget != w && spansX(p.rect, c.x()) && p.rect.bottom() <= r.top() + 2 &&
                (!above || p.rect.bottom() > above->rect.bottom()))
                above = &p;
        if (above && above->heading >= 0 && r.top() - above->rect.bottom() <= 12)
            return Found{static_cast<QLabel *>(above->widget), {}};
        return {};
    }
    // A caption names the control right of it, not one behind another control.
    for (const Placed &p : placed)
        if (p.heading < 0 && p.widget != w && spansY(p.rect, c.y()) && p.rect.left() >= near->rect.right() &&
            p.rect.right() <= r.left())
            return {};
    return Found{static_cast<QLabel *>(near->widget), {}};
}

QString fallbackName(QWidget *w)
{
    if (!w->toolTip().isEmpty())
        return cleanText(w->toolTip());
    if (w->inherits("QLineEditIconButton"))
        return QStringLiteral("Clear text");
    if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (auto *bar = qobject_cast<QScrollBar *>(w)) {
        // The bar of a scroll area sits in a container of the area; say whose bar it is.
        QString owner;
        for (QWidget *p = bar->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                owner = AccessibleNames::nameOf(area);
                break;
            }
        const QString what = bar->orientation() == Qt::Vertical ? QStringLiteral("vertical scroll bar")
                                                                : QStringLiteral("horizontal scroll bar");
        return owner.isEmpty() ? what.left(1).toUpper() + what.mid(1) : owner + QLatin1Char(' ') + what;
    }
    return {};
}

// A drop-down's list and its edit box are read on their own: they carry the drop-down's name.
void nameParts(QWidget *w)
{
    auto *combo = qobject_cast<QComboBox *>(w);
    if (!combo || combo->accessibleName().isEmpty())
        return;
    for (QWidget *part : {static_cast<QWidget *>(combo->view()), static_cast<QWidget *>(combo->lineEdit())})
        if (part && (part->accessibleName().isEmpty() || part->property(kAutoName).toBool())) {
            part->setAccessibleName(combo->accessibleName());
            part->setProperty(kAutoName, true);
        }
}

void giveName(QWidget *w, const QString &name)
{
    if (name.isEmpty())
        return;
    w->setAccessibleName(name);
    w->setProperty(kAutoName, true);
    // A drop-down's list is read on its own when it opens.
    nameParts(w);
}

bool givenInCode(const QWidget *w)
{
    return !w->accessibleName().isEmpty() && !w->property(kAutoName).toBool();
}

} // namespace

namespace AccessibleNames
{

bool needsName(const QWidget *w)
{
    if (!w || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    const QWidget *parent = w->parentWidget();
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent);
    if (qobject_cast<const QAbstractItemView *>(w))
        return !(parent && parent->inherits("QComboBoxPrivateContainer")) &&
               !qobject_cast<const QHeaderView *>(w);
    // A table's corner button is drawn, not offered as a control of its own.
    if (w->inherits("QTableCornerButton"))
        return false;
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const RoundLamp *>(w);
}

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString nameOf(QWidget *control)
{
    // A drop-down without a name of its own is read by its current value, which names nothing.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->accessibleName();
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control))
        return iface->text(QAccessible::Name).trimmed();
    return control->accessibleName();
}

void nameControls(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QHash<QWidget *, QList<Placed>> placements;
    for (QWidget *w : std::as_const(widgets)) {
        if (!needsName(w))
            continue;
        if (givenInCode(w)) {
            nameParts(w);
            continue;
        }
        // Names this helper gave are made again, as captions may have changed since.
        if (w->property(kAutoName).toBool())
            w->setAccessibleName(QString());
        else if (!nameOf(w).isEmpty())
            continue;
        std::optional<Found> found = fromLayout(w);
        if (!found) {
            QWidget *scope = placementScope(w);
            if (scope) {
                auto it = placements.find(scope);
                if (it == placements.end())
                    it = placements.insert(scope, placedIn(scope));
                found = fromPlacement(w, *it, scope);
            }
        }
        if (found && found->label) {
            // The label's mnemonic leads to the box; the name is its words, without the colon.
            if (found->label->parentWidget() == w->parentWidget() && !found->label->buddy())
                found->label->setBuddy(w);
            giveName(w, cleanText(found->label->text()));
        } else if (found && !found->text.isEmpty()) {
            giveName(w, found->text);
        }
        if (nameOf(w).isEmpty())
            giveName(w, fallbackName(w));
    }
}

QList<QWidget *> unnamedControls(QWidget *root)
{
    QList<QWidget *> out;
    if (!root)
        return out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!needsName(w))
            continue;
        if (nameOf(w).isEmpty())
            out.append(w);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            for (QWidget *part :
                 {static_cast<QWidget *>(combo->view()), static_cast<QWidget *>(combo->lineEdit())})
                if (part && part->accessibleName().isEmpty())
                    out.append(part);
    }
    return out;
}

void markRowHeading(QLabel *label, const QString &spoken)
{
    label->setProperty(kHeading, 1);
    if (!spoken.isEmpty())
        label->setProperty("accessibleHeadingText", spoken);
}

void markColumnHeading(QLabel *label, const QString &spoken)
{
    label->setProperty(kHeading, 2);
    if (!spoken.isEmpty())
        label->setProperty("accessibleHeadingText", spoken);
}

} // namespace AccessibleNames
