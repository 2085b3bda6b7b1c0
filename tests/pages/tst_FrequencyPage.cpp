// The frequency page: channel spacing check, default values, typing rules and its tabs.

#include "tst_Pages.h"

#include "Controls.h"
#include "Dialogs.h"
#include "PageBinding.h"
#include "ParameterCollect.h"
#include "PickList.h"
#include "TestSupport.h"
#include "TfrmDIFrequency.h"
#include "ValueDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

// The cast is unchecked, so it holds only while the installed Dialogs instance is a
// RecordingDialogs.
RecordingDialogs &dialogs()
{
    return static_cast<RecordingDialogs &>(Dialogs::instance());
}

const QString kSpacingMessage = "each channel interval must 2 times greater than bandwidth";

} // namespace

void FrequencyPageTest::initTestCase()
{
    // The catalog is filled before the page is built from it. One page then serves all the tests,
    // and its two signals end up in m_messages as a kind and an entry number, in the order they
    // were sent.
    m_catalog = ShippedCatalog();
    m_page = std::make_unique<TfrmDIFrequency>(m_catalog);
    connect(m_page.get(), &DevicePage::queryRequested, this, [this](int entry) {
        m_messages.append({QStringLiteral("query"), entry});
    });
    connect(m_page.get(), &DevicePage::setRequested, this, [this](int entry) {
        m_messages.append({QStringLiteral("set"), entry});
    });
}

void FrequencyPageTest::cleanupTestCase()
{
    m_page.reset();
}

// QtTest calls this before each test and each data row. The page is shared, so recorded signals
// and dialogs, the open tab and the entered values would otherwise carry over into the next row.
void FrequencyPageTest::init()
{
    m_messages.clear();
    dialogs().calls.clear();
    m_page->PageControl1->setCurrentIndex(0);
    UsualTextClear(m_page->pnParam1, false);
}

// Two channels must lie at least twice the bandwidth apart, and exactly twice is enough. For 25K
// that is 0.050 MHz, so 769.000 with 769.050 is sent and 769.049 is not; 12.5K needs 0.025 MHz and
// 75K needs 0.150 MHz.
void FrequencyPageTest::spacing_data()
{
    QTest::addColumn<QString>("bandwidth");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sent");
    QTest::newRow("25K exact spacing") << "25K"
                                       << "769.000"
                                       << "769.050" << true;
    QTest::newRow("25K too close") << "25K"
                                   << "769.000"
                                   << "769.049" << false;
    // The higher frequency comes first here, so the distance has to count whichever box holds it.
    QTest::newRow("12.5K exact spacing") << "12.5K"
                                         << "770.025"
                                         << "770" << true;
    QTest::newRow("12.5K too close") << "12.5K"
                                     << "770"
                                     << "770.02" << false;
    QTest::newRow("75K too close") << "75K"
                                   << "771"
                                   << "771.149" << false;
    QTest::newRow("75K exact spacing") << "75K"
                                       << "771"
                                       << "771.15" << true;
    // A distance of 0.1 MHz would do for 25K but falls short of the 0.150 MHz of 75K, so this row
    // shows which width unknown text gets.
    QTest::newRow("other text counts as 75K") << "10M"
                                              << "771"
                                              << "771.1" << false;
    QTest::newRow("equal frequencies") << "25K"
                                       << "772"
                                       << "772" << false;
    // With no second frequency there is no distance to check.
    QTest::newRow("only one frequency") << "25K"
                                        << "772"
                                        << "" << true;
}

void FrequencyPageTest::spacing()
{
    QFETCH(QString, bandwidth);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sent);
    m_page->component<PickList>("cbo02F0")->setText(bandwidth);
    m_page->component<QLineEdit>("edt0203")->setText(first);
    m_page->component<QLineEdit>("edt0215")->setText(second);
    m_page->btnSet2->click();
    // The click ends in one of two ways: the set signal with the page's entry 18 and no dialog, or
    // one message and no signal. Checking both sides catches a page that warns and still sends.
    if (sent) {
        QCOMPARE(m_messages, (QList<QPair<QString, int>>{{"set", 18}}));
        QVERIFY(dialogs().calls.isEmpty());
    } else {
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(dialogs().texts("information"), QStringList{kSpacingMessage});
        QCOMPARE(dialogs().calls.last().title, QStringLiteral("hint"));
    }
}

