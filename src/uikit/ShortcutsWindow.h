#pragma once
// Help → Keyboard Shortcuts: every action of the given windows that has a shortcut, read from
// the actions each time the window opens, so the list always says what the keys do.

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QTableWidget;

class ShortcutsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ShortcutsWindow(QWidget *parent = nullptr);

    // The windows whose actions (and their menus' actions) are listed.
    void addSource(QWidget *source);
    // One shortcut that is no action (a key handled by a control), listed as given.
    void addFixed(const QString &what, const QKeySequence &keys);

    // The rows as shown: the action's text and its keys in the platform's notation.
    QList<QPair<QString, QString>> rows() const;

    QTableWidget *table() const { return m_table; }

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QPointer<QWidget>> m_sources;
    QList<QPair<QString, QKeySequence>> m_fixed;
    QTableWidget *m_table;
};
