/*
 * Forwards what the equipment, account and page windows ask for to the main window, its tree, its
 * timers and its panels. Settings and login texts go one step further, to the main window's own
 * host, with a fallback when there is none. The adapters store only a reference to the main
 * window, so a call sees the state of that moment; the current tree node in particular is looked
 * up anew.
 */
#include "MainHosts.h"

#include "TfrmMain.h"

#include <QAction>
#include <QFrame>
#include <QStackedLayout>
#include <QTimer>

// ---- equipment windows ----

MainEquipmentHost::MainEquipmentHost(TfrmMain &main) : IEquipmentHost(&main), m_main(main)
{
    setObjectName(QStringLiteral("mainEquipmentHost"));
}

QString MainEquipmentHost::readSetting(const QString &key, const QString &def) const
{
    // The host is asked for at each call because setHost() may change or clear it after this
    // adapter was made.
    return m_main.host() ? m_main.host()->readSetting(key, def) : def;
}

void MainEquipmentHost::writeSetting(const QString &key, const QString &value)
{
    if (m_main.host())
        m_main.host()->writeSetting(key, value);
}

QString MainEquipmentHost::loginServerAddress() const
{
    return m_main.host() ? m_main.host()->loginServerAddress() : QString();
}

QString MainEquipmentHost::loginComPort() const
{
    return m_main.host() ? m_main.host()->loginComPort() : QString();
}

void MainEquipmentHost::sendServerText(const QString &text)
{
    m_main.SendServerText(text);
}

QString MainEquipmentHost::selectedFolderName() const
{
    const QModelIndex node = m_main.TreeView->currentNode();
    return IsFolderNode(node) ? NodeText(node) : QString();
}

void MainEquipmentHost::addBoosterNode(const QString &name, const QString &code, const QString &address)
{
    FleetModel &fleet = m_main.fleet();
    const QModelIndex selected = m_main.TreeView->currentNode();
    // With anything but a folder current, the booster goes to the top level, which the invalid
    // index stands for.
    const QModelIndex parent = IsFolderNode(selected) ? selected : QModelIndex();
    // Using rowCount(parent) as the row appends the node: in a folder with three children it gets
    // row 3. The result becomes the current node.
    m_main.TreeView->setCurrentNode(
        fleet.addBooster(parent, fleet.rowCount(parent), name, code, QStringLiteral("00"), address));
}

void MainEquipmentHost::clearAlarmRegister()
{
    m_main.lstAlertImage.clear();
}

void MainEquipmentHost::modifiedEquipmentShow()
{
    m_main.modifiedEquipmentShow();
}

void MainEquipmentHost::loadUserTree(const QString &userName)
{
    m_main.LoadUserTreeView(userName);
}

// ---- account windows ----

MainAccountHost::MainAccountHost(TfrmMain &main) : IAccountHost(&main), m_main(main)
{
    setObjectName(QStringLiteral("mainAccountHost"));
}

void MainAccountHost::sendServerText(const QString &text)
{
    m_main.SendServerText(text);
}

// ---- pages ----

MainPageWindow::MainPageWindow(TfrmMain &main) : IPageWindow(&main), m_main(main)
{
    setObjectName(QStringLiteral("mainPageWindow"));
}

QWidget *MainPageWindow::window()
{
    return &m_main;
}

QFrame *MainPageWindow::testPanelArea()
{
    return m_main.pnParam2;
}

void MainPageWindow::setPageAreaShown(bool shown)
{
    m_main.pnParam1->setVisible(shown);
}

void MainPageWindow::addPageRoot(QWidget *root)
{
    m_main.addPageRoot(root);
}

// A root that is not in the stack is only shown; stack and minimum size stay as they are. A root
// without the neededSize property reads as QSize(-1, -1), which expandedTo() raises to 0 by 0, so
// the minimum left by the page before is cleared.
void MainPageWindow::showPageRoot(QWidget *root)
{
    if (auto *stack = qobject_cast<QStackedLayout *>(m_main.pnParam1->layout()))
        if (stack->indexOf(root) >= 0) {
            stack->setCurrentWidget(root); // the stack sizes only its current widget
            // Only the page in front decides whether the page area scrolls.
            m_main.pnParam1->setMinimumSize(root->property("neededSize").toSize().expandedTo(QSize(0, 0)));
        }
    // When the root was hidden, this sends it ShowToParent, on which the main window's event
    // filter brings up the page's button group.
    root->show();
}

void MainPageWindow::setTypeFormCount(int count)
{
    m_main.setTypeFormCount(count);
}

QAction *MainPageWindow::restartComputerAction()
{
    return m_main.miRestartComputer;
}

QList<QAction *> MainPageWindow::testParameterActions()
{
    return {m_main.miTestParameter, m_main.miTestParameter2};
}

void MainPageWindow::queryPage(int entry)
{
    m_main.WMQueryPage(entry);
}

void MainPageWindow::setPage(int entry)
{
    m_main.WMSetPage(entry);
}

void MainPageWindow::flashLamps(QWidget *pageRoot, bool visible)
{
    TfrmMain::AlarmFlashSum(pageRoot, visible);
}

// The guard has no flag of its own: it is active exactly while the click timer runs.
bool MainPageWindow::guardActive() const
{
    return m_main.timIntervalClick->isActive();
}

void MainPageWindow::startGuard()
{
    m_main.timIntervalClick->start();
}

void MainPageWindow::restartRepeatQuery(bool start)
{
    // A running timer begins a full interval again, however far it had got.
    m_main.timRepeatQuery->stop();
    if (start)
        m_main.timRepeatQuery->start();
}

bool MainPageWindow::autoRefreshOn() const
{
    return m_main.miOpenQuery->isChecked();
}

int MainPageWindow::autoRefreshIntervalMs() const
{
    return m_main.timRepeatQuery->interval();
}

void MainPageWindow::setSiteHeading(const QString &text)
{
    m_main.setSiteHeading(text);
}

void MainPageWindow::focusRightArea()
{
    // Only a page control gives up the focus: the tree keeps it while the arrow keys walk it.
    QWidget *focus = m_main.focusWidget();
    if (focus && !m_main.pnParam1->isAncestorOf(focus))
        return;
    if (QWidget *w = m_main.findChild<QWidget *>(QStringLiteral("Panel2")))
        w->setFocus();
}

bool MainPageWindow::testPanelShowing() const
{
    // isHidden() asks for the panel's own state, so the answer stays true while the main window
    // itself is hidden.
    return !m_main.pnParam2->isHidden();
}

void MainPageWindow::setSelectedNodeSuffix(const QString &suffix)
{
    const QModelIndex node = m_main.TreeView->currentNode();
    if (IsBoosterNode(node))
        m_main.fleet().setClassSuffix(node, suffix);
}
