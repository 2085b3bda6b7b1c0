// The add-equipment window: the read-back of a booster's answer (fields, the walk's guards,
// answers in pieces and several in one chunk), the property set frame, the checks of Apply and
// Add, reply 08, local mode, and the whole round against the simulator's serial booster.
#include "../links/FakeSerialPort.h"
#include "BoosterTextRows.h"
#include "ComPortList.h"
#include "FakeEquipmentHost.h"
#include "FrameCodec.h"
#include "Ipv4Validator.h"
#include "LinkConnect.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "ShippedCatalog.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "TfrmAddEquipment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ServerMessages;

namespace
{

using FakeHost = FakeEquipmentHost;

// Gives the value of a text object: two hex digits a character, filled with zero bytes or cut to
// exactly len bytes. hexText("X", 24) is 58 followed by 46 zeros, and a 60-character name with len
// 50 keeps its first 100 digits.
QString hexText(const QString &text, int len)
{
    return BytesToHex(text.toLatin1()).leftJustified(2 * len, QLatin1Char('0'), true);
}

// Builds one property object as hex: a length byte, the code with its low byte first, then the
// value as given. The caller puts multi-byte numbers into wire order.
QString obj(const QString &code, const QString &value)
{
    // The length counts itself and the two code bytes, hence the 3. For code 0131 and value 5C14
    // that is 4 / 2 + 3 = 5, so the object reads 0531015C14.
    return QStringLiteral("%1").arg(value.size() / 2 + 3, 2, 16, QLatin1Char('0')).toUpper() +
           code.mid(2, 2) + code.left(2) + value;
}

// A booster's answer as a true frame.
QString answerFrame(const QString &command, const QString &objects, const QString &np = "00")
{
    // Protocol 01, bearer 01, station 09451318, equipment 01, serial 0000.
    const QString body = "010109451318010000" + np + "01" + command + "00" + objects;
    // The check code covers what stands between the flags, and its low byte goes first, so the two
    // halves are swapped below.
    const QString crc = GetCRC16(body);
    return "7E" + body + crc.mid(2, 2) + crc.left(2) + "7E";
}

// Turns a true frame, which is hex text, into the bytes a port delivers. It uses the program's own
// encoder, and trueFrameOf() goes the other way for what the window wrote.
QByteArray wire(const QString &trueFrame)
{
    return SendTransFormatBytes(trueFrame);
}

// Every object the query asks for, as a booster in IP mode with a fixed address answers.
QString fullObjects(const QString &mode = "00", const QString &access = "01")
{
    // The order is that of the query, which queryFrame() pins. Numbers have their low byte first:
    // 5C14 is 0x145C, port 5212, and 8813 is 0x1388, port 5000. Addresses read straight on:
    // C0A80105 is 192.168.1.5.
    return obj("0101", "09451318") + obj("0130", "0A000001") + obj("0131", "5C14") + obj("0138", access) +
           obj("0133", "C0A80105") + obj("0135", "FFFFFF00") + obj("0136", "C0A80101") +
           obj("0022", hexText("NV01-900001", 24)) + obj("0134", "8813") + obj("0137", "12AABBCCDDEE") +
           obj("013A", hexText("boosters.example.net", 50)) + obj("0139", mode);
}

// Keeps kind and order of the dialogs, so comparing the whole list also fails on an extra dialog
// or one of the wrong kind.
QStringList dialogTexts(const RecordingDialogs &d)
{
    QStringList out;
    for (const auto &c : d.calls)
        out << c.kind + ": " + c.text;
    return out;
}

// Objects of a true frame's object list, "code=value".
QStringList objectsOf(const QString &trueFrame)
{
    QStringList out;
    // The list starts at digit 28, after the flag (2 digits) and the 26 digits of the header. The
    // 6 digits left off at the end are the check code (4) and the closing flag (2).
    const PropertyWalk w = WalkPropertyObjects(trueFrame.mid(28, trueFrame.size() - 28 - 6));
    for (const auto &o : w.objects)
        out << o.code + "=" + o.value;
    return out;
}

// Brings the bytes written to the port back to a true frame, so the tests can compare fields at
// fixed digit positions.
QString trueFrameOf(const QByteArray &written)
{
    return ReceiveTransFormat(BytesToHex(written));
}

} // namespace

// Drives the window through its public boxes and click handlers. Booster answers enter through the
// fake port and server replies through a ServerLink; results are read from the boxes, the port's
// writes, the recorded dialogs and the fake host. The catalog, dialogs and host live as long as
// the class, while init() puts the mutable ones back before every test function and data row.
class TestAddEquipment : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase()
    {
        m_catalog = ShippedCatalog();
        // The instance is a plain pointer to a member, so it has to be taken back in
        // cleanupTestCase() before this object goes away.
        Dialogs::setInstance(&m_dialogs);
    }
    void cleanupTestCase() { Dialogs::setInstance(nullptr); }
    void init()
    {
        // Windows and links hold a reference to the session, so none may outlive the test function
        // that made it.
        m_session = std::make_unique<SessionState>();
        // Port 5212 is the one fullObjects() reports, and 6000 is the one endToEnd() switches to.
        m_session->ServerPortStr = "5210;5212;6000";
        // Assigning a fresh value keeps the object's address, so the pointer given to Dialogs in
        // initTestCase() stays good.
        m_dialogs = RecordingDialogs();
        // This also drops the send function that endToEnd() installs, which refers to locals of
        // that function.
        m_host.reset();
    }

    void queryFrame();
    void readBack_data();
    void readBack();
    void readBackDomainAndAutoIp();
    void applyFrame_data();
    void applyFrame();
    void applyRefused_data();
    void applyRefused();
    void getMac();
    void ipv4Validator_data();
    void ipv4Validator();
    void addressBoxTyping_data();
    void addressBoxTyping();
    void addChecks_data();
    void addChecks();
    // The request builders here and the window in boosterTextAdd() run over the same rows, so a
    // row added to the table is checked in both places.
    void boosterTextRequests_data() { boosterTextRows(); }
    void boosterTextRequests();
    void boosterTextAdd_data() { boosterTextRows(); }
    void boosterTextAdd();
    void addRefusedByTheRequest();
    void addReply_data();
    void addReply();
    void localMode();
    void endToEnd_data();
    void endToEnd();

