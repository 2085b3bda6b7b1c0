#pragma once
// Drop-down list of the pages ("cbo" controls): its text may be any value a booster reports,
// but the operator can only pick an item, never type one. A simple-style list (copies and
// display-only lists) has no drop-down at all.

#include <QComboBox>

class PickList : public QComboBox
{
    Q_OBJECT
public:
    explicit PickList(QWidget *parent = nullptr);

    QString text() const { return currentText(); }
    // Sets the shown text without selecting an item.
    void setText(const QString &text);

    void setSimpleStyle(bool simple);
    bool simpleStyle() const { return m_simple; }

    // Free text entry (test panel value box) instead of pick-only.
    void setFreeText(bool free);

    void showPopup() override;

signals:
    // The shown text changed, by a pick or by code.
    void textChanged(const QString &text);
    void aboutToDropDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_simple = false;
    bool m_free = false;
};
