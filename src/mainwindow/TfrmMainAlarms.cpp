// The main window's alarm side: the alarm list fed from the register after every site state
// and answer, the status-bar counters, the tray icon with rate-limited notifications, the tree
// filter box, and the communication log's CSV export.

#include "AlarmHub.h"

#include "AlarmBook.h"
#include "AlarmsWindow.h"
#include "Catalog.h"
#include "CommLogCsv.h"
#include "DeviceDispatch.h"
#include "FocusOrder.h"
#include "Dialogs.h"
#include "HistoryStore.h"
#include "MainHosts.h"
#include "NotifyLimiter.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Wires one AlarmHub into the window: setupAlarms wraps the dispatcher's icon callback and listens
// to server replies, so booster changes reach the hub, while the hub's book signals back to
// refresh the counters and raise notifications. The menu entry, the status-bar buttons and the
// tray icon lead to miAlarmsClick, which shows the one list window; activating a booster there
// leads to selectBoosterNode. The link, the dispatcher, the tree panel, the log's pop-up menu and
// the Alarms action must exist before setupAlarms runs. Assigning TreeIconCheckShow afresh
// afterwards would cut the list off from the answers.
Q_LOGGING_CATEGORY(lcMainAlarms, "talvex.mainwindow.alarms")

void TfrmMain::setupAlarms()
{
    m_alarms = new AlarmHub(*this, m_catalog);
    AlarmHub &hub = *m_alarms;

    // The list follows the register: after every answer's alarm digits (TreeIconCheckShow) and
    // every site state.
    connect(m_link.get(), &ServerLink::replyDispatched, this,
            [this](const QString &code, const QString &payload) {
                const bool treeBuilt =
                    code == QLatin1String("10") ||
                    (code == QLatin1String("15") && payload.startsWith(QLatin1String("02")));
                if (treeBuilt && TreeView->filter().active())
                    TreeView->applyFilter(edtTreeFilter->text());
                if (treeBuilt)
                    m_alarms->updateCounters();
            });
    // Site states once per burst: the counters go over the whole fleet.
    connect(m_link.get(), &ServerLink::batchDispatched, this, [this](const QString &code) {
        if (code == QLatin1String("12")) {
            m_alarms->siteStates();
            m_alarms->updateCounters();
        }
    });
    connect(m_pageWindow, &IPageWindow::showOffline, &hub, [this] { m_alarms->updateCounters(); });
    connect(&hub.book, &AlarmBook::countsChanged, &hub, [this] { m_alarms->updateCounters(); });
    connect(&hub.book, &AlarmBook::raised, &hub,
            [this](const QString &, const QString &name) { m_alarms->raised(name); });

    // The window.
    hub.window.setModal(false);
    connect(miAlarms, &QAction::triggered, this, &TfrmMain::miAlarmsClick);
    connect(&hub.window, &AlarmsWindow::boosterActivated, this, &TfrmMain::selectBoosterNode);

    // Status bar: the button and the counters; a counter's click opens the list filtered by it.
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        statusBar()->addPermanentWidget(b);
        return b;
    };
    hub.btnOnline = button("btnCountOnline", {});
    hub.btnOffline = button("btnCountOffline", {});
    hub.btnInAlarm = button("btnCountInAlarm", {});
    hub.btnUnacknowledged = button("btnCountUnacknowledged", {});
    hub.btnAlarms = button("btnAlarms", QStringLiteral("Alarms"));
    for (QToolButton *b : {hub.btnOnline, hub.btnOffline, hub.btnInAlarm, hub.btnAlarms})
        connect(b, &QToolButton::clicked, this, [this] {
            m_alarms->window.showUnacknowledgedOnly(false);
            miAlarmsClick();
        });
    connect(hub.btnUnacknowledged, &QToolButton::clicked, this, [this] {
        m_alarms->window.showUnacknowledgedOnly(true);
        miAlarmsClick();
    });

    // Tray icon with the counters; notifications go through it.
    hub.tray = new QSystemTrayIcon(EquipmentTree::images().value(imgAlarm), this);
    hub.tray->setObjectName(QStringLiteral("AlarmTray"));
    connect(hub.tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            miAlarmsClick();
    });
    connect(hub.tray, &QSystemTrayIcon::messageClicked, this, &TfrmMain::miAlarmsClick);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hub.tray->show();

    // The tree filter box above the tree.
    edtTreeFilter = new QLineEdit(Panel1);
    edtTreeFilter->setObjectName(QStringLiteral("edtTreeFilter"));
    edtTreeFilter->setPlaceholderText(QStringLiteral("Filter (Ctrl+Shift+F)"));
    edtTreeFilter->setAccessibleName(QStringLiteral("Tree filter"));
    edtTreeFilter->setClearButtonEnabled(true);
    if (auto *left = qobject_cast<QVBoxLayout *>(Panel1->layout()))
        left->insertWidget(left->indexOf(TreeView), edtTreeFilter);
    // Tab reaches the filter where it is seen: after the buttons above it, before the tree.
    if (QWidget *before = TreeView->previousInFocusChain(); before && before != this)
        FocusOrder::chain({before, edtTreeFilter, TreeView});
    connect(edtTreeFilter, &QLineEdit::textChanged, this,
            [this](const QString &text) { TreeView->applyFilter(text); });
    auto *esc = new QAction(edtTreeFilter);
    esc->setShortcut(Qt::Key_Escape);
    esc->setShortcutContext(Qt::WidgetShortcut);
    edtTreeFilter->addAction(esc);
    connect(esc, &QAction::triggered, edtTreeFilter, &QLineEdit::clear);
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    find->setObjectName(QStringLiteral("scTreeFilter"));
    connect(find, &QShortcut::activated, this, [this] {
        edtTreeFilter->setFocus(Qt::ShortcutFocusReason);
        edtTreeFilter->selectAll();
    });

    // The communication log's CSV export, in the log's pop-up menu.
    auto *miCommExportCsv = new QAction(QStringLiteral("Export as CSV…"), PopupMenu2);
    miCommExportCsv->setObjectName(QStringLiteral("miCommExportCsv"));
    PopupMenu2->addAction(miCommExportCsv);
    connect(miCommExportCsv, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Export"), QStringLiteral("commlog.csv"), QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty())
            return;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(CommLogCsv::toCsv(m_catalog, mmoCommInfo->toPlainText()).toUtf8()) < 0 ||
            !file.commit())
            Dialogs::instance().error(this, QStringLiteral("Cannot write %1").arg(path));
    });
    // Offered with "Clear Information": whenever the log holds text.
    miCommExportCsv->setVisible(miCommClearInfo->isVisible());
    connect(miCommClearInfo, &QAction::visibleChanged, miCommExportCsv,
            [this, miCommExportCsv] { miCommExportCsv->setVisible(miCommClearInfo->isVisible()); });

    // The events go to the history file the recorder opens for the session.
    connect(
        this, &TfrmMain::showLoginRequested, &hub,
        [this] { m_alarms->openStore(m_alarms->storePath()); },
        Qt::QueuedConnection);

    hub.updateCounters();
}

void TfrmMain::miAlarmsClick()
{
    AlarmsWindow &w = m_alarms->window;
    // The window is modeless and may already be open behind others, so it is raised and activated
    // as well as shown.
    w.show();
    w.raise();
    w.activateWindow();
}

bool TfrmMain::selectBoosterNode(const QString &code)
{
    const QModelIndex node = m_fleet->indexOfCode(code);
    if (!node.isValid())
        return false;
    if (!TreeView->viewIndex(node).isValid())
        edtTreeFilter->clear();
    TreeView->reveal(node);
    TreeView->setCurrentNode(node);
    activateWindow();
    return true;
}
