/*
 * Lets a label and a button shrink below the width of their text. Each reports a small minimum
 * size to the layout, then decides while painting whether the full text fits: if so the Qt base
 * class paints as usual, otherwise the label draws an elided text and the button its icon alone.
 */
#include "NarrowControls.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize full = QLabel::minimumSizeHint();
    // At most six widths of "M": with an M of 12 pixels, a 300 pixel text asks for 72, while one
    // of 40 keeps 40.
    return QSize(std::min(full.width(), fontMetrics().horizontalAdvance(QLatin1Char('M')) * 6),
                 full.height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    const QString full = text();
    const QRect room = contentsRect().adjusted(indent() > 0 ? indent() : 0, 0, 0, 0);
    const bool cut = !full.contains(QLatin1Char('\n')) && textFormat() != Qt::RichText &&
                     fontMetrics().horizontalAdvance(full) > room.width();
    // The tool tip is touched only when the cut state or the cut text changes, so a tip set
    // elsewhere survives while the text fits.
    if (cut != m_elided || (cut && toolTip() != full)) {
        m_elided = cut;
        setToolTip(cut ? full : QString());
    }
    if (!cut) {
        QLabel::paintEvent(event);
        return;
    }
    // Calls QFrame and skips QLabel, which would draw the full text under the elided one; the
    // frame is still painted.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, room.width());
    p.drawText(room, int(alignment() & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft, shown);
}

NarrowButton::NarrowButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    setToolTip(text);
}

QSize NarrowButton::minimumSizeHint() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Without the text the style measures the icon and its own margins only.
    opt.text.clear();
    return style()->sizeFromContents(QStyle::CT_PushButton, &opt, iconSize(), this);
}

bool NarrowButton::iconOnly() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The width needed for icon, gap and text: 16 + 4 + 50 gives 70, to which the style adds its
    // margins. A button without an icon never drops its text.
    const QSize whole = style()->sizeFromContents(
        QStyle::CT_PushButton, &opt,
        QSize(iconSize().width() + 4 + fontMetrics().horizontalAdvance(text()), iconSize().height()), this);
    return !icon().isNull() && width() < whole.width();
}

void NarrowButton::paintEvent(QPaintEvent *event)
{
    if (!iconOnly()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
}
