/*
 * Gives Qt Test its test functions: the private slots of these classes, run in the order they are
 * declared. A slot ending in _data fills the table for the slot of the same name, which then runs
 * once per row. initTestCase() and cleanupTestCase() enclose a whole class, init() and cleanup()
 * each function and each row. Objects kept as members live on between functions unless init()
 * replaces them, so whatever a test leaves on a shared page meets the next one.
 */
#pragma once
// The test classes of the pages layer; tst_pages.cpp registers them.

#include "Catalog.h"
#include "PageFlows.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "TestParamPanel.h"
#include "TestSupport.h"
#include "TfrmDIFrequency.h"

#include <QFrame>

#include <QObject>
#include <memory>

class PageCatalogueTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registry_data();
    void registry();
    void registryEdges();
    void refreshQuery_data();
    void refreshQuery();
    void queryObjects();
    void offsetColumn_data();
    void offsetColumn();
    void solvanOffsetClears();
    void hiddenBandRow();
    void gridStructure_data();
    void gridStructure();
    void boundControlsMatchCatalog();
    void displayOnlyLists();
    void difStructure();

private:
    std::unique_ptr<PageRegistry> m_registry;
};

// The pages are built once for the class and shared by its tests, so a test that hides a panel,
// unchecks a band or turns a tab has to put it back.
class ValueDisplayTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void cleanupTestCase();
    void displayEveryPage_data();
    void displayEveryPage();
    void copiesShowTheirCode();
    void errorHidesPanel();
    void firstOccurrenceWins();
    void lampTags();
    void lampColours_data();
    void lampColours();
    void checkBoxText_data();
    void checkBoxText();
    void displayReplacesEditedMark();
    void clearRules();
    void clearCurrentTab();
    void bandRowsRestack();
    void fixedGridBandChecks();
    void bandSelectPopup();

private:
    // Built in initTestCase() from m_catalog, which is declared above it and so outlives it.
    std::unique_ptr<PageRegistry> m_registry;
};

class PageFlowsTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void refresh();
    void refreshFrontTab();
    void refreshGuarded();
    void applyEditedOnly_data();
    void applyEditedOnly();
    void applyRangeRefusal();
    void applyNothingOrUnconvertible();
    void applyGuarded();
    void selectBooster();
    void selectBoosterReplaysCache();
    void replayOrQuery_data();
    void replayOrQuery();
    void valuesHeading();
    void notCurrent();
    void waitingForAnswers_data();
    void waitingForAnswers();
    void selectType20();
    void selectBadType();
    void serialIdentification();
    void anotherBoosterClearsEveryBox_data();
    void anotherBoosterClearsEveryBox();
    void siteStates();
    void siteStateType20();
    void type20Switch();
    void answersAndTabs();

private:
    std::unique_ptr<PageRegistry> m_registry;
    // Made anew for every test function, before the flows that read it.
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<FakeHost> m_host;
    // Declared last and so destroyed first, before the host, the session and the registry above
    // it.
    std::unique_ptr<PageFlows> m_flows;
};

class FrequencyPageTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void spacing_data();
    void spacing();
    void spacingNeedsBandwidth();
    void spacingFocus_data();
    void spacingFocus();
    void otherTabsSetAtOnce();
    void defaultValues800();
    void defaultValues700Apply();
    void typingRules();
    void bandwidthDropDown();
    void rfOffsetToggle();
    void barStaysBelow();

private:
    std::unique_ptr<TfrmDIFrequency> m_page;
    QList<QPair<QString, int>> m_messages; // "query" or "set", with the entry
};

// Each function and each row gets a new frame and panel; what the panel would send is caught in
// m_sent instead of going to a server.
class TestParamPanelTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoLoad_data();
    void autoLoad();
    void query();
    void set();
    void answer();
    void restartItemAfterSixDoubleClicks();

private:
    std::unique_ptr<QFrame> m_frame;
    // Built on m_frame and declared after it, so the panel goes before the frame even without
    // cleanup().
    std::unique_ptr<TestParamPanel> m_panel;
    // One pair for each message: the flag, "02" for a query or "03" for a set, then the object as
    // hex digits.
    QList<QPair<QString, QString>> m_sent;
};

// Keeps nothing but the catalog between functions; each one has to set up whatever else it needs.
class PageControllerTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void pagesInMainWindow();
    void pageAreaScrollsWidePages();
    void pageButtonsStayReachable_data();
    void pageButtonsStayReachable();
    void refreshReachesTheServer();
    void editedInfoStaysInTheHeading();
    void replayAgeFollowsAutomaticRefresh();
    void answersAndTestPanel();
    void type20NodeSuffix();
    void pageStates();
    void mainWindowOutlivesPages();
};

// Needs neither catalog nor pages: a bare PageState is driven by direct calls and, for the delayed
// note, by the event loop.
class PageStateTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sequences_data();
    void sequences();
    void changedOncePerTransition();
    void waitingNoteAfterDelay();

private:
    // Holds PageState::WaitingNoteDelayMs from init() to cleanup().
    int m_delay = 0;
};

// Pairs a number that fits with one that does not: the first goes out as a message, the second
// ends in one error text and no message.
class RangeRefusalTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void pageApply_data();
    void pageApply();
    void testPanel_data();
    void testPanel();

private:
    std::unique_ptr<PageRegistry> m_registry;
    // Made anew for every test function, before the flows that read it.
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<PageFlows> m_flows;
};