private:
    // A window on a fake port, opened on "ttyFAKE" (remote mode) with the answer handled.
    std::unique_ptr<TfrmAddEquipment> window(FakeSerialPort **port = nullptr)
    {
        // The plain pointer has to be taken before the port is moved into the window; the caller
        // may use it only while the window lives.
        auto p = std::make_unique<FakeSerialPort>();
        if (port)
            *port = p.get();
        // There is no ServerLink here: requests end up in the fake host's sent list. Tests that
        // need replies make their own link.
        auto w = std::make_unique<TfrmAddEquipment>(*m_session, m_catalog, m_host, nullptr, std::move(p));
        w->AddEquipmentWindowTextDisplay();
        w->cboCom->setEditText("ttyFAKE");
        return w;
    }

    RecordingDialogs m_dialogs;
    FakeHost m_host;
    // Made anew for every test function; the windows and links of a test share it.
    std::unique_ptr<SessionState> m_session;
};

// Pins the request of Refresh byte for byte: its header, check code, and the order and size of the
// objects asked for.
void TestAddEquipment::queryFrame()
{
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    w->btnQueryClick();
    QCOMPARE(port->writes.size(), 1);
    const QString f = trueFrameOf(port->writes[0]);
    // No answer has been read yet, so the frame carries the station number 78563412 in place of
    // one read back. Compare applyFrame(), where the header holds 09451318.
    QCOMPARE(f.left(28), QStringLiteral("7E010178563412FF0100800102FF"));
    // Taking 8 digits off the size leaves out both flags (4) and the check code (4), which is the
    // stretch the check code is computed over.
    QCOMPARE(f.right(6).left(4),
             GetCRC16(f.mid(2, f.size() - 8)).mid(2, 2) + GetCRC16(f.mid(2, f.size() - 8)).left(2));
    QStringList codes;
    // Turns "code=value" into the code and the number of value bytes. "0101=09451318" has 13
    // characters; 13 / 2 is 6 with the equals sign dropped by the integer division, and less the 2
    // code bytes that leaves 4.
    for (const QString &o : objectsOf(f))
        codes << o.left(4) + ":" + QString::number(o.size() / 2 - 2);
    QCOMPARE(codes, (QStringList{"0101:4", "0130:4", "0131:2", "0138:1", "0133:4", "0135:4", "0136:4",
                                 "0022:24", "0134:2", "0137:6", "013A:50", "0139:1"}));
}

// Each row lists the chunks as the port hands them over and what the window must show once the
// last one is in. The chunk borders are the point of the first rows, the damaged frames that of
// the later ones.
void TestAddEquipment::readBack_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("code");    // Norvane ID Code box afterwards
    QTest::addColumn<QString>("siteNum"); // SiteNum afterwards
    QTest::addColumn<QStringList>("dialogs");

    const QByteArray whole = wire(answerFrame("02", fullObjects()));
    // The reply to an Apply: command 03 and the new station number. It has no 0022 object, so it
    // leaves the ID Code box alone.
    const QByteArray applied = wire(answerFrame("03", obj("0101", "18134509")));
    QTest::newRow("whole answer") << QList<QByteArray>{whole} << "NV01-900001"
                                  << "09451318" << QStringList{};
    // A cut in the middle of a frame: the first 40 bytes must be kept and nothing shown until the
    // rest arrives.
    QTest::newRow("first half, rest") << QList<QByteArray>{whole.left(40), whole.mid(40)} << "NV01-900001"
                                      << "09451318" << QStringList{};
    // Bytes in front of the first flag must be skipped without a dialog, and the frame itself
    // arrives as 5, 70 and the remaining bytes.
    QTest::newRow("junk, then three pieces")
        << QList<QByteArray>{"\x01\x02", whole.left(5), whole.mid(5, 70), whole.mid(75)} << "NV01-900001"
        << "09451318" << QStringList{};
    // Nothing closes within 2048 bytes: dropped, and the next answer stands alone.
    QTest::newRow("no closing flag within 2048 bytes")
        << QList<QByteArray>{"\x7E" + QByteArray(TfrmAddEquipment::kMaxAnswerBytes, '\x11'), whole}
        << "NV01-900001"
        << "09451318" << QStringList{};
    // With no closing flag the window stays as it was: boxes empty, no station number and no
    // complaint.
    QTest::newRow("half a frame only") << QList<QByteArray>{whole.left(60)} << ""
                                       << "" << QStringList{};
    // Both frames must be handled, in order: the first fills the code box, the second replaces the
    // station number and reports the settings as applied.
    QTest::newRow("two frames in one chunk") << QList<QByteArray>{whole + applied} << "NV01-900001"
                                             << "18134509" << QStringList{"information: Settings Applied."};
    // The reverse order: the reply to Apply is handled at once, the 30 bytes after it wait for
    // their rest, and the later answer then sets the station number back to 09451318.
    QTest::newRow("a frame and the start of the next")
        << QList<QByteArray>{applied + whole.left(30), whole.mid(30)} << "NV01-900001"
        << "09451318" << QStringList{"information: Settings Applied."};
    // The first object takes 7 bytes (length, two code bytes, four of value), so the zero length
    // sits at byte 7, counted from 0. A length of 0 would never move the walk on. What was read
    // before it stays, and the 0022 behind it is not reached.
    QTest::newRow("object of length 0")
        << QList<QByteArray>{wire(
               answerFrame("02", obj("0101", "01020304") + "00" + obj("0022", hexText("X", 24))))}
        << ""
        << "01020304" << QStringList{"error: Answer cut short: object of length 0 at byte 7 of the list."};
    // The 0022 object fills 3 + 24 = 27 bytes. The next one, at byte 27, claims 0A, ten bytes,
    // where only five are left. NV9 is kept, and the error takes the place of the "Settings
    // Applied." that command 03 otherwise brings.
    QTest::newRow("object past the end")
        << QList<QByteArray>{wire(answerFrame("03", obj("0022", hexText("NV9", 24)) + "0A3701AABB"))} << "NV9"
        << "" << QStringList{"error: Answer cut short: object at byte 27 runs past the end of the list."};
    QByteArray badCrc = whole;
    // Flips one bit shortly before the closing flag. The flags and the size stay, so the frame is
    // still picked up as a whole and fails only when its contents are checked.
    badCrc[badCrc.size() - 3] = char(badCrc[badCrc.size() - 3] ^ 0x01);
    QTest::newRow("check code") << QList<QByteArray>{badCrc} << ""
                                << "" << QStringList{"error: Check code error."};
    // The check code is right here, but the flag byte is 80 instead of 00, so no object of the
    // answer may reach the boxes.
    QTest::newRow("network flag") << QList<QByteArray>{wire(answerFrame("02", fullObjects(), "80"))} << ""
                                  << "" << QStringList{"error: NP interact flag error(error code:0x80)."};
    // Properly flagged but only eight bytes in all, less than a header: dropped without even a
    // check code error.
    QTest::newRow("short frame ignored") << QList<QByteArray>{QByteArray::fromHex("7E0101020304057E")} << ""
                                         << "" << QStringList{};
}

