// Typed numbers that an integer parameter cannot hold: the page's apply, the Test Parameter
// panel and the frequency page refuse them with the range and send nothing.

#include "tst_Pages.h"

#include "DevicePage.h"
#include "Dialogs.h"
#include "PickList.h"
#include "TestSupport.h"
#include "ValueDisplay.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

// The cast is unchecked, so a RecordingDialogs must already be installed as the Dialogs instance
// when a test calls this.
RecordingDialogs &dialogs()
{
    return static_cast<RecordingDialogs &>(Dialogs::instance());
}

// The row's range follows directly, without a blank: "Out of range, range:0 to 255".
const QString kRange = QStringLiteral("Out of range, range:");

} // namespace

void RangeRefusalTest::initTestCase()
{
    m_catalog = ShippedCatalog();
    m_registry = std::make_unique<PageRegistry>(m_catalog);
    m_registry->LoadTypeForm();
    // Apply goes to the flows of the running test, as the main window hands it on.
    for (const auto &page : m_registry->pages())
        connect(page.get(), &DevicePage::setRequested, this,
                [this](int entry) { m_flows->CheckOperateBooster(entry); });
}

void RangeRefusalTest::cleanupTestCase()
{
    // The flows hold on to the registry, so they go first.
    m_flows.reset();
    m_registry.reset();
}

void RangeRefusalTest::init()
{
    // The old flows were built on the old session and host, which the next lines replace, so they
    // have to go before them.
    m_flows.reset();
    m_session = std::make_unique<SessionState>();
    m_session->OperateEquipmentCode = "A100";
    m_host = std::make_unique<FakeHost>();
    m_flows = std::make_unique<PageFlows>(*m_session, m_catalog, *m_registry, *m_host);
    // The recorder is shared by all tests; emptied here, it holds just this row's dialogs when the
    // error texts are compared.
    dialogs().calls.clear();
}

void RangeRefusalTest::cleanup()
{
    for (const auto &page : m_registry->pages()) {
        // Not every page has tabs, hence the null check. The front tab is put back because the
        // pages are shared.
        if (page->PageControl1)
            page->PageControl1->setCurrentIndex(0);
        // Empties the boxes and takes away their edited marks. Without it a box typed into by one
        // row would go out with the next row's apply and spoil the compared object.
        UsualTextClear(page->pnParam1, false);
    }
}

// An object is a run of items, each a length byte, the code with its low byte first, then the
// value; the length counts all of these. "047004FF" is 4 bytes, code 0470, value FF = 255. A tab
// of -1 means that the page is used without turning a tab or choosing a bandwidth.
void RangeRefusalTest::pageApply_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("type"); // the selected booster's
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("object"); // what the good text sends
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("range");

    // 0470 is one unsigned byte; the frequency page's attenuations one signed byte (the
    // bandwidth chosen for its spacing check goes along, 04F0 / 06F0).
    QTest::newRow("attenuation above one byte") << 16 << "11" << -1 << "edt0470"
                                                << "255"
                                                << "047004FF"
                                                << "300"
                                                << "0 to 255";
    // The lower end of the unsigned byte: 0 is still a value to send, not an empty box.
    QTest::newRow("negative attenuation") << 16 << "11" << -1 << "edt0470"
                                          << "0"
                                          << "04700400"
                                          << "-5"
                                          << "0 to 255";
    // Two items go out in one message: 0240 with 7F = 127, then 02F0 with 01 for the chosen "25K".
    QTest::newRow("frequency page, 700 MHz uplink") << 18 << "13" << 0 << "edt0240"
                                                    << "127"
                                                    << "0440027F04F00201"
                                                    << "128"
                                                    << "-128 to 127";
    // The signed byte -128 goes out as 80 hex; one less no longer fits.
    QTest::newRow("frequency page, 800 MHz downlink") << 18 << "13" << 1 << "edt0660"
                                                      << "-128"
                                                      << "0460068004F00601"
                                                      << "-129"
                                                      << "-128 to 127";
}

void RangeRefusalTest::pageApply()
{
    QFETCH(int, entry);
    QFETCH(QString, type);
    QFETCH(int, tab);
    QFETCH(QString, box);
    QFETCH(QString, good);
    QFETCH(QString, object);
    QFETCH(QString, bad);
    QFETCH(QString, range);
    m_session->OperateEquipmentType = type;
    DevicePage *page = m_registry->page(entry);
    if (tab >= 0) {
        page->PageControl1->setCurrentIndex(tab);
        // The frequency page checks the spacing against the band's bandwidth first.
        page->component<PickList>(tab == 0 ? "cbo02F0" : "cbo06F0")->setText("25K");
    }
    // click() does nothing on a disabled button, so it is enabled by hand.
    page->btnSet2->setEnabled(true);
    auto *edit = page->component<QLineEdit>(box);
    QVERIFY(edit);

    // The good number goes first and proves that this box does reach the host; the unchanged count
    // after the bad one then means a refusal and not a dead button.
    edit->setText(good);
    page->btnSet2->click();
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(m_host->sent[0].dictate, object);

    edit->setText(bad);
    page->btnSet2->click();
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(dialogs().texts("error"), QStringList{kRange + range});
}

// An empty object marks a refusal, and the range is read in those rows alone. Frequencies are
// typed in MHz and sent in Hz, low byte first: 2000 becomes 2000000000 = 77359400 hex, sent as 00
// 94 35 77.
void RangeRefusalTest::testPanel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("object"); // empty: refused
    QTest::addColumn<QString>("range");

    QTest::newRow("highest byte") << "0470"
                                  << "255"
                                  << "047004FF" << QString();
    QTest::newRow("above one byte") << "0470"
                                    << "300" << QString() << "0 to 255";
    QTest::newRow("negative") << "0470"
                              << "-5" << QString() << "0 to 255";
    // The panel applies no range rule: only what the bytes hold limits the frequency.
    QTest::newRow("frequency beyond the catalog's rule") << "0200"
                                                         << "2000"
                                                         << "07000200943577" << QString();
    // 3000 MHz is 3000000000 Hz, above the largest signed four-byte number, 2147483647; the range
    // shows that limit in MHz.
    QTest::newRow("frequency beyond four bytes") << "0200"
                                                 << "3000" << QString() << "0 to 2147.483647";
}

void RangeRefusalTest::testPanel()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, object);
    QFETCH(QString, range);
    QFrame frame;
    // The panel is declared after its frame and so is destroyed before it.
    TestParamPanel panel(m_catalog, &frame);
    QList<QPair<QString, QString>> sent;
    panel.sendDataToAdd = [&sent](const QString &flag, const QString &d) { sent.append({flag, d}); };
    // The code goes in before the value, since a new code reloads the value list and decides
    // whether the value box and the Set button are enabled.
    panel.edtParameterCode->setText(code);
    panel.cboSetValue->setText(text);
    panel.btnSetParam->click();
    if (!object.isEmpty()) {
        QCOMPARE(sent, (QList<QPair<QString, QString>>{{"03", object}}));
        // A message that goes out brings up no dialog.
        QVERIFY(dialogs().calls.isEmpty());
    } else {
        QVERIFY(sent.isEmpty());
        QCOMPARE(dialogs().texts("error"), QStringList{kRange + range});
    }
}
