// Menus of the main window: the Tools menu, the tree's and the log's pop-up menus, their
// visibility rules and the handlers of this window's own entries.
#include "Controls.h"
#include "Dialogs.h"
#include "PublicU.h"
#include "TfrmMain.h"
#include "TfrmResolve.h"

#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

// Creates the window's menus once, then decides again and again which entries show. buildMenus
// must run first, since it fills the action pointers that the other methods use. arrangeMenus
// applies the session's mode and user to the Tools menu and blanks the tree's pop-up, whose
// entries PopupMenu1Popup picks from the current node just before it opens. PopupMenu2Popup does
// the same for the log from its text and selection. The click handlers at the end work on the log,
// the refresh and flash timers and the change of user.
QAction *TfrmMain::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// Entries that depend on the session start hidden here and wait for arrangeMenus or for a menu to
// open.
void TfrmMain::buildMenus()
{
    // Designed captions; MainWindowTextDisplay puts the English ones in place.
    miTool = menuBar()->addMenu(QStringLiteral("工具"));
    miTool->setObjectName(QStringLiteral("miTool"));
    // The menu and the action that stands for it are two objects. Both carry the name, so a lookup
    // by either type finds it.
    miTool->menuAction()->setObjectName(QStringLiteral("miTool"));

    miTestParameter2 = addItem(miTool, QStringLiteral("miTestParameter2"), QStringLiteral("Test Parameter"));
    miTestParameter2->setVisible(false);
    miRegisterOperate = miTool->addMenu(QStringLiteral("帐户"));
    miRegisterOperate->setObjectName(QStringLiteral("miRegisterOperate"));
    miRegisterOperate->menuAction()->setObjectName(QStringLiteral("miRegisterOperate"));
    // Stays hidden until arrangeMenus finds a visible entry inside it.
    miRegisterOperate->menuAction()->setVisible(false);
    miModifyPassword =
        addItem(miRegisterOperate, QStringLiteral("miModifyPassword"), QStringLiteral("修改用户信息"));
    miEquipmentRecycle = addItem(miTool, QStringLiteral("miEquipmentRecycle"), QStringLiteral("回收站"));
    miEquipmentRecycle->setVisible(false);
    miRepeatQuery = miTool->addMenu(QStringLiteral("自动刷新"));
    miRepeatQuery->setObjectName(QStringLiteral("miRepeatQuery"));
    miRepeatQuery->menuAction()->setObjectName(QStringLiteral("miRepeatQuery"));
    miOpenQuery = addItem(miRepeatQuery, QStringLiteral("miOpenQuery"), QStringLiteral("Open"));
    miOpenQuery->setCheckable(true);
    miIntervalTime = addItem(miRepeatQuery, QStringLiteral("miIntervalTime"), QStringLiteral("60 seconds"));
    // Shown only while miOpenQuery is checked, see miOpenQueryClick.
    miIntervalTime->setVisible(false);
    miAlarmFlash = addItem(miTool, QStringLiteral("miAlarmFlash"), QStringLiteral("告警闪烁"));
    miAlarmFlash->setCheckable(true);
    miRouter = addItem(miTool, QStringLiteral("miRouter"), QStringLiteral("Router Operate"));
    miRouter->setVisible(false);
    miChangeUser = addItem(miTool, QStringLiteral("miChangeUser"), QStringLiteral("Change User"));
    miSetEquipmentProperty =
        addItem(miTool, QStringLiteral("miSetEquipmentProperty"), QStringLiteral("Set Norvane Property"));
    miSetEquipmentProperty->setVisible(false);
    miRestartComputer =
        addItem(miTool, QStringLiteral("miRestartComputer"), QStringLiteral("Restart Server Computer"));
    miRestartComputer->setVisible(false);
    miAlarms = addItem(miTool, QStringLiteral("miAlarms"), QStringLiteral("Alarms"));
    miExit = addItem(miTool, QStringLiteral("miExit"), QStringLiteral("退出"));

    connect(miOpenQuery, &QAction::triggered, this, &TfrmMain::miOpenQueryClick);
    connect(miIntervalTime, &QAction::triggered, this, &TfrmMain::miIntervalTimeClick);
    connect(miAlarmFlash, &QAction::triggered, this, &TfrmMain::miAlarmFlashClick);
    connect(miChangeUser, &QAction::triggered, this, &TfrmMain::miChangeUserClick);
    connect(miExit, &QAction::triggered, this, &TfrmMain::close);

    // The tree's pop-up menu, each entry followed by a separator.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each row holds the address of a member pointer, so the loop below both creates the action
    // and stores it in its member. The order of the rows is the order in the menu.
    const struct {
        QAction **item;
        const char *name;
        const char *caption;
    } treeItems[] = {
        {&miTestParameter, "miTestParameter", "测试参数"},
        {&miAddEquipment, "miAddEquipment", "添加设备"},
        {&miCreateFolder, "miCreateFolder", "创建文件夹"},
        {&miDelFolder, "miDelFolder", "删除文件夹"},
        {&miModifyEquipment, "miModifyEquipment", "修改设备"},
        {&miDelEquipment, "miDelEquipment", "删除设备"},
        {&miRefreshLoad, "miRefreshLoad", "刷新"},
        {&miRssiPosition, "miRssiPosition", "天线调试"},
        {&miReport, "miReport", "月报表"},
        {&miSearchSite, "miSearchSite", "查找设备"},
        {&miEquipmentRecycle2, "miEquipmentRecycle2", "回收站"},
        {&miSuspend, "miSuspend", "暂停用户"},
        {&miReboot, "miReboot", "重启设备"},
        {&miRestoreDefault, "miRestoreDefault", "恢复默认"},
        {&miMoveUp, "miMoveUp", "上移"},
        {&miMoveDown, "miMoveDown", "下移"},
        {&miOutofFolder, "miOutofFolder", "移出文件夹"},
        {&miIntoFolder, "miIntoFolder", "移入文件夹"},
    };
    for (const auto &[item, name, caption] : treeItems) {
        *item = addItem(PopupMenu1, QString::fromLatin1(name), QString::fromUtf8(caption));
        // QMenu collapses neighbouring separators by default, so hidden entries leave no double
        // lines.
        PopupMenu1->addSeparator();
    }
    setControlTag(miMoveUp, 1);
    setControlTag(miMoveDown, 2);
    miSuspend->setCheckable(true);
    miReport->setVisible(false);
    setupHistory(); // the report window, miReport, the recorder and the sampler
    // The rules run before popup(), so the menu opens with its entries already chosen. The
    // position comes in viewport coordinates, as with any scroll area, and is mapped from there.
    connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(TreeView->viewport()->mapToGlobal(pos));
    });
    // The tree's own requests go through the menu entries, so key and menu end in the same
    // handler.
    connect(TreeView, &EquipmentTree::searchRequested, miSearchSite, &QAction::trigger);
    // The node decides which entry is triggered: a booster goes to miDelEquipment, anything else
    // to miDelFolder.
    connect(TreeView, &EquipmentTree::deleteRequested, this, [this](const QModelIndex &node) {
        (IsBoosterNode(node) ? miDelEquipment : miDelFolder)->trigger();
    });
    connect(TreeView, &EquipmentTree::currentNodeChanged, this,
            [this](const QModelIndex &current) { TreeViewChange(current); });

    // The log's pop-up menu.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    miCommResolverPack =
        addItem(PopupMenu2, QStringLiteral("miCommResolverPack"), QStringLiteral("解析协议包"));
    PopupMenu2->addSeparator();
    miCommClearInfo = addItem(PopupMenu2, QStringLiteral("miCommClearInfo"), QStringLiteral("清除信息"));
    connect(miCommResolverPack, &QAction::triggered, this, &TfrmMain::miCommResolverPackClick);
    connect(miCommClearInfo, &QAction::triggered, this, &TfrmMain::miCommClearInfoClick);
    miCommSavePcapng =
        addItem(PopupMenu2, QStringLiteral("miCommSavePcapng"), QStringLiteral("Save as pcapng…"));
    connect(miCommSavePcapng, &QAction::triggered, this, &TfrmMain::miCommSavePcapngClick);
    // As for the tree: choose the entries first, then open at the viewport position.
    connect(mmoCommInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        PopupMenu2->popup(mmoCommInfo->viewport()->mapToGlobal(pos));
    });

    // The equipment windows (the button above the tree triggers miAddEquipment).
    connect(miAddEquipment, &QAction::triggered, this, &TfrmMain::miAddEquipmentClick);
    connect(miSetEquipmentProperty, &QAction::triggered, this, &TfrmMain::miSetEquipmentPropertyClick);
    connect(miRssiPosition, &QAction::triggered, this, &TfrmMain::miRssiPositionClick);
    // Router page window; the hidden entries show while a menu opens in diagnostic mode.
    connect(miRouter, &QAction::triggered, this, &TfrmMain::miRouterClick);
    connect(miTool, &QMenu::aboutToShow, this, &TfrmMain::showDiagnosticEntries);
    // aboutToShow comes out of popup(), after PopupMenu1Popup has run for a right click.
    // Diagnostic entries are therefore added last and are not hidden again by the node's rules.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TfrmMain::showDiagnosticEntries);
}