void TestAddEquipment::readBack()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, code);
    QFETCH(QString, siteNum);
    QFETCH(QStringList, dialogs);
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    // After every chunk but the last the code box must still be empty. Rows that expect no code
    // skip this, since their final comparison already covers it.
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        port->receive(chunks[i]);
        if (i + 1 < chunks.size() && !code.isEmpty())
            QVERIFY2(w->edtEquipmentCode->text().isEmpty(), "a piece of an answer was taken for a whole");
    }
    QCOMPARE(w->edtEquipmentCode->text(), code);
    QCOMPARE(w->SiteNum, siteNum);
    QCOMPARE(dialogTexts(m_dialogs), dialogs);
}

// Reads two answers into one window, first IP mode with a fixed address, then domain mode with an
// automatic one, so the second half also proves that the first one's state is switched over.
// Refresh follows last.
void TestAddEquipment::readBackDomainAndAutoIp()
{
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    port->receive(wire(answerFrame("02", fullObjects("00", "01"))));
    QCOMPARE(w->lblServerIp->text(), QStringLiteral("Server IP"));
    QVERIFY(w->rdoIp->isChecked());
    QCOMPARE(w->cboServerIp->currentText(), QStringLiteral("10.0.0.1"));
    QCOMPARE(w->cboServerIp->toolTip(), QString());
    // The bytes 5C14 are read low byte first: 0x145C is 5212.
    QCOMPARE(w->cboServerPort->currentText(), QStringLiteral("5212"));
    QCOMPARE(w->edtEquipmentIp->text(), QStringLiteral("192.168.1.5"));
    QCOMPARE(w->edtSubnetMask->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(w->edtDefaultGateway->text(), QStringLiteral("192.168.1.1"));
    QVERIFY(!w->chkAutoIp->isChecked());
    QVERIFY(w->Panel3->isEnabled());
    QCOMPARE(w->edtMacAddress->text(), QStringLiteral("12-AA-BB-CC-DD-EE"));
    // A MAC that came from the booster does not count as new; getMac() shows the case that does.
    QVERIFY(!w->macIsNew());

    // In domain mode the box holds the name and the IP address moves to the tool tip. With access
    // 00 the panel of address boxes is switched off.
    port->receive(wire(answerFrame("02", fullObjects("01", "00"))));
    QVERIFY(w->rdoDomainName->isChecked());
    QCOMPARE(w->lblServerIp->text(), QStringLiteral("Domain Name"));
    QCOMPARE(w->cboServerIp->currentText(), QStringLiteral("boosters.example.net"));
    QCOMPARE(w->cboServerIp->toolTip(), QStringLiteral("IP: 10.0.0.1"));
    QVERIFY(w->chkAutoIp->isChecked());
    QVERIFY(!w->Panel3->isEnabled());
    QCOMPARE(m_dialogs.calls.size(), 0);

    // Refresh clears the boxes but keeps what was read back.
    w->btnQueryClick();
    QCOMPARE(w->edtEquipmentCode->text(), QString());
    QCOMPARE(w->cboServerIp->currentText(), QString());
    QVERIFY(!w->chkAutoIp->isChecked());
    // The station number has to survive the clearing, because Apply puts it into the header of its
    // frame.
    QCOMPARE(w->SiteNum, QStringLiteral("09451318"));
    QCOMPARE(w->DomainName, QStringLiteral("boosters.example.net"));
}

// Each row gives what the booster reported, the server address typed afterwards and the objects
// Apply must send, in order. The expected list is written as one text and split at the bars.
void TestAddEquipment::applyFrame_data()
{
    QTest::addColumn<QString>("mode");   // 0139 of the read-back
    QTest::addColumn<QString>("access"); // 0138 of the read-back
    QTest::addColumn<QString>("mac");    // MAC read back
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("objects");

    // 18 May, 13:45:09: station 18134509, equipment port 4509 + 1024.
    const QString head = "0101=18134509";
    const QString port = "0131=5C14";
    const QString fixed = "0138=01|0133=C0A80105|0135=FFFFFF00|0136=C0A80101";
    // 4509 + 1024 is 5533, or 0x159D, sent low byte first as 9D15. The station number is day,
    // hour, minute and second in two digits each: 18 13 45 09.
    const QString eport = "0134=9D15";
    QTest::newRow("fixed address, own MAC kept")
        << "00"
        << "01"
        << "12AABBCCDDEE"
        << "10.0.0.9"
        << QString(head + "|" + port + "|" + fixed + "|" + eport + "|0130=0A000009|0139=00").split('|');
    // With access 00 the objects 0133, 0135 and 0136 are left out altogether; the ports and the
    // server address still go.
    QTest::newRow("automatic address: no address objects")
        << "00"
        << "00"
        << "12AABBCCDDEE"
        << "10.0.0.9"
        << QString(head + "|" + port + "|0138=00|" + eport + "|0130=0A000009|0139=00").split('|');
    // This MAC begins with 00 where the kept ones begin with 12. The replacement is 12, then
    // month, day, hour, minute and second: 12 05 18 13 45 09.
    QTest::newRow("foreign MAC replaced")
        << "00"
        << "01"
        << "00AABBCCDDEE"
        << "10.0.0.9"
        << QString(head + "|" + port + "|" + fixed + "|" + eport + "|0137=120518134509|0130=0A000009|0139=00")
               .split('|');
    // Ten characters more than the object holds. Mode 01 sends the name as 013A instead of the
    // address as 0130, cut to 50 bytes.
    const QString longName = QString(60, 'n');
    QTest::newRow("domain name cut at 50") << "01"
                                           << "01"
                                           << "12AABBCCDDEE" << longName
                                           << QString(head + "|" + port + "|" + fixed + "|" + eport +
                                                      "|013A=" + hexText(longName, 50) + "|0139=01")
                                                  .split('|');
}

void TestAddEquipment::applyFrame()
{
    QFETCH(QString, mode);
    QFETCH(QString, access);
    QFETCH(QString, mac);
    QFETCH(QString, address);
    QFETCH(QStringList, objects);
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    // The station number, equipment port and new MAC are made from the clock, so it must stand
    // still for exact comparisons.
    w->now = [] { return QDateTime(QDate(2026, 5, 18), QTime(13, 45, 9)); };
    QString answer = fullObjects(mode, access);
    answer.replace("12AABBCCDDEE", mac);
    port->receive(wire(answerFrame("02", answer)));
    // Typed after the read-back, which would otherwise overwrite it.
    w->cboServerIp->setEditText(address);
    port->writes.clear();
    w->btnSetClick();
    QCOMPARE(dialogTexts(m_dialogs), QStringList{});
    QCOMPARE(port->writes.size(), 1);
    const QString f = trueFrameOf(port->writes[0]);
    // Addressed by the station number read back.
    QCOMPARE(f.left(28), QStringLiteral("7E010109451318FF0200800103FF"));
    const QString inner = f.mid(2, f.size() - 8);
    const QString crc = GetCRC16(inner);
    QCOMPARE(f.right(6).left(4), crc.mid(2, 2) + crc.left(2));
    // Compares the order as well as the values, and so also catches an object that should not have
    // been sent.
    QCOMPARE(objectsOf(f), objects);
}

void TestAddEquipment::applyRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("text");
    QTest::newRow("no port") << "no port"
                             << "information: Open a Com Port.";
    QTest::newRow("port chosen Close") << "Close"
                                       << "information: Open a Com Port.";
    QTest::newRow("no server port") << "no server port"
                                    << "information: Please enter data value.";
    QTest::newRow("empty fixed address") << "empty address"
                                         << "information: Please enter data value.";
    QTest::newRow("fixed address missing a part") << "incomplete address"
                                                  << "information: Please enter data value.";
    QTest::newRow("no read-back yet") << "no read-back"
                                      << "information: Please query again after setting.";
}

