// Keys of the main window: page refresh and apply, diagnostic mode, the alarm list, the tree's
// filter and search, each an action in a menu, and Help → Keyboard Shortcuts listing them all.
#include "PublicU.h"
#include "ShortcutsWindow.h"
#include "TfrmMain.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

namespace
{

QAction *shortcutAction(QWidget *window, QMenu *menu, const QString &name, const QString &text,
                        const QKeySequence &keys)
{
    auto *a = new QAction(text, menu);
    a->setObjectName(name);
    a->setShortcut(keys);
    menu->addAction(a);
    // In the window too: a menu's own actions answer their keys only while the menu is open.
    window->addAction(a);
    return a;
}

} // namespace

QPushButton *TfrmMain::shownPageButton(const QString &name) const
{
    // The shown page's buttons sit in the bar below the page area, in the group that shows.
    if (pnParam1->isHidden())
        return nullptr;
    for (QPushButton *b : pnPageButtons->findChildren<QPushButton *>(name))
        if (b->isVisibleTo(pnPageButtons))
            return b;
    return nullptr;
}

bool TfrmMain::clickShownPageButton(const QString &name)
{
    QPushButton *b = shownPageButton(name);
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

void TfrmMain::setupKeyboard()
{
    // Menus of their own, after Tools, whose entries the session rules leave alone.
    QMenu *page = menuBar()->addMenu(QStringLiteral("&Page"));
    page->setObjectName(QStringLiteral("miPage"));
    page->menuAction()->setObjectName(QStringLiteral("miPage"));
    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("miView"));
    view->menuAction()->setObjectName(QStringLiteral("miView"));
    miRefreshPage = shortcutAction(this, page, QStringLiteral("miRefreshPage"),
                                   QStringLiteral("Refresh Page"), QKeySequence::Refresh);
    connect(miRefreshPage, &QAction::triggered, this,
            [this] { clickShownPageButton(QStringLiteral("btnQuery2")); });
    miApplyPage = shortcutAction(this, page, QStringLiteral("miApplyPage"), QStringLiteral("Apply Page"),
                                 QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(miApplyPage, &QAction::triggered, this,
            [this] { clickShownPageButton(QStringLiteral("btnSet2")); });
    miDiagnosticMode =
        shortcutAction(this, view, QStringLiteral("miDiagnosticMode"), QStringLiteral("Diagnostic Mode"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    miDiagnosticMode->setCheckable(true);
    // The double-click on the heading's left panel toggles the same mode; the mark follows it.
    connect(miDiagnosticMode, &QAction::triggered, this, [this] {
        Panel3DblClick();
        miDiagnosticMode->setChecked(m_session.DictateTest);
    });
    connect(view, &QMenu::aboutToShow, this, [this] { miDiagnosticMode->setChecked(m_session.DictateTest); });
    miAlarms->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    addAction(miAlarms);

    // The tree's filter and search: the keys work wherever the focus is in this window.
    if (auto *filterKey = findChild<QShortcut *>(QStringLiteral("scTreeFilter")))
        filterKey->setEnabled(false);
    auto *miTreeFilter =
        shortcutAction(this, view, QStringLiteral("miTreeFilter"), QStringLiteral("Filter Tree"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(miTreeFilter, &QAction::triggered, this, [this] {
        edtTreeFilter->setFocus(Qt::ShortcutFocusReason);
        edtTreeFilter->selectAll();
    });
    // The pop-up hides its search entry at times; the key must not go with it.
    auto *miSearchKey = shortcutAction(this, view, QStringLiteral("miSearchKey"),
                                       QStringLiteral("Search Booster"), QKeySequence::Find);
    connect(miSearchKey, &QAction::triggered, miSearchSite, &QAction::trigger);

    // The tree's pop-up is also the menu bar's Equipment menu: reachable with Alt, and a screen
    // reader finds it (and its entries while popped up) through the menu bar.
    PopupMenu1->setTitle(QStringLiteral("&Equipment"));
    menuBar()->addMenu(PopupMenu1);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        // Opened from the menu bar: set the entries for the current node as the tree does.
        if (menuBar()->activeAction() == PopupMenu1->menuAction()) {
            PopupMenu1Popup();
            showDiagnosticEntries();
        }
    });

    // The log's pop-up likewise, under View while diagnostic mode shows the log.
    PopupMenu2->setTitle(QStringLiteral("Communication &Log"));
    view->addMenu(PopupMenu2);
    connect(view, &QMenu::aboutToShow, this,
            [this] { PopupMenu2->menuAction()->setVisible(m_session.DictateTest); });
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this, view] {
        if (view->activeAction() == PopupMenu2->menuAction())
            PopupMenu2Popup();
    });

    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("miHelp"));
    help->menuAction()->setObjectName(QStringLiteral("miHelp"));
    frmKeyboardShortcuts = new ShortcutsWindow(this);
    frmKeyboardShortcuts->addSource(this);
    frmKeyboardShortcuts->addFixed(QStringLiteral("Pop-up menu of the tree or the log"),
                                   QKeySequence(Qt::SHIFT | Qt::Key_F10));
    frmKeyboardShortcuts->addFixed(QStringLiteral("Pop-up menu of the tree or the log"),
                                   QKeySequence(Qt::Key_Menu));
    frmKeyboardShortcuts->addFixed(QStringLiteral("Delete the selected booster or folder (tree)"),
                                   QKeySequence(Qt::Key_Delete));
    frmKeyboardShortcuts->addFixed(QStringLiteral("Clear the tree filter (filter box)"),
                                   QKeySequence(Qt::Key_Escape));
    miKeyboardShortcuts = shortcutAction(this, help, QStringLiteral("miKeyboardShortcuts"),
                                         QStringLiteral("Keyboard Shortcuts"), QKeySequence::HelpContents);
    connect(miKeyboardShortcuts, &QAction::triggered, frmKeyboardShortcuts, &QDialog::exec);
}