namespace
{
// Hides each submenu of the menu that has no visible entry left; true when the menu has one.
bool HideEmptySubmenus(QMenu *menu)
{
    bool any = false;
    // Goes through every entry without stopping at the first visible one, because each submenu
    // needs its own visibility set.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // The submenu is settled before its own action is read below. In local mode
        // miModifyPassword is hidden, so miRegisterOperate goes too, while miRepeatQuery stays
        // because miOpenQuery is visible.
        if (QMenu *sub = a->menu())
            a->setVisible(HideEmptySubmenus(sub));
        // isVisible() of an action is its own flag, not whether it is on screen, so this works
        // while the menu is closed.
        any = any || a->isVisible();
    }
    return any;
}
} // namespace

// Can be called again after the session changes: each entry in the table is set to shown or hidden
// outright, so nothing depends on its earlier state.
void TfrmMain::arrangeMenus()
{
    // A remote user who is not the super user.
    const bool ordinary = m_session.RemoteMode && !m_session.SuperUser;
    const std::pair<QAction *, bool> entries[] = {
        // Remote mode has the tree's own "Test Parameter".
        {miTestParameter2, !m_session.RemoteMode && m_session.DictateTest},
        // The super user's accounts are edited on their own tree nodes, bins included.
        {miModifyPassword, ordinary},
        {miEquipmentRecycle, ordinary},
        {miOpenQuery, true},
        {miAlarmFlash, true},
        {miRouter, false},
        {miChangeUser, true},
        {miSetEquipmentProperty, !m_session.RemoteMode},
        // Shown again only by the test panel's hidden double-clicks.
        {miRestartComputer, false},
        {miExit, true},
    };
    for (const auto &[item, visible] : entries)
        item->setVisible(visible);
    // The tree's entries are chosen each time its menu opens.
    for (QAction *a : PopupMenu1->actions())
        if (!a->isSeparator())
            a->setVisible(false);
    // Must follow the loop, since a submenu's visibility comes from its entries. The result is not
    // used: the Tools menu itself stays in the menu bar.
    HideEmptySubmenus(miTool);
}

