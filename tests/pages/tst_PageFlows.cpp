// Refresh and apply, booster selection, serial identification, site states and the answers to
// the page in front, against a host that records what was asked of it.

#include "tst_Pages.h"

#include "Controls.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "PageBinding.h"
#include "PageFlows.h"
#include "PickList.h"
#include "RoundLamp.h"
#include "TestSupport.h"
#include "TfrmDIFrequency.h"
#include "ValueDisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

// The cast is unchecked, so a RecordingDialogs must already be installed as the Dialogs instance
// when a test calls this; with another type behind it the behaviour is undefined.
RecordingDialogs &dialogs()
{
    return static_cast<RecordingDialogs &>(Dialogs::instance());
}

// Lists entry numbers, not pages: when two entries are shown together both appear, as with "18"
// and "19" for type 14. It asks isHidden() because isVisible() is false for a widget whose window
// is not on screen, whatever the flows did to it.
QStringList shownRootsOf(PageRegistry &reg)
{
    QStringList out;
    for (int e = 0; e < 20; ++e)
        if (!reg.page(e)->pnParam1->isHidden())
            out << QString::number(e);
    return out;
}

} // namespace

void PageFlowsTest::initTestCase()
{
    m_catalog = ShippedCatalog();
    m_registry = std::make_unique<PageRegistry>(m_catalog);
    m_registry->LoadTypeForm();
    // The pages' requests go to the flows of the running test, as the main window hands them on.
    for (const auto &page : m_registry->pages()) {
        connect(page.get(), &DevicePage::queryRequested, this,
                [this](int entry) { m_flows->CheckOperateEquipment(entry); });
        connect(page.get(), &DevicePage::setRequested, this,
                [this](int entry) { m_flows->CheckOperateBooster(entry); });
    }
}

void PageFlowsTest::cleanupTestCase()
{
    // The flows were constructed on a reference to the registry, so they go before it.
    m_flows.reset();
    m_registry.reset();
}

void PageFlowsTest::init()
{
    m_flows.reset();
    m_session = std::make_unique<SessionState>();
    m_session->OperateEquipmentCode = "A100";
    m_session->OperateEquipmentName = "Lobby";
    m_session->OperateInstallAddress = "Hall 2";
    m_host = std::make_unique<FakeHost>();
    m_flows = std::make_unique<PageFlows>(*m_session, m_catalog, *m_registry, *m_host);
    m_host->onRoute = [this](const QString &, const CommPackList &items) {
        m_flows->showAnswer(items, HidePanelList(items));
    };
    m_registry->hideAll();
    dialogs().calls.clear();
}

void PageFlowsTest::cleanup()
{
    // Runs after a failed test too. A failing QCOMPARE returns at once and skips the tab reset at
    // the end of a test, so the first tab is put in front here again.
    m_registry->page(18)->PageControl1->setCurrentIndex(0);
    for (const auto &page : m_registry->pages())
        UsualTextClear(page->pnParam1, false);
    m_registry->hideAll();
}

void PageFlowsTest::refresh()
{
    DevicePage *page = m_registry->page(16);
    page->component<QLineEdit>("edt0470")->setText("5");
    m_host->cache.append("A100#", "0470040C");
    m_host->cache.append("B200#", "0470040C");
    page->btnQuery2->setEnabled(true);
    page->btnQuery2->click();
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->sent[0].flag, QString("02"));
    QCOMPARE(codesOf(m_host->sent[0].dictate), refreshCodes(m_catalog, page->pnParam1));
    QVERIFY(m_host->sent[0].dictate.startsWith("046E0400"
                                               "043B0500"));
    // The page was cleared, the booster's cache entry dropped, the timers restarted.
    QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString());
    QVERIFY(!m_host->cache.contains("A100#"));
    QVERIFY(m_host->cache.contains("B200#"));
    QCOMPARE(m_host->guardStarts, 1);
    QCOMPARE(m_host->keepAliveRestarts, 1);
    QCOMPARE(m_host->repeatRestarts, QList<bool>{true});
    // Local mode has no keep-alive.
    m_session->RemoteMode = false;
    m_flows->CheckOperateEquipment(16);
    QCOMPARE(m_host->keepAliveRestarts, 1);
    QCOMPARE(m_host->guardStarts, 2);
}

