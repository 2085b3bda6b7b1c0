/*
 * Builds the main window and runs its sessions. Server replies arrive at the link, which calls the
 * handlers registered by reply code; the tree view shows the fleet model. Each show that the
 * program itself causes runs a login and then arranges the window for remote or local mode from
 * the shared session state. A dropped link sets m_linkDown; the new login clears it and keeps the
 * tree's open and selected nodes until the reloaded tree has arrived. The order of construction
 * matters, as later steps use objects made by earlier ones.
 */
#include "TfrmMain.h"

#include "AlarmHub.h"
#include "Catalog.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "Dialogs.h"
#include "MainHosts.h"
#include "MainWindowLog.h"
#include "NarrowControls.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "SettingsInteger.h"
#include "TfrmResolve.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
const QString kProductTitle = QStringLiteral("Norvane Remote Monitoring and Control System");
constexpr int kTreePanelRemote = 167;
constexpr int kTreePanelLocal = 5;

// The object names serve for look-up too: MainPageWindow::focusRightArea() finds Panel2 by its
// name.
QFrame *newPanel(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

// A soft gradient standing in for the designed background pictures.
QPixmap backgroundPicture(const QColor &top, const QColor &bottom)
{
    // Tall enough that the tile never repeats inside a window.
    QPixmap pm(16, 2048);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 2048);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    return pm;
}

// The brush tiles the pixmap. At 16 pixels wide it repeats sideways without a seam, because the
// gradient runs only from top to bottom. Autofill makes the widget paint the brush itself.
void setBackground(QWidget *w, const QPixmap &pm)
{
    QPalette pal = w->palette();
    pal.setBrush(QPalette::Window, QBrush(pm));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}
} // namespace

TfrmMain::TfrmMain(SessionState &session, const Catalog &catalog, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Talvex网管客户端"));
    m_session.MaxPackageLen = 500;
    m_session.OperateEquipmentType = QStringLiteral("00");

    auto newTimer = [this](const QString &name, int ms) {
        auto *t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(ms);
        return t;
    };
    timRepeatQuery = newTimer(QStringLiteral("timRepeatQuery"), kRepeatQueryMs);
    timAlarmFlash = newTimer(QStringLiteral("timAlarmFlash"), kAlarmFlashMs);
    timIntervalClick = newTimer(QStringLiteral("timIntervalClick"), kIntervalClickRemoteMs);
    connect(timRepeatQuery, &QTimer::timeout, this, &TfrmMain::timRepeatQueryTimer);
    connect(timAlarmFlash, &QTimer::timeout, this, &TfrmMain::timAlarmFlashTimer);
    connect(timIntervalClick, &QTimer::timeout, this, &TfrmMain::timIntervalClickTimer);

    // The model must exist before buildLayout(), which dereferences m_fleet to construct the tree
    // view.
    m_fleet = new FleetModel(this);
    buildLayout();
    buildMenus();
    frmResolve = new TfrmResolve(m_session, m_catalog, this);

    m_link = std::make_unique<ServerLink>(m_session);
    m_dispatch = std::make_unique<DeviceDispatch>(m_session, m_catalog);
    connect(m_link.get(), &ServerLink::logLine, this, &TfrmMain::CommInfoHintRgb);
    // The reconnect tick found the link lost: the tree off line, query/set of the pages and the
    // test panel disabled, no repeated query.
    connect(m_link.get(), &ServerLink::connectionLost, this, [this] {
        // All codes are passed, as showFleetOffline() skips boosters that are off line already.
        // m_pageWindow is still unset when this lambda is connected; the member is read only when
        // the signal comes.
        showFleetOffline(m_fleet->codes());
        emit m_pageWindow->showOffline();
        timRepeatQuery->stop();
    });
    m_dispatch->attachTo(*m_link, false);
    connect(m_dispatch.get(), &DeviceDispatch::serverTextReady, this, &TfrmMain::SendServerText);
    connect(m_dispatch.get(), &DeviceDispatch::logLine, this, &TfrmMain::CommInfoHintRgb);
    connect(m_dispatch.get(), &DeviceDispatch::alarmSummary, this, &TfrmMain::TreeIconCheckShow);
    // The last piece of a set: the click guard ends and the showing page (not the test panel)
    // is read again.
    connect(m_dispatch.get(), &DeviceDispatch::lastSetAnswered, this, [this] {
        // Stopped before the refresh is requested, so that a page asking guardActive() during the
        // refresh is told false.
        timIntervalClick->stop();
        if (pageAreaShowing())
            emit m_pageWindow->refreshShowingPageRequested();
    });
    connect(m_link.get(), &ServerLink::connectionDropped, this, &TfrmMain::linkDropped);
    connect(m_link.get(), &ServerLink::reLoggedIn, this, &TfrmMain::linkReLoggedIn);
    // The reason replaces only the text set by linkDropped(). The one saved in m_statusBeforeDrop
    // is not touched, so linkReLoggedIn() still brings it back.
    connect(m_link.get(), &ServerLink::reconnectDelayed, this, [this](const QString &why) {
        if (m_session.RemoteMode && m_linkDown)
            setStatusText(why);
    });
    connect(m_link.get(), &ServerLink::replyDispatched, this, &TfrmMain::linkReplyDispatched);
    // With both flags cleared, linkReLoggedIn() and linkReplyDispatched() return early, so status
    // text and tree state of the old session cannot turn up in the new one.
    connect(m_link.get(), &ServerLink::connected, this, [this](bool reconnection) {
        // A connection made for a login starts a session of its own.
        if (!reconnection)
            m_linkDown = m_restoreTree = false;
    });
    // The adapters first: the page signals are emitted on the page window's.
    m_equipmentHost = new MainEquipmentHost(*this);
    m_accountHost = new MainAccountHost(*this);
    m_pageWindow = new MainPageWindow(*this);
    registerReplyHandlers();
    connectOperations();
    setupAlarms(); // alarm list, counters, tray and tree filter over the link and the tree
    setupKeyboard();

    // The size it keeps where no window manager maximizes it, never larger than the screen.
    QSize size(1280, 800);
    // boundedTo() limits width and height separately: an available area of 1920 by 760 gives 1280
    // by 760. Without a primary screen the full size stands.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    setWindowState(Qt::WindowMaximized);
}

