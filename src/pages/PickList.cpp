/*
 * Keeps an editable QComboBox pick-only: the line edit is read-only and filtered, so code can show
 * a text that is not in the list while the operator can only choose an item. Two flags, simple
 * style and free text, are set from outside and consulted by the popup, key, wheel and click
 * handlers.
 */
#include "PickList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

PickList::PickList(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, &PickList::textChanged);
}

void PickList::setText(const QString &text)
{
    // Must come first: dropping the index also empties the edit text, so the other order would
    // lose the new text.
    setCurrentIndex(-1);
    setEditText(text);
}

void PickList::setSimpleStyle(bool simple)
{
    m_simple = simple;
}

void PickList::setFreeText(bool free)
{
    m_free = free;
    lineEdit()->setReadOnly(!free);
}

void PickList::showPopup()
{
    if (m_simple)
        return;
    // Emitted before the count check so that a slot can fill the list just in time.
    emit aboutToDropDown();
    if (count() > 0)
        QComboBox::showPopup();
}

// Typed characters never reach the list; navigation keys still work.
static bool isTyping(const QKeyEvent *e)
{
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

void PickList::keyPressEvent(QKeyEvent *event)
{
    if (!m_free && (isTyping(event) || m_simple)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void PickList::wheelEvent(QWheelEvent *event)
{
    if (m_simple) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

bool PickList::eventFilter(QObject *watched, QEvent *event)
{
    // A pick-only list opens on a click into its text, as a plain drop-down list would.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && !m_free && isEnabled()) {
        showPopup();
        return true;
    }
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && !m_free) {
        auto *e = static_cast<QKeyEvent *>(event);
        // Backspace and Delete carry no printable text, so isTyping() misses them.
        if (isTyping(e) || m_simple || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}