void PageFlowsTest::refreshFrontTab()
{
    // Only the tab in front is cleared and queried; the cache key carries the tab index.
    auto *dif = qobject_cast<TfrmDIFrequency *>(m_registry->page(18));
    dif->PageControl1->setCurrentIndex(1);
    // One value on each tab: edt0200 belongs to the first, edt0600 to the second. With tab index 1
    // in front, only the second may be cleared, and only the cache key ending in #1 may go.
    dif->component<QLineEdit>("edt0200")->setText("770");
    dif->component<QLineEdit>("edt0600")->setText("852");
    m_host->cache.append("A100#0", "x");
    m_host->cache.append("A100#1", "y");
    dif->btnQuery2->click();
    QCOMPARE(dif->component<QLineEdit>("edt0200")->text(), QString("770"));
    QCOMPARE(dif->component<QLineEdit>("edt0600")->text(), QString());
    QVERIFY(m_host->cache.contains("A100#0"));
    QVERIFY(!m_host->cache.contains("A100#1"));
    // value(0) gives an empty record when nothing was sent, so a missing message fails the checks
    // below instead of reading past the end of the list.
    const QString codes = codesOf(m_host->sent.value(0).dictate);
    QVERIFY(codes.startsWith("0600 0620 0640 0660 0680 06A0 0601"));
    // Codes are separated by blanks, so a word boundary before 02 finds any code of the first tab,
    // such as 0200.
    QVERIFY(!codes.contains(QRegularExpression("\\b02")));
    dif->PageControl1->setCurrentIndex(0);
}

void PageFlowsTest::refreshGuarded()
{
    DevicePage *page = m_registry->page(3);
    // The 5 gives both calls something to do: a refresh would clear it and an apply would send it.
    // Without it the checks below would pass even if the guard were ignored.
    page->component<QLineEdit>("edt0474")->setText("5");
    m_host->guard = true;
    m_flows->CheckOperateEquipment(3);
    m_flows->CheckOperateBooster(3);
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("5"));
    QVERIFY(m_host->repeatRestarts.isEmpty());
    QVERIFY(dialogs().calls.isEmpty());
}

// The columns give the registry entry, the operator's edits and the exact message expected. An
// empty message means that nothing may be sent and the operator is asked for input instead.
void PageFlowsTest::applyEditedOnly_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("openOffset");
    QTest::addColumn<QStringList>("edits"); // name=value; "pick" picks the item; "click" clicks
    QTest::addColumn<QString>("dictate");
    // The edits start with the check box, yet its piece comes last: the order follows the page,
    // not the operator. 04 70 04 0C is code 0470 with 12, 04 10 04 00 is code 0410 with 0 for OFF,
    // and 04 70 01 01 is code 0170 with 1.
    QTest::newRow("edit, list, check in control order")
        << 16 << "11" << false << QStringList{"chk0170=click", "edt0470=12", "cbo0410=OFF"}
        << "0470040C"
           "04100400"
           "04700101";
    QTest::newRow("hidden offset box is not sent") << 16 << "11" << false << QStringList{"edt0450=-3"} << "";
    // The same edit as in the row before, with the column open. A negative value goes out as a
    // two's complement byte: -3 is 256 - 3 = 253, or FD.
    QTest::newRow("open offset box is sent") << 16 << "11" << true << QStringList{"edt0450=-3"} << "045004FD";
    // The message carries a number for the chosen text, here 03 for Auto.
    QTest::newRow("enumeration list") << 17 << "12" << false << QStringList{"cbo0404=Auto"} << "04040403";
    // 770 is multiplied by 1,000,000 and sent as four bytes, low byte first: 770000000 is 2DE54480
    // in hex, so 80 44 E5 2D. With the length byte and two code bytes this makes seven, hence the
    // leading 07.
    QTest::newRow("scaled frequency in range")
        << 18 << "13" << false << QStringList{"edt0200=770"} << "0700028044E52D";
    // Entry 18 again, but with type 01 selected, so 776 is not refused although it lies above the
    // 775 that applyRangeRefusal() runs into with type 13. 776000000 is 2E40D200 in hex, sent as
    // 00 D2 40 2E.
    QTest::newRow("range rules bind types 19 and 20 only")
        << 18 << "01" << false << QStringList{"edt0200=776"} << "07000200D2402E";
    QTest::newRow("erased box keeps its mark but is not sent")
        << 3 << "04" << false << QStringList{"edt0474=", "edt0475=2"} << "04750402";
}