// Starts from everything hidden and shows what fits the current node and its neighbours. Callers
// run it before the menu is seen.
void TfrmMain::PopupMenu1Popup()
{
    for (QAction *a : {miTestParameter, miAddEquipment, miCreateFolder, miDelFolder, miModifyEquipment,
                       miDelEquipment, miRefreshLoad, miRssiPosition, miEquipmentRecycle2, miSuspend,
                       miReboot, miRestoreDefault, miMoveUp, miMoveDown, miOutofFolder, miIntoFolder})
        a->setVisible(false);
    // Enabling is set on every showing, so an entry greyed for an offline booster is usable again
    // for the next node.
    auto show = [](QAction *a, bool enabled = true) {
        a->setVisible(true);
        a->setEnabled(enabled);
    };

    miSearchSite->setVisible(false);
    // Local mode has no tree of its own: the nodes left from a remote session offer nothing.
    if (!m_session.RemoteMode)
        return;

    const QModelIndex node = TreeView->currentNode();
    const int image = NodeImage(node);
    auto siblingAt = [node](int offset) { return SiblingAt(node, offset).isValid(); };
    // With no current node only adding equipment remains, plus the refresh in diagnostic mode, and
    // neither for the super user.
    if (!node.isValid()) {
        if (!m_session.SuperUser)
            show(miAddEquipment);
        if (m_session.DictateTest && !m_session.SuperUser)
            show(miRefreshLoad);
    } else if (IsBoosterNode(node)) {
        // A booster in alarm counts as online. When offline, the entries that take this flag are
        // still shown but greyed.
        const bool online = image == imgOnline || image == imgAlarm;
        if (m_session.DictateTest)
            show(miTestParameter, online);
        show(miModifyEquipment);
        show(miDelEquipment);
        show(miRssiPosition, online);
        show(miReboot, online);
        show(miRestoreDefault, online);
        if (siblingAt(-1))
            show(miMoveUp);
        // The node right below serves twice: any node there allows a move down, and a folder there
        // also allows a move into it. For example, a first booster directly under a user and
        // followed by a folder gets miMoveDown and miIntoFolder, but neither miMoveUp nor
        // miOutofFolder.
        const QModelIndex next = SiblingAt(node, 1);
        if (next.isValid())
            show(miMoveDown);
        if (IsFolderNode(node.parent()))
            show(miOutofFolder);
        if (IsFolderNode(next))
            show(miIntoFolder);
    } else if (image == imgFolder) {
        // A folder can move among its siblings but is offered no move into or out of a folder.
        show(miAddEquipment);
        show(miDelFolder);
        if (siblingAt(-1))
            show(miMoveUp);
        if (siblingAt(1))
            show(miMoveDown);
    } else if (image == imgUser || image == imgUserSuspended) {
        // A suspended user keeps the bin and the suspend entry but gets no new equipment or
        // folders.
        if (image == imgUser) {
            show(miAddEquipment);
            show(miCreateFolder);
        }
        if (m_session.DictateTest)
            show(miRefreshLoad);
        show(miEquipmentRecycle2);
        show(miSuspend);
        // The mark is taken from the node's image, because the one action serves all users and
        // would otherwise keep the state of the last one.
        miSuspend->setChecked(image == imgUserSuspended);
    }
    // Depends on the tree having nodes, not on the current one, so it is set after all branches.
    // The early return for local mode leaves it hidden.
    miSearchSite->setVisible(TreeView->hasNodes());
    miReport->setVisible(false);
}

