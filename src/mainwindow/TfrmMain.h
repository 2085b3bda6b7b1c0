#pragma once
// The main window: tree panel, site area with the page area, communication log, menus,
// status bar, the main window's timers, and the server link and device dispatch it owns.
//
// The session layer answers its questions through IMainHost. The equipment, account and page
// windows see it only through their own interfaces (IEquipmentHost, IAccountHost, IPageWindow),
// which small adapters of this layer implement (MainHosts.h).

#include "AlertImageList.h"
#include "EquipmentLists.h"
#include "EquipmentTree.h"
#include "FleetModel.h"
#include "IMainHost.h"
#include "IPageWindow.h"
#include "ISessionWindow.h"
#include "ServerMessages.h"

#include <QColor>
#include <QHash>
#include <QMainWindow>
#include <QMetaType>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QScrollArea;
class QLabel;
class QMenu;
class QSplitter;
class QTextEdit;
class QTimer;
class Catalog;
class ServerLink;
class DeviceDispatch;
class TfrmResolve;
class TfrmAddEquipment;
class TfrmRssiPosition;
class TfrmRouterOperate;
class IAccountHost;
class IEquipmentHost;
class IPageWindow;
class MainAccountHost;
class MainEquipmentHost;
class MainPageWindow;
struct SessionState;

class TfrmMain : public QMainWindow, public ISessionWindow
{
    Q_OBJECT
public:
    // session: the values of the client's session, which the window and its links read and set;
    // catalog: the client's catalog, read by the window and the parts it makes. Both must outlive
    // the window.
    explicit TfrmMain(SessionState &session, const Catalog &catalog, QWidget *parent = nullptr);
    ~TfrmMain() override;

    SessionState &session() { return m_session; }
    const SessionState &session() const { return m_session; }

    // The host answering the main window's questions; nullptr: defaults. Set once, by the
    // object that implements it, and kept while that object lives.
    void setHost(IMainHost *host) override { m_host = host; }
    IMainHost *host() const override { return m_host; }
    // Reads "ServerPort" and "AlarmFlash" (the check mark of "Alarm Status Flashing") through the
    // host; nothing without one.
    void LoadSettings() override;
    // Number of registered device-type pages (lstTypeForm size), given by the pages once loaded.
    void setTypeFormCount(int count) { m_typeFormCount = count; }
    int typeFormCount() const { return m_typeFormCount; }

    // ---- owned objects ----
    // The fleet as the session knows it: tree, on-line states, alarms, acknowledgements.
    FleetModel &fleet() { return *m_fleet; }
    // The alarm register: each booster's last alarm summary, for its tree icon and alarm list.
    AlertImageList &alertImages() { return lstAlertImage; }
    // The equipment tree over the fleet.
    EquipmentTree *treeView() const { return TreeView; }
    ServerLink &serverLink() override;
    DeviceDispatch &deviceDispatch() override;
    // Sends one complete server message ("*" code body "*") over the server link. Tests
    // override it to record the messages instead.
    virtual void SendServerText(const QString &text);
    // The window as the equipment, account and page windows see it.
    IEquipmentHost &equipmentHost();
    IAccountHost &accountHost();
    IPageWindow &pageWindow();

    // Intervals of the main window's timers.
    static constexpr int kRepeatQueryMs = 60000;
    static constexpr int kAlarmFlashMs = 900;
    static constexpr int kIntervalClickRemoteMs = 1500;
    static constexpr int kIntervalClickLocalMs = 300;

    // ---- state ----
    // The equipment lists' records, their texts in one block each.
    FleetList lstUserEquipmentTable;
    FleetList lstAllUserEquipmentTable;
    FleetList lstAllEquipmentRegisterTable;
    int kFolderTag = 0;
    bool CheckRssiPosition = false;