void PageFlowsTest::applyEditedOnly()
{
    QFETCH(int, entry);
    QFETCH(QString, type);
    QFETCH(bool, openOffset);
    QFETCH(QStringList, edits);
    QFETCH(QString, dictate);
    m_session->OperateEquipmentType = type;
    DevicePage *page = m_registry->page(entry);
    if (openOffset)
        page->Label74DblClick();
    // Values shown by the display are never sent.
    WindowValueShow(page->pnParam1, makeItems({{"0471", "9"}, {"0418", "ON"}}), QString());
    for (const QString &e : edits) {
        const QString name = e.section('=', 0, 0);
        const QString value = e.section('=', 1);
        QWidget *w = page->component(name);
        QVERIFY2(w, qPrintable(name));
        if (auto *chk = qobject_cast<QCheckBox *>(w)) {
            chk->click();
        } else if (auto *list = qobject_cast<PickList *>(w)) {
            list->setCurrentIndex(list->findText(value));
        } else {
            auto *edit = qobject_cast<QLineEdit *>(w);
            edit->setText("1");
            edit->setText(value);
            QVERIFY(isEdited(edit));
        }
    }
    m_flows->CheckOperateBooster(entry);
    if (dictate.isEmpty()) {
        QVERIFY(m_host->sent.isEmpty());
        QCOMPARE(dialogs().texts("information"), QStringList{"Please input set parameters."});
        QCOMPARE(m_host->guardStarts, 0);
    } else {
        QCOMPARE(m_host->sent.size(), 1);
        QCOMPARE(m_host->sent[0].flag, QString("03"));
        QCOMPARE(m_host->sent[0].dictate, dictate);
        QCOMPARE(m_host->guardStarts, 1);
    }
    QCOMPARE(m_host->keepAliveRestarts, 1);
    if (openOffset)
        page->Label74DblClick();
}

void PageFlowsTest::applyRangeRefusal()
{
    // One box out of range stops the whole apply; the other edits keep their marks.
    m_session->OperateEquipmentType = "13";
    auto *dif = qobject_cast<TfrmDIFrequency *>(m_registry->page(18));
    QWidget host;
    const RootOnScreen onScreen(dif, &host);
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto *sw = dif->component<PickList>("cbo0220");
    sw->setCurrentIndex(1);
    auto *freq = dif->component<QLineEdit>("edt0201");
    freq->setText("776");
    m_flows->CheckOperateBooster(18);
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(dialogs().texts("information"), QStringList{"Out of range, range:769 to 775"});
    QCOMPARE(dialogs().calls.last().title, QString()); // the rule's box has an empty title
    QCOMPARE(QApplication::focusWidget(), freq);
    QVERIFY(isEdited(sw));
    QVERIFY(isEdited(freq));
    QCOMPARE(m_host->keepAliveRestarts, 1);
}

void PageFlowsTest::applyNothingOrUnconvertible()
{
    DevicePage *page = m_registry->page(3);
    m_flows->CheckOperateBooster(3);
    QCOMPARE(dialogs().texts("information"), QStringList{"Please input set parameters."});
    // Text where a number is needed: the conversion's message, nothing sent.
    dialogs().calls.clear();
    // Unlike an empty apply, which ends in an information box, a failed conversion is reported as
    // an error. The recorded calls were emptied first so that only this apply is counted.
    page->component<QLineEdit>("edt0474")->setText("abc");
    m_flows->CheckOperateBooster(3);
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(dialogs().texts("error").size(), 1);
    QVERIFY(!dialogs().texts("error").first().isEmpty());
}

void PageFlowsTest::applyGuarded()
{
    DevicePage *page = m_registry->page(3);
    page->component<QLineEdit>("edt0474")->setText("3");
    m_flows->CheckOperateBooster(3);
    QCOMPARE(m_host->sent.size(), 1);
    // The apply is not cleared; a second apply while the guard runs is ignored.
    QVERIFY(isEdited(page->component("edt0474")));
    // The fake host does not raise the guard by itself when it is started, so the test does. The
    // box still carries its mark, so only the guard can stop the second apply.
    m_host->guard = true;
    m_flows->CheckOperateBooster(3);
    QCOMPARE(m_host->sent.size(), 1);
}

void PageFlowsTest::selectBooster()
{
    DevicePage *page = m_registry->page(16);
    page->component<QLineEdit>("edt0470")->setText("stale");
    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", true);
    QCOMPARE(m_host->heading, QString("   Type: Stratt8   Name: Lobby   Address: Hall 2"));
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"16"});
    QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString());
    QVERIFY(page->btnQuery2->isEnabled() && page->btnSet2->isEnabled());
    // Nothing cached, on line, no class: a refresh.
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->sent[0].flag, QString("02"));
    QCOMPARE(m_host->testButtons.last(), true);
    QCOMPARE(m_host->repeatRestarts.last(), true);

    // Off line: buttons off, no refresh, the repeat timer stays stopped.
    m_host->sent.clear();
    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", false);
    QVERIFY(m_host->sent.isEmpty());
    QVERIFY(!page->btnQuery2->isEnabled() && !page->btnSet2->isEnabled());
    QCOMPARE(m_host->testButtons.last(), false);
    QCOMPARE(m_host->repeatRestarts.last(), false);

    // The test panel showing: no refresh either.
    m_host->testPanel = true;
    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", true);
    QVERIFY(m_host->sent.isEmpty());

    // Types 16 and 19 hide the RF Type caption and list.
    DevicePage *classB = m_registry->page(15);
    classB->lbl031FCaption->show();
    classB->cbo031F->show();
    m_flows->BoosterSelected("A100", "Lobby", "10", "Hall 2", "", false);
    QVERIFY(classB->lbl031FCaption->isHidden() && classB->cbo031F->isHidden());
    // Selected off line, it says so.
    QVERIFY2(m_host->heading.startsWith(
                 "   Type: BastorB ClassB   Name: Lobby   Address: Hall 2   Off line since "),
             qPrintable(m_host->heading));
}