// The body runs before the members are destroyed, so the host can still reach serverLink() and
// deviceDispatch() from mainWindowGone().
TfrmMain::~TfrmMain()
{
    if (m_host)
        m_host->mainWindowGone();
}

ServerLink &TfrmMain::serverLink()
{
    return *m_link;
}
DeviceDispatch &TfrmMain::deviceDispatch()
{
    return *m_dispatch;
}

void TfrmMain::SendServerText(const QString &text)
{
    m_link->SendText(text);
}

IEquipmentHost &TfrmMain::equipmentHost()
{
    return *m_equipmentHost;
}
IAccountHost &TfrmMain::accountHost()
{
    return *m_accountHost;
}
IPageWindow &TfrmMain::pageWindow()
{
    return *m_pageWindow;
}

void TfrmMain::linkDropped()
{
    // Answers cached before a drop may be long out of date by the time the link is back.
    m_dispatch->lstHistoryQueryPack.clear();
    // In local mode only the cached answers are dropped; the flag and the saved status text belong
    // to remote sessions.
    if (!m_session.RemoteMode)
        return;
    // A refresh now would only empty the page: nothing can answer it.
    timRepeatQuery->stop();
    const QString disconnected = QStringLiteral("Disconnected \u2014 reconnecting");
    // A drop of a reconnection that had not logged in yet keeps the text from before the first.
    if (!m_linkDown)
        m_statusBeforeDrop = statusText();
    m_linkDown = true;
    setStatusText(disconnected);
}

// Undoes linkDropped() and announces the session again through startFleetSession(). The tree state
// has to be taken here, while the old nodes still stand, because the reply that replaces them is
// handled later and reported to linkReplyDispatched().
void TfrmMain::linkReLoggedIn()
{
    if (!m_linkDown)
        return;
    m_linkDown = false;
    setStatusText(m_statusBeforeDrop);
    startFleetSession();
    // The reload just asked for replaces the tree; what the operator had open comes back.
    m_treeBeforeReload = treeViewState();
    m_restoreTree = true;
}

void TfrmMain::linkReplyDispatched(const QString &code, const QString &payload)
{
    // Reply 15 comes in two kinds. A payload beginning with "01" does not count as a built tree;
    // only "02" does, and restoring any earlier would work on nodes about to be replaced.
    const bool treeBuilt = code == QLatin1String("10") ||
                           (code == QLatin1String("15") && payload.startsWith(QLatin1String("02")));
    if (!m_restoreTree || !treeBuilt)
        return;
    // Cleared so that one reload is restored once; a later reply of the same code leaves the tree
    // as the operator has arranged it.
    m_restoreTree = false;
    restoreTreeViewState(m_treeBeforeReload);
}

