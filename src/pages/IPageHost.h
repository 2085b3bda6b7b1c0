#pragma once
// What the page flows need from the main window and the links: timers, sending, the reply
// cache, the heading, the test panel's state and the selected tree node.

#include "PublicU.h"

#include <QString>

class QWidget;
class ReplyCache;

class IPageHost
{
public:
    virtual ~IPageHost() = default;

    // Click guard timIntervalClick.
    virtual bool guardActive() const = 0;
    virtual void startGuard() = 0;
    // timKeepConnect (remote mode).
    virtual void restartKeepAlive() = 0;
    // timRepeatQuery: stopped, and started again when start is true.
    virtual void restartRepeatQuery(bool start) = 0;
    // Automatic refresh ("Open" ticked) and the interval of timRepeatQuery.
    virtual bool autoRefreshOn() const = 0;
    virtual int autoRefreshIntervalMs() const = 0;

    // SendDataToAdd of the device dispatch.
    virtual void sendDataToAdd(const QString &operateFlag, const QString &dictate) = 0;
    virtual ReplyCache &replyCache() = 0;
    // The answer routing of the dispatch (OnRecQueryPack), for a replayed cache.
    virtual void routeAnswer(const QString &equipmentCode, const CommPackList &items) = 0;

    virtual void setSiteHeading(const QString &text) = 0;
    // Puts a page root in front of the page area and shows it.
    virtual void showPageRoot(QWidget *root) = 0;
    // Moves input focus to the main window's right-hand area.
    virtual void focusRightArea() = 0;
    // The test panel pnParam2 is showing (instead of the page area).
    virtual bool testPanelShowing() const = 0;
    virtual void enableTestButtons(bool enabled) = 0;
    // Rewrites the selected tree node's data to end in "*" + suffix (remote mode).
    virtual void setSelectedNodeSuffix(const QString &suffix) = 0;
};