void FrequencyPageTest::spacingNeedsBandwidth()
{
    // init left the bandwidth empty. One frequency is enough to be refused here, although with a
    // bandwidth a single value is sent.
    m_page->component<QLineEdit>("edt0203")->setText("770");
    m_page->btnSet2->click();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(dialogs().texts("information"), QStringList{"Please Refresh or Set the bandwidth value first"});
    // The 800 MHz tab checks its own list.
    dialogs().calls.clear();
    // The 700 MHz bandwidth is now known, yet the 800 MHz tab refuses even with no frequency
    // entered, as its own list cbo06F0 is still empty.
    m_page->component<PickList>("cbo02F0")->setText("25K");
    m_page->PageControl1->setCurrentIndex(1);
    m_page->btnSet2->click();
    QCOMPARE(dialogs().texts("information"), QStringList{"Please Refresh or Set the bandwidth value first"});
}

void FrequencyPageTest::spacingFocus_data()
{
    QTest::addColumn<bool>("firstEdited");
    QTest::addColumn<bool>("secondEdited");
    QTest::addColumn<QString>("focused");
    // edt0203 holds the higher frequency, edt0215 (later in control order) the lower one.
    QTest::newRow("both edited: the lower frequency") << true << true << "edt0215";
    QTest::newRow("first edited only") << true << false << "edt0203";
    QTest::newRow("second edited only") << false << true << "edt0215";
    QTest::newRow("neither: the later box") << false << false << "edt0215";
}

void FrequencyPageTest::spacingFocus()
{
    QFETCH(bool, firstEdited);
    QFETCH(bool, secondEdited);
    QFETCH(QString, focused);
    // Focus needs a shown window. The host is declared first so that it is destroyed last, after
    // the panel has gone back to its page.
    QWidget host;
    const RootOnScreen onScreen(m_page.get(), &host);
    m_page->component<PickList>("cbo02F0")->setText("25K");
    auto *a = m_page->component<QLineEdit>("edt0203");
    auto *b = m_page->component<QLineEdit>("edt0215");
    // Values arrive as a reply would bring them, which leaves the boxes unmarked until markEdited
    // is called. 770.02 and 770 are 0.02 MHz apart, too close for 25K, so every row is refused and
    // only the focus differs.
    WindowValueShow(m_page->pnParam1, makeItems({{"0203", "770.02"}, {"0215", "770"}}), QString());
    if (firstEdited)
        markEdited(a);
    if (secondEdited)
        markEdited(b);
    m_page->btnSet2->click();
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    auto *box = static_cast<QLineEdit *>(QApplication::focusWidget());
    QCOMPARE(box->cursorPosition(), int(box->text().size()));
}

void FrequencyPageTest::otherTabsSetAtOnce()
{
    m_page->component<QLineEdit>("edt0203")->setText("770");
    m_page->component<QLineEdit>("edt0204")->setText("770");
    // Two equal frequencies and no bandwidth would be refused on the first tab; tabs 2 and 3 send
    // without looking at them.
    for (int tab : {2, 3}) {
        m_page->PageControl1->setCurrentIndex(tab);
        m_page->btnSet2->click();
    }
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(dialogs().calls.isEmpty());
}

void FrequencyPageTest::defaultValues800()
{
    m_page->PageControl1->setCurrentIndex(1);
    m_page->btnDefaultValue->click();
    QCOMPARE(m_page->component<QLineEdit>("edt0600")->text(), QString("851"));
    QCOMPARE(m_page->component<QLineEdit>("edt0601")->text(), QString("851.312"));
    // Channels rise by 0.312 MHz from 851, so the last one, 0x1F or 31 steps on, is 851 + 9.672.
    QCOMPARE(m_page->component<QLineEdit>("edt061F")->text(), QString("860.672"));
    // Only marked controls are sent, so filling in a default has to mark it too.
    for (const char *name : {"edt0600", "cbo0620", "cbo063F", "edt0640", "edt067F", "cbo06F0"})
        QVERIFY2(isEdited(m_page->component(name)), name);
    QCOMPARE(controlText(m_page->component("cbo063F")), QString("ON"));
    QCOMPARE(controlText(m_page->component("edt067F")), QString("0"));
    QCOMPARE(controlText(m_page->component("cbo06F0")), QString("12.5K"));
    // Channel 33 and the 700 MHz tab are not touched.
    QCOMPARE(controlText(m_page->component("edt02F1")), QString());
    QCOMPARE(controlText(m_page->component("edt0200")), QString());
    QVERIFY(!isEdited(m_page->component("edt0680")));
}