// Starts from a state Apply would accept and spoils one thing per row, so the dialog can be put
// down to that one cause.
void TestAddEquipment::applyRefused()
{
    QFETCH(QString, situation);
    QFETCH(QString, text);
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    if (situation != "no read-back")
        port->receive(wire(answerFrame("02", fullObjects())));
    else {
        // Without a read-back the boxes are filled by hand; otherwise the empty boxes would be
        // refused first and the missing station number never reached.
        w->cboServerIp->setEditText("10.0.0.1");
        w->cboServerPort->setEditText("5212");
        w->edtEquipmentIp->setText("1.2.3.4");
        w->edtSubnetMask->setText("255.0.0.0");
        w->edtDefaultGateway->setText("1.0.0.1");
    }
    if (situation == "no port")
        w->cboCom->setEditText("");
    else if (situation == "Close")
        w->cboCom->setEditText("Close");
    else if (situation == "no server port")
        w->cboServerPort->setEditText("");
    else if (situation == "empty address")
        w->edtSubnetMask->clear();
    else if (situation == "incomplete address")
        w->edtSubnetMask->setText("255.255.255.");
    // Only what Apply itself writes may count below.
    port->writes.clear();
    w->btnSetClick();
    QCOMPARE(dialogTexts(m_dialogs), QStringList{text});
    QCOMPARE(port->writes.size(), 0);
    // Matches both "empty address" and "incomplete address"; there the caret must land in the box
    // that was refused. focusWidget() answers for a window that was never shown, too.
    if (situation.endsWith("address"))
        QCOMPARE(w->focusWidget(), w->edtSubnetMask);
}

