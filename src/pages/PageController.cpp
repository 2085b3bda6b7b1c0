#include "PageController.h"

#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "EquipmentTree.h"
#include "PageFlows.h"
#include "PageRegistry.h"
#include "ServerLink.h"
#include "TestParamPanel.h"
#include "TfrmMain.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>

PageController::PageController(QObject *parent)
    : QObject(parent), m_registry(std::make_unique<PageRegistry>()),
      m_flows(std::make_unique<PageFlows>(*m_registry, *this))
{
}

PageController::~PageController()
{
    if (!m_main)
        return;
    // The main window may outlive the pages: its signals let go of them by themselves, the
    // dispatch's registrations do not.
    m_main->deviceDispatch().setPageSink(nullptr);
    m_main->deviceDispatch().setAnswerConsumer(AnswerRole::TestPanel, nullptr);
}

void PageController::attach(TfrmMain &main)
{
    m_main = &main;
    DeviceDispatch &dispatch = main.deviceDispatch();

    m_test = new TestParamPanel(main.pnParam2, this);
    m_test->sendDataToAdd = [this](const QString &flag, const QString &dictate) {
        try {
            sendDataToAdd(flag, dictate);
        } catch (const EConvertError &e) {
            Dialogs::instance().error(m_main, e.text());
        }
    };
    m_test->showPageArea = [this](bool shown) { m_main->pnParam1->setVisible(shown); };
    QAction *restart = main.miRestartComputer;
    m_test->onShowRestart = [restart] { restart->setVisible(true); };
    connect(restart, &QAction::triggered, this, [this, restart] {
        restart->setVisible(false);
        setControlTag(m_test->lblShowRestart, 0);
    });
    for (QAction *a : {main.miTestParameter, main.miTestParameter2})
        connect(a, &QAction::triggered, m_test, &TestParamPanel::open);

    dispatch.setPageSink(m_flows.get());
    dispatch.setAnswerConsumer(AnswerRole::TestPanel, m_test);

    // Every connection is direct (one thread): each handler has finished when the main window's
    // emit returns, as its next steps expect.
    connect(&main, &TfrmMain::loadTypeFormRequested, this, &PageController::loadTypeForm);
    connect(&main, &TfrmMain::boosterSelected, this, [this](const BoosterSelection &s) {
        m_flows->BoosterSelected(s.Code, s.Name, s.Type, s.Address, s.ClassSuffix, s.Online);
    });
    connect(&main, &TfrmMain::selectedSiteState, this, [this](const SelectedSiteItem &s) {
        selectedSiteState(s.Type, s.Online, s.NodeType, s.NodeImage == imgOnline);
    });
    connect(&main, &TfrmMain::refreshShowingPageRequested, this, [this] { m_flows->RefreshShowingPage(); });
    connect(&main, &TfrmMain::equipmentInfoChanged, this,
            [this](const QString &type, const QString &name, const QString &address) {
                m_flows->EquipmentInfoChanged(type, name, address);
            });
    connect(&main, &TfrmMain::alarmFlash, this, [this](bool visible) {
        if (DevicePage *page = m_registry->showingPage())
            TfrmMain::AlarmFlashSum(page->pnParam1, visible);
    });
    connect(&main, &TfrmMain::queryPageRequested, this,
            [this](int entry) { m_flows->CheckOperateEquipment(entry); });
    connect(&main, &TfrmMain::setPageRequested, this,
            [this](int entry) { m_flows->CheckOperateBooster(entry); });
    connect(&main, &TfrmMain::showOffline, this, [this] { m_flows->ShowOffline(); });
    connect(&dispatch, &DeviceDispatch::noAnswer, this,
            [this](const QString &code, const QString &) { m_flows->NoAnswer(code); });
    connect(&dispatch, &DeviceDispatch::answerFlagError, this,
            [this](const QString &code, const QString &reason) { m_flows->FlagError(code, reason); });
    connect(&main.serverLink(), &ServerLink::connectionDropped, this, [this] {
        if (RemoteMode)
            m_flows->MarkNotCurrent();
    });
}

