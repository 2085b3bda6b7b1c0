#include "PageFlows.h"

#include "Catalog.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "FrameModel.h"
#include "IPageHost.h"
#include "PageDef.h"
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

PageFlows::PageFlows(SessionState &session, const Catalog &catalog, PageRegistry &registry, IPageHost &host)
    : m_session(session), m_catalog(catalog), m_registry(registry), m_host(host)
{
    QObject::connect(&m_state, &PageState::changed, &m_state, [this] { stateChanged(); });
}

void PageFlows::stateChanged()
{
    setNote(m_state.note());
    if (m_state.valuesGreyed())
        if (DevicePage *page = m_registry.showingPage())
            GreyValues(page->pnParam1);
}

QDateTime PageFlows::now() const
{
    return m_host.replyCache().now();
}

void PageFlows::send(const QString &operateFlag, const QString &dictate, bool awaited)
{
    const quint64 shown = m_answersShown;
    m_host.sendDataToAdd(operateFlag, dictate);
    // The serial link answers while the command is sent: then there is nothing to wait for.
    if (awaited && !dictate.isEmpty() && m_answersShown == shown)
        m_state.queried(now());
}

QDateTime PageFlows::offlineSince(const QString &code)
{
    auto it = m_offlineSince.find(code);
    if (it == m_offlineSince.end())
        it = m_offlineSince.insert(code, now());
    return it.value();
}

