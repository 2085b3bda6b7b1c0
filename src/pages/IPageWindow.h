#pragma once
// What the pages ask of the main window that shows them: its page and test-panel areas, its
// menu entries for the test panel, its timers and heading, the selected tree node, and the events
// of its tree and timers. The main window implements it.

#include <QMetaType>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

class QAction;
class QFrame;
class QWidget;

// What the tree selection hands to the pages when a booster node becomes selected (the session
// values are already set when the signal goes out).
struct BoosterSelection {
    QPersistentModelIndex Node; // of the fleet model
    QString Code;
    QString Name;
    QString Type; // two characters after "@"
    QString Address;
    QString ClassSuffix; // two characters after "*", empty when absent
    bool Online = false; // icon 2 or 4
};

// The site-state item of the selected booster, with the node as it was before the reply changed
// it (the selected page hears of the state before the tree icons are updated).
struct SelectedSiteItem {
    QPersistentModelIndex Node; // of the fleet model
    QString Code;
    QString Type; // normalized: top bit cleared, two upper-case hex digits
    bool Online = false;
    QString NodeType;  // type in the node data before the update
    int NodeImage = 0; // image index before the update
};

Q_DECLARE_METATYPE(BoosterSelection)
Q_DECLARE_METATYPE(SelectedSiteItem)

class IPageWindow : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IPageWindow() override = default;

    // The window itself: the parent of the pages' boxes.
    virtual QWidget *window() = 0;
    // The frame the test panel is built into (pnParam2).
    virtual QFrame *testPanelArea() = 0;
    // The page area (pnParam1) shown or hidden; hidden while the test panel shows.
    virtual void setPageAreaShown(bool shown) = 0;
    // Puts a page root in the page area (hidden) and shows it in front of the others.
    virtual void addPageRoot(QWidget *root) = 0;
    virtual void showPageRoot(QWidget *root) = 0;
    // Number of registered device-type pages.
    virtual void setTypeFormCount(int count) = 0;
    // "Restart Server Computer" and the two "Test Parameter" entries.
    virtual QAction *restartComputerAction() = 0;
    virtual QList<QAction *> testParameterActions() = 0;
    // Refresh and apply asked by a page, with the page's registry entry.
    virtual void queryPage(int entry) = 0;
    virtual void setPage(int entry) = 0;
    // The alarm lamps of a page root blink: shown or hidden for this phase.
    virtual void flashLamps(QWidget *pageRoot, bool visible) = 0;

    // Click guard timIntervalClick.
    virtual bool guardActive() const = 0;
    virtual void startGuard() = 0;
    // timRepeatQuery: stopped, and started again when start is true.
    virtual void restartRepeatQuery(bool start) = 0;
    // Automatic refresh ("Open" ticked) and the interval of timRepeatQuery.
    virtual bool autoRefreshOn() const = 0;
    virtual int autoRefreshIntervalMs() const = 0;

    virtual void setSiteHeading(const QString &text) = 0;
    // Moves input focus to the window's right-hand area, unless it is outside the page area.
    virtual void focusRightArea() = 0;
    // The test panel is showing (instead of the page area).
    virtual bool testPanelShowing() const = 0;
    // Rewrites the selected tree node's data to end in "*" + suffix, when it is a booster.
    virtual void setSelectedNodeSuffix(const QString &suffix) = 0;

signals:
    // First showing only: register the device-type pages.
    void loadTypeFormRequested();
    // Tree selection of a booster.
    void boosterSelected(const BoosterSelection &selection);
    // Site-state reply listing the selected booster, before the tree's icons are updated; an
    // error its handler throws ends the reply's handling.
    void selectedSiteState(const SelectedSiteItem &state);
    // Refresh of the showing page (as a click of its btnQuery2).
    void refreshShowingPageRequested();
    // The selected booster's name or address was edited.
    void equipmentInfoChanged(const QString &type, const QString &name, const QString &address);
    // The blink phase for the showing page's lamps.
    void alarmFlash(bool visible);
    // Refresh and apply of the page with this registry entry.
    void queryPageRequested(int entry);
    void setPageRequested(int entry);
    // The link was found lost: query and set of every page and the test panel off.
    void showOffline();
};