void FrequencyPageTest::defaultValues700Apply()
{
    // Default values on 700 MHz pass the spacing check and the range rules, and are all sent.
    m_page->btnDefaultValue->click();
    QCOMPARE(m_page->component<QLineEdit>("edt0201")->text(), QString("769.187"));
    QCOMPARE(controlText(m_page->component("edt02F1")), QString("763"));
    QCOMPARE(controlText(m_page->component("cbo02F2")), QString("ON"));
    m_page->btnSet2->click();
    QCOMPARE(m_messages, (QList<QPair<QString, int>>{{"set", 18}}));
    QString dictate;
    // The click only raises the signal, so the list to send is collected here. It holds 133 codes,
    // including the bandwidth 02F0, while 0280 is left out: its box is read-only.
    QVERIFY(BParameterSum(m_catalog, m_page->pnParam1, QStringLiteral("13"), dictate));
    const QStringList codes = codesOf(dictate).split(' ');
    QCOMPARE(codes.size(), 32 + 32 + 64 + 4 + 1);
    QCOMPARE(codes.first(), QString("0200"));
    QVERIFY(codes.contains("02F4") && codes.contains("02F0") && !codes.contains("0280"));
}

void FrequencyPageTest::typingRules()
{
    auto *freq = m_page->component<QLineEdit>("edt0207");
    // Letters and the minus sign are dropped as they are typed. Backspace still works and may
    // leave an unfinished number such as 76. in the box.
    QTest::keyClicks(freq, "7a6.5-x");
    QCOMPARE(freq->text(), QString("76.5"));
    QTest::keyClick(freq, Qt::Key_Backspace);
    QCOMPARE(freq->text(), QString("76."));
    // The 800 MHz uplink pin takes typing but is never marked, so never sent.
    auto *pin = m_page->component<QLineEdit>("edt0680");
    QVERIFY(!pin->isReadOnly());
    QTest::keyClicks(pin, "12");
    QCOMPARE(pin->text(), QString("12"));
    QVERIFY(!isEdited(pin));
    QVERIFY(m_page->component<QLineEdit>("edt0280")->isReadOnly());
    // Lists are picked, never typed.
    auto *sw = m_page->component<PickList>("cbo0220");
    QTest::keyClicks(sw, "ON");
    QCOMPARE(sw->text(), QString());
}

void FrequencyPageTest::bandwidthDropDown()
{
    auto *bw = m_page->component<PickList>("cbo06F0");
    // The list is empty until it is first opened, so this count holds only while no earlier test
    // has opened it on the shared page. Opening fills in the three widths but picks none.
    QCOMPARE(bw->count(), 0);
    bw->showPopup();
    bw->hidePopup();
    QCOMPARE(bw->count(), 3);
    QCOMPARE(bw->itemText(0), QString("12.5K"));
    QCOMPARE(bw->itemText(2), QString("75K"));
    QCOMPARE(bw->maxVisibleItems(), 3);
    QCOMPARE(bw->text(), QString());
}

void FrequencyPageTest::rfOffsetToggle()
{
    // The RF State heading target opens the offset column and empties its boxes.
    m_page->PageControl1->setCurrentIndex(3);
    auto *th = m_page->component<QLineEdit>("edt0450");
    th->setText("4");
    QVERIFY(m_page->pnPowerOffset->isHidden());
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(m_page->Label74, &e);
    QVERIFY(!m_page->pnPowerOffset->isHidden());
    QCOMPARE(th->text(), QString());
    QVERIFY(!isEdited(th));
    QVERIFY(refreshCodes(m_catalog, m_page->pnParam1).contains("0450 0460 0451 0461"));
    // Besides checking the way back, this closes the column again for the tests that follow on the
    // same page.
    QApplication::sendEvent(m_page->Label74, &e);
    QVERIFY(m_page->pnPowerOffset->isHidden());
}

void FrequencyPageTest::barStaysBelow()
{
    // The grid/bar split of the grid pages is not this page's: its bar stays docked below.
    QWidget host;
    host.resize(1200, 800);
    const RootOnScreen onScreen(m_page.get(), &host);
    m_page->pnParam1->setGeometry(0, 0, 1200, 800);
    // Layouts settle in the event loop, so the first check waits; the two heights after it, 44 and
    // 756, then add up to the 800 of the panel.
    QTRY_COMPARE(m_page->pnQuerySet->y() + m_page->pnQuerySet->height(), 800);
    QCOMPARE(m_page->pnQuerySet->height(), 44);
    QCOMPARE(m_page->pnGrid->height(), 800 - 44);
    QCOMPARE(m_page->PageControl1->width(), m_page->sbGrid->viewport()->width());
}
