#pragma once
// The sizing frame over the login logo: eight handles to resize, the inside to move. It lives
// only while it has the keyboard focus.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class TSizerControl : public QWidget
{
    Q_OBJECT
public:
    // The frame's parent is control's parent; it takes the focus at once.
    explicit TSizerControl(QWidget *control);

    static constexpr int Margin = 2;
    static constexpr int HandleSize = 5;

    QPointer<QWidget> FControl;
    // Handles 1 to 8: the corners and edges clockwise from the top-left corner.
    QList<QRect> FRectList;
    QList<Qt::Edges> FPosList;

signals:
    // The control was given new bounds.
    void controlMoved(const QRect &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void computeHandles();
    void placeControl();

    bool m_dragging = false;
    Qt::Edges m_edges; // empty while moving
    QPoint m_pressAt;  // in the parent's coordinates
    QRect m_pressGeometry;
};
