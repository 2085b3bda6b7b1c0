// The Test Parameter panel: value list by catalog type, its messages, sending and answers.

#include "tst_Pages.h"

#include "Controls.h"
#include "Dialogs.h"
#include "PickList.h"
#include "TestParamPanel.h"
#include "TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace
{
// A static_cast checks nothing at run time: the installed Dialogs instance has to be a
// RecordingDialogs before the first test here runs.
RecordingDialogs &dialogs()
{
    return static_cast<RecordingDialogs &>(Dialogs::instance());
}
} // namespace

void TestParamPanelTest::initTestCase()
{
    m_catalog = ShippedCatalog();
}

void TestParamPanelTest::init()
{
    m_frame = std::make_unique<QFrame>();
    m_panel = std::make_unique<TestParamPanel>(m_catalog, m_frame.get());
    // Stands in for the sending side: without it there would be no record of what the panel hands
    // on. The lambda writes to the member, so the list can be read after the click.
    m_panel->sendDataToAdd = [this](const QString &flag, const QString &d) { m_sent.append({flag, d}); };
    m_sent.clear();
    dialogs().calls.clear();
}

void TestParamPanelTest::cleanup()
{
    // The panel was built on the frame, so it is taken down first.
    m_panel.reset();
    m_frame.reset();
}

// Two columns together tell three cases apart: enabled without items is free text, enabled with
// items is a pick list, and disabled is a code that cannot be set, be it read-only or unknown.
void TestParamPanelTest::autoLoad_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("settable number: free text") << "0470" << true << QStringList{};
    QTest::newRow("on/off") << "0410" << true << QStringList{"OFF", "ON"};
    QTest::newRow("catalog names") << "0309" << true
                                   << QStringList{"SW default", "SIM ICCID", "ATT", "Solvan",
                                                  "Telstra",    "TMO",       "CT"};
    QTest::newRow("read-only parameter") << "0003" << false << QStringList{};
    QTest::newRow("unknown code") << "9999" << false << QStringList{};
}

void TestParamPanelTest::autoLoad()
{
    QFETCH(QString, code);
    QFETCH(bool, enabled);
    QFETCH(QStringList, items);
    // Leftover text from an earlier answer; typing a new code has to wipe it, or the old value
    // would seem to belong to the new code.
    m_panel->lblQueryValue->setText("old");
    // Typed key by key, so the panel also passes through "0", "04" and "047" before the full code
    // counts.
    QTest::keyClicks(m_panel->edtParameterCode, code);
    QCOMPARE(m_panel->lblQueryValue->text(), QString());
    QCOMPARE(m_panel->cboSetValue->isEnabled(), enabled);
    QCOMPARE(m_panel->btnSetParam->isEnabled(), enabled);
    QStringList got;
    for (int i = 0; i < m_panel->cboSetValue->count(); ++i)
        got << m_panel->cboSetValue->itemText(i);
    QCOMPARE(got, items);
    QCOMPARE(m_panel->cboSetValue->simpleStyle(), items.isEmpty());
    // The list opens at full length without scrolling: seven names give seven visible rows.
    if (!items.isEmpty())
        QCOMPARE(m_panel->cboSetValue->maxVisibleItems(), int(items.size()));
    // Free text where there are no items, pick-only where there are.
    QTest::keyClicks(m_panel->cboSetValue, "7");
    // Code 0470 takes the "7". Code 0410 has a list, so the key is dropped, and for 0003 the box
    // is disabled; both stay empty.
    QCOMPARE(m_panel->cboSetValue->text(), QString(enabled && items.isEmpty() ? "7" : ""));
}