void PageController::loadTypeForm()
{
    m_registry->LoadTypeForm();
    for (DevicePage *page : m_registry->lstTypeForm)
        m_main->addPageRoot(page->pnParam1);
    m_main->setTypeFormCount(int(m_registry->lstTypeForm.size()));
    // Direct: the handler has run, and started the click guard, when the click returns.
    // Unique: loading may run more than once.
    const auto kind = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    for (const auto &page : m_registry->pages()) {
        connect(page.get(), &DevicePage::queryRequested, m_main, &TfrmMain::WMQueryPage, kind);
        connect(page.get(), &DevicePage::setRequested, m_main, &TfrmMain::WMSetPage, kind);
        DevicePage *p = page.get();
        if (!p->property("neededSizeWired").toBool()) {
            p->setProperty("neededSizeWired", true);
            connect(p, &DevicePage::neededSizeChanged, this, [this, p] {
                if (!p->pnParam1->isHidden())
                    showPageRoot(p->pnParam1);
            });
        }
    }
}

void PageController::selectedSiteState(const QString &type, bool online, const QString &nodeType,
                                       bool nodeWasOnline)
{
    m_flows->SelectedSiteState(type, online, nodeType, nodeWasOnline);
}

void PageController::OnComEquipmentWin(const QString &type, const QString &code)
{
    m_flows->OnComEquipmentWin(type, code);
}

bool PageController::guardActive() const
{
    return m_main && m_main->timIntervalClick->isActive();
}

void PageController::startGuard()
{
    if (m_main)
        m_main->timIntervalClick->start();
}

void PageController::restartKeepAlive()
{
    if (m_main)
        m_main->serverLink().timKeepConnect->start();
}

void PageController::restartRepeatQuery(bool start)
{
    if (!m_main)
        return;
    m_main->timRepeatQuery->stop();
    if (start)
        m_main->timRepeatQuery->start();
}

bool PageController::autoRefreshOn() const
{
    return m_main && m_main->miOpenQuery->isChecked();
}

int PageController::autoRefreshIntervalMs() const
{
    return m_main ? m_main->timRepeatQuery->interval() : TfrmMain::kRepeatQueryMs;
}

void PageController::sendDataToAdd(const QString &operateFlag, const QString &dictate)
{
    if (m_main)
        m_main->deviceDispatch().SendDataToAdd(operateFlag, dictate);
}

ReplyCache &PageController::replyCache()
{
    static ReplyCache none;
    return m_main ? m_main->deviceDispatch().lstHistoryQueryPack : none;
}

void PageController::routeAnswer(const QString &equipmentCode, const CommPackList &items)
{
    if (m_main)
        m_main->deviceDispatch().OnRecQueryPack(equipmentCode, items);
}

void PageController::setSiteHeading(const QString &text)
{
    if (m_main)
        m_main->setSiteHeading(text);
}

void PageController::showPageRoot(QWidget *root)
{
    if (auto *stack = m_main ? qobject_cast<QStackedLayout *>(m_main->pnParam1->layout()) : nullptr)
        if (stack->indexOf(root) >= 0) {
            stack->setCurrentWidget(root); // the stack sizes only its current widget
            // Only the page in front decides whether the page area scrolls.
            m_main->pnParam1->setMinimumSize(root->property("neededSize").toSize().expandedTo(QSize(0, 0)));
        }
    root->show();
}

void PageController::focusRightArea()
{
    // Only a page control gives up the focus: the tree keeps it while the arrow keys walk it.
    QWidget *focus = m_main ? m_main->focusWidget() : nullptr;
    if (focus && !m_main->pnParam1->isAncestorOf(focus))
        return;
    if (QWidget *w = m_main ? m_main->findChild<QWidget *>(QStringLiteral("Panel2")) : nullptr)
        w->setFocus();
}

bool PageController::testPanelShowing() const
{
    return m_main && !m_main->pnParam2->isHidden();
}

void PageController::enableTestButtons(bool enabled)
{
    if (m_test)
        m_test->enableButtons(enabled);
}

void PageController::setSelectedNodeSuffix(const QString &suffix)
{
    if (!m_main)
        return;
    const QModelIndex node = m_main->TreeView->currentNode();
    if (IsBoosterNode(node))
        m_main->fleet().setClassSuffix(node, suffix);
}