void PageFlowsTest::selectBoosterReplaysCache()
{
    // The cached answers are shown at once and nothing is sent.
    m_session->OperateEquipmentType = "11";
    m_host->cache.append("A100#", "0470040C");
    m_host->cache.append("A100#", "0471040E");
    m_host->cache.append("B200#", "0470040F");
    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", true);
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(m_host->routed.size(), 1);
    QCOMPARE(m_host->routed[0].first, QString("A100"));
    QCOMPARE(m_host->routed[0].second, 2);
    DevicePage *page = m_registry->page(16);
    QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString("12"));
    QCOMPARE(page->component<QLineEdit>("edt0471")->text(), QString("14"));
    QCOMPARE(m_host->focusMoves, 1);
}

// The rows sit on both sides of the limit. An entry counts as too old only when its age exceeds
// the limit, so 60 s is still replayed and 61 s is not, even with an interval of 300 s while
// automatic refresh is off.
void PageFlowsTest::replayOrQuery_data()
{
    QTest::addColumn<bool>("autoRefresh");
    QTest::addColumn<int>("intervalS");
    QTest::addColumn<int>("ageS");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("query");
    // With automatic refresh off its interval does not count: 60 s do.
    QTest::newRow("refresh off, younger than 60 s") << false << 10 << 59 << true << false;
    QTest::newRow("refresh off, exactly 60 s") << false << 10 << 60 << true << false;
    QTest::newRow("refresh off, older than 60 s") << false << 300 << 61 << true << true;
    QTest::newRow("refresh on, within its interval") << true << 300 << 200 << true << false;
    QTest::newRow("refresh on, older than its interval") << true << 30 << 31 << true << true;
    // An entry an hour old is still shown, because a booster that is off line cannot be asked for
    // a newer one.
    QTest::newRow("old, but the booster is off line") << false << 60 << 3600 << false << false;
}

void PageFlowsTest::replayOrQuery()
{
    QFETCH(bool, autoRefresh);
    QFETCH(int, intervalS);
    QFETCH(int, ageS);
    QFETCH(bool, online);
    QFETCH(bool, query);
    m_session->OperateEquipmentType = "11";
    m_host->autoRefresh = autoRefresh;
    m_host->autoRefreshMs = intervalS * 1000;
    const QDateTime received(QDate(2024, 5, 6), QTime(7, 8, 9));
    QDateTime now = received;
    m_host->cache.setClock([&now] { return now; });
    m_host->cache.append("A100#", "0470040C");
    now = received.addSecs(ageS);

    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", online);
    DevicePage *page = m_registry->page(16);
    const QString heading = "   Type: Stratt8   Name: Lobby   Address: Hall 2";
    if (query) {
        QCOMPARE(m_host->sent.size(), 1);
        QCOMPARE(m_host->sent[0].flag, QString("02"));
        QVERIFY(m_host->routed.isEmpty());
        QVERIFY(!m_host->cache.contains("A100#"));
        QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString());
        QCOMPARE(m_host->heading, heading);
    } else {
        QVERIFY(m_host->sent.isEmpty());
        QCOMPARE(m_host->routed.size(), 1);
        QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString("12"));
        // The time of the cached answer, not of the replay; off line, what is shown stays, and
        // the heading says since when the booster is off line.
        QCOMPARE(m_host->heading,
                 heading + (online ? "   Values of 07:08:09" : "   Off line since 08:08:09"));
    }
}