namespace
{
// The texts from the top level down to the node; a unit separator never occurs in a name.
QString NodePath(QModelIndex node)
{
    // A folder Hill inside a folder North gives "North" and "Hill" joined by the separator.
    // Siblings of the same name share one path, so restoring treats them alike.
    QStringList texts;
    for (; node.isValid(); node = node.parent())
        texts.prepend(NodeText(node));
    return texts.join(QChar(0x1F));
}

// Every folder and account of the fleet, parents before their children.
template <typename F>
void ForEachGroup(const QAbstractItemModel &model, const QModelIndex &parent, F &&f)
{
    // The row count is read once per level, so f may expand or collapse a node but must not add or
    // remove rows. Boosters are skipped together with anything below them.
    for (int r = 0, n = model.rowCount(parent); r < n; ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        if (IsBoosterNode(i))
            continue;
        f(i);
        ForEachGroup(model, i, f);
    }
}
} // namespace

// With A online and in alarm, B online and C already off line, the list for applySiteStates()
// holds A and B, and only A is saved for restoreStanding(). Codes the model does not know are
// skipped.
void TfrmMain::showFleetOffline(const QStringList &codes)
{
    // An alarm stays, unconfirmed, as an earlier session's alarm would: the next answer confirms
    // or clears it, and the next site state shows it again.
    QList<FleetModel::SiteState> offline;
    QList<FleetBooster> alarmed;
    for (const QString &code : codes) {
        const FleetBooster *b = m_fleet->booster(code);
        if (!b || !b->online)
            continue;
        offline.append({code, {}, false});
        // Saved as a copy, because applySiteStates() works on the model's own records, to which
        // the pointer leads. The copies are put back last, after the off-line states have been
        // applied.
        if (b->inAlarm())
            alarmed << *b;
    }
    if (offline.isEmpty())
        return;
    if (!alarmed.isEmpty())
        m_fleet->markUnconfirmed();
    m_fleet->applySiteStates(offline);
    for (const FleetBooster &b : std::as_const(alarmed))
        m_fleet->restoreStanding(b);
}

TfrmMain::TreeViewState TfrmMain::treeViewState() const
{
    TreeViewState state;
    ForEachGroup(*m_fleet, {}, [&](const QModelIndex &i) {
        if (TreeView->isNodeExpanded(i))
            state.expanded.insert(NodePath(i));
    });
    if (const QModelIndex node = TreeView->currentNode(); node.isValid()) {
        // A booster is remembered by its code and the path of its parent, a folder or account by
        // its own path with an empty code. The empty code later tells restoreTreeViewState() which
        // of the two searches to make.
        state.selectedCode = NodeCode(node);
        state.selectedPath = NodePath(state.selectedCode.isEmpty() ? node : node.parent());
    }
    return state;
}

void TfrmMain::restoreTreeViewState(const TreeViewState &state)
{
    QModelIndex select;
    ForEachGroup(*m_fleet, {}, [&](const QModelIndex &i) {
        const QString path = NodePath(i);
        // Groups missing from the saved set are collapsed, so a folder that is new since the drop
        // comes back closed.
        TreeView->setNodeExpanded(i, state.expanded.contains(path));
        if (state.selectedCode.isEmpty() && !select.isValid() && !state.selectedPath.isEmpty() &&
            path == state.selectedPath)
            select = i;
    });
    // If several nodes carry the code, the first is taken for the time being and a later one
    // replaces it only when its parent has the saved path. A code no longer in the fleet leaves
    // the selection alone.
    if (!state.selectedCode.isEmpty()) {
        // The booster where it was, or where it has been moved to.
        for (const QModelIndex &n : m_fleet->indexesOfCode(state.selectedCode))
            if (!select.isValid() || NodePath(n.parent()) == state.selectedPath)
                select = n;
    }
    if (select.isValid() && select != TreeView->currentNode())
        TreeView->setCurrentNode(select);
}

