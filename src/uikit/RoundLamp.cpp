/*
 * Draws a round lamp whose fill colour doubles as its state. The state is not stored: it is worked
 * out from the fill colour each time it is needed, so the painted mark, the accessible description
 * and the tool tip all follow from setBrushColor. Both setters ask for a repaint only when the
 * colour really changes.
 */
#include "RoundLamp.h"

#include <QPainter>
#include <QPainterPath>

namespace
{

// The lamp colours the pages use, and what each says.
RoundLamp::State stateOf(const QColor &c)
{
    // The mask drops the alpha byte, so the cases are plain RRGGBB values. The match is exact:
    // 0x008100 is already None.
    switch (c.rgb() & 0xFFFFFF) {
    case 0x008000:
        return RoundLamp::State::Normal;
    case 0xFF0000:
        return RoundLamp::State::Alarm;
    case 0xFFFF00:
        return RoundLamp::State::Asleep;
    case 0xA0A0A0:
        return RoundLamp::State::NotCurrent;
    default:
        return RoundLamp::State::None;
    }
}

} // namespace

RoundLamp::RoundLamp(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(12, 12);
    // The default white fill maps to None, and setBrushColor writes the description only on a
    // change, so the starting text has to be set here.
    setAccessibleDescription(stateText(State::None));
}

QString RoundLamp::stateText(State state)
{
    switch (state) {
    case State::Normal:
        return QStringLiteral("Normal");
    case State::Alarm:
        return QStringLiteral("Alarm");
    case State::Asleep:
        return QStringLiteral("Asleep");
    case State::NotCurrent:
        return QStringLiteral("Not current");
    case State::None:
        break;
    }
    return QStringLiteral("No value");
}

RoundLamp::State RoundLamp::state() const
{
    return stateOf(m_brush);
}

void RoundLamp::setBrushColor(const QColor &c)
{
    if (m_brush != c) {
        m_brush = c;
        const QString text = stateText(state());
        setAccessibleDescription(text);
        setToolTip(state() == State::None ? QString() : text);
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
    // Two pixels less leave room for the outline: at 18 x 18, d is 16 and the circle starts at (1,
    // 1).
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(m_pen, 1));
    p.setBrush(m_brush);
    p.drawEllipse(r);
    // A mark per state, so the lamp does not depend on telling its colours apart.
    const QPointF c = r.center();
    // The marks are laid out for a circle 14 across and scale with it: at d = 16, u is about 1.14
    // and the tick is 8 pixels wide.
    const qreal u = d / 14.0;
    // White would hardly show on the yellow of Asleep, so that mark is dark.
    QPen mark(state() == State::Asleep ? QColor(60, 60, 0) : QColor(Qt::white), 1.8 * u, Qt::SolidLine,
              Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    switch (state()) {
    case State::Normal: {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-3.5 * u, 0));
        tick.lineTo(c + QPointF(-1 * u, 2.5 * u));
        tick.lineTo(c + QPointF(3.5 * u, -2.5 * u));
        p.drawPath(tick);
        break;
    }
    case State::Alarm:
        p.drawLine(c + QPointF(0, -4 * u), c + QPointF(0, 1 * u));
        p.drawPoint(c + QPointF(0, 3.6 * u));
        break;
    case State::Asleep:
        p.drawLine(c + QPointF(-3.5 * u, 0), c + QPointF(3.5 * u, 0));
        break;
    case State::NotCurrent:
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    case State::None:
        break;
    }
}

void RoundLamp::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}