void TestParamPanelTest::query()
{
    // Enabled by hand, because click() on a disabled button would not reach the check for an empty
    // code.
    m_panel->btnQueryParam->setEnabled(true);
    m_panel->btnQueryParam->click();
    QCOMPARE(dialogs().texts("information"), QStringList{"Please input parameter code."});
    m_panel->edtParameterCode->setText(" 0470 ");
    m_panel->btnQueryParam->click();
    // The blanks around the code are trimmed. The query carries a value byte of 00: length 04,
    // code 0470 as 70 04, then 00.
    QCOMPARE(m_sent, (QList<QPair<QString, QString>>{{"02", "04700400"}}));
    // Looked up as typed: lower case is not a catalog code. Enter runs the query.
    dialogs().calls.clear();
    m_panel->edtParameterCode->setText("054b");
    QTest::keyClick(m_panel->edtParameterCode, Qt::Key_Return);
    QCOMPARE(dialogs().texts("information"), QStringList{"Invalid parameter code."});
    // Still the one message from the query above; the refused code added none.
    QCOMPARE(m_sent.size(), 1);
}

void TestParamPanelTest::set()
{
    m_panel->btnSetParam->click(); // disabled until a settable code is typed
    QVERIFY(dialogs().calls.isEmpty());
    // Calls the handler directly, past the disabled button, to reach its own check for an empty
    // code.
    m_panel->btnSetParamClick();
    QCOMPARE(dialogs().texts("information"), QStringList{"Please input parameter code."});
    m_panel->edtParameterCode->setText("0410");
    dialogs().calls.clear();
    m_panel->btnSetParam->click();
    QCOMPARE(dialogs().texts("information"), QStringList{"Please input set parameter."});
    // Index 1 is "ON", which goes out as value byte 01.
    m_panel->cboSetValue->setCurrentIndex(1);
    m_panel->btnSetParam->click();
    QCOMPARE(m_sent, (QList<QPair<QString, QString>>{{"03", "04100401"}}));
    // No range rule here; a value that does not convert reports the conversion's message.
    m_panel->edtParameterCode->setText("0470");
    m_panel->cboSetValue->setText("abc");
    dialogs().calls.clear();
    m_panel->btnSetParam->click();
    // Only the number of errors is compared, not the conversion's wording.
    QCOMPARE(dialogs().texts("error").size(), 1);
    QCOMPARE(m_sent.size(), 1);
    // A code the catalog does not know is ignored by set.
    m_panel->edtParameterCode->setText("9999");
    m_panel->cboSetValue->setText("1");
    dialogs().calls.clear();
    // The button is disabled for an unknown code, so the handler is called directly again; it ends
    // without a dialog and without a message.
    m_panel->btnSetParamClick();
    QVERIFY(dialogs().calls.isEmpty());
    QCOMPARE(m_sent.size(), 1);
}

// The panel takes answers while its frame is shown. Of the items it is given, it shows the one
// whose code is in the code box: 0471 leaves the label alone, 0470 fills it with the value, two
// blanks and the error text.
void TestParamPanelTest::answer()
{
    m_frame->hide();
    QVERIFY(!m_panel->takesAnswers());
    m_panel->open();
    QVERIFY(m_panel->takesAnswers());
    m_panel->edtParameterCode->setText("0470");
    const CommPackList items = makeItems({{"0471", "3"}, {"0470", "12", 0, "Monitoring targets beyond"}});
    for (const auto &item : items)
        m_panel->takeAnswerItem(item);
    QCOMPARE(m_panel->lblQueryValue->text(), QString("12  Monitoring targets beyond"));
    m_panel->SpeedButton1->click();
    QVERIFY(m_frame->isHidden());
}

void TestParamPanelTest::restartItemAfterSixDoubleClicks()
{
    int shown = 0;
    m_panel->onShowRestart = [&shown] { ++shown; };
    // The event goes straight to the label, so no window has to be on screen. One event object
    // serves all six sends.
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    for (int i = 0; i < 5; ++i)
        QApplication::sendEvent(m_panel->lblShowRestart, &e);
    QCOMPARE(shown, 0);
    // The label's tag is the counter. The sixth double click calls onShowRestart and sets the tag
    // back to 0, so the count starts over.
    QCOMPARE(controlTag(m_panel->lblShowRestart), 5);
    QApplication::sendEvent(m_panel->lblShowRestart, &e);
    QCOMPARE(shown, 1);
    QCOMPARE(controlTag(m_panel->lblShowRestart), 0);
}
