#include "PageController.h"

#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FleetModel.h"
#include "IPageWindow.h"
#include "PageFlows.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "TestParamPanel.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QTimer>

PageController::PageController(SessionState &session, const Catalog &catalog, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_registry(std::make_unique<PageRegistry>(catalog)),
      m_flows(std::make_unique<PageFlows>(session, catalog, *m_registry, *this)), m_session(session)
{
}

PageController::~PageController()
{
    if (!m_dispatch)
        return;
    // The window may outlive the pages: its signals let go of them by themselves, the
    // dispatch's registrations do not.
    m_dispatch->setPageSink(nullptr);
    m_dispatch->setAnswerConsumer(AnswerRole::TestPanel, nullptr);
}

void PageController::attach(IPageWindow &window, ServerLink &link, DeviceDispatch &dispatch)
{
    m_window = &window;
    m_link = &link;
    m_dispatch = &dispatch;

    m_test = new TestParamPanel(m_catalog, window.testPanelArea(), this);
    m_test->sendDataToAdd = [this](const QString &flag, const QString &dictate) {
        try {
            sendDataToAdd(flag, dictate);
        } catch (const EConvertError &e) {
            Dialogs::instance().error(m_window->window(), e.text());
        }
    };
    m_test->showPageArea = [this](bool shown) { m_window->setPageAreaShown(shown); };
    QAction *restart = window.restartComputerAction();
    m_test->onShowRestart = [restart] { restart->setVisible(true); };
    connect(restart, &QAction::triggered, this, [this, restart] {
        restart->setVisible(false);
        setControlTag(m_test->lblShowRestart, 0);
    });
    for (QAction *a : window.testParameterActions())
        connect(a, &QAction::triggered, m_test, &TestParamPanel::open);

    dispatch.setPageSink(m_flows.get());
    dispatch.setAnswerConsumer(AnswerRole::TestPanel, m_test);

    // Every connection is direct (one thread): each handler has finished when the window's
    // emit returns, as its next steps expect.
    connect(&window, &IPageWindow::loadTypeFormRequested, this, &PageController::loadTypeForm);
    connect(&window, &IPageWindow::boosterSelected, this, [this](const BoosterSelection &s) {
        m_flows->BoosterSelected(s.Code, s.Name, s.Type, s.Address, s.ClassSuffix, s.Online);
    });
    connect(&window, &IPageWindow::selectedSiteState, this, [this](const SelectedSiteItem &s) {
        selectedSiteState(s.Type, s.Online, s.NodeType, s.NodeImage == FleetModel::ImgOnline);
    });
    connect(&window, &IPageWindow::refreshShowingPageRequested, this,
            [this] { m_flows->RefreshShowingPage(); });
    connect(&window, &IPageWindow::equipmentInfoChanged, this,
            [this](const QString &type, const QString &name, const QString &address) {
                m_flows->EquipmentInfoChanged(type, name, address);
            });
    connect(&window, &IPageWindow::alarmFlash, this, [this](bool visible) {
        if (DevicePage *page = m_registry->showingPage())
            m_window->flashLamps(page->pnParam1, visible);
    });
    connect(&window, &IPageWindow::queryPageRequested, this,
            [this](int entry) { m_flows->CheckOperateEquipment(entry); });
    connect(&window, &IPageWindow::setPageRequested, this,
            [this](int entry) { m_flows->CheckOperateBooster(entry); });
    connect(&window, &IPageWindow::showOffline, this, [this] { m_flows->ShowOffline(); });
    connect(&dispatch, &DeviceDispatch::noAnswer, this,
            [this](const QString &code, const QString &) { m_flows->NoAnswer(code); });
    connect(&dispatch, &DeviceDispatch::answerFlagError, this,
            [this](const QString &code, const QString &reason) { m_flows->FlagError(code, reason); });
    connect(&link, &ServerLink::connectionDropped, this, [this] {
        if (m_session.RemoteMode)
            m_flows->MarkNotCurrent();
    });
}

void PageController::loadTypeForm()
{
    m_registry->LoadTypeForm();
    for (DevicePage *page : m_registry->lstTypeForm)
        m_window->addPageRoot(page->pnParam1);
    m_window->setTypeFormCount(int(m_registry->lstTypeForm.size()));
    // Direct: the handler has run, and started the click guard, when the click returns.
    // Unique: loading may run more than once.
    const auto kind = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    for (const auto &page : m_registry->pages()) {
        connect(page.get(), &DevicePage::queryRequested, m_window, &IPageWindow::queryPage, kind);
        connect(page.get(), &DevicePage::setRequested, m_window, &IPageWindow::setPage, kind);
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
    return m_window && m_window->guardActive();
}

void PageController::startGuard()
{
    if (m_window)
        m_window->startGuard();
}

void PageController::restartKeepAlive()
{
    if (m_link)
        m_link->timKeepConnect->start();
}

void PageController::restartRepeatQuery(bool start)
{
    if (m_window)
        m_window->restartRepeatQuery(start);
}

bool PageController::autoRefreshOn() const
{
    return m_window && m_window->autoRefreshOn();
}

int PageController::autoRefreshIntervalMs() const
{
    return m_window ? m_window->autoRefreshIntervalMs() : 0;
}

void PageController::sendDataToAdd(const QString &operateFlag, const QString &dictate)
{
    if (m_dispatch)
        m_dispatch->SendDataToAdd(operateFlag, dictate);
}

ReplyCache &PageController::replyCache()
{
    static ReplyCache none;
    return m_dispatch ? m_dispatch->lstHistoryQueryPack : none;
}

void PageController::routeAnswer(const QString &equipmentCode, const CommPackList &items)
{
    if (m_dispatch)
        m_dispatch->OnRecQueryPack(equipmentCode, items);
}

void PageController::setSiteHeading(const QString &text)
{
    if (m_window)
        m_window->setSiteHeading(text);
}

void PageController::showPageRoot(QWidget *root)
{
    if (m_window)
        m_window->showPageRoot(root);
    else
        root->show();
}

void PageController::focusRightArea()
{
    if (m_window)
        m_window->focusRightArea();
}

bool PageController::testPanelShowing() const
{
    return m_window && m_window->testPanelShowing();
}

void PageController::enableTestButtons(bool enabled)
{
    if (m_test)
        m_test->enableButtons(enabled);
}

void PageController::setSelectedNodeSuffix(const QString &suffix)
{
    if (m_window)
        m_window->setSelectedNodeSuffix(suffix);
}