void TfrmMain::buildLayout()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    // Left: the tree under its button bar.
    Panel1 = newPanel(Splitter1, QStringLiteral("Panel1"));
    // The minimum is the local-mode width, so that ArrangeForMode() can shrink the panel to 5
    // pixels; the splitter would stop at a larger minimum.
    Panel1->setMinimumWidth(kTreePanelLocal);
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    pnAddBooster = newPanel(Panel1, QStringLiteral("pnAddBooster"));
    auto *bar = new QHBoxLayout(pnAddBooster);
    bar->setContentsMargins(2, 2, 2, 2);
    // Icons alone, their texts as tool tips, where the panel is too narrow for the texts.
    auto *btnAddBooster = new NarrowButton(EquipmentTree::images().value(imgOnline),
                                           QStringLiteral("Add Booster"), pnAddBooster);
    btnAddBooster->setObjectName(QStringLiteral("btnAddBooster"));
    auto *btnCreateFolder = new NarrowButton(EquipmentTree::images().value(imgFolder),
                                             QStringLiteral("Create Folder"), pnAddBooster);
    btnCreateFolder->setObjectName(QStringLiteral("btnCreateFolder"));
    setControlTag(btnCreateFolder, 1);
    bar->setSpacing(2);
    for (QPushButton *b : {btnAddBooster, btnCreateFolder}) {
        // Both fit the 167-pixel tree panel.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; }"));
        // Ignored lets the layout size the buttons without regard to their size hints, so a long
        // text cannot force the narrow panel wider.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QFont small = b->font();
        small.setPointSizeF(small.pointSizeF() * 0.88);
        b->setFont(small);
        b->setToolTip(b->text());
        bar->addWidget(b);
    }
    TreeView = new EquipmentTree(*m_fleet, Panel1);
    TreeView->setAccessibleName(QStringLiteral("Equipment tree"));
    left->addWidget(pnAddBooster);
    left->addWidget(TreeView, 1);
    // The lambda reads the action at the click. buildMenus() runs only after this method, so there
    // is no action to connect to yet.
    connect(btnAddBooster, &QPushButton::clicked, this, [this] { miAddEquipment->trigger(); });
    connect(btnCreateFolder, &QPushButton::clicked, this, [this, btnCreateFolder] {
        // Carries the button's tag, 1, to the handler of the shared action for the length of
        // trigger(). It returns to 0 at once, so the same action started elsewhere finds 0.
        m_createFolderTag = controlTag(btnCreateFolder);
        miCreateFolder->trigger();
        m_createFolderTag = 0;
    });

    // Right: background picture with the site area over it, the log pane below.
    auto *Panel2 = newPanel(Splitter1, QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    Splitter3 = new QSplitter(Qt::Vertical, Panel2);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    right->addWidget(Splitter3);

    auto *Image1 = newPanel(Splitter3, QStringLiteral("Image1"));
    setBackground(Image1, backgroundPicture(QColor(226, 234, 244), QColor(186, 202, 224)));
    auto *imageLayout = new QVBoxLayout(Image1);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    pnSite = newPanel(Image1, QStringLiteral("pnSite"));
    imageLayout->addWidget(pnSite);
    auto *site = new QVBoxLayout(pnSite);
    site->setContentsMargins(0, 0, 0, 0);
    site->setSpacing(0);

    pnEquipmenAddress = new ElidedLabel(pnSite);
    pnEquipmenAddress->setObjectName(QStringLiteral("pnEquipmenAddress"));
    pnEquipmenAddress->setFixedHeight(32);
    pnEquipmenAddress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnEquipmenAddress->setFrameShape(QFrame::StyledPanel);
    pnEquipmenAddress->setIndent(14);
    QFont headingFont = pnEquipmenAddress->font();
    headingFont.setBold(true);
    pnEquipmenAddress->setFont(headingFont);
    auto *heading = new QHBoxLayout(pnEquipmenAddress);
    heading->setContentsMargins(0, 0, 0, 0);
    Panel3 = newPanel(pnEquipmenAddress, QStringLiteral("Panel3"));
    Panel3->setFixedWidth(11);
    Panel5 = newPanel(pnEquipmenAddress, QStringLiteral("Panel5"));
    Panel5->setFixedWidth(13);
    heading->addWidget(Panel3);
    heading->addStretch();
    heading->addWidget(Panel5);
    // The two narrow panels at the ends of the heading have no handlers of their own. Their double
    // clicks arrive in eventFilter(): the left one toggles the log pane, the right one shows the
    // program's file path.
    Panel3->installEventFilter(this);
    Panel5->installEventFilter(this);
    site->addWidget(pnEquipmenAddress);

    // Pages wider or taller than the window scroll instead of being cut off.
    sbPageArea = new QScrollArea(pnSite);
    sbPageArea->setObjectName(QStringLiteral("sbPageArea"));
    sbPageArea->setFrameShape(QFrame::NoFrame);
    sbPageArea->setWidgetResizable(true);
    sbPageArea->setFocusPolicy(Qt::NoFocus); // scrolls to the focused box by itself
    pnParam1 = newPanel(pnSite, QStringLiteral("pnParam1"));
    setBackground(pnParam1, backgroundPicture(QColor(246, 248, 251), QColor(222, 229, 238)));
    auto *pages = new QStackedLayout(pnParam1);
    // With StackAll the stack does not hide the page it leaves; which pages are visible is decided
    // by hiding and showing the roots themselves.
    pages->setStackingMode(QStackedLayout::StackAll);
    sbPageArea->setWidget(pnParam1);
    pnParam1->installEventFilter(this);
    site->addWidget(sbPageArea, 1);
    // The shown page's action buttons, outside the scrolled area (see addPageRoot).
    pnPageButtons = newPanel(pnSite, QStringLiteral("pnPageButtons"));
    pnPageButtons->setFrameShape(QFrame::StyledPanel);
    auto *buttons = new QHBoxLayout(pnPageButtons);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->setSpacing(8);
    buttons->addStretch();
    pnPageButtons->hide();
    site->addWidget(pnPageButtons);
    pnParam2 = newPanel(pnSite, QStringLiteral("pnParam2"));
    pnParam2->hide();
    site->addWidget(pnParam2, 1);

    pnSendRecHint = newPanel(pnSite, QStringLiteral("pnSendRecHint"));
    auto *hint = new QHBoxLayout(pnSendRecHint);
    hint->setContentsMargins(6, 0, 6, 0);
    lblParameterHint = new QLabel(pnSendRecHint);
    lblParameterHint->setObjectName(QStringLiteral("lblParameterHint"));
    QPalette red = lblParameterHint->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblParameterHint->setPalette(red);
    hint->addWidget(lblParameterHint);
    pnSendRecHint->setFixedHeight(22);
    pnSendRecHint->hide();
    site->addWidget(pnSendRecHint);
    pnSite->hide();

    Panel4 = newPanel(Splitter3, QStringLiteral("Panel4"));
    auto *logLayout = new QVBoxLayout(Panel4);
    logLayout->setContentsMargins(0, 0, 0, 0);
    mmoCommInfo = new QTextEdit(Panel4);
    mmoCommInfo->setObjectName(QStringLiteral("mmoCommInfo"));
    mmoCommInfo->setAccessibleName(QStringLiteral("Communication log"));
    mmoCommInfo->setReadOnly(true);
    mmoCommInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoCommInfo->setLineWrapMode(QTextEdit::NoWrap);
    mmoCommInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    logLayout->addWidget(mmoCommInfo);
    Splitter3->setStretchFactor(0, 3);
    Splitter3->setStretchFactor(1, 1);
    Panel4->hide();
    // Handle 1 is the divider between the site area and the log pane. It is hidden and shown
    // together with Panel4, see Panel3DblClick().
    Splitter3->handle(1)->hide();

    // With factors 0 and 1 the right side takes up a change of the window's width while the tree
    // panel keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kTreePanelRemote, 800});

    m_status = new ElidedLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(m_status, 1);
}

