#pragma once
// Round lamp ("shp" controls): a filled circle with fill and outline colours, and a mark for
// the state the colour stands for.

#include <QColor>
#include <QWidget>

class RoundLamp : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
public:
    explicit RoundLamp(QWidget *parent = nullptr);

    // What the lamp's colour says; also its accessible description and a mark inside it.
    enum class State { None, Normal, Alarm, Asleep, NotCurrent };
    State state() const;
    static QString stateText(State state);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &c);
    QColor penColor() const { return m_pen; }
    void setPenColor(const QColor &c);

    // A preferred size for layouts; the constructor's minimum is 12 by 12.
    QSize sizeHint() const override { return {18, 18}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};
