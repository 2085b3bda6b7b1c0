#pragma once
// Controls for narrow windows: a label that elides what does not fit (the whole text in its
// tool tip and accessible name), and a button that shows only its icon when its text does not
// fit (the text stays its tool tip and accessible name).

#include <QLabel>
#include <QPushButton>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Room for a few characters only, so a long text never widens the window.
    QSize minimumSizeHint() const override;
    // Whether the text is shown cut (after the last paint).
    bool elided() const { return m_elided; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_elided = false;
};

class NarrowButton : public QPushButton
{
    Q_OBJECT
public:
    NarrowButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text does not fit: the icon alone is shown.
    bool iconOnly() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