void PageFlowsTest::valuesHeading()
{
    m_session->OperateEquipmentType = "11";
    QDateTime now(QDate(2024, 5, 6), QTime(23, 59, 58));
    m_host->cache.setClock([&now] { return now; });
    const QString heading = "   Type: Stratt8   Name: Lobby   Address: Hall 2";
    m_flows->BoosterSelected("A100", "Lobby", "11", "Hall 2", "", true);
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->heading, heading);

    // A fresh answer: its arrival time; a later piece moves it on.
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    QCOMPARE(m_host->heading, heading + "   Values of 23:59:58");
    now = now.addSecs(3);
    m_flows->showAnswer(makeItems({{"0471", "8"}}), QString());
    QCOMPARE(m_host->heading, heading + "   Values of 00:00:01");

    // A site state that leaves the booster on line keeps the note; off line says since when.
    m_flows->SelectedSiteState("11", true, "11", true);
    QCOMPARE(m_host->heading, heading + "   Values of 00:00:01");
    m_flows->SelectedSiteState("11", false, "11", true);
    QCOMPARE(m_host->heading, heading + "   Off line since 00:00:01");

    // A refresh clears the page and the note with it.
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    QVERIFY(m_host->heading.endsWith("   Values of 00:00:01"));
    m_flows->CheckOperateEquipment(16);
    QCOMPARE(m_host->heading, heading);

    // Another booster starts without a note, local identification as well.
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    m_flows->BoosterSelected("B200", "Dock", "11", "Pier", "", false);
    QCOMPARE(m_host->heading,
             QString("   Type: Stratt8   Name: Dock   Address: Pier   Off line since 00:00:01"));
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    m_session->RemoteMode = false;
    m_flows->OnComEquipmentWin("11", "N-1");
    QCOMPARE(m_host->heading, QString("   Type: Stratt8   Norvane ID Code: N-1"));
}

void PageFlowsTest::notCurrent()
{
    m_session->OperateEquipmentType = "03";
    QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
    m_host->cache.setClock([&now] { return now; });
    // No page in front: nothing to mark.
    m_flows->MarkNotCurrent();
    QCOMPARE(m_host->heading, QString());

    m_flows->BoosterSelected("A100", "Lobby", "03", "Hall 2", "", true);
    DevicePage *page = m_registry->page(2);
    QList<RoundLamp *> lamps;
    for (RoundLamp *l : page->pnParam1->findChildren<RoundLamp *>())
        if (controlTag(l) == 1 || controlTag(l) == 2)
            lamps << l;
    QVERIFY(lamps.size() >= 3);
    const QString green = lamps[0]->objectName().mid(3, 4);
    const QString red = lamps[1]->objectName().mid(3, 4);
    m_flows->showAnswer(makeItems({{green, "Normal", 0}, {red, "Alert", 1}, {"0474", "5"}}), QString());
    lamps[1]->hide();              // blinking had it off
    QVERIFY(lamps[2]->isHidden()); // not in the answer: cleared

    QLineEdit *edited = nullptr;
    for (QWidget *w : boundControls(page->pnParam1))
        if (auto *e = qobject_cast<QLineEdit *>(w);
            e && !edited && !e->isReadOnly() && e->objectName() != "edt0474")
            edited = e;
    QVERIFY(edited);
    edited->setText("3");
    QCOMPARE(fontColour(edited), FontColour::Blue);

    now = now.addSecs(75);
    m_flows->MarkNotCurrent();
    const QString heading = "   Type: DualStratt   Name: Lobby   Address: Hall 2";
    QCOMPARE(m_host->heading, heading + "   Not current since 10:01:15");
    const QColor grey(0xA0, 0xA0, 0xA0);
    for (RoundLamp *l : {lamps[0], lamps[1]}) {
        QCOMPARE(l->brushColor(), grey);
        QCOMPARE(l->penColor(), grey);
        QVERIFY(!l->isHidden());
    }
    QVERIFY(lamps[2]->isHidden());
    QCOMPARE(lamps[2]->brushColor(), QColor(Qt::white));
    // The values stay where they are, greyed; what the operator edited stays marked.
    QCOMPARE(page->component<QLineEdit>("edt0474")->text(), QString("5"));
    QCOMPARE(fontColour(page->component("edt0474")), FontColour::Grey);
    QCOMPARE(fontColour(edited), FontColour::Blue);

    // A second drop before anything was read again keeps the first time.
    now = now.addSecs(30);
    m_flows->MarkNotCurrent();
    QCOMPARE(m_host->heading, heading + "   Not current since 10:01:15");
    // Fresh values end the mark.
    m_flows->showAnswer(makeItems({{green, "Normal", 0}, {"0474", "6"}}), QString());
    QCOMPARE(m_host->heading, heading + "   Values of 10:01:45");
    QCOMPARE(lamps[0]->brushColor(), QColor(0, 128, 0));
    QCOMPARE(fontColour(page->component("edt0474")), FontColour::Normal);
}

void PageFlowsTest::waitingForAnswers_data()
{
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("answeredWhileSent");
    QTest::addColumn<PageState::State>("state");
    QTest::newRow("refresh") << false << false << PageState::State::Waiting;
    QTest::newRow("apply") << true << false << PageState::State::Waiting;
    // The serial link: the answer is shown before the send returns; nothing is awaited then.
    QTest::newRow("refresh answered while sent") << false << true << PageState::State::Current;
    QTest::newRow("apply answered while sent") << true << true << PageState::State::Current;
}