void TfrmMain::addPageRoot(QWidget *root)
{
    if (!root)
        return;
    placePageRoot(root);
    keepStatusButtonsLast();
}

void TfrmMain::keepStatusButtonsLast()
{
    // Pages join the window after the status bar was made; Tab should reach the counters as
    // they are seen, after the page.
    const QList<QToolButton *> buttons = statusBar()->findChildren<QToolButton *>();
    QWidget *tail = nullptr;
    // The focus chain is a ring, so the walk ends when it is back at this window. The tail is then
    // the last widget of this window that Tab can reach and that is not a status bar button.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->window() == this && (w->focusPolicy() & Qt::TabFocus) &&
            !buttons.contains(qobject_cast<QToolButton *>(w)))
            tail = w; // the toolkit orders only controls that take the focus
    for (QToolButton *b : buttons) {
        if (!tail)
            break;
        // The tail moves along with each button: after a page control P, buttons A and B end up in
        // the order P, A, B. Run again for a newer page, this puts them behind that page's
        // controls.
        QWidget::setTabOrder(tail, b);
        tail = b;
    }
}

void TfrmMain::placePageRoot(QWidget *root)
{
    root->hide();
    if (root->parentWidget() != pnParam1)
        static_cast<QStackedLayout *>(pnParam1->layout())->addWidget(root);
    // Hidden a second time because the first page added to an empty stack becomes its current
    // widget, which shows it.
    root->hide();
    // The map also marks pages already dealt with: adding the same root again hides it but makes
    // no second button group.
    if (m_pageButtons.contains(root))
        return;
    QList<QWidget *> moving;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (isPageBarButton(w))
            moving.append(w);
    if (moving.isEmpty())
        return;
    // One group per page: it follows the page's visibility, while each button keeps its own.
    auto *group = new QWidget(pnPageButtons);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QSet<QWidget *> emptied;
    for (QWidget *b : moving) {
        // Parent and hidden state must be read before the move. Afterwards parentWidget() is the
        // group, and changing the parent hides a widget, so the page's own choice would be lost.
        QWidget *from = b->parentWidget();
        const bool hidden = b->isHidden();
        // The width the button had on its page becomes its minimum, so the row cannot squeeze it
        // narrower.
        b->setMinimumWidth(b->width());
        row->addWidget(b); // reparents
        b->setHidden(hidden);
        emptied.insert(from);
    }
    // A bar that held nothing but these buttons would stay behind as an empty strip.
    for (QWidget *from : emptied) {
        if (from == root)
            continue;
        // Hidden child widgets still count as content, since a page may show them later. Layouts,
        // other plain objects and separate windows do not count.
        bool empty = true;
        for (QObject *o : from->children())
            if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow())
                empty = false;
        if (empty)
            from->hide();
    }
    auto *layout = static_cast<QHBoxLayout *>(pnPageButtons->layout());
    // The last item is the stretch added in buildLayout(). With one group present count() is 2, so
    // the new group goes to index 1, between that group and the stretch, and the buttons stay on
    // the left.
    layout->insertWidget(layout->count() - 1, group);
    group->hide();
    m_pageButtons.insert(root, group);
    // From here on eventFilter() shows and hides the group together with its page.
    root->installEventFilter(this);
}

