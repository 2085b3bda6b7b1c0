/*
 * Paints the lamp as the largest circle that fits, centred, and repaints only when a colour really
 * changes.
 */
#include "RoundLamp.h"

#include <QPainter>

RoundLamp::RoundLamp(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(12, 12);
}

void RoundLamp::setBrushColor(const QColor &c)
{
    if (m_brush != c) {
        m_brush = c;
        update();
    }
}

void RoundLamp::setPenColor(const QColor &c)
{
    if (m_pen != c) {
        m_pen = c;
        update();
    }
}

void RoundLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less than the shorter side: 18 by 18 gives d = 16, drawn at offset 1.
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(m_pen, 1));
    p.setBrush(m_brush);
    p.drawEllipse(r);
}

void RoundLamp::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
