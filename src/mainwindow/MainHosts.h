/*
 * Declares three adapters through which windows that know only an abstract interface reach the
 * main window. Calls go straight through the stored reference, and no adapter caches an answer. On
 * the page adapter traffic also runs the other way, as the main window emits the page signals on
 * it, so it must exist before code connects to those signals.
 */
#pragma once
// The main window as the equipment, account and page windows see it: one small adapter per
// interface, owned by the main window. Only the main window makes them.

#include "IAccountHost.h"
#include "IEquipmentHost.h"
#include "IPageWindow.h"

class TfrmMain;

class MainEquipmentHost : public IEquipmentHost
{
    Q_OBJECT
public:
    explicit MainEquipmentHost(TfrmMain &main);

    QString readSetting(const QString &key, const QString &def) const override;
    void writeSetting(const QString &key, const QString &value) override;
    QString loginServerAddress() const override;
    QString loginComPort() const override;
    void sendServerText(const QString &text) override;
    QString selectedFolderName() const override;
    void addBoosterNode(const QString &name, const QString &code, const QString &address) override;
    void clearAlarmRegister() override;
    void modifiedEquipmentShow() override;
    void loadUserTree(const QString &userName) override;

private:
    // Bound once for the adapter's whole life, so the main window must outlive it; it is also
    // handed to the base class as parent.
    TfrmMain &m_main;
};

class MainAccountHost : public IAccountHost
{
    Q_OBJECT
public:
    explicit MainAccountHost(TfrmMain &main);
    void sendServerText(const QString &text) override;

private:
    TfrmMain &m_main;
};

// queryPage() and setPage() make a round trip: they call the main window, which emits
// queryPageRequested or setPageRequested on this same object for the connected pages.
class MainPageWindow : public IPageWindow
{
    Q_OBJECT
public:
    explicit MainPageWindow(TfrmMain &main);

    QWidget *window() override;
    QFrame *testPanelArea() override;
    void setPageAreaShown(bool shown) override;
    void addPageRoot(QWidget *root) override;
    void showPageRoot(QWidget *root) override;
    void setTypeFormCount(int count) override;
    QAction *restartComputerAction() override;
    QList<QAction *> testParameterActions() override;
    void queryPage(int entry) override;
    void setPage(int entry) override;
    void flashLamps(QWidget *pageRoot, bool visible) override;
    bool guardActive() const override;
    void startGuard() override;
    void restartRepeatQuery(bool start) override;
    bool autoRefreshOn() const override;
    int autoRefreshIntervalMs() const override;
    void setSiteHeading(const QString &text) override;
    void focusRightArea() override;
    bool testPanelShowing() const override;
    void setSelectedNodeSuffix(const QString &suffix) override;

private:
    TfrmMain &m_main;
};
