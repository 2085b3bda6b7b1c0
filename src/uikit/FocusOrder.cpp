/*
 * Links controls into a tab sequence pair by pair, and uses an event filter to make a button the
 * default when one of its boxes gains focus. Null entries in either list are skipped.
 */
#include "FocusOrder.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace
{
class DefaultOnFocus : public QObject
{
public:
    explicit DefaultOnFocus(QPushButton *button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_button->setDefault(true);
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton *m_button;
};
} // namespace

void FocusOrder::defaultWhileIn(QPushButton *button, std::initializer_list<QWidget *> boxes)
{
    // Owned by the button and deleted with it, so the filter's m_button can't outlive its target.
    auto *filter = new DefaultOnFocus(button);
    for (QWidget *w : boxes)
        if (w)
            w->installEventFilter(filter);
}

void FocusOrder::chain(std::initializer_list<QWidget *> controls)
{
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (previous && w)
            QWidget::setTabOrder(previous, w);
        // A null keeps the last real control: for a, null, c the pair linked is a and c.
        if (w)
            previous = w;
    }
}