void PageFlowsTest::waitingForAnswers()
{
    QFETCH(bool, apply);
    QFETCH(bool, answeredWhileSent);
    QFETCH(PageState::State, state);
    m_session->OperateEquipmentType = "03";
    m_host->testPanel = true; // the selection sends nothing itself
    m_flows->BoosterSelected("A100", "Lobby", "03", "Hall 2", "", true);
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(m_flows->pageState().state(), PageState::State::Idle);
    if (answeredWhileSent)
        m_host->onSend = [this](const FakeHost::Sent &) {
            m_flows->showAnswer(makeItems({{"0474", "5"}}), {});
        };
    DevicePage *page = m_registry->page(2);
    if (apply) {
        auto *box = page->component<QLineEdit>("edt0474");
        box->setText("6");
        QVERIFY(isEdited(box));
        m_flows->CheckOperateBooster(2);
    } else {
        m_flows->CheckOperateEquipment(2);
    }
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_flows->pageState().state(), state);
    // A page that is not in front does not take the state of the one that is.
    m_host->onSend = nullptr;
    page->pnParam1->hide();
    m_host->guard = false;
    m_flows->showAnswer(makeItems({{"0474", "5"}}), {});
    const PageState::State before = m_flows->pageState().state();
    m_flows->CheckOperateEquipment(2);
    QCOMPARE(m_host->sent.size(), 2);
    QCOMPARE(m_flows->pageState().state(), before);
}

void PageFlowsTest::selectType20()
{
    // ClassB known: entry 15 is shown; only the answers of that page are replayed.
    m_session->OperateEquipmentType = "14";
    DevicePage *classB = m_registry->page(15);
    DevicePage *classA = m_registry->page(19);
    classB->component<QLineEdit>("edt0473")->setText("stale");
    m_host->cache.append("A100#", "0470040C");
    m_host->cache.append("A100#3", "0470040F");
    m_flows->BoosterSelected("A100", "Lobby", "14", "Hall 2", "01", true);
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"15"});
    QVERIFY(!classB->lbl031FCaption->isHidden() && !classB->cbo031F->isHidden());
    QVERIFY(!classA->lbl031FCaption->isHidden() && !classA->cbo031F->isHidden());
    QVERIFY(classB->btnQuery2->isEnabled() && classA->btnQuery2->isEnabled());
    QCOMPARE(classB->component<QLineEdit>("edt0473")->text(), QString());
    QCOMPARE(classB->component<QLineEdit>("edt0470")->text(), QString("12"));
    QVERIFY(m_host->sent.isEmpty());

    // Class unknown: the ClassA page and its tabbed answers; with a class, no refresh.
    m_host->cache.clear();
    m_flows->BoosterSelected("A100", "Lobby", "14", "Hall 2", "", true);
    QCOMPARE(shownRootsOf(*m_registry), (QStringList{"18", "19"}));
    QCOMPARE(m_host->sent.size(), 1); // nothing cached, no class: refresh of the ClassA page
    m_host->sent.clear();
    m_flows->BoosterSelected("A100", "Lobby", "14", "Hall 2", "00", true);
    QVERIFY(m_host->sent.isEmpty());
}

void PageFlowsTest::selectBadType()
{
    // Types run from 01 to 14 in hex, which is 1 to 20. "00" lies below that, "15" is 21, and "zz"
    // is no number at all; each must leave no page in front and send nothing, while the heading is
    // still written.
    for (const char *type : {"00", "15", "zz"}) {
        m_flows->BoosterSelected("A100", "Lobby", type, "Hall 2", "", true);
        QVERIFY(shownRootsOf(*m_registry).isEmpty());
        QVERIFY(m_host->heading.startsWith("   Type: "));
        QVERIFY(m_host->sent.isEmpty());
    }
}

void PageFlowsTest::serialIdentification()
{
    m_session->RemoteMode = false;
    DevicePage *page = m_registry->page(18);
    page->btnQuery2->setEnabled(false);
    m_flows->OnComEquipmentWin("14", "N-1");
    QCOMPARE(m_host->heading, QString("   Type: BastorAB   Norvane ID Code: N-1"));
    QCOMPARE(shownRootsOf(*m_registry), (QStringList{"18", "19"}));
    QVERIFY(page->btnQuery2->isEnabled());
    QVERIFY(m_registry->page(15)->btnQuery2->isEnabled());
    QVERIFY(!page->lbl031FCaption->isHidden());
    // The identified booster is asked for the page's values once, as a refresh asks.
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->sent[0].flag, QString("02"));
    QCOMPARE(codesOf(m_host->sent[0].dictate), refreshCodes(m_catalog, page->pnParam1));
    QCOMPARE(m_host->guardStarts, 1);
    QCOMPARE(m_host->repeatRestarts, (QList<bool>{false, true, true}));

    m_flows->OnComEquipmentWin("03", "N-2");
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"2"});
    QVERIFY(m_registry->page(2)->btnSet2->isEnabled());
    QCOMPARE(m_host->sent.size(), 2);
    QCOMPARE(codesOf(m_host->sent[1].dictate), refreshCodes(m_catalog, m_registry->page(2)->pnParam1));

    // Lost again (hang-up): no page, nothing asked. The test panel in front takes no page query.
    m_flows->OnComEquipmentWin("00", "");
    QVERIFY(shownRootsOf(*m_registry).isEmpty());
    m_host->testPanel = true;
    m_flows->OnComEquipmentWin("03", "N-2");
    QCOMPARE(m_host->sent.size(), 2);
}