void TfrmMain::updatePageButtons()
{
    bool any = false;
    // isVisible() would not do here: inside a hidden panel no group is visible, so the panel could
    // never come back. isHidden() gives each group's own state.
    for (QWidget *group : std::as_const(m_pageButtons))
        any = any || !group->isHidden();
    pnPageButtons->setVisible(any && !pnParam1->isHidden());
}

bool TfrmMain::pageAreaShowing() const
{
    return !pnParam1->isHidden();
}

void TfrmMain::setSiteHeading(const QString &text)
{
    pnEquipmenAddress->setText(text);
    // In local mode the heading names the booster just identified, which the counters show.
    if (!m_session.RemoteMode && m_alarms)
        m_alarms->updateCounters();
}

QString TfrmMain::siteHeading() const
{
    return pnEquipmenAddress->text();
}

void TfrmMain::setStatusText(const QString &text)
{
    m_status->setText(text);
}

QString TfrmMain::statusText() const
{
    return m_status->text();
}

void TfrmMain::registerReplyHandlers()
{
    // The codes are written in hexadecimal so that their digits match the reply's text: 0x10 here
    // is the "10" that linkReplyDispatched() compares.
    m_link->registerHandler(0x10, [this](const QString &body) { ServerCdsLoadUserEquipment(body); });
    // Small site-state replies of one slice are applied together; a large one alone.
    m_link->registerBatchHandler(
        0x12, [this](const QList<QString> &bodies) { SiteLineStates(bodies); },
        EquipmentTree::offThreadChars);
    m_link->registerHandler(0x07, [this](const QString &body) { ServerCdsCreateFolder(body); });
    m_link->registerHandler(0x50, [this](const QString &body) { ServerCdsRestartComputer(body); });
    m_link->registerHandler(0x15, [this](const QString &body) {
        const QStringView selector = QStringView(body).left(2);
        if (selector != u"01" && selector != u"02") {
            qCWarning(lcMainWindow).noquote()
                << "reply 15 dropped:" << ServerMessages::ParseAllListsReply(body).error;
            return;
        }
        // The list as ParseAllListsReply cuts it, but sharing the reply's storage instead of a
        // copy of about 10 million characters (it copies only a reply that ends in blanks).
        const QStringView list = QStringView(body).mid(2).trimmed();
        QString rest;
        // Sharing works only when the list reaches the end of the reply, since then it ends at the
        // same terminating null. For "02ABC" the list starts at 2 and has 3 characters, and 2 + 3
        // is the full length 5. An empty list or one followed by blanks takes the copying branch.
        if (!list.isEmpty() && list.data() + list.size() == body.constData() + body.size()) {
            // This pointer holds its own reference to the storage, so rest stays valid without
            // body. For "02ABC" the start moves on by 2 and the size becomes 3; no character is
            // copied.
            QString::DataPointer shared = body.data_ptr();
            shared.ptr += list.data() - body.constData();
            shared.size = list.size();
            rest = QString(std::move(shared));
        } else {
            rest = ServerMessages::ParseAllListsReply(body)->rest;
        }
        if (selector == u"01")
            ServerCdsLoadAllUserEquipment1(rest);
        else
            ServerCdsLoadAllUserEquipment2(rest);
    });
}

