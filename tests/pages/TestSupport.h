#pragma once
// Shared pieces of the page tests: the shipped catalog, answered dialogs, object list decoding,
// reply items and a host that records what the flows asked for.

#include "IPageHost.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ReplyCache.h"
#include "ShippedCatalog.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class Catalog;
class DevicePage;

// Puts a page's root panel into a shown window for the scope (focus and geometry need one).
class RootOnScreen
{
public:
    RootOnScreen(DevicePage *page, QWidget *host);
    ~RootOnScreen();

private:
    DevicePage *m_page;
};

// The codes of an object list, in order ("0470 054B ...").
QString codesOf(const QString &dictate);
// Query list of a page root (EParameterSum) as codes.
QString refreshCodes(const Catalog &catalog, QWidget *root);

// Reply items: code, display text, alert level, error text.
struct ItemRow {
    QString code;
    QString text;
    int level = 0;
    QString error = {};
    QString raw = {};
};
CommPackList makeItems(const std::vector<ItemRow> &rows);

// Every bound control under root (name prefix edt/cbo/lbl/chk/shp + code, tag not 0), in
// control order.
QList<QWidget *> boundControls(QWidget *root);

class FakeHost : public IPageHost
{
public:
    struct Sent {
        QString flag;
        QString dictate;
    };
    bool guard = false;
    int guardStarts = 0;
    int keepAliveRestarts = 0;
    QList<bool> repeatRestarts;
    bool autoRefresh = false;
    int autoRefreshMs = 60000;
    QList<Sent> sent;
    ReplyCache cache;
    QList<QPair<QString, int>> routed; // code, item count
    std::function<void(const QString &, const CommPackList &)> onRoute;
    QString heading;
    QList<QWidget *> shownRoots;
    int focusMoves = 0;
    bool testPanel = false;
    QList<bool> testButtons;
    QStringList suffixes;

    bool guardActive() const override { return guard; }
    void startGuard() override { ++guardStarts; }
    void restartKeepAlive() override { ++keepAliveRestarts; }
    void restartRepeatQuery(bool start) override { repeatRestarts << start; }
    bool autoRefreshOn() const override { return autoRefresh; }
    int autoRefreshIntervalMs() const override { return autoRefreshMs; }
    // Runs while a command is sent (the serial link answers then).
    std::function<void(const Sent &)> onSend;
    void sendDataToAdd(const QString &flag, const QString &dictate) override
    {
        sent.append({flag, dictate});
        if (onSend)
            onSend(sent.last());
    }
    ReplyCache &replyCache() override { return cache; }
    void routeAnswer(const QString &code, const CommPackList &items) override
    {
        routed.append({code, int(items.size())});
        if (onRoute)
            onRoute(code, items);
    }
    void setSiteHeading(const QString &text) override { heading = text; }
    void showPageRoot(QWidget *root) override
    {
        shownRoots << root;
        root->show();
    }
    void focusRightArea() override { ++focusMoves; }
    bool testPanelShowing() const override { return testPanel; }
    void enableTestButtons(bool enabled) override { testButtons << enabled; }
    void setSelectedNodeSuffix(const QString &suffix) override { suffixes << suffix; }
};