void TestAddEquipment::getMac()
{
    auto w = window();
    w->now = [] { return QDateTime(QDate(2026, 5, 18), QTime(13, 45, 9)); };
    // Answers the two questions in turn: the first click is declined and must change nothing, the
    // second is accepted.
    m_dialogs.confirmAnswers = {false, true};
    w->btnGetMacClick();
    QCOMPARE(w->edtMacAddress->text(), QString());
    QVERIFY(!w->macIsNew());
    w->btnGetMacClick();
    // 12, then month 05, day 18 and the time 13:45:09, the same digits Apply sends as object 0137.
    QCOMPARE(w->edtMacAddress->text(), QStringLiteral("12-05-18-13-45-09"));
    QVERIFY(w->macIsNew());
    QCOMPARE(w->edtMacAddress->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(m_dialogs.texts("confirm"),
             (QStringList{"Fill in new MAC address?", "Fill in new MAC address?"}));

    // The button shows while the mouse is next to the box and goes when it leaves the button.
    QVERIFY(w->btnGetMac->isHidden());
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the state can be checked on the next line without
    // waiting. Enter goes to the panel, Leave to the button.
    QCoreApplication::sendEvent(w->pnGetMac, &enter);
    QVERIFY(!w->btnGetMac->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w->btnGetMac, &leave);
    QVERIFY(w->btnGetMac->isHidden());
}

void TestAddEquipment::ipv4Validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // Plain ints, because the state column is declared as int.
    const int invalid = QValidator::Invalid, typing = QValidator::Intermediate, done = QValidator::Acceptable;
    QTest::newRow("address") << "10.20.186.69" << done;
    QTest::newRow("highest parts") << "255.255.255.255" << done;
    QTest::newRow("zeros") << "0.0.0.0" << done;
    QTest::newRow("leading zero reads as its number") << "010.1.1.1" << done;
    QTest::newRow("empty") << "" << typing;
    // Intermediate is what lets a line edit keep unfinished text while someone types. If such rows
    // were Invalid, an address could be neither typed nor partly cleared.
    QTest::newRow("first part") << "10" << typing;
    QTest::newRow("last part still empty") << "10.20.186." << typing;
    QTest::newRow("cleared middle part") << "10.20..69" << typing;
    QTest::newRow("dots only") << "..." << typing;
    // Invalid makes the line edit refuse the key. No further typing at the end could mend 256,
    // while an empty part can still be filled.
    QTest::newRow("part over 255") << "10.20.256.69" << invalid;
    QTest::newRow("fourth digit") << "10.20.1860.69" << invalid;
    QTest::newRow("fifth part") << "1.2.3.4.5" << invalid;
    QTest::newRow("padding blank") << "10 .20.186.69" << invalid;
    QTest::newRow("letters") << "a.b.c.d" << invalid;
    QTest::newRow("sign") << "-1.2.3.4" << invalid;
}

void TestAddEquipment::ipv4Validator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    Ipv4Validator v;
    int pos = int(text.size());
    // validate() takes its text by reference and may change it, so it gets a copy to hold against
    // the original.
    QString input = text;
    QCOMPARE(int(v.validate(input, pos)), state);
    QCOMPARE(input, text); // taken or refused as typed, never rewritten
}

void TestAddEquipment::addressBoxTyping_data()
{
    QTest::addColumn<QString>("shown"); // as read back
    QTest::addColumn<int>("cursor");    // caret position before the keys
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Caret 9 stands right behind 186. Three backspaces pass through "10.20..69", which the
    // validator must allow, before 254 is typed into the gap.
    QTest::newRow("backspace over a part, then a new part") << "10.20.186.69" << 9 << 3 << "254"
                                                            << "10.20.254.69";
    QTest::newRow("one digit replaced") << "10.20.186.69" << 9 << 1 << "5"
                                        << "10.20.185.69";
    // The key would make the part 1861, so the text must stay as it was.
    QTest::newRow("a digit too many is refused") << "10.20.186.69" << 9 << 0 << "1"
                                                 << "10.20.186.69";
    // Caret 8 stands behind 25, and the 6 would make it 256: three digits, yet out of range.
    QTest::newRow("a part over 255 is refused") << "10.20.25.69" << 8 << 0 << "6"
                                                << "10.20.25.69";
    QTest::newRow("typed from empty with dots") << "" << 0 << 0 << "192.168.1.20"
                                                << "192.168.1.20";
    QTest::newRow("a fifth part is refused") << "1.2.3.4" << 7 << 0 << "."
                                             << "1.2.3.4";
}

