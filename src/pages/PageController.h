#pragma once
// The pages layer in the running client: creates the page objects, connects to the signals of
// the window showing them, builds the Test Parameter panel, and registers with the device
// dispatch as the page sink and the test panel's answer consumer. app/main.cpp calls attach()
// once.

#include "IPageHost.h"

#include <QObject>
#include <memory>

class Catalog;
class DeviceDispatch;
class IPageWindow;
class PageFlows;
class PageRegistry;
class ServerLink;
class TestParamPanel;
struct SessionState;

class PageController : public QObject, public IPageHost
{
    Q_OBJECT
public:
    // Creates the page objects (they live as long as the controller) over catalog; session
    // outlives them.
    explicit PageController(SessionState &session, const Catalog &catalog, QObject *parent = nullptr);
    ~PageController() override;

    // window and the links must outlive the controller.
    void attach(IPageWindow &window, ServerLink &link, DeviceDispatch &dispatch);

    // The serial link identified the connected booster (TLocalCom::FComEquipmentWin).
    void OnComEquipmentWin(const QString &type, const QString &code);

    PageRegistry &registry() { return *m_registry; }
    PageFlows &flows() { return *m_flows; }
    TestParamPanel *testPanel() const { return m_test; }

    // IPageHost
    bool guardActive() const override;
    void startGuard() override;
    void restartKeepAlive() override;
    void restartRepeatQuery(bool start) override;
    bool autoRefreshOn() const override;
    int autoRefreshIntervalMs() const override;
    void sendDataToAdd(const QString &operateFlag, const QString &dictate) override;
    ReplyCache &replyCache() override;
    void routeAnswer(const QString &equipmentCode, const CommPackList &items) override;
    void setSiteHeading(const QString &text) override;
    void showPageRoot(QWidget *root) override;
    void focusRightArea() override;
    bool testPanelShowing() const override;
    void enableTestButtons(bool enabled) override;
    void setSelectedNodeSuffix(const QString &suffix) override;

public slots:
    // A site-state reply listed the selected booster (type normalized): on line or off line.
    // nodeType / nodeWasOnline: the tree node's type and whether it showed the booster on line
    // before the reply.
    void selectedSiteState(const QString &type, bool online, const QString &nodeType, bool nodeWasOnline);

private:
    // On the main window's first showing: the registry, the page roots in the page area, the
    // pages' requests to the main window.
    void loadTypeForm();

    const Catalog &m_catalog;
    std::unique_ptr<PageRegistry> m_registry;
    std::unique_ptr<PageFlows> m_flows;
    SessionState &m_session;
    IPageWindow *m_window = nullptr;
    ServerLink *m_link = nullptr;
    DeviceDispatch *m_dispatch = nullptr;
    TestParamPanel *m_test = nullptr;
};