void TfrmMain::LoadSettings()
{
    if (!m_host)
        return;
    // Two defaults for two cases: the text "5212" is returned by a host that lacks the key, and
    // value_or() covers a stored text that does not parse as an integer.
    m_session.ServerPort =
        parseSettingsInteger(m_host->readSetting(QStringLiteral("ServerPort"), QStringLiteral("5212")))
            .value_or(5212);
    // Any number except 0 switches the flashing on; FormShow() starts the timer when the action is
    // checked.
    const int flash =
        parseSettingsInteger(m_host->readSetting(QStringLiteral("AlarmFlash"), QStringLiteral("0")))
            .value_or(0);
    miAlarmFlash->setChecked(flash != 0);
}

void TfrmMain::MainWindowTextDisplay()
{
    m_session.ApplicationTitle = kProductTitle;
    setWindowTitle(kProductTitle + QLatin1Char('(') + m_session.SoftWareVerNumber + QLatin1Char(')'));
    // The actions are used without a null check, so buildMenus() must have made every one of them.
    // The two test panel buttons below are looked up by name and skipped when absent.
    const std::pair<QAction *, const char *> captions[] = {
        {miTool->menuAction(), "Tools"},
        {miEquipmentRecycle, "Booster Recycle Bin"},
        {miEquipmentRecycle2, "Booster Recycle Bin"},
        {miTestParameter, "Test Parameter"},
        {miSearchSite, "Search Booster"},
        {miCommResolverPack, "Agreements Analyzing"},
        {miCommClearInfo, "Clear Information"},
        {miRegisterOperate->menuAction(), "Accounts"},
        {miModifyPassword, "Modify User Information"},
        {miAddEquipment, "Add Booster"},
        {miCreateFolder, "Create Folder"},
        {miDelFolder, "Delete Folder"},
        {miModifyEquipment, "Edit Booster Info"},
        {miDelEquipment, "Delete Booster"},
        {miRefreshLoad, "Refresh"},
        {miRepeatQuery->menuAction(), "Automatic Refresh"},
        {miRssiPosition, "Antenna Position Debug"},
        {miSuspend, "Suspend User"},
        {miReboot, "Reboot Norvane"},
        {miRestoreDefault, "Restore Default Settings"},
        {miMoveUp, "Move Up"},
        {miMoveDown, "Move Down"},
        {miOutofFolder, "Move out of Folder"},
        {miIntoFolder, "Move into Folder"},
        {miAlarmFlash, "Alarm Status Flashing"},
        {miReport, "Monthly report"},
        {miExit, "Exit"},
    };
    for (const auto &[item, caption] : captions)
        item->setText(QString::fromLatin1(caption));
    if (auto *b = pnParam2->findChild<QAbstractButton *>(QStringLiteral("btnQueryParam")))
        b->setText(QStringLiteral("Query"));
    if (auto *b = pnParam2->findChild<QAbstractButton *>(QStringLiteral("btnSetParam")))
        b->setText(QStringLiteral("Set"));
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is no new session.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    // Each login (the first one, Change User) starts without the answers of the one before.
    m_dispatch->lstHistoryQueryPack.clear();
    MainWindowTextDisplay();
    // The flag is set before the signal goes out, so that a show nested in the loading cannot load
    // the pages twice.
    if (!m_pagesLoaded) {
        m_pagesLoaded = true;
        emit m_pageWindow->loadTypeFormRequested();
    }
    if (miAlarmFlash->isChecked())
        timAlarmFlash->start();
    emit showLoginRequested();
    // Returns when the login window has closed.
    if (m_host)
        m_host->runLogin();
    // Must wait for runLogin() to return, as it reads the mode, the user name and the server
    // address which that login leaves behind.
    ArrangeForMode();
}

void TfrmMain::startFleetSession()
{
    if (m_session.RemoteMode) {
        // The address from the login window goes first; when it is blank, the one the link holds
        // names the scope.
        QString server = m_host ? m_host->loginServerAddress().trimmed() : QString();
        if (server.isEmpty())
            server = m_link->serverAddress();
        m_fleet->setScope(server, m_session.LoginName());
    } else {
        // The prefix keeps a port apart from a server of the same name: COM3 gives the scope
        // "local:COM3", with an empty account.
        m_fleet->setScope(QStringLiteral("local:") + (m_host ? m_host->loginComPort() : QString()), {});
    }
    if (m_alarms)
        m_alarms->sessionStarted(m_fleet->scopeServer(), m_fleet->scopeAccount());
}