void TestAddEquipment::addressBoxTyping()
{
    QFETCH(QString, shown);
    QFETCH(int, cursor);
    QFETCH(int, backspaces);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    FakeSerialPort *port = nullptr;
    auto w = window(&port);
    // Key presses and focus need a window that is really on screen, hence the wait for exposure.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QLineEdit *box = w->edtEquipmentIp;
    if (!shown.isEmpty()) {
        // Read back from the booster, and shown as dotted text without blanks.
        QString hex;
        for (const QString &part : shown.split('.'))
            hex += QStringLiteral("%1").arg(part.toInt(), 2, 16, QLatin1Char('0')).toUpper();
        port->receive(wire(answerFrame("02", fullObjects().replace("C0A80105", hex))));
        QCOMPARE(box->text(), shown);
    }
    box->setFocus();
    // Set after the focus, so that taking the focus cannot move the caret or leave text selected
    // for the keys to replace.
    box->setCursorPosition(cursor);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), result);
}

// The result column does double duty: text beginning with a star is the request that must go out,
// anything else is the dialog that must appear instead.
void TestAddEquipment::addChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result"); // dialog text, or the request sent
    QTest::newRow("no code") << ""
                             << "B1"
                             << ""
                             << ""
                             << "Please use Refresh to get Norvane ID Code.";
    QTest::newRow("no name") << "NV1"
                             << ""
                             << ""
                             << ""
                             << "Please input booster name.";
    QTest::newRow("star in name") << "NV1"
                                  << "B*1"
                                  << ""
                                  << ""
                                  << "Booster name cannot contain '*' char.";
    QTest::newRow("star in address") << "NV1"
                                     << "B1"
                                     << "a*b"
                                     << ""
                                     << "InstallAddress cannot contain '*' char.";
    QTest::newRow("in a folder") << "NV1"
                                 << "B1"
                                 << "Main St"
                                 << "North"
                                 << "*08demo;@North;@NV1;@B1;@Main St*";
    // Empty fields keep their separators, so the code is still the third field and the name the
    // fourth.
    QTest::newRow("outside folders") << "NV1"
                                     << "B1"
                                     << ""
                                     << ""
                                     << "*08demo;@;@NV1;@B1;@*";
}

void TestAddEquipment::addChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, folder);
    QFETCH(QString, result);
    m_session->OperateUserName = "demo";
    m_host.folder = folder;
    auto w = window();
    w->edtEquipmentCode->setText(code);
    w->edtEquipmentName->setText(name);
    w->meoInstallAddress->setPlainText(address);
    w->btnAddClick();
    // Exactly one of the two may happen: a request without a dialog, or a dialog without a
    // request.
    if (result.startsWith("*")) {
        QCOMPARE(m_host.sent, QStringList{result});
        QCOMPARE(m_dialogs.calls.size(), 0);
    } else {
        QCOMPARE(m_dialogs.texts("information"), QStringList{result});
        QCOMPARE(m_host.sent, QStringList{});
    }
}

// Checks the shared refusal and both request builders against the same row, without a window: same
// text from all three, and an empty request whenever there is a refusal.
void TestAddEquipment::boosterTextRequests()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    QFETCH(QString, caret);
    const auto r = RefuseBoosterText(name, address);
    QCOMPARE(r ? r->text : QString(), refusal);
    // The flag tells the two boxes apart; it must be unset for a refused name and counts as false
    // when nothing is refused.
    QCOMPARE(r && r->address, caret == QLatin1String("meoInstallAddress"));
    // Neither request can be composed with shifted fields; each names the refused field.
    const bool inAddress = caret == QLatin1String("meoInstallAddress");
    const Message add = AddEquipment("demo", "North", "NV1", name, address);
    QCOMPARE(add.error, refusal);
    // Fields count from 0: user, folder, code, name, address, so the name is 3 and the address 4.
    // An accepted request has -1.
    QCOMPARE(add.field, refusal.isEmpty() ? -1 : inAddress ? 4 : 3);
    QCOMPARE(add.text, refusal.isEmpty() ? "*08demo;@North;@NV1;@" + name + ";@" + address + "*" : QString());
    const Message edit = ModifyEquipment("demo", "NV1", name, address);
    QCOMPARE(edit.error, refusal);
    // The edit request carries no folder, so both places move down by one: name 2, address 3.
    QCOMPARE(edit.field, refusal.isEmpty() ? -1 : inAddress ? 3 : 2);
    QCOMPARE(edit.text, refusal.isEmpty() ? "*0Ademo;@NV1;@" + name + ";@" + address + "*" : QString());
}

void TestAddEquipment::boosterTextAdd()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, refusal);
    QFETCH(QString, caret);
    m_session->OperateUserName = "demo";
    auto w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->edtEquipmentCode->setText("NV1");
    w->edtEquipmentName->setText(name);
    w->meoInstallAddress->setPlainText(address);
    // The focus starts on the button, as after a real click, so finding it in a text box
    // afterwards proves that the window moved it.
    w->btnAdd->setFocus();
    w->btnAdd->click();
    if (refusal.isEmpty()) {
        QCOMPARE(m_host.sent, QStringList{"*08demo;@;@NV1;@" + name + ";@" + address + "*"});
        QCOMPARE(dialogTexts(m_dialogs), QStringList{});
        return;
    }
    // Refused: nothing goes out, the operator is told why and the caret is in the box.
    QCOMPARE(m_host.sent, QStringList{});
    QCOMPARE(dialogTexts(m_dialogs), QStringList{"information: " + refusal});
    QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), caret);
}