namespace
{
// Puts a value, the edited mark and a hint into every bound control of a page, shown or not: what
// a booster's answers and the operator may leave behind.
void fillEveryBox(QWidget *root)
{
    for (QWidget *w : boundControls(root)) {
        w->setToolTip("hint");
        if (auto *chk = qobject_cast<QCheckBox *>(w)) {
            chk->setChecked(true);
        } else if (auto *lamp = qobject_cast<RoundLamp *>(w)) {
            lamp->show();
            lamp->setBrushColor(Qt::red);
            lamp->setPenColor(Qt::red);
            // A lamp has no text and is not edited by the operator, so the value and the mark
            // below are skipped.
            continue;
        } else {
            setControlText(w, "42");
        }
        // The mark is set last, so the box ends up marked whatever setting its value does to the
        // mark.
        markEdited(w);
    }
}

// Names of the bound controls that are not in their start state.
QStringList leftOver(QWidget *root)
{
    QStringList out;
    for (QWidget *w : boundControls(root)) {
        bool clean = w->toolTip().isEmpty() && !isEdited(w);
        if (auto *chk = qobject_cast<QCheckBox *>(w))
            clean = clean && !chk->isChecked();
        else if (auto *lamp = qobject_cast<RoundLamp *>(w))
            clean =
                clean && lamp->isHidden() && lamp->brushColor() == Qt::white && lamp->penColor() == Qt::black;
        else
            clean = clean && controlText(w).isEmpty();
        if (!clean)
            out << w->objectName();
    }
    return out;
}
} // namespace

void PageFlowsTest::anotherBoosterClearsEveryBox_data()
{
    QTest::addColumn<QString>("typeA");
    QTest::addColumn<QString>("typeB");
    QTest::addColumn<bool>("local");
    QTest::newRow("grid page with a tag-11 box") << "01"
                                                 << "01" << false;
    QTest::newRow("flat page") << "04"
                               << "04" << false;
    QTest::newRow("offset column closed") << "12"
                                          << "12" << false;
    QTest::newRow("tabs") << "13"
                          << "13" << false;
    // 9 and 11 are different types that use one page, so a change of type does not bring up a
    // fresh page and the old values must be cleared all the same.
    QTest::newRow("shared page, types 9 and 11") << "09"
                                                 << "0B" << false;
    QTest::newRow("serial link") << "11"
                                 << "11" << true;
}

void PageFlowsTest::anotherBoosterClearsEveryBox()
{
    QFETCH(QString, typeA);
    QFETCH(QString, typeB);
    QFETCH(bool, local);
    m_session->RemoteMode = !local;
    auto select = [&](const QString &code, const QString &type) {
        m_session->OperateEquipmentCode = code;
        m_session->OperateEquipmentType = type;
        if (local)
            m_flows->OnComEquipmentWin(type, code);
        else
            m_flows->BoosterSelected(code, code, type, "Hall 2", "", false);
    };
    select("A100", typeA);
    DevicePage *page = m_registry->showingPage();
    QVERIFY(page);
    fillEveryBox(page->pnParam1);
    QVERIFY(!leftOver(page->pnParam1).isEmpty());

    select("B200", typeB);
    QCOMPARE(m_registry->showingPage(), page);
    QCOMPARE(leftOver(page->pnParam1), QStringList());

    // The same booster again: the ordinary clear, which leaves tag 11 and hidden boxes alone.
    fillEveryBox(page->pnParam1);
    select("B200", typeB);
    if (typeA == "01")
        QCOMPARE(page->component<QLineEdit>("edt058D")->text(), QString("42"));
    QVERIFY(!leftOver(page->pnParam1).isEmpty());
    ClearAllValues(page->pnParam1); // nothing of this for the tests that follow
}

