#pragma once
// The page flows: refresh and apply of a page (what the main window's WMQueryPage and
// WMSetPage hand on), the preparation of a page when a booster is selected in the tree or
// identified on the serial link, the reaction to site states, and the answers shown on the page
// in front.

#include "IAnswerSink.h"
#include "PageState.h"

#include <QDateTime>
#include <QHash>
#include <QString>

class Catalog;
class IPageHost;
struct SessionState;
class DevicePage;
class PageRegistry;
struct TypeEntryDef;

class PageFlows : public IPageAnswerSink
{
public:
    // session: the mode and selected booster the pages read and set; it and catalog outlive the
    // flows.
    PageFlows(SessionState &session, const Catalog &catalog, PageRegistry &registry, IPageHost &host);

    // Refresh (WMQueryPage): clear the page's front tab, drop its cache entry, query every shown code.
    void CheckOperateEquipment(int entry);
    // Apply (WMSetPage): send the edited values, unless a range rule or a conversion refuses one.
    void CheckOperateBooster(int entry);

    // Tree selection of a booster (remote mode); the session values are already set.
    void BoosterSelected(const QString &code, const QString &name, const QString &type,
                         const QString &address, const QString &classSuffix, bool online);
    // The serial link identified the connected booster (local mode).
    void OnComEquipmentWin(const QString &type, const QString &code);
    // A site-state reply listed the selected booster. nodeType / nodeWasOnline: the tree node's
    // type and whether it showed the booster on line (without alarm) before the reply. Off line,
    // the page keeps what it shows, greyed.
    void SelectedSiteState(const QString &type, bool online, const QString &nodeType, bool nodeWasOnline);
    // The heading's name and address after an edit; the note after it stays.
    void EquipmentInfoChanged(const QString &type, const QString &name, const QString &address);
    // Refresh of the page in front, as a click of its Refresh button.
    void RefreshShowingPage();
    // Query and set of every page and the test panel off (the link is lost).
    void ShowOffline();
    // The link to the server dropped: the page in front keeps its values, marked as not current
    // (grey lamps, the heading says since when).
    void MarkNotCurrent();
    // A command sent to this booster got no answer: the page in front says so, when it shows
    // that booster.
    void NoAnswer(const QString &code);
    void FlagError(const QString &code, const QString &reason);

    // IPageAnswerSink
    int showingPageTab() const override;
    void type20PageSwitch(const QString &rawValue) override;
    void showAnswer(const CommPackList &items, const QString &hideList) override;

    // What the values on the page in front are worth; the heading's note follows it.
    const PageState &pageState() const { return m_state; }

    // "   Type: " + the type's name.
    static QString TypeHeading(const Catalog &catalog, const QString &type);

    // With automatic refresh off, cached values older than this are read again from an on-line
    // booster instead of being shown.
    static constexpr int kReplayMaxAgeMs = 60000;

private:
    void showPage(DevicePage *page);
    void enableButtons(DevicePage *page, bool enabled);
    void showRfType(DevicePage *page, bool shown);
    void replayOrRefresh(DevicePage *page, const QString &code, const TypeEntryDef *entry,
                         const QString &classSuffix, bool online);
    // The RF type list on both pages of a two-page type, and the ClassB page's buttons.
    void prepareClassPages(DevicePage *classA, const TypeEntryDef &entry, bool enabled);
    // Sends a command; awaited: the page in front now waits for the answer.
    void send(const QString &operateFlag, const QString &dictate, bool awaited);
    void stateChanged();
    QDateTime now() const;
    // When a booster was first seen off line (now, when not seen before).
    QDateTime offlineSince(const QString &code);
    // The heading is its text plus a note on the values shown; either part may change alone.
    void setHeading(const QString &text);
    void setNote(const QString &note);
    int replayMaxAgeMs() const;

    SessionState &m_session;
    const Catalog &m_catalog;
    PageRegistry &m_registry;
    IPageHost &m_host;
    QString m_heading;
    QString m_note;
    QDateTime m_replayedAt; // while a cached answer is replayed: when it was received
    QString m_boosterCode;  // the booster selected or identified last
    QHash<const DevicePage *, QString> m_pageBooster; // whose values each page holds
    QHash<QString, QDateTime> m_offlineSince;         // booster code -> first seen off line
    quint64 m_answersShown = 0;
    PageState m_state;
};