void TestAddEquipment::addRefusedByTheRequest()
{
    // A folder taken from the tree that the request cannot carry: said, not sent.
    m_session->OperateUserName = "demo";
    m_host.folder = "North*";
    auto w = window();
    w->edtEquipmentCode->setText("NV1");
    w->edtEquipmentName->setText("Roof");
    w->btnAddClick();
    QCOMPARE(m_host.sent, QStringList{});
    // Name and address pass the window's own checks, so this comes from the composed request and
    // is shown as an error instead of an information.
    QCOMPARE(dialogTexts(m_dialogs), QStringList{"error: Text sent to the server cannot contain '*'."});
}

void TestAddEquipment::addReply_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("superUser");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("sent");
    // The text behind the two-digit result is the name of the booster already there; the blanks
    // around it must not show up in the brackets.
    QTest::newRow("one per Norvane") << "01 Roof West " << false
                                     << QStringList{"error: Limit one booster per Norvane(Roof West)."}
                                     << QStringList{};
    QTest::newRow("name used") << "02" << false << QStringList{"error: Booster name already used."}
                               << QStringList{};
    QTest::newRow("failed") << "03" << false << QStringList{"error: Add booster failed."} << QStringList{};
    QTest::newRow("added") << "00" << false << QStringList{"information: Booster Added."}
                           << QStringList{"*0000demo*"};
    // After a success the list is asked for again, with 0001 for a super user where others send
    // 0000.
    QTest::newRow("added, all accounts")
        << "00" << true << QStringList{"information: Booster Added."} << QStringList{"*0001demo*"};
}

void TestAddEquipment::addReply()
{
    QFETCH(QString, payload);
    QFETCH(bool, superUser);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, sent);
    m_session->OperateUserName = "demo";
    m_session->SuperUser = superUser;
    // Declared before the window and so destroyed after it, since the window is given a pointer to
    // it.
    ServerLink link(*m_session, "UTF-8");
    auto w = std::make_unique<TfrmAddEquipment>(*m_session, m_catalog, m_host, &link,
                                                std::make_unique<FakeSerialPort>());
    w->edtEquipmentCode->setText("NV01-900001");
    w->edtEquipmentName->setText("Roof");
    w->meoInstallAddress->setPlainText("Main St");
    // Puts a reply into the link as if it had been received; workOffReplies() then hands it to the
    // window at once, with no connection or timer.
    link.appendReceived("*08" + payload + "*");
    link.workOffReplies();
    QCOMPARE(dialogTexts(m_dialogs), dialogs);
    QCOMPARE(m_host.sent, sent);
    // In these rows a follow-up request goes out only after a success, so the sent column also
    // decides what is expected of the host.
    const bool added = !sent.isEmpty();
    QCOMPARE(m_host.nodes, added ? QStringList{"Roof|NV01-900001@00Main St*"} : QStringList{});
    QCOMPARE(m_host.alarmClears, added ? 1 : 0);
    QCOMPARE(m_session->OperateEquipmentCode, added ? QStringLiteral("NV01-900001") : QString());
    // After a refusal the name stays, so the operator can correct it; after a success the box is
    // cleared.
    QCOMPARE(w->edtEquipmentName->text(), added ? QString() : QStringLiteral("Roof"));
}

void TestAddEquipment::localMode()
{
    // The mode, port and speed are set before the window is made and shown, and window() is not
    // used because it fills in a port choice that local mode does not have.
    m_session->RemoteMode = false;
    m_host.comPort = "ttyLOCAL";
    m_host.settings["BaudRate"] = "19200";
    auto p = std::make_unique<FakeSerialPort>();
    FakeSerialPort *port = p.get();
    TfrmAddEquipment w(*m_session, m_catalog, m_host, nullptr, std::move(p));
    // Showing the window is what opens the port and sends the first query; no button is clicked
    // before the checks below.
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Norvane Property"));
    QCOMPARE(w.height(), TfrmAddEquipment::kLocalHeight);
    QVERIFY(w.cboCom->isHidden());
    QVERIFY(w.lblCom->isHidden());
    QCOMPARE(port->opens, QStringList{SerialPortSystemName("ttyLOCAL") + "@19200"});
    // Opened and refreshed at once, without a port choice.
    QCOMPARE(port->writes.size(), 1);
    port->receive(wire(answerFrame("02", fullObjects())));
    QCOMPARE(w.edtEquipmentCode->text(), QStringLiteral("NV01-900001"));
    port->writes.clear();
    w.btnSetClick();
    QCOMPARE(port->writes.size(), 1);
    QCOMPARE(m_host.settings.value("BaudRate"), QStringLiteral("19200"));
    // Hiding the window closes the port and clears the boxes, but not the station number.
    w.hide();
    QVERIFY(!port->isOpen());
    QCOMPARE(w.edtEquipmentCode->text(), QString());
    QCOMPARE(w.SiteNum, QStringLiteral("09451318")); // kept after closing

    // A port that cannot be opened.
    m_host.comPort = "ttyNONE";
    // The window still owns the same fake port, so the second show tries it again and must report
    // the failure with the name the host gave.
    port->openResult = false;
    w.show();
    QCOMPARE(m_dialogs.texts("error"), QStringList{"Open ttyNONE fail."});
    w.hide();
}

void TestAddEquipment::endToEnd_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("plain") << QStringList{};
    // Switches for the simulator that upset the serial stream; the test steps and expected results
    // are the same as for the plain row.
    QTest::newRow("split, garbage, delay") << QStringList{"--split", "--garbage", "--delay", "50"};
}

