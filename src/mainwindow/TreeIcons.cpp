/*
 * Paints the tree's pictures with QPainter on small transparent pixmaps. Each helper starts from
 * blank(), draws from back to front so that later shapes cover earlier ones, and returns the
 * pixmap, which DrawTreeIcons wraps as an icon. QPixmap needs the GUI application object, so
 * DrawTreeIcons has to be called after that exists.
 */
#include "TreeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{
constexpr int kSize = 16;

QPixmap blank()
{
    QPixmap pm(kSize, kSize);
    // A new QPixmap has undefined pixels, so the parts left unpainted depend on this fill.
    pm.fill(Qt::transparent);
    return pm;
}

// A lattice mast with two radio arcs; the pointer mark is a small arrow at the lower left.
QPixmap mast(const QColor &colour, bool pointer)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour.darker(130), 1.2);
    p.setPen(pen);
    // Tower legs and cross braces.
    p.drawLine(QPointF(8, 5), QPointF(5, 15));
    p.drawLine(QPointF(8, 5), QPointF(11, 15));
    // The brace ends on the legs: these spread 3 units over a height of 10, so 6 below the top
    // they are at 8 - 1.8 = 6.2 and 8 + 1.8 = 9.8.
    p.drawLine(QPointF(6.2, 11), QPointF(9.8, 11));
    p.drawLine(QPointF(5.6, 13.5), QPointF(10.4, 13.5));
    p.drawLine(QPointF(6.2, 11), QPointF(10.4, 13.5));
    // Antenna head.
    p.setBrush(colour);
    p.drawEllipse(QPointF(8, 4.5), 1.8, 1.8);
    // Radio arcs.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1.2));
    // Angles are sixteenths of a degree, counter-clockwise from three o'clock: 30 to 150 degrees,
    // centred on the top. Both arcs share the centre (8, 4.5) of the head; the outer one peaks at
    // y = -1.5, so its middle is cut off by the pixmap's edge.
    p.drawArc(QRectF(3.5, 0.5, 9, 8), 30 * 16, 120 * 16);
    p.drawArc(QRectF(1, -1.5, 14, 12), 35 * 16, 110 * 16);
    if (pointer) {
        QPainterPath arrow;
        arrow.moveTo(0.5, 9);
        arrow.lineTo(4.5, 12);
        arrow.lineTo(0.5, 15);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(20, 20, 20), 0.8));
        p.setBrush(QColor(250, 250, 250));
        p.drawPath(arrow);
    }
    return pm;
}

QPixmap person(bool greyed)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor skin = greyed ? QColor(190, 190, 190) : QColor(245, 200, 150);
    const QColor shirt = greyed ? QColor(150, 150, 150) : QColor(40, 110, 210);
    const QColor outline = greyed ? QColor(120, 120, 120) : QColor(60, 60, 60);
    p.setPen(QPen(outline, 0.8));
    p.setBrush(shirt);
    QPainterPath body;
    body.moveTo(2.5, 15.5);
    body.cubicTo(2.5, 10, 13.5, 10, 13.5, 15.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(skin);
    p.drawEllipse(QPointF(8, 5.5), 3.3, 3.5);
    return pm;
}

QPixmap folder()
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 130, 20), 0.8));
    p.setBrush(QColor(240, 200, 60));
    QPainterPath tab;
    tab.moveTo(1.5, 4);
    tab.lineTo(6, 4);
    tab.lineTo(7.5, 5.5);
    tab.lineTo(14.5, 5.5);
    tab.lineTo(14.5, 13.5);
    tab.lineTo(1.5, 13.5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(QColor(255, 220, 90));
    // The front covers the back from y = 7 down, leaving the tab visible above it.
    p.drawRect(QRectF(1.5, 7, 13, 6.5));
    return pm;
}
} // namespace

QList<QIcon> DrawTreeIcons()
{
    const QColor grey(140, 140, 140), green(20, 160, 40), red(220, 30, 30);
    return {QIcon(mast(grey, false)), QIcon(mast(grey, true)), QIcon(mast(green, false)),
            QIcon(mast(green, true)), QIcon(mast(red, false)), QIcon(mast(red, true)),
            QIcon(person(false)),     QIcon(person(true)),     QIcon(folder())};
}
