#include "ValueDisplay.h"

#include "Controls.h"
#include "DockPanel.h"
#include "PageBinding.h"
#include "RoundLamp.h"

#include <QCheckBox>
#include <QHash>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>

namespace
{

// code -> first item of the reply with that code
using FirstItems = QHash<QString, const TCommPackInfo *>;

void showItem(QWidget *w, const BoundKind &kind, const TCommPackInfo &item)
{
    kind.show(w, item.DestContent().trimmed(), item.AlertLevel());
    if (!kind.fontState)
        return;
    // Setting the value ran the change handler (the edited mark); the state replaces it.
    showPlainFont(w, !item.ErrorHint().isEmpty());
    w->setToolTip(item.ErrorHint());
}

void showWalk(QWidget *container, const FirstItems &items, const QString &hide)
{
    for (QWidget *w : childControls(container)) {
        if (controlTag(w) == 0)
            continue;
        const ControlKind kind = controlKind(w);
        if (kind != ControlKind::Lamp && !controlShown(w))
            continue;
        if (kind == ControlKind::Tabs) {
            auto *tabs = static_cast<QTabWidget *>(w);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    showWalk(tabs->widget(i), items, hide);
            continue;
        }
        if (isContainer(kind)) {
            if (!hide.isEmpty() && !w->objectName().isEmpty() && hide.contains(w->objectName()))
                w->hide();
            showWalk(w, items, hide);
            continue;
        }
        const BoundKind *bound = boundKind(kind);
        const QString name = w->objectName();
        if (!bound || !nameBinds(name, *bound))
            continue;
        if (const TCommPackInfo *item = items.value(name.mid(3, 4)))
            showItem(w, *bound, *item);
    }
}

void clearWalk(QWidget *container, bool currentTab)
{
    for (QWidget *w : childControls(container)) {
        const int tag = controlTag(w);
        if (!controlShown(w) || tag == 0 || tag == 11)
            continue;
        const ControlKind kind = controlKind(w);
        if (kind == ControlKind::Tabs) {
            auto *tabs = static_cast<QTabWidget *>(w);
            if (currentTab) {
                if (tabs->currentWidget())
                    clearWalk(tabs->currentWidget(), currentTab);
            } else {
                for (int i = 0; i < tabs->count(); ++i)
                    clearWalk(tabs->widget(i), currentTab);
            }
        } else if (isContainer(kind)) {
            clearWalk(w, currentTab);
        } else if (const BoundKind *bound = boundKind(kind); bound && bound->clear) {
            bound->clear(w);
        }
    }
}

QWidget *directChild(QWidget *parent, const QString &name)
{
    for (QWidget *w : childControls(parent))
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Uses isHidden, the widget's own flag. isVisible would also be false when merely a parent is
// hidden, and the toggle would then go wrong on a page not on screen.
void toggle(QWidget *w)
{
    if (w)
        w->setHidden(!w->isHidden());
}

} // namespace

void WindowValueShow(QWidget *WinControl, const CommPackList &lst, const QString &CodeHidePanel)
{
    if (!WinControl)
        return;
    // Holds pointers into lst, which must therefore stay unchanged until the walk is over.
    FirstItems items;
    items.reserve(int(lst.size()));
    for (const auto &item : lst)
        if (!items.contains(item.ParamCode()))
            items.insert(item.ParamCode(), &item);
    showWalk(WinControl, items, CodeHidePanel);
}

void UsualTextClear(QWidget *WinControl, bool CurrentTab)
{
    if (WinControl)
        clearWalk(WinControl, CurrentTab);
}

void ClearAllValues(QWidget *WinControl)
{
    if (!WinControl)
        return;
    for (QWidget *w : WinControl->findChildren<QWidget *>()) {
        const BoundKind *bound = boundKind(controlKind(w));
        if (controlTag(w) == 0 || !bound || !nameBinds(w->objectName(), *bound))
            continue;
        bound->clear(w);
        w->setToolTip(QString());
        if (auto *lamp = qobject_cast<RoundLamp *>(w))
            lamp->setPenColor(Qt::black);
    }
}

void GreyValues(QWidget *WinControl)
{
    if (!WinControl)
        return;
    for (QWidget *w : WinControl->findChildren<QWidget *>()) {
        const BoundKind *bound = boundKind(controlKind(w));
        if (bound && bound->fontState && controlTag(w) != 0 && nameBinds(w->objectName(), *bound) &&
            fontColour(w) == FontColour::Normal)
            setFontColour(w, FontColour::Grey);
    }
    for (RoundLamp *lamp : WinControl->findChildren<RoundLamp *>()) {
        if (controlTag(lamp) == 0 || lamp->brushColor() == QColor::fromRgb(LampColour::White))
            continue;
        lamp->setBrushColor(QColor::fromRgb(LampColour::Grey));
        lamp->setPenColor(QColor::fromRgb(LampColour::Grey));
        lamp->show();
    }
}

QString HidePanelList(const CommPackList &lst)
{
    QString out;
    for (const auto &item : lst)
        if (!item.ErrorHint().isEmpty())
            out += QLatin1String("pn") + item.ParamCode();
    return out;
}

// Does nothing unless pnGrid, its sbGrid and pnQuerySet are found as direct children under exactly
// these names.
void pnAlignSize(QWidget *pn)
{
    QWidget *grid =
        pn ? pn->findChild<QWidget *>(QStringLiteral("pnGrid"), Qt::FindDirectChildrenOnly) : nullptr;
    auto *sb =
        grid ? grid->findChild<QScrollArea *>(QStringLiteral("sbGrid"), Qt::FindDirectChildrenOnly) : nullptr;
    QWidget *bar =
        pn ? pn->findChild<QWidget *>(QStringLiteral("pnQuerySet"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!grid || !sb || !bar)
        return;
    int needed = kHeadHeight;
    for (QWidget *row : childControls(sb))
        if (controlShown(row))
            needed += row->height();
    // Rows wider than the page get a horizontal scroll bar, which takes height from the rows.
    if (auto *box = qobject_cast<ScrollBox *>(sb); box && box->contentWidth() > grid->width())
        needed += sb->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sb);
    // With three shown rows of 75 and no scroll bar, needed is 50 + 225 = 275. A page of at least
    // 345 gives the grid 275 and the bar the rest; a lower page keeps the bar at 70 and leaves the
    // grid what remains. The part with the fixed height is docked before the Client part.
    if (pn->height() >= needed + kQuerySetHeight) {
        setChildAlign(bar, DockAlign::None);
        grid->resize(grid->width(), needed);
        setChildAlign(grid, DockAlign::Top);
        setChildAlign(bar, DockAlign::Client);
    } else {
        setChildAlign(grid, DockAlign::None);
        bar->resize(bar->width(), kQuerySetHeight);
        setChildAlign(bar, DockAlign::Bottom);
        setChildAlign(grid, DockAlign::Client);
    }
}

void ChkToShowBand(QWidget *pn, QCheckBox *chk)
{
    QScrollArea *sb = nullptr;
    for (QWidget *w : childControls(pn))
        if ((sb = qobject_cast<QScrollArea *>(w)))
            break;
    const QList<QWidget *> rows = sb ? childControls(sb) : QList<QWidget *>();
    const int n = int(rows.size());
    for (QWidget *row : rows) {
        if (!qobject_cast<QFrame *>(row))
            continue;
        if (controlTag(row) == controlTag(chk))
            row->setHidden(!chk->isChecked());
    }
    // Undocks all rows, hidden ones too, and puts each at its tag's place (tag 2 at 160) before
    // the docking below builds the stack anew.
    for (QWidget *row : rows) {
        if (!qobject_cast<QFrame *>(row))
            continue;
        setChildAlign(row, DockAlign::None);
        row->move(row->x(), kRowPitch * controlTag(row));
    }
    // Docks in ascending tag order, which sets the order from top to bottom. Expects tags from 0
    // to n and one shown row per tag, as the inner loop stops at the first match.
    for (int t = 0; t <= n; ++t) {
        for (QWidget *row : rows) {
            if (qobject_cast<QFrame *>(row) && controlShown(row) && controlTag(row) == t) {
                setChildAlign(row, DockAlign::Top);
                break;
            }
        }
    }
    if (pn)
        pnAlignSize(pn->parentWidget());
}

// Each target flips from its own current state, so a second call restores the first picture.
// Panels without a matching child are passed over.
void ClickToShowOffset(QWidget *pn)
{
    for (QWidget *w : childControls(pn)) {
        if (qobject_cast<QScrollArea *>(w)) {
            for (QWidget *row : childControls(w))
                toggle(directChild(row, row->objectName() + QLatin1Char('2')));
        } else {
            toggle(directChild(w, w->objectName() + QLatin1Char('2')));
        }
    }
}
