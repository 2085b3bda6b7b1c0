/*
 * Lists the shortcuts of the windows it was given in a read-only table of two columns. addSource
 * and addFixed only record what to list; rows() builds the list from the live actions, followed by
 * the fixed keys, and refresh() copies it into the table. Since showEvent calls refresh(), sources
 * and keys may be added at any time before the window opens, and a change made while it is open
 * needs a call to refresh().
 */
#include "ShortcutsWindow.h"

#include "AccessibleNames.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

QString plainText(QString text)
{
    text = AccessibleNames::withoutMnemonic(std::move(text));
    // The ellipsis goes before the trim, so that a blank in front of it goes too: "Open …" becomes
    // "Open".
    text.remove(QChar(0x2026)); // "…"
    return text.trimmed();
}

// The actions of a window: its own, its menus' and its controls'.
void collect(QWidget *source, QList<QAction *> &out, QSet<QAction *> &seen)
{
    QList<QAction *> actions = source->actions();
    // An action can be both attached to the widget and its child, or attached to two windows. The
    // seen set is shared between calls, so it is listed once, where it was first met.
    actions += source->findChildren<QAction *>();
    for (QAction *a : std::as_const(actions))
        if (a && !seen.contains(a)) {
            seen.insert(a);
            out.append(a);
        }
}

} // namespace

ShortcutsWindow::ShortcutsWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKeyboardShortcuts"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("tblShortcuts"));
    m_table->setTabKeyNavigation(false); // Tab leads on to Close
    m_table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Action"), QStringLiteral("Keys")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(420, 360);
}

void ShortcutsWindow::addSource(QWidget *source)
{
    m_sources.append(source);
}

void ShortcutsWindow::addFixed(const QString &what, const QKeySequence &keys)
{
    m_fixed.append({what, keys});
}

QList<QPair<QString, QString>> ShortcutsWindow::rows() const
{
    QList<QPair<QString, QString>> out;
    QList<QAction *> actions;
    QSet<QAction *> seen;
    // The pointers are guarded, so a window destroyed since addSource is skipped.
    for (const QPointer<QWidget> &source : m_sources)
        if (source)
            collect(source, actions, seen);
    for (QAction *a : std::as_const(actions)) {
        QStringList keys;
        for (const QKeySequence &k : a->shortcuts())
            if (!k.isEmpty())
                keys << k.toString(QKeySequence::NativeText);
        if (!keys.isEmpty() && !plainText(a->text()).isEmpty())
            out.append({plainText(a->text()), keys.join(QStringLiteral(", "))});
    }
    // Only the last row is compared, so keys for one thing must be added one after another:
    // "Delete" with Del and then with Backspace gives one row, while another entry in between
    // gives two.
    for (const auto &[what, keys] : m_fixed) {
        const QString text = keys.toString(QKeySequence::NativeText);
        // Keys given one by one for the same thing share its row.
        if (!out.isEmpty() && out.last().first == what)
            out.last().second += QStringLiteral(", ") + text;
        else
            out.append({what, text});
    }
    return out;
}

void ShortcutsWindow::refresh()
{
    const auto all = rows();
    m_table->setRowCount(int(all.size()));
    for (int r = 0; r < int(all.size()); ++r) {
        // The table owns its items and deletes the one being replaced, so repeated refreshes do
        // not pile up.
        m_table->setItem(r, 0, new QTableWidgetItem(all[r].first));
        m_table->setItem(r, 1, new QTableWidgetItem(all[r].second));
    }
    m_table->resizeColumnToContents(0);
}

void ShortcutsWindow::showEvent(QShowEvent *event)
{
    refresh();
    QDialog::showEvent(event);
}
