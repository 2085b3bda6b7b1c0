/*
 * Lays a frame with eight handles around a widget and makes the widget follow it. A press records
 * the grabbed edges and the starting geometry, and each mouse move works out a new frame from
 * these. Setting that geometry raises the move and resize events, which place the widget and emit
 * controlMoved. The frame deletes itself when it loses the focus, so whoever creates it should not
 * keep a plain pointer.
 */
#include "TSizerControl.h"

#include <QMouseEvent>
#include <QPainter>

TSizerControl::TSizerControl(QWidget *control) : QWidget(control->parentWidget()), FControl(control)
{
    setObjectName(QStringLiteral("SizerControl"));
    setFocusPolicy(Qt::StrongFocus);
    // The order must match the rectangles in computeHandles, since mousePressEvent uses one index
    // for both lists.
    FPosList = {Qt::TopEdge | Qt::LeftEdge,     Qt::TopEdge,    Qt::TopEdge | Qt::RightEdge,   Qt::RightEdge,
                Qt::BottomEdge | Qt::RightEdge, Qt::BottomEdge, Qt::BottomEdge | Qt::LeftEdge, Qt::LeftEdge};
    // The frame is larger than the control by Margin on each side; placeControl takes the same
    // amount off again.
    setGeometry(control->geometry().adjusted(-Margin, -Margin, Margin, Margin));
    computeHandles();
    show();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void TSizerControl::computeHandles()
{
    // At a width of 40 the middle handles run from 17 up to but not including 22, five pixels like
    // the corners.
    const int w = width();
    const int h = height();
    // Left, top, right, bottom of each handle; right and bottom are outside it.
    const int edges[8][4] = {{0, 0, 5, 5},         {w / 2 - 3, 0, w / 2 + 2, 5},
                             {w - 5, 0, w, 5},     {w - 5, h / 2 - 3, w, h / 2 + 2},
                             {w - 5, h - 5, w, h}, {w / 2 - 3, h - 5, w / 2 + 2, h},
                             {0, h - 5, 5, h},     {0, h / 2 - 3, 5, h / 2 + 2}};
    FRectList.clear();
    for (const auto &e : edges)
        FRectList.append(QRect(QPoint(e[0], e[1]), QSize(e[2] - e[0], e[3] - e[1])));
}

void TSizerControl::placeControl()
{
    // The guarded pointer turns null if the control is destroyed before its frame.
    if (!FControl)
        return;
    const QRect bounds = geometry().adjusted(Margin, Margin, -Margin, -Margin);
    FControl->setGeometry(bounds);
    FControl->update();
    emit controlMoved(bounds);
}

void TSizerControl::paintEvent(QPaintEvent *)
{
    // Only the handles: the logo shows through the rest.
    QPainter p(this);
    for (const QRect &r : FRectList)
        p.fillRect(r, Qt::black);
}

void TSizerControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    computeHandles();
    placeControl();
}

void TSizerControl::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeControl();
}

void TSizerControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Deletion waits for the event loop, because the object is still inside its own event handler.
    deleteLater();
}

void TSizerControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without a hit the edges stay empty and the drag moves the frame. The loop does not stop at a
    // hit, so where handles overlap on a small frame the last one wins.
    m_edges = {};
    for (int i = 0; i < FRectList.size(); ++i)
        if (FRectList[i].contains(event->position().toPoint()))
            m_edges = FPosList[i];
    m_dragging = true;
    // Parent coordinates stay put during the drag, while the frame's own shift as it moves under
    // the mouse.
    m_pressAt = mapToParent(event->position().toPoint());
    m_pressGeometry = geometry();
}

void TSizerControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The offset is taken from the press and not from the previous move, so steps held back by the
    // size limit do not add up.
    const QPoint delta = mapToParent(event->position().toPoint()) - m_pressAt;
    QRect r = m_pressGeometry;
    if (!m_edges) {
        r.translate(delta);
    } else {
        // The logo keeps at least one pixel inside the frame.
        const int least = 2 * Margin + 1;
        // QRect's right edge is inclusive. With the right at 20 and a least size of 5, the left
        // stops at 16, which leaves pixels 16 to 20.
        if (m_edges & Qt::LeftEdge)
            r.setLeft(qMin(r.left() + delta.x(), r.right() - least + 1));
        if (m_edges & Qt::RightEdge)
            r.setRight(qMax(r.right() + delta.x(), r.left() + least - 1));
        if (m_edges & Qt::TopEdge)
            r.setTop(qMin(r.top() + delta.y(), r.bottom() - least + 1));
        if (m_edges & Qt::BottomEdge)
            r.setBottom(qMax(r.bottom() + delta.y(), r.top() + least - 1));
    }
    setGeometry(r);
}

void TSizerControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