void TfrmMain::ArrangeForMode()
{
    // The scope is set before the tree is requested further down, so the reply's nodes arrive in a
    // model that already names the new server and account.
    startFleetSession();
    TreeView->setVisible(m_session.RemoteMode);
    Splitter1->handle(1)->setVisible(m_session.RemoteMode);
    arrangeMenus();
    // Both timers may still run from the session before. Only the remote branch starts the
    // keep-alive timer again.
    timIntervalClick->stop();
    m_link->timKeepConnect->stop();
    const QString loginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A splitter 1280 pixels wide leaves 1113 for the right side. The lower bound of 100 keeps the
    // value positive when the splitter is narrower than the tree panel.
    const int rest = qMax(100, Splitter1->width() - kTreePanelRemote);
    if (m_session.RemoteMode) {
        Splitter1->setSizes({kTreePanelRemote, rest});
        const QString name = m_session.SuperUser ? QStringLiteral("SuperUser") : m_session.OperateUserName;
        setStatusText(QStringLiteral(" Server Address:") +
                      (m_host ? m_host->loginServerAddress() : QString()) + QStringLiteral("   UserName:") +
                      name + QStringLiteral("   LoginTime:") + loginTime);
        timIntervalClick->setInterval(kIntervalClickRemoteMs);
        m_link->timKeepConnect->start();
        if (m_session.SuperUser) {
            pnAddBooster->hide();
            LoadAllTreeView();
        } else {
            // An earlier super-user session of this run hid it.
            pnAddBooster->show();
            LoadUserTreeView(m_session.OperateUserName);
        }
    } else {
        Splitter1->setSizes({kTreePanelLocal, rest});
        pnSite->show();
        // A link lost in an earlier remote session may have left these two disabled. They are
        // found by name, and an absent one is skipped.
        for (const char *name : {"btnQueryParam", "btnSetParam"})
            if (auto *b = pnParam2->findChild<QWidget *>(QString::fromLatin1(name)))
                b->setEnabled(true);
        timIntervalClick->setInterval(kIntervalClickLocalMs);
        setStatusText(QStringLiteral(" Local:") + (m_host ? m_host->loginComPort() : QString()) +
                      QStringLiteral("   LoginTime:") + loginTime);
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Declining ignores the event, which keeps the window open, and returns before any settings
    // are released.
    if (!Dialogs::instance().confirm(this, QStringLiteral("Exit Software?"))) {
        event->ignore();
        return;
    }
    emit releaseSettingsRequested();
    if (m_host)
        m_host->releaseSettings();
    event->accept();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // These two events follow a widget's own show() and hide() even while its parent is hidden,
    // when plain Show and Hide events would not come.
    const bool visibility = event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent;
    if (watched == pnParam1 && visibility) {
        // The panel lies inside the scroll area, so hiding it alone would leave an empty area
        // taking up the space that the test panel needs.
        sbPageArea->setVisible(!pnParam1->isHidden());
        updatePageButtons();
    }
    // The cast only makes a key for the look-up; watched is used as a widget once contains() has
    // found it among the page roots.
    if (visibility && m_pageButtons.contains(static_cast<QWidget *>(watched))) {
        auto *root = static_cast<QWidget *>(watched);
        m_pageButtons.value(root)->setVisible(!root->isHidden());
        updatePageButtons();
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Panel3) {
            Panel3DblClick();
            return true;
        }
        if (watched == Panel5) {
            Panel5DblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::Panel3DblClick()
{
    m_session.DictateTest = !m_session.DictateTest;
    Panel4->setVisible(m_session.DictateTest);
    Splitter3->handle(1)->setVisible(m_session.DictateTest);
    // A log pane lower than 40 pixels gets a quarter of the height: 800 is split into 600 and 200.
    // A splitter under 200 is reckoned as 200, giving 150 and 50. A pane already high enough keeps
    // its size.
    if (m_session.DictateTest && Splitter3->sizes().value(1) < 40) {
        const int h = qMax(200, Splitter3->height());
        Splitter3->setSizes({h * 3 / 4, h / 4});
    }
    // In remote mode this method leaves the action's visibility as it is.
    if (!m_session.RemoteMode)
        miTestParameter2->setVisible(m_session.DictateTest);
}

void TfrmMain::Panel5DblClick()
{
    Dialogs::instance().information(this, QCoreApplication::applicationFilePath(),
                                    QStringLiteral("File Path"));
}

// The page number is passed on unchecked, as a signal of the page adapter; the query itself is
// left to the pages connected to it. WMSetPage() does the same for a set.
void TfrmMain::WMQueryPage(int entry)
{
    emit m_pageWindow->queryPageRequested(entry);
}

void TfrmMain::WMSetPage(int entry)
{
    emit m_pageWindow->setPageRequested(entry);
}
