/*
 * Places child widgets along the edges of a panel by a docking value kept as a property on the
 * child, and wraps such a panel in a scroll area. A layout pass runs when the panel is resized,
 * when a docked child is shown, hidden, resized or removed, and when a docking value is set. The
 * scroll box hooks the end of a pass to size its content, which can start one more pass.
 */
#include "DockPanel.h"

#include "Controls.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <vector>

DockAlign childAlign(const QWidget *child)
{
    // A widget that was never docked has no such property; the invalid variant converts to 0,
    // which is DockAlign::None.
    return static_cast<DockAlign>(child->property("align").toInt());
}

void setChildAlign(QWidget *child, DockAlign align)
{
    child->setProperty("align", static_cast<int>(align));
    if (auto *panel = qobject_cast<DockPanel *>(child->parentWidget()))
        panel->realign();
}

DockPanel::DockPanel(QWidget *parent, const QString &name, int tag) : QFrame(parent)
{
    setObjectName(name);
    setControlTag(this, tag);
}

int DockPanel::dockedTopHeight() const
{
    int h = 0;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && !w->isHidden() && !w->isWindow() && childAlign(w) == DockAlign::Top)
            h += w->height();
    }
    return h;
}

void DockPanel::realign()
{
    // The setGeometry calls below send resize events that come back through eventFilter; without
    // this flag they would start nested passes.
    if (m_aligning)
        return;
    m_aligning = true;
    std::vector<QWidget *> tops, bottoms, lefts, rights, clients;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isHidden() || w->isWindow())
            continue;
        switch (childAlign(w)) {
        case DockAlign::Top:
            tops.push_back(w);
            break;
        case DockAlign::Bottom:
            bottoms.push_back(w);
            break;
        case DockAlign::Left:
            lefts.push_back(w);
            break;
        case DockAlign::Right:
            rights.push_back(w);
            break;
        case DockAlign::Client:
            clients.push_back(w);
            break;
        case DockAlign::None:
            break;
        }
    }
    // Docked children keep the order of their positions, as a designer's docking does.
    std::stable_sort(tops.begin(), tops.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    std::stable_sort(bottoms.begin(), bottoms.end(), [](QWidget *a, QWidget *b) { return a->y() > b->y(); });
    std::stable_sort(lefts.begin(), lefts.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    std::stable_sort(rights.begin(), rights.end(), [](QWidget *a, QWidget *b) { return a->x() > b->x(); });
    QRect r = contentsRect();
    for (QWidget *w : tops) {
        w->setGeometry(r.left(), r.top(), r.width(), w->height());
        r.setTop(r.top() + w->height());
    }
    for (QWidget *w : bottoms) {
        // bottom() is top + height - 1, hence the + 1: in an area from 0 to 99 a child 20 high
        // goes to y 80, and the free area then ends at 79.
        w->setGeometry(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
        r.setBottom(r.bottom() - w->height());
    }
    for (QWidget *w : lefts) {
        w->setGeometry(r.left(), r.top(), w->width(), qMax(0, r.height()));
        r.setLeft(r.left() + w->width());
    }
    for (QWidget *w : rights) {
        w->setGeometry(r.right() + 1 - w->width(), r.top(), w->width(), qMax(0, r.height()));
        r.setRight(r.right() - w->width());
    }
    for (QWidget *w : clients)
        w->setGeometry(r.left(), r.top(), qMax(0, r.width()), qMax(0, r.height()));
    m_aligning = false;
    // The flag must be down by now: the callback may resize this panel, and that resize needs a
    // full pass of its own.
    if (afterRealign)
        afterRealign();
}

void DockPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    realign();
}

void DockPanel::childEvent(QChildEvent *event)
{
    QFrame::childEvent(event);
    // A child is announced while still under construction, before it has a docking value, so it is
    // only watched here and laid out on later events.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    else if (event->removed())
        realign();
}

bool DockPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->parent() == this) {
        const QEvent::Type t = event->type();
        // Client and undocked children take no room from the others, so their own resizes need no
        // new pass.
        if (t == QEvent::ShowToParent || t == QEvent::HideToParent ||
            (t == QEvent::Resize && childAlign(static_cast<QWidget *>(watched)) != DockAlign::None &&
             childAlign(static_cast<QWidget *>(watched)) != DockAlign::Client))
            realign();
    }
    return QFrame::eventFilter(watched, event);
}

ScrollBox::ScrollBox(QWidget *parent, const QString &name, int tag) : QScrollArea(parent)
{
    setObjectName(name);
    setControlTag(this, tag);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus); // Tab goes to the boxes inside, which it scrolls into view
    m_box = new DockPanel;
    m_box->setObjectName(name + QStringLiteral("Box"));
    setWidget(m_box);
    m_box->afterRealign = [this] { fitBox(); };
}

void ScrollBox::setContentWidth(int width)
{
    m_contentWidth = width;
    fitBox();
}

void ScrollBox::setContentHeight(int height)
{
    m_contentHeight = height;
    fitBox();
}

void ScrollBox::fitBox()
{
    const int w = qMax(viewport()->width(), m_contentWidth);
    // With a viewport 300 high, no content height set and docked rows of 520 in total, the box
    // becomes 520 high and scrolls.
    const int h = qMax(qMax(viewport()->height(), m_contentHeight), m_box->dockedTopHeight());
    // Skipping an unchanged size ends the circle of fitBox, resizeEvent, realign and afterRealign.
    if (m_box->size() != QSize(w, h))
        m_box->resize(w, h);
}

void ScrollBox::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitBox();
}
