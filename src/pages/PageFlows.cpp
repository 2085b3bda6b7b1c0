/*
 * Decides which page shows the chosen booster, when the booster is asked for its values and what
 * the heading says about their age. A selection hides all pages, prepares the one for the
 * booster's type, and then replays cached answers or sends a query. Answers arrive in
 * showAnswer(), which fills the page in front and renews the note. m_boosterCode and m_pageBooster
 * tie values to their booster, and m_replayedAt carries the age of cached values through a replay.
 * User queries (flag "02") and settings (flag "03") are dropped while the host's click guard runs.
 */
#include "PageFlows.h"

#include "Catalog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FrameModel.h"
#include "IPageHost.h"
#include "PageRegistry.h"
#include "ParameterCollect.h"
#include "PickList.h"
#include "ReplyCache.h"
#include "ValueDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace
{

// The two pages of a type-20 booster: ClassB (entry of type 16) and ClassA (entry of type 20).
constexpr int kClassBEntry = 15;
constexpr int kClassAEntry = 19;

// Also serves as a marker: MarkNotCurrent() and NoAnswer() recognise the note by this beginning,
// so NotCurrentNote() must keep starting with it.
const QString kNotCurrentSince = QStringLiteral("   Not current since ");

bool showing(const DevicePage *page)
{
    // isHidden() is the page's own state, so a page still counts as showing when the window around
    // it is not visible.
    return page && page->pnParam1 && !page->pnParam1->isHidden();
}

void clearPage(DevicePage *page)
{
    if (page)
        UsualTextClear(page->pnParam1, false);
}

} // namespace

PageFlows::PageFlows(PageRegistry &registry, IPageHost &host) : m_registry(registry), m_host(host) {}

QString PageFlows::TypeHeading(const QString &type)
{
    return QStringLiteral("   Type: ") + EquipmentTypeToName(TypeNumber(type));
}

QString PageFlows::ValuesNote(const QDateTime &received)
{
    return QStringLiteral("   Values of ") + received.toString(QStringLiteral("hh:mm:ss"));
}

QString PageFlows::NoAnswerNote(const QDateTime &since)
{
    return QStringLiteral("   No answer from the booster since ") +
           since.toString(QStringLiteral("hh:mm:ss"));
}

QString PageFlows::NotCurrentNote(const QDateTime &since)
{
    return kNotCurrentSince + since.toString(QStringLiteral("hh:mm:ss"));
}

// The note survives a new heading. A caller that starts on another booster clears m_note first, so
// the heading is written once without the old note.
void PageFlows::setHeading(const QString &text)
{
    m_heading = text;
    m_host.setSiteHeading(m_heading + m_note);
}

void PageFlows::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    m_host.setSiteHeading(m_heading + m_note);
}

int PageFlows::replayMaxAgeMs() const
{
    // With automatic refresh on, cached values may be as old as one refresh interval; with it off,
    // a fixed limit applies.
    return m_host.autoRefreshOn() ? m_host.autoRefreshIntervalMs() : kReplayMaxAgeMs;
}

void PageFlows::showPage(DevicePage *page)
{
    if (!page || !page->pnParam1)
        return;
    // A page object shows one booster at a time: nothing another booster left in it may stay,
    // not even where the ordinary clear leaves values (hidden boxes, tag 11).
    QString &shows = m_pageBooster[page];
    // A page used for the first time has an empty entry in m_pageBooster, so it is cleared too.
    // Clearing comes before showPageRoot(), so the other booster's values are never seen under the
    // new heading.
    if (shows != m_boosterCode) {
        ClearAllValues(page->pnParam1);
        shows = m_boosterCode;
    }
    m_host.showPageRoot(page->pnParam1);
}

void PageFlows::enableButtons(DevicePage *page, bool enabled)
{
    // Null pages and pages without one of the buttons are accepted, so callers need not check.
    if (!page)
        return;
    if (page->btnQuery2)
        page->btnQuery2->setEnabled(enabled);
    if (page->btnSet2)
        page->btnSet2->setEnabled(enabled);
}

void PageFlows::showRfType(DevicePage *page, bool shown)
{
    if (!page)
        return;
    if (page->lbl031FCaption)
        page->lbl031FCaption->setVisible(shown);
    if (page->cbo031F)
        page->cbo031F->setVisible(shown);
}