    // ---- routines ----
    void MainWindowTextDisplay();
    // On showing: captions, pages, alarm flash, login, arrangement, tree load.
    void FormShow();
    // Arrangement after the login window closed: tree and menus for the mode, status text, timers,
    // tree load.
    void ArrangeForMode();
    // Every menu entry's visibility for the session starting: from the mode, the super user and
    // diagnostic mode, never from the session before. A submenu with no visible entry is hidden.
    void arrangeMenus();
    void LoadUserTreeView(const QString &userName);
    void LoadAllTreeView();
    void ServerCdsLoadUserEquipment(const QString &body);
    void ServerCdsLoadAllUserEquipment1(const QString &body);
    void ServerCdsLoadAllUserEquipment2(const QString &body);
    void SiteLineState(const QString &body);
    // Consecutive site-state replies of one burst, applied as one: the last state of each
    // booster wins; one that went off line on the way still ends its alarm.
    void SiteLineStates(const QList<QString> &bodies);
    void TreeIconCheckShow(const QString &equipmentCode, const QString &summary);
    void applyAlarmSummary(const QString &equipmentCode, const QString &summary);
    void TreeViewChange(const QModelIndex &node);

    // Communication log (diagnostic mode only). White means the normal alternating colour.
    void CommInfoHint(const QString &text, const QColor &colour = Qt::white) override;
    // The links' form: colour as 0xRRGGBB (a separate name: Qt::white would convert to int).
    void CommInfoHintRgb(const QString &text, int rgb)
    {
        CommInfoHint(text, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    int logLineCount() const;
    void Panel3DblClick();
    void Panel5DblClick();
    // Router page window and diagnostic entries (TfrmMainRouter.cpp). The window (frmRouterOperate)
    // is made the first time it is opened: its browser starts a process of its own.
    void miRouterClick();
    // In diagnostic mode the hidden entries "Router Operate" and "Monthly report" are offered.
    void showDiagnosticEntries();
    void PopupMenu1Popup();
    void PopupMenu2Popup();

public slots:
    // Refresh and apply asked by a page, with the page's registry entry.
    void WMQueryPage(int entry);
    void WMSetPage(int entry);

signals:
    // Each showing, after the pages and the alarm flash, just before the host runs the login
    // window (IMainHost::runLogin).
    void showLoginRequested();
    // Change User, between hiding and showing the main window, before the host hears of it.
    void changeUserRequested();
    // Closing is confirmed, before the host releases the settings; the catalogs are released
    // after both.
    void releaseSettingsRequested();

public:
    // Puts a device page's root panel into the page area (hidden; pages show one at a time) and
    // its action buttons into pnPageButtons, where they show while the page does.
    void addPageRoot(QWidget *root);
    // True while the page area (not the test panel) is showing.
    bool pageAreaShowing() const;
    void setSiteHeading(const QString &text);
    QString siteHeading() const;
    void setStatusText(const QString &text) override;
    QString statusText() const override;

    // Alarm lamp blink walk over a page root (lamps with non-zero tag, red or yellow fill).
    static void AlarmFlashSum(QWidget *container, bool visible);

    // Timer handlers and menu handlers of this window.
    void timRepeatQueryTimer();
    void timAlarmFlashTimer();
    void timIntervalClickTimer();
    void miAlarmFlashClick();
    void miOpenQueryClick();
    void miIntervalTimeClick();
    void miChangeUserClick();
    // The tree's operations and the Tools entries that act on the tree or the server.
    void miCreateFolderClick();
    void ServerCdsCreateFolder(const QString &body);
    void miDelFolderClick();
    void miDelEquipmentClick();
    void miRefreshLoadClick();
    void miSearchSiteClick();
    void miSuspendClick();
    void miRebootClick();
    void miRestoreDefaultClick();
    // up: the previous sibling (miMoveUp, tag 1); otherwise the next one (miMoveDown, tag 2).
    void miMoveUpClick(bool up);
    void miOutofFolderClick();
    void movedNodeSelected(const QModelIndex &node);
    void miIntoFolderClick();
    void miRestartComputerClick();
    void ServerCdsRestartComputer(const QString &body);
    // Updates the selected booster's node after its edit was accepted: node data from the session
    // values, the new name as its text, the site heading.
    void modifiedEquipmentShow();
    void miCommResolverPackClick();
    void miCommClearInfoClick();
    // The log outside the window (TfrmMainLog.cpp): its frames as a capture file, and every
    // log line also in a text file (--log-file; empty path: none).
    void miCommSavePcapngClick();
    bool saveLogAsPcapng(const QString &path, QString *error = nullptr);
    bool logHasFrames() const; // "Save as pcapng…" is offered only then
    static void setCommLogFile(const QString &path);
    // Add-equipment window and antenna tool (TfrmMainEquipmentTools.cpp), made at first use.
    void miAddEquipmentClick();
    void miSetEquipmentPropertyClick();
    void miRssiPositionClick();
    TfrmAddEquipment *addEquipmentWindow();
    TfrmRssiPosition *rssiPositionWindow();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A page's root into the page area, its action buttons into the bar below it.
    void placePageRoot(QWidget *root);
    // The status bar's buttons last in the Tab order, after the pages made later.
    void keepStatusButtonsLast();
    friend class MainAccountHost;
    friend class MainEquipmentHost;
    friend class MainPageWindow;
    MainEquipmentHost *m_equipmentHost = nullptr;
    MainAccountHost *m_accountHost = nullptr;
    MainPageWindow *m_pageWindow = nullptr;

    // ---- controls: other code reaches them through the interfaces above or by object name,
    // which is each member's name ----
    EquipmentTree *TreeView = nullptr;
    QFrame *Panel1 = nullptr; // tree panel
    QFrame *pnAddBooster = nullptr;
    QFrame *pnSite = nullptr;            // site area
    QLabel *pnEquipmenAddress = nullptr; // site heading
    QFrame *Panel3 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *pnParam1 = nullptr;        // page area: device pages put their root panels here
    QScrollArea *sbPageArea = nullptr; // scrolls pnParam1 when a page is larger than the window
    QFrame *pnPageButtons = nullptr;   // the shown page's action buttons, never scrolled away
    QFrame *pnParam2 = nullptr;        // test panel (filled by the pages layer)
    QFrame *pnSendRecHint = nullptr;
    QLabel *lblParameterHint = nullptr;
    QFrame *Panel4 = nullptr; // log pane
    QTextEdit *mmoCommInfo = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter3 = nullptr;
    QMenu *PopupMenu1 = nullptr;        // tree pop-up menu
    QMenu *PopupMenu2 = nullptr;        // log pop-up menu
    QMenu *miTool = nullptr;            // Tools
    QMenu *miRepeatQuery = nullptr;     // Tools > Automatic Refresh
    QMenu *miRegisterOperate = nullptr; // Tools > Accounts
    TfrmResolve *frmResolve = nullptr;

    // Menu entries, each with its member's name as object name. Tools and its submenus:
    QAction *miTestParameter2 = nullptr;
    QAction *miModifyPassword = nullptr;
    QAction *miEquipmentRecycle = nullptr;
    QAction *miOpenQuery = nullptr;
    QAction *miIntervalTime = nullptr;
    QAction *miAlarmFlash = nullptr;
    QAction *miRouter = nullptr;
    QAction *miChangeUser = nullptr;
    QAction *miSetEquipmentProperty = nullptr;
    QAction *miRestartComputer = nullptr;
    QAction *miExit = nullptr;
    // The tree's pop-up menu:
    QAction *miTestParameter = nullptr;
    QAction *miAddEquipment = nullptr;
    QAction *miCreateFolder = nullptr;
    QAction *miDelFolder = nullptr;
    QAction *miModifyEquipment = nullptr;
    QAction *miDelEquipment = nullptr;
    QAction *miRefreshLoad = nullptr;
    QAction *miRssiPosition = nullptr;
    QAction *miReport = nullptr;
    QAction *miSearchSite = nullptr;
    QAction *miEquipmentRecycle2 = nullptr;
    QAction *miSuspend = nullptr;
    QAction *miReboot = nullptr;
    QAction *miRestoreDefault = nullptr;
    QAction *miMoveUp = nullptr;
    QAction *miMoveDown = nullptr;
    QAction *miOutofFolder = nullptr;
    QAction *miIntoFolder = nullptr;
    // The log's pop-up menu:
    QAction *miCommResolverPack = nullptr;
    QAction *miCommClearInfo = nullptr;
    QAction *miCommSavePcapng = nullptr;

    // Timers of the main window (disabled at creation).
    QTimer *timRepeatQuery = nullptr;   // 60000 ms, operator-settable
    QTimer *timAlarmFlash = nullptr;    // 900 ms
    QTimer *timIntervalClick = nullptr; // click guard: 1500 ms remote, 300 ms local

    AlertImageList lstAlertImage;
    // Windows made at first use, and the entries of the alarm list, the keys and the help menu.
    TfrmRouterOperate *frmRouterOperate = nullptr;
    class TfrmReport *frmReport = nullptr;
    QAction *miAlarms = nullptr;              // Tools > Alarms
    class QLineEdit *edtTreeFilter = nullptr; // above the tree, Ctrl+Shift+F, Esc clears
    QAction *miRefreshPage = nullptr;         // Tools > Refresh Page, F5
    QAction *miApplyPage = nullptr;           // Tools > Apply Page, Ctrl+S
    QAction *miDiagnosticMode = nullptr;      // Tools > Diagnostic Mode, Ctrl+Shift+D
    QAction *miKeyboardShortcuts = nullptr;   // Help > Keyboard Shortcuts, F1
    class ShortcutsWindow *frmKeyboardShortcuts = nullptr;

    // The tree's selection and open folders and accounts, by path of node texts (boosters by
    // their code), to be put back after the tree is rebuilt.
    struct TreeViewState {
        QString selectedCode;   // a booster: its code, and the path of its parent
        QString selectedPath;   // the selected node (a folder or account), or the booster's parent
        QSet<QString> expanded; // open folders and accounts
    };
    TreeViewState treeViewState() const;
    // The boosters of the codes shown off line until the next site states, as nodes just made
    // are; their alarms kept.
    void showFleetOffline(const QStringList &codes);
    void restoreTreeViewState(const TreeViewState &state);
    // The link to the server: dropped, automatic re-login accepted, a reply worked off.
    void linkDropped();
    void linkReLoggedIn();
    void linkReplyDispatched(const QString &code, const QString &payload);

    void buildLayout();
    void buildMenus();
    void connectOperations();
    // Sends a composed request; a refused one shows its error instead. True when sent.
    bool sendOrRefuse(const ServerMessages::Message &m, const QString &failureText = {});
    void registerReplyHandlers();
    void updatePageButtons();
    static QAction *addItem(QMenu *menu, const QString &name, const QString &caption);

    // The scope of the session starting (server and account, or the local port).
    void startFleetSession();
    // Entries the register made afresh take the alarms the fleet still knows of.
    bool seedRegisterFromFleet();
    SessionState &m_session;
    const Catalog &m_catalog;
    FleetModel *m_fleet = nullptr;
    std::unique_ptr<ServerLink> m_link;
    std::unique_ptr<DeviceDispatch> m_dispatch;
    IMainHost *m_host = nullptr;
    int m_typeFormCount = 0;
    QHash<QWidget *, QWidget *> m_pageButtons; // page root -> its group in pnPageButtons
    QLabel *m_status = nullptr;
    bool m_flashPhase = false;
    bool m_pagesLoaded = false;
    int m_createFolderTag = 0;
    // From a drop until the re-login: the status text to bring back afterwards.
    bool m_linkDown = false;
    QString m_statusBeforeDrop;
    // From the re-login until its tree reload is built.
    bool m_restoreTree = false;
    TreeViewState m_treeBeforeReload;

    // ---- history and the monthly report (TfrmMainReport.cpp) ----
public:
    // Recorder, sampler and the report's reading connection; nullptr until the first session.
    class HistoryHub *history() const { return m_history; }
    void miReportClick();

private:
    void setupHistory();
    void historySessionStarted();
    bool reportOffered() const;
    class HistoryHub *m_history = nullptr;

    // ---- alarm list, status counters, tray, tree filter (TfrmMainAlarms.cpp) ----
public:
    class AlarmHub *alarms() const { return m_alarms; }
    void miAlarmsClick();
    // Shows the booster in the tree (clearing a filter that hides it) and selects it.
    bool selectBoosterNode(const QString &code);

private:
    void setupAlarms();
    class AlarmHub *m_alarms = nullptr;

    // ---- keys: page refresh and apply, diagnostic mode, shortcuts window (TfrmMainKeyboard.cpp) ----
public:
    // The shown page's button of that name (btnQuery2, btnSet2); nullptr when no page shows.
    class QPushButton *shownPageButton(const QString &name) const;

private:
    void setupKeyboard();
    bool clickShownPageButton(const QString &name);
};
