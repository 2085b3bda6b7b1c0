#pragma once
// Base of the tool windows: they close when Esc is released, not when it is pressed, also while
// one of their controls has the focus.

#include <QDialog>
#include <initializer_list>

class EscDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EscDialog(QWidget *parent = nullptr) : QDialog(parent) {}

protected:
    // Controls that take keys themselves (edits, grids) pass Esc on to the window.
    void watchEsc(std::initializer_list<QWidget *> controls);

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