void PageFlowsTest::siteStates()
{
    DevicePage *page = m_registry->page(16);
    // On line, same type, node was on line: just shown.
    m_flows->SelectedSiteState("11", true, "11", true);
    QCOMPARE(m_session->OperateEquipmentType, QString("11"));
    QCOMPARE(m_host->heading, QString("   Type: Stratt8   Name: Lobby   Address: Hall 2"));
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"16"});
    QVERIFY(m_host->sent.isEmpty());
    QVERIFY(page->btnQuery2->isEnabled());
    // It was off line (or in alarm, or of another type): a refresh.
    m_flows->SelectedSiteState("11", true, "11", false);
    QCOMPARE(m_host->sent.size(), 1);
    m_flows->SelectedSiteState("11", true, "01", true);
    QCOMPARE(m_host->sent.size(), 2);
    // Off line: the values stay, buttons off, no repeat.
    page->component<QLineEdit>("edt0470")->setText("5");
    m_flows->SelectedSiteState("11", false, "11", true);
    QCOMPARE(page->component<QLineEdit>("edt0470")->text(), QString("5"));
    QVERIFY(m_host->heading.contains("   Off line since "));
    QVERIFY(!page->btnQuery2->isEnabled());
    QCOMPARE(m_host->repeatRestarts.last(), false);
    QCOMPARE(m_host->testButtons.last(), false);
    QCOMPARE(m_host->sent.size(), 2);
    // A type beyond the registry hides the pages and changes nothing else.
    m_flows->SelectedSiteState("15", true, "15", true);
    QVERIFY(shownRootsOf(*m_registry).isEmpty());
    QCOMPARE(m_session->OperateEquipmentType, QString("11"));
}

void PageFlowsTest::siteStateType20()
{
    DevicePage *classB = m_registry->page(15);
    classB->component<QLineEdit>("edt0470")->setText("5");
    m_flows->SelectedSiteState("14", true, "14", true);
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->sent[0].flag, QString("02"));
    QCOMPARE(m_host->sent[0].dictate, QString("041F0300"));
    QCOMPARE(shownRootsOf(*m_registry), QStringList({"18", "19"}));
    QCOMPARE(classB->component<QLineEdit>("edt0470")->text(), QString());
    QVERIFY(!classB->cbo031F->isHidden());
    // Every site-state reply that lists it asks again.
    m_flows->SelectedSiteState("14", true, "14", true);
    QCOMPARE(m_host->sent.size(), 2);
}

void PageFlowsTest::type20Switch()
{
    m_session->OperateEquipmentType = "14";
    DevicePage *classA = m_registry->page(19);
    m_host->showPageRoot(classA->pnParam1);
    // RF Type "01" on the ClassA page: the ClassB page takes over and shows the answer.
    m_flows->type20PageSwitch("01");
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"15"});
    QCOMPARE(m_host->suffixes, QStringList{"01"});
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    QCOMPARE(m_registry->page(15)->component<QLineEdit>("edt0470")->text(), QString("7"));
    // Matching class: nothing changes.
    m_flows->type20PageSwitch("01");
    QCOMPARE(m_host->suffixes.size(), 1);
    m_flows->type20PageSwitch("00");
    QCOMPARE(shownRootsOf(*m_registry), QStringList({"18", "19"}));
    QCOMPARE(m_host->suffixes, (QStringList{"01", "00"}));
    // Local mode switches pages but has no tree node to rewrite.
    m_session->RemoteMode = false;
    m_flows->type20PageSwitch("01");
    QCOMPARE(shownRootsOf(*m_registry), QStringList{"15"});
    QCOMPARE(m_host->suffixes.size(), 2);
}

void PageFlowsTest::answersAndTabs()
{
    // -1 stands both for no page in front and, further down, for a page without tabs; it must not
    // be confused with tab 0.
    QCOMPARE(m_flows->showingPageTab(), -1);
    // An answer that arrives with no page in front is dropped without moving the focus.
    m_flows->showAnswer(makeItems({{"0470", "7"}}), QString());
    QCOMPARE(m_host->focusMoves, 0);
    auto *dif = qobject_cast<TfrmDIFrequency *>(m_registry->page(18));
    m_host->showPageRoot(dif->pnParam1);
    dif->PageControl1->setCurrentIndex(1);
    QCOMPARE(m_flows->showingPageTab(), 1);
    dif->PageControl1->setCurrentIndex(0);
    m_registry->hideAll();
    m_host->showPageRoot(m_registry->page(16)->pnParam1);
    QCOMPARE(m_flows->showingPageTab(), -1);
    m_flows->RefreshShowingPage();
    QCOMPARE(m_host->sent.size(), 1);
    m_flows->ShowOffline();
    // The loss of the link concerns every page, not just the one in front, so that none can be
    // brought up later with live buttons.
    for (const auto &page : m_registry->pages())
        QVERIFY(!page->btnQuery2->isEnabled() && !page->btnSet2->isEnabled());
    QCOMPARE(m_host->testButtons.last(), false);
}