void PageFlows::CheckOperateEquipment(int entry)
{
    if (m_host.guardActive())
        return;
    DevicePage *page = m_registry.page(entry);
    if (!page)
        return;
    UsualTextClear(page->pnParam1, true);
    // The note belongs to the page in front; querying a page that is hidden must leave it alone.
    if (showing(page))
        setNote(QString());
    // The tab is -1 for a page without tabs, which is also how the cache key marks such answers.
    // Only the current tab's entry is dropped, so the values about to be read again cannot be
    // replayed while the other tabs keep theirs.
    const int tab = page->PageControl1 ? page->PageControl1->currentIndex() : -1;
    m_host.replyCache().remove(ReplyCache::Key(OperateEquipmentCode, tab));
    QString dictate;
    EParameterSum(page->pnParam1, dictate);
    try {
        m_host.sendDataToAdd(QStringLiteral("02"), dictate);
    } catch (const EConvertError &e) {
        Dialogs::instance().error(page->pnParam1->window(), e.text());
        // Leaving here means the guard and the timers are not started after a failed send, so the
        // user can try again at once.
        return;
    }
    m_host.startGuard();
    if (RemoteMode)
        m_host.restartKeepAlive();
    // The next automatic query is counted from this one, so the two do not follow closely on each
    // other.
    m_host.restartRepeatQuery(true);
}

void PageFlows::CheckOperateBooster(int entry)
{
    if (m_host.guardActive())
        return;
    DevicePage *page = m_registry.page(entry);
    if (!page)
        return;
    QString dictate;
    try {
        // There are three outcomes: false sends nothing and adds no message here, true with an
        // empty dictate asks for input, and true with content is sent. Only a real send starts the
        // guard.
        if (BParameterSum(page->pnParam1, dictate)) {
            if (!dictate.isEmpty()) {
                m_host.sendDataToAdd(QStringLiteral("03"), dictate);
                m_host.startGuard();
            } else {
                Dialogs::instance().information(page->pnParam1->window(),
                                                QStringLiteral("Please input set parameters."));
            }
        }
    } catch (const EConvertError &e) {
        // A value that does not convert aborts the apply with its message; nothing is sent.
        Dialogs::instance().error(page->pnParam1->window(), e.text());
        return;
    }
    if (RemoteMode)
        m_host.restartKeepAlive();
}

void PageFlows::replayOrRefresh(DevicePage *page, const QString &code, int type, const QString &classSuffix,
                                bool online)
{
    ReplyCache &cache = m_host.replyCache();
    // For type 20 this key separates the two pages. Suffix "01" accepts only this key; another
    // suffix such as "00" accepts only the keys with a tab.
    const QString noTab = ReplyCache::Key(code, -1);
    QString joined;
    QDateTime oldest;
    bool cached = false;
    for (const QString &key : cache.keysOfCode(code)) {
        // A type-20 booster's answers are kept per page: the ClassB page has no tabs.
        if (type == 20 && (classSuffix == QLatin1String("01")) != (key == noTab))
            continue;
        cached = true;
        joined += cache.objects(key);
        // The tabs are replayed together under one time, so the oldest answer counts and a single
        // old tab makes the whole set stale.
        const QDateTime received = cache.received(key);
        if (!oldest.isValid() || received < oldest)
            oldest = received;
    }
    // Values older than the automatic refresh would let them get are read again when the booster
    // can be asked; otherwise they are shown with their time in the heading.
    DevicePage *front = m_registry.showingPage();
    // Each condition is something the new query needs; while the guard runs, for instance, it
    // would be dropped and the page would stay empty, so the cached values are shown instead. The
    // limit itself still passes: at 60000 ms, values aged 60000 are replayed and values aged 60001
    // are read again.
    const bool stale = cached && online && front && !m_host.testPanelShowing() && !m_host.guardActive() &&
                       oldest.msecsTo(cache.now()) > replayMaxAgeMs();
    if (stale) {
        front->btnQuery2Click();
        return;
    }
    if (cached) {
        // Set only for the length of the replay, so showAnswer() stamps the note with the time the
        // values were received. It is reset below even when decoding failed, or later live answers
        // would carry the old time.
        m_replayedAt = oldest;
        try {
            const CommPackList items = ResolveCommPack(joined, OperateEquipmentType);
            m_host.routeAnswer(code, items);
        } catch (const EConvertError &) {
            // An undecodable cache shows nothing, like an undecodable answer.
        }
        m_replayedAt = QDateTime();
        return;
    }
    // With nothing cached, the booster is asked only if no class suffix is known and the test
    // panel is not in front.
    if (page && classSuffix.isEmpty() && !m_host.testPanelShowing() && online)
        page->btnQuery2Click();
}