QString PageFlows::TypeHeading(const Catalog &catalog, const QString &type)
{
    return QStringLiteral("   Type: ") + catalog.EquipmentTypeToName(TypeNumber(type));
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
    const int tab = page->PageControl1 ? page->PageControl1->currentIndex() : -1;
    m_host.replyCache().remove(ReplyCache::Key(m_session.OperateEquipmentCode, tab));
    QString dictate;
    EParameterSum(m_catalog, page->pnParam1, dictate);
    try {
        send(QStringLiteral("02"), dictate, showing(page));
    } catch (const EConvertError &e) {
        Dialogs::instance().error(page->pnParam1->window(), e.text());
        return;
    }
    m_host.startGuard();
    if (m_session.RemoteMode)
        m_host.restartKeepAlive();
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
        if (BParameterSum(m_catalog, page->pnParam1, m_session.OperateEquipmentType, dictate)) {
            if (!dictate.isEmpty()) {
                send(QStringLiteral("03"), dictate, showing(page));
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
    if (m_session.RemoteMode)
        m_host.restartKeepAlive();
}

void PageFlows::replayOrRefresh(DevicePage *page, const QString &code, const TypeEntryDef *entry,
                                const QString &classSuffix, bool online)
{
    ReplyCache &cache = m_host.replyCache();
    const QString noTab = ReplyCache::Key(code, -1);
    QString joined;
    QDateTime oldest;
    bool cached = false;
    for (const QString &key : cache.keysOfCode(code)) {
        // Answers of a type with two pages are kept per page: the ClassB page has no tabs.
        if (entry && entry->hasClassPages() && (classSuffix == QLatin1String("01")) != (key == noTab))
            continue;
        cached = true;
        joined += cache.objects(key);
        const QDateTime received = cache.received(key);
        if (!oldest.isValid() || received < oldest)
            oldest = received;
    }
    // Values older than the automatic refresh would let them get are read again when the booster
    // can be asked; otherwise they are shown with their time in the heading.
    DevicePage *front = m_registry.showingPage();
    const bool stale = cached && online && front && !m_host.testPanelShowing() && !m_host.guardActive() &&
                       oldest.msecsTo(cache.now()) > replayMaxAgeMs();
    if (stale) {
        front->btnQuery2Click();
        return;
    }
    if (cached) {
        m_replayedAt = oldest;
        try {
            const CommPackList items = ResolveCommPack(m_catalog, joined, m_session.OperateEquipmentType);
            m_host.routeAnswer(code, items);
        } catch (const EConvertError &) {
            // An undecodable cache shows nothing, like an undecodable answer.
        }
        m_replayedAt = QDateTime();
        return;
    }
    if (page && classSuffix.isEmpty() && !m_host.testPanelShowing() && online)
        page->btnQuery2Click();
}

void PageFlows::prepareClassPages(DevicePage *classA, const TypeEntryDef &entry, bool enabled)
{
    DevicePage *classB = m_registry.page(entry.classBEntry);
    showRfType(classB, true);
    showRfType(classA, true);
    enableButtons(classB, enabled);
}

void PageFlows::BoosterSelected(const QString &code, const QString &name, const QString &type,
                                const QString &address, const QString &classSuffix, bool online)
{
    m_boosterCode = code;
    m_state.reset();
    setHeading(TypeHeading(m_catalog, type) + QStringLiteral("   Name: ") + name +
               QStringLiteral("   Address: ") + address);
    m_registry.hideAll();
    const int n = TypeNumber(type);
    const TypeEntryDef *entry = PageRegistry::entryDef(n - 1);
    DevicePage *page = entry ? m_registry.page(n - 1) : nullptr;
    if (page) {
        if (!entry->hasClassPages()) {
            showPage(page);
            if (entry->hidesRfType)
                showRfType(page, false);
        } else {
            prepareClassPages(page, *entry, online);
            DevicePage *classB = m_registry.page(entry->classBEntry);
            showPage(classSuffix == QLatin1String("01") ? classB : page);
            clearPage(classB);
        }
        clearPage(page);
        enableButtons(page, online);
    }
    replayOrRefresh(page, code, entry, classSuffix, online);
    // What was last read of a booster off line stays, greyed.
    if (!online)
        m_state.wentOffline(offlineSince(code));
    m_host.enableTestButtons(online);
    m_host.restartRepeatQuery(online);
}

void PageFlows::OnComEquipmentWin(const QString &type, const QString &code)
{
    m_boosterCode = code;
    m_state.reset();
    setHeading(TypeHeading(m_catalog, type) + QStringLiteral("   Norvane ID Code: ") + code);
    m_registry.hideAll();
    m_host.restartRepeatQuery(false);
    const int n = TypeNumber(type);
    const TypeEntryDef *entry = PageRegistry::entryDef(n - 1);
    DevicePage *page = entry ? m_registry.page(n - 1) : nullptr;
    if (!page)
        return;
    showPage(page);
    if (entry->hidesRfType)
        showRfType(page, false);
    if (entry->hasClassPages()) {
        prepareClassPages(page, *entry, true);
        clearPage(m_registry.page(entry->classBEntry));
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
    setHeading(TypeHeading(m_catalog, type) + QStringLiteral("   Name: ") + name +
               QStringLiteral("   Address: ") + address);
}

void PageFlows::SelectedSiteState(const QString &type, bool online, const QString &nodeType, bool nodeWasOnline)
{
    m_registry.hideAll();
    const int n = TypeNumber(type);
    const TypeEntryDef *entry = PageRegistry::entryDef(n - 1);
    DevicePage *page = entry ? m_registry.page(n - 1) : nullptr;
    if (!page)
        return;
    m_session.OperateEquipmentType = type;
    setHeading(TypeHeading(m_catalog, type) + QStringLiteral("   Name: ") + m_session.OperateEquipmentName +
               QStringLiteral("   Address: ") + m_session.OperateInstallAddress);
    enableButtons(page, online);
    m_host.enableTestButtons(online);
    m_host.restartRepeatQuery(online);
    showPage(page);
    if (online)
        m_offlineSince.remove(m_boosterCode);
    if (entry->hasClassPages()) {
        prepareClassPages(page, *entry, online);
        try {
            send(QStringLiteral("02"), QStringLiteral("041F0300"), online);
        } catch (const EConvertError &) {
        }
        if (online) {
            clearPage(page);
            clearPage(m_registry.page(entry->classBEntry));
        } else {
            m_state.wentOffline(offlineSince(m_boosterCode));
        }
        return;
    }
    if (entry->hidesRfType)
        showRfType(page, false);
    if (!online) {
        // Kept, greyed: the operator still sees what the booster last said.
        m_state.wentOffline(offlineSince(m_boosterCode));
        return;
    }
    m_state.cameOnline();
    if (nodeType != type || !nodeWasOnline)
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
    if (m_registry.showingPage())
        m_state.linkLost(now());
}

void PageFlows::NoAnswer(const QString &code)
{
    DevicePage *page = m_registry.showingPage();
    if (!page || code != m_boosterCode || code != m_session.OperateEquipmentCode ||
        m_pageBooster.value(page) != code)
        return;
    m_state.noAnswer(now());
}

void PageFlows::FlagError(const QString &code, const QString &reason)
{
    DevicePage *page = m_registry.showingPage();
    if (!page || code != m_boosterCode || code != m_session.OperateEquipmentCode ||
        m_pageBooster.value(page) != code)
        return;
    m_state.flagError(reason, now());
}

int PageFlows::showingPageTab() const
{
    const DevicePage *page = m_registry.showingPage();
    return page && page->PageControl1 ? page->PageControl1->currentIndex() : -1;
}

void PageFlows::type20PageSwitch(const QString &rawValue)
{
    const int entry = PageRegistry::classPagesEntry();
    DevicePage *classA = m_registry.page(entry);
    DevicePage *classB = entry >= 0 ? m_registry.page(PageRegistry::entryDef(entry)->classBEntry) : nullptr;
    if (!classA || !classB)
        return;
    if (showing(classB) && rawValue == QLatin1String("00")) {
        showPage(classA);
        classB->pnParam1->hide();
        if (m_session.RemoteMode)
            m_host.setSelectedNodeSuffix(QStringLiteral("00"));
    }
    if (showing(classA) && rawValue == QLatin1String("01")) {
        showPage(classB);
        classA->pnParam1->hide();
        if (m_session.RemoteMode)
            m_host.setSelectedNodeSuffix(QStringLiteral("01"));
    }
}

void PageFlows::showAnswer(const CommPackList &items, const QString &hideList)
{
    if (DevicePage *page = m_registry.showingPage()) {
        WindowValueShow(page->pnParam1, items, hideList);
        m_host.focusRightArea();
        ++m_answersShown;
        m_state.answered(m_replayedAt.isValid() ? m_replayedAt : now());
    }
}