void TfrmMain::PopupMenu2Popup()
{
    // The CSV export entry follows this one's visibility, so this line decides for both.
    miCommClearInfo->setVisible(!mmoCommInfo->document()->isEmpty());
    miCommSavePcapng->setVisible(logHasFrames());
    // miCommResolverPackClick works on the selection and needs one.
    miCommResolverPack->setVisible(mmoCommInfo->textCursor().hasSelection());
}

void TfrmMain::miCommResolverPackClick()
{
    QString text = mmoCommInfo->textCursor().selectedText();
    // selectedText() separates lines with the Unicode paragraph separator, which is turned into
    // ordinary line breaks here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text = text.trimmed();
    // A selection of blanks alone passes the menu's check but leaves nothing to resolve.
    if (text.isEmpty())
        return;
    frmResolve->mmoResolvePack->setPlainText(text);
    frmResolve->exec();
}

void TfrmMain::miCommClearInfoClick()
{
    mmoCommInfo->clear();
}

void TfrmMain::miOpenQueryClick()
{
    // The check mark has already changed when triggered arrives, so this reads the new state.
    miIntervalTime->setVisible(miOpenQuery->isChecked());
}

void TfrmMain::miIntervalTimeClick()
{
    QString value;
    // Cancelling the input leaves interval and caption as they were.
    if (!Dialogs::instance().textInput(this, QString(),
                                       QStringLiteral("Please input interval time(seconds):"), value))
        return;
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // Text that is not a whole number is dropped without a message, and so is anything up to 2.
    // "3" is the smallest accepted value and gives 3000 ms.
    if (!ok || seconds <= 2)
        return;
    // Changes only the interval: a stopped timer is not started by it. The caption then shows the
    // value in use.
    timRepeatQuery->setInterval(seconds * 1000);
    miIntervalTime->setText(QString::number(seconds) + QStringLiteral(" seconds"));
}

// Starts or stops the flashing at once and stores the choice as "1" or "0" when a host is present.
void TfrmMain::miAlarmFlashClick()
{
    const bool on = miAlarmFlash->isChecked();
    if (on)
        timAlarmFlash->start();
    else
        timAlarmFlash->stop();
    if (m_host)
        m_host->writeSetting(QStringLiteral("AlarmFlash"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmMain::miChangeUserClick()
{
    if (!Dialogs::instance().confirm(
            this, QStringLiteral("Do you want to quit of the current user and log in again?")))
        return;
    // The page area is hidden too, so the former user's page is not showing when the window
    // returns.
    pnSite->hide();
    hide();
    // Listeners of the signal are told before the host changes the user. Without a host only the
    // signal goes out.
    emit changeUserRequested();
    if (m_host)
        m_host->changeUser();
    // Runs once changeUser has returned, whatever its outcome.
    show();
}