void PageFlows::BoosterSelected(const QString &code, const QString &name, const QString &type,
                                const QString &address, const QString &classSuffix, bool online)
{
    m_boosterCode = code;
    m_note.clear();
    setHeading(TypeHeading(type) + QStringLiteral("   Name: ") + name + QStringLiteral("   Address: ") +
               address);
    m_registry.hideAll();
    // Types count from 1 and registry entries from 0, so type 16 is entry 15. A type outside the
    // range gives no page, yet the heading and the timers are still set.
    const int n = TypeNumber(type);
    DevicePage *page = n >= 1 && n <= PageRegistry::kEntries ? m_registry.page(n - 1) : nullptr;
    if (page) {
        if (n != 20) {
            showPage(page);
            // Type 16 uses the same page object as the ClassB side of type 20, so the RF type
            // controls must be set on every selection: hidden here, shown in the branch below.
            if (n == 16 || n == 19)
                showRfType(page, false);
        } else {
            DevicePage *classB = m_registry.page(kClassBEntry);
            showRfType(classB, true);
            showRfType(m_registry.page(kClassAEntry), true);
            enableButtons(classB, online);
            // Both class pages are prepared but one is shown: "01" brings up ClassB, any other
            // suffix ClassA.
            showPage(classSuffix == QLatin1String("01") ? classB : m_registry.page(kClassAEntry));
            clearPage(classB);
        }
        m_host.processEvents();
        // Has to happen before replayOrRefresh(), which would otherwise have its values wiped.
        clearPage(page);
        enableButtons(page, online);
    }
    replayOrRefresh(page, code, n, classSuffix, online);
    m_host.enableTestButtons(online);
    m_host.restartRepeatQuery(online);
}

void PageFlows::OnComEquipmentWin(const QString &type, const QString &code)
{
    m_boosterCode = code;
    m_note.clear();
    setHeading(TypeHeading(type) + QStringLiteral("   Norvane ID Code: ") + code);
    m_registry.hideAll();
    // The timer stays off while the page is being prepared, and remains off when the type has no
    // page.
    m_host.restartRepeatQuery(false);
    const int n = TypeNumber(type);
    DevicePage *page = n >= 1 && n <= PageRegistry::kEntries ? m_registry.page(n - 1) : nullptr;
    if (!page)
        return;
    showPage(page);
    if (n == 16 || n == 19)
        showRfType(page, false);
    if (n == 20) {
        DevicePage *classB = m_registry.page(kClassBEntry);
        showRfType(classB, true);
        showRfType(m_registry.page(kClassAEntry), true);
        clearPage(classB);
        enableButtons(classB, true);
    }
    clearPage(page);
    enableButtons(page, true);
    m_host.restartRepeatQuery(true);
    // Nothing is cached on the serial link: the booster is asked at once, as a selection does.
    if (!m_host.testPanelShowing())
        page->btnQuery2Click();
}

void PageFlows::EquipmentInfoChanged(const QString &type, const QString &name, const QString &address)
{
    // Only the text changes; the page, its values and the note stay as they are.
    setHeading(TypeHeading(type) + QStringLiteral("   Name: ") + name + QStringLiteral("   Address: ") + address);
}

