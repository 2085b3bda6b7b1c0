/*
 * Turns an editable QComboBox into a list whose text code may set freely but the operator changes
 * by picking. Input is stopped in two places, the filter on the line edit and the key handler of
 * the box itself, and both give way when free text is on. Simple style also shuts off the popup
 * and the wheel.
 */
#include "TPickList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TPickList::TPickList(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, &TPickList::textChanged);
}

void TPickList::setText(const QString &text)
{
    // Clearing the index empties the edit text as well, so it has to precede setEditText().
    setCurrentIndex(-1);
    setEditText(text);
}

void TPickList::setSimpleStyle(bool simple)
{
    m_simple = simple;
}

void TPickList::setFreeText(bool free)
{
    m_free = free;
    lineEdit()->setReadOnly(!free);
}

void TPickList::showPopup()
{
    if (m_simple)
        return;
    // Listeners may add items here; a list that is still empty afterwards opens no popup.
    emit aboutToDropDown();
    if (count() > 0)
        QComboBox::showPopup();
}

// Typed characters never reach the list; navigation keys still work.
static bool isTyping(const QKeyEvent *e)
{
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

void TPickList::keyPressEvent(QKeyEvent *event)
{
    if (!m_free && (isTyping(event) || m_simple)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TPickList::wheelEvent(QWheelEvent *event)
{
    if (m_simple) {
        // An ignored wheel event goes on to the parent, which can then scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

bool TPickList::eventFilter(QObject *watched, QEvent *event)
{
    // A pick-only list opens on a click into its text, as a plain drop-down list would.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && !m_free && isEnabled()) {
        showPopup();
        return true;
    }
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && !m_free) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (isTyping(e) || m_simple || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}