void TestAddEquipment::endToEnd()
{
    QFETCH(QStringList, faults);
    SKIP_UNLESS_SIM_BUILT();
    // Declared before the simulator, so the directory holding its port is removed only after the
    // simulator object is gone.
    QTemporaryDir ptyDir;
    const QString path = ptyDir.filePath("booster");
    SimProcess sim;
    QVERIFY2(
        sim.start(QStringList{"--quiet", "--encoding", "UTF-8", "--site-interval", "0", "--serial", path} +
                  faults),
        qPrintable(sim.output));
    // The path appears some time after the start, and the window cannot list or open the port
    // before that.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);
    m_session->ServerPort = sim.port;
    // Puts the simulator's path into the port list, where findText() looks for it below.
    m_session->ExtraComPorts = {path};

    ServerLink link(*m_session, "UTF-8");
    link.timRecPackage->setInterval(5);
    QStringList logins;
    QList<EquipmentRow> rows;
    // The test listens for the login and list replies itself; the reply to Add is left to the
    // window.
    link.registerHandler(0x09, [&](const QString &p) { logins << p; });
    link.registerHandler(0x10, [&](const QString &p) { rows = ParseEquipmentRows(p); });
    // Joins the fake host to the real link, so what the window sends is both recorded and
    // delivered. The function refers to the local link and must not be called after this test.
    m_host.send = [&](const QString &t) { link.SendText(t); };
    QVERIFY(connectAndWait(link, "127.0.0.1"));
    link.timRecPackage->start();
    link.SendText(Login("demo", "demo").text);
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 1, 10000);
    m_session->OperateUserName = "demo";

    // No port is passed in, so the window uses its own real one.
    TfrmAddEquipment w(*m_session, m_catalog, m_host, &link);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Add Booster (one booster per Norvane)"));
    QCOMPARE(w.height(), TfrmAddEquipment::kRemoteHeight);
    const int item = w.cboCom->findText(path);
    QVERIFY(item >= 0);
    QCOMPARE(w.cboCom->itemText(w.cboCom->count() - 1), QStringLiteral("Close"));
    w.cboCom->setCurrentIndex(item);
    w.cboComChange(); // opens the port and refreshes
    QVERIFY(w.Comm1().isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(w.edtEquipmentCode->text(), QStringLiteral("NV01-900001"), 10000);
    QCOMPARE(m_host.settings.value("BaudRate"), QStringLiteral("9600"));
    QCOMPARE(w.cboServerIp->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(w.cboServerPort->currentText(), QString::number(sim.port));
    QVERIFY(w.edtEquipmentIp->text().startsWith("10.20."));
    QCOMPARE(w.edtSubnetMask->text(), QStringLiteral("255.255.255.0"));
    QVERIFY(w.edtMacAddress->text().startsWith("12-"));
    QCOMPARE(w.SiteNum.size(), 8);
    // Kept to show at the end that Apply really gave the booster another station number.
    const QString oldSite = w.SiteNum;

    // Apply a new MAC, port and address; a second Refresh reads them back.
    w.now = [] { return QDateTime(QDate(2026, 5, 18), QTime(13, 45, 9)); };
    m_dialogs.confirmAnswers = {true};
    w.btnGetMacClick();
    w.cboServerPort->setEditText("6000");
    w.edtEquipmentIp->setText("192.168.7.20");
    w.btnSetClick();
    // Waiting for the dialog means waiting for the booster's reply, which also brings the new
    // station number checked below.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.texts("information"), QStringList{"Settings Applied."}, 10000);
    QCOMPARE(m_dialogs.texts("error"), QStringList{});
    QCOMPARE(w.SiteNum, QStringLiteral("18134509"));
    // Refresh empties the code box first, so its filling again shows that a new answer has arrived
    // and the boxes below are not left over from typing.
    w.btnQueryClick();
    QTRY_COMPARE_WITH_TIMEOUT(w.edtEquipmentCode->text(), QStringLiteral("NV01-900001"), 10000);
    QCOMPARE(w.edtMacAddress->text(), QStringLiteral("12-05-18-13-45-09"));
    // The same MAC counted as new when it was made; read back from the booster it no longer does.
    QVERIFY(!w.macIsNew());
    QCOMPARE(w.cboServerPort->currentText(), QStringLiteral("6000"));
    QCOMPARE(w.edtEquipmentIp->text(), QStringLiteral("192.168.7.20"));
    QCOMPARE(w.SiteNum, QStringLiteral("18134509"));
    QVERIFY(oldSite != w.SiteNum);

    // Add: the booster is registered and lands in the account's list.
    w.edtEquipmentName->setText("Serial Roof");
    w.meoInstallAddress->setPlainText("Lab bench");
    w.btnAddClick();
    // The second information: "Settings Applied." is still in the record from before.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.texts("information").size(), 2, 10000);
    QCOMPARE(m_dialogs.texts("information").last(), QStringLiteral("Booster Added."));
    QCOMPARE(m_host.nodes, QStringList{"Serial Roof|NV01-900001@00Lab bench*"});
    QCOMPARE(m_host.sent.last(), QStringLiteral("*0000demo*"));
    // Asks the server itself, since the host's node list only shows what the window reported. The
    // handler for 0x10 fills rows when the reply comes.
    link.SendText(EquipmentList("demo").text);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(rows.begin(), rows.end(),
                                         [](const EquipmentRow &r) {
                                             return r.EquipmentCode == "NV01-900001" &&
                                                    r.EquipmentName == "Serial Roof";
                                         }),
                             10000);
    w.hide();
    QVERIFY(!w.Comm1().isOpen());
}

// The moc include below has to stay, because the Q_OBJECT class is declared in this source file
// and not in a header.
TALVEX_TEST_CLASS(TestAddEquipment)
#include "tst_AddEquipment.moc"