void PageFlows::SelectedSiteState(const QString &type, bool online, const QString &nodeType, int nodeImage)
{
    m_registry.hideAll();
    const int n = TypeNumber(type);
    if (n < 1 || n > int(m_registry.lstTypeForm.size()))
        return;
    DevicePage *page = m_registry.page(n - 1);
    // Set before any query, because cached answers are decoded by this type.
    OperateEquipmentType = type;
    setHeading(TypeHeading(type) + QStringLiteral("   Name: ") + OperateEquipmentName +
               QStringLiteral("   Address: ") + OperateInstallAddress);
    enableButtons(page, online);
    m_host.enableTestButtons(online);
    m_host.restartRepeatQuery(online);
    showPage(page);
    // Type 20 sends one fixed query instead of collecting the page's codes, and a conversion error
    // is dropped without a message. Both class pages are then emptied and the early return skips
    // the ordinary query below.
    if (n == 20) {
        DevicePage *classB = m_registry.page(kClassBEntry);
        showRfType(classB, true);
        showRfType(m_registry.page(kClassAEntry), true);
        enableButtons(classB, online);
        try {
            m_host.sendDataToAdd(QStringLiteral("02"), QStringLiteral("041F0300"));
        } catch (const EConvertError &) {
        }
        clearPage(page);
        clearPage(classB);
        setNote(QString());
        return;
    }
    if (n == 16 || n == 19)
        showRfType(page, false);
    // An offline booster gets an empty page. An online one is queried unless its tree node already
    // had this type and image 2, so a repeated report of the same state causes no new query.
    if (!online) {
        clearPage(page);
        setNote(QString());
    } else if (nodeType != type || nodeImage != 2)
        CheckOperateEquipment(n - 1);
}

void PageFlows::RefreshShowingPage()
{
    if (DevicePage *page = m_registry.showingPage())
        page->btnQuery2Click();
}

void PageFlows::ShowOffline()
{
    // All pages are disabled, not just the one in front, so a page brought up later does not start
    // with live buttons.
    for (const auto &page : m_registry.pages())
        enableButtons(page.get(), false);
    m_host.enableTestButtons(false);
}

void PageFlows::MarkNotCurrent()
{
    DevicePage *page = m_registry.showingPage();
    if (!page)
        return;
    // The values stay readable; only the lamps go grey and the note tells since when.
    GreyLamps(page->pnParam1);
    // Another drop before the values were read again does not move the time on.
    if (!m_note.startsWith(kNotCurrentSince))
        setNote(NotCurrentNote(m_host.replyCache().now()));
}

void PageFlows::NoAnswer(const QString &code)
{
    DevicePage *page = m_registry.showingPage();
    // The note is written only if the silent booster is the selected one, the one being operated
    // and the one whose values the page holds. A late report about a booster left behind changes
    // nothing.
    if (!page || code != m_boosterCode || code != OperateEquipmentCode || m_pageBooster.value(page) != code)
        return;
    // A drop says more than a silent booster: that note stays.
    if (m_note.startsWith(kNotCurrentSince))
        return;
    setNote(NoAnswerNote(m_host.replyCache().now()));
}

int PageFlows::showingPageTab() const
{
    const DevicePage *page = m_registry.showingPage();
    return page && page->PageControl1 ? page->PageControl1->currentIndex() : -1;
}

void PageFlows::type20PageSwitch(const QString &rawValue)
{
    DevicePage *classB = m_registry.page(kClassBEntry);
    DevicePage *classA = m_registry.page(kClassAEntry);
    // The new page is shown before the old one is hidden. The two checks cannot undo each other,
    // since one needs "00" and the other "01"; any other value leaves the page as it is. In remote
    // mode the tree node takes the new class, so the next selection opens the right page.
    if (showing(classB) && rawValue == QLatin1String("00")) {
        showPage(classA);
        classB->pnParam1->hide();
        if (RemoteMode)
            m_host.setSelectedNodeSuffix(QStringLiteral("00"));
    }
    if (showing(classA) && rawValue == QLatin1String("01")) {
        showPage(classB);
        classA->pnParam1->hide();
        if (RemoteMode)
            m_host.setSelectedNodeSuffix(QStringLiteral("01"));
    }
}

void PageFlows::showAnswer(const CommPackList &items, const QString &hideList)
{
    // With no page in front the answer is not displayed and the note stays. During a replay the
    // note gets the cached time, otherwise the present one; it also replaces a "not current" or
    // "no answer" note.
    if (DevicePage *page = m_registry.showingPage()) {
        WindowValueShow(page->pnParam1, items, hideList);
        m_host.focusRightArea();
        setNote(ValuesNote(m_replayedAt.isValid() ? m_replayedAt : m_host.replyCache().now()));
    }
}
