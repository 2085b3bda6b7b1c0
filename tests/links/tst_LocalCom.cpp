// The serial link against a fake port: opening, identification, commands, received frames,
// report confirmations and hang-up.
#include "Catalog.h"
#include "ComPortList.h"
#include "DeviceDispatch.h"
#include "FakeSerialPort.h"
#include "FrameCodec.h"
#include "IAnswerSink.h"
#include "LinksTests.h"
#include "Pty.h"
#include "PublicU.h"
#include "QtSerialPort.h"
#include "TLocalCom.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

namespace
{
// The identification answer of a type-03 booster "LOCAL-0001", station 12345678, number 05.
QString identObjects(const QString &extra = QString())
{
    // The code field has a fixed width. Ten characters give 20 hex digits, and 28 zeros fill them
    // up to 48, which is 24 bytes. With the three bytes of length and code in front the object has
    // 27 bytes, the 1B at its start.
    QString code = BytesToHex(QByteArray("LOCAL-0001"));
    code += QString(48 - code.size(), QLatin1Char('0'));
    // Four objects, each opening with its length in bytes, itself included. The station goes low
    // byte first: 78 56 34 12 is read as 12345678. Whatever is passed as extra follows as further
    // objects.
    return "04030083" + ("1B2200" + code) + "07010178563412" + "04020105" + extra;
}

// Gives the bytes as the line carries them: MakeTrueFrame builds the frame as hex text with its
// check unit, then flag bytes inside it are escaped.
QByteArray wire(const FrameFields &fields)
{
    return SendTransFormatBytes(MakeTrueFrame(fields));
}

// The frame of fields with one bit of its objects flipped on the line: the check unit no longer fits.
QByteArray garbled(const FrameFields &fields)
{
    QString frame = MakeTrueFrame(fields);
    // Points at the last hex digit of the objects. The change comes after the check unit was
    // computed and before the escaping, so the frame still has its flags and length: 04020105
    // becomes 04020100 under the old check unit.
    const qsizetype at = frame.indexOf(fields.objects) + fields.objects.size() - 1;
    frame[at] = QLatin1Char(frame[at] == QLatin1Char('0') ? '1' : '0');
    return SendTransFormatBytes(frame);
}
} // namespace

// Lets FrameFields be the type of a test data column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(FrameFields)

class TestLocalCom : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void init();
    void identificationFrameIsSound();
    void openWaitsThenReports();
    void openFailure();
    void identification();
    void identificationWithErrorStaysPending();
    void refusedIdentificationWriteReopens();
    void commandIsSentAndLogged();
    void commandWithBadHexWritesNothing();
    void reportIsConfirmed();
    void answerIsRoutedAndLogged();
    void receivedFrames_data();
    void receivedFrames();
    void halfFrameIsForgotten_data();
    void halfFrameIsForgotten();
    void chunkDuringHandlingWaitsItsTurn();
    void manyFramesInOneChunk_data();
    void manyFramesInOneChunk();
    void twoAnswersInOneChunkReachThePage();
    void hangUpRestartsIdentification();
    void wrongCheckUnitIsDropped_data();
    void wrongCheckUnitIsDropped();
    void wrongCheckUnitOverPseudoTerminal();

private:
    void makeLink();
    // Replaces what records the decoded answers.
    void onAnswer(const std::function<void(const QString &, const CommPackList &)> &handler);
    void identify();

    // Not owned: the link holds the fake port, and the pointer is valid only as long as that link
    // lives.
    FakeSerialPort *port = nullptr;
    // Made anew for every test function, before the link that reads it.
    std::unique_ptr<SessionState> session;
    // Declared after the session so that it is destroyed first; it refers to the session
    // throughout its life.
    std::unique_ptr<TLocalCom> link;
    // Reports of opening and of equipment, in the order in which they came.
    QStringList events;
    // Log texts in the normal colour; the red ones are kept apart in redLines, so a test can tell
    // an error from ordinary traffic.
    QStringList logLines;
    QStringList redLines;
    QStringList answers;
};

// Runs before each test function and again before each data row, so no row sees what another left
// behind.
void TestLocalCom::init()
{
    // The old link goes before the session it refers to is replaced.
    link.reset();
    session = std::make_unique<SessionState>();
    events.clear();
    logLines.clear();
    redLines.clear();
    answers.clear();
    makeLink();
}

void TestLocalCom::makeLink()
{
    auto fake = std::make_unique<FakeSerialPort>();
    // The pointer has to be taken before the move, which leaves fake empty.
    port = fake.get();
    link = std::make_unique<TLocalCom>(*session, m_catalog, std::move(fake));
    connect(link.get(), &TLocalCom::CommInfoHint, this, [this](const QString &text, int colour) {
        if (colour == LogColour::Red) {
            redLines << text;
            return;
        }
        // A colour other than red must be white. On a mismatch QCOMPARE fails the test but returns
        // only from this lambda, and the line is not recorded.
        QCOMPARE(colour, 0xFFFFFF);
        logLines << text;
    });
    // The default recorder keeps codes without values, as in LOCAL-0001:0003,0102; tests that need
    // the values put in their own.
    onAnswer([this](const QString &code, const CommPackList &items) {
        QStringList codes;
        for (const auto &i : items)
            codes << i.ParamCode();
        answers << code + ":" + codes.join(',');
    });
    connect(link.get(), &TLocalCom::ComEquipmentWin, this,
            [this](const QString &type, const QString &code) { events << "equipment " + type + " " + code; });
    connect(link.get(), &TLocalCom::ChannelOpen, this,
            [this](uint8_t result) { events << "open " + QString::number(result); });
    // Spares the tests the settling time; openWaitsThenReports sets the real one again.
    link->openWaitMs = 0;
}

void TestLocalCom::onAnswer(const std::function<void(const QString &, const CommPackList &)> &handler)
{
    // Without this the earlier recorder would stay connected and an answer would be recorded
    // twice. The null slot takes off whatever this object has connected to the signal.
    disconnect(link.get(), &TLocalCom::RecQueryPack, this, nullptr);
    connect(link.get(), &TLocalCom::RecQueryPack, this, handler);
}

// Brings the link to the state most commands and answers need: open, with the booster known. What
// this produced is cleared at the end, so tests can count events and writes from zero.
void TestLocalCom::identify()
{
    link->OpenCom("COM3");
    QTRY_VERIFY(events.contains("open 0"));
    port->receive(wire({.cmd = "02", .objects = identObjects(), .site = "78563412", .equipment = "FF"}));
    // Needs no waiting: the fake port hands over the bytes inside receive, and a single frame is
    // handled before it returns.
    QVERIFY(!link->CheckGetEquipmentProperty);
    events.clear();
    port->writes.clear();
}

void TestLocalCom::identificationFrameIsSound()
{
    const QString f = TLocalCom::IdentificationFrame;
    // Two hex digits for each of the 59 bytes.
    QCOMPARE(f.size(), 59 * 2);
    // The check unit covers what lies between the opening flag and itself. Of 118 digits, 2 are
    // skipped in front and 6 left out at the end (check unit and closing flag), which leaves 110
    // digits or 55 bytes.
    QCOMPARE(GetCRC16(f.mid(2, f.size() - 8)), QStringLiteral("8048"));
    QCOMPARE(session->OperateEquipmentType, QStringLiteral("00"));
    // A fresh session has 00 as its code, whereas after a hang-up the code is empty.
    QCOMPARE(session->OperateEquipmentCode, QStringLiteral("00"));
    QCOMPARE(link->OperateSiteNumber, QStringLiteral("00"));
    QCOMPARE(link->timGetProperty->interval(), 2000);
    QVERIFY(!link->timGetProperty->isActive());
}

void TestLocalCom::openWaitsThenReports()
{
    link->openWaitMs = TLocalCom::kOpenWaitMs;
    link->OpenCom("COM3");
    // The port itself is opened at once, at the default rate; it is the report that waits.
    QCOMPARE(port->opens, QStringList{SerialPortSystemName("COM3") + "@9600"});
    // The booster settles while the event loop runs; then the open is reported.
    QVERIFY(events.isEmpty());
    QVERIFY(link->openWaitTimer->isActive());
    QCOMPARE(link->openWaitTimer->interval(), 1800);
    QVERIFY(link->timGetProperty->isActive());
    QCOMPARE(session->MaxPackageLen, 250);
    QSignalSpy opened(link.get(), &TLocalCom::ChannelOpen);
    QVERIFY(opened.wait(5000));
    QCOMPARE(events, QStringList{"open 0"});
    QVERIFY(link->CheckGetEquipmentProperty);

    // Called directly instead of waiting for its interval of 2000 ms. The settling time of 1800 ms
    // ends before that, so this is the first write.
    link->timGetPropertyTimer();
    QCOMPARE(port->writes.size(), 1);
    QCOMPARE(BytesToHex(port->writes[0]), TLocalCom::IdentificationFrame);
    // Identification queries are repeated by a timer and do not go to the log.
    QVERIFY(logLines.isEmpty());

    // The rate is read when the port is opened, so a change takes effect with the next OpenCom,
    // here without closing first.
    link->BaudRate = 19200;
    link->OpenCom("COM12");
    QCOMPARE(port->opens.last(), SerialPortSystemName("COM12") + "@19200");
}

void TestLocalCom::openFailure()
{
    // A failure is reported with 1 before OpenCom returns. The timer is not started and the
    // package length keeps its 500, as 250 is set by a successful open.
    port->openResult = false;
    link->OpenCom("COM3");
    QCOMPARE(events, QStringList{"open 1"});
    QVERIFY(!link->timGetProperty->isActive());
    QCOMPARE(session->MaxPackageLen, 500);
}

void TestLocalCom::identification()
{
    link->OpenCom("COM3");
    // No event loop runs after this, so events will hold just what the received frame causes.
    events.clear();
    // The four objects supply what is checked below: the code from 2200, the station from 0101 and
    // the number 05 from 0102.
    port->receive(wire({.cmd = "02", .objects = identObjects()}));
    QCOMPARE(events, QStringList{"equipment 03 LOCAL-0001"});
    QCOMPARE(session->OperateEquipmentCode, QStringLiteral("LOCAL-0001"));
    QCOMPARE(session->OperateEquipmentType, QStringLiteral("03"));
    QCOMPARE(link->OperateEquipmentNumber, QStringLiteral("05"));
    QCOMPARE(link->OperateSiteNumber, QStringLiteral("12345678"));
    QVERIFY(!link->timGetProperty->isActive());
    QVERIFY(!link->CheckGetEquipmentProperty);
    // An identification answer is used up by the link: it is neither logged nor passed on as an
    // answer.
    QVERIFY(logLines.isEmpty());
    QVERIFY(answers.isEmpty());
}

void TestLocalCom::identificationWithErrorStaysPending()
{
    link->OpenCom("COM3");
    events.clear();
    // The same answer with one more object, 04 02 11 05, which is code 1102 with value 05. With it
    // the booster is not accepted, no event is sent, and the timer goes on asking.
    port->receive(wire({.cmd = "02", .objects = identObjects("04021105")}));
    QVERIFY(events.isEmpty());
    QVERIFY(link->CheckGetEquipmentProperty);
    QVERIFY(link->timGetProperty->isActive());
}

void TestLocalCom::refusedIdentificationWriteReopens()
{
    link->OpenCom("COM3");
    // Counted after OpenCom, so that closing done while opening does not matter.
    const int closes = port->closes;
    port->refuseWrites = true;
    link->timGetPropertyTimer();
    QCOMPARE(port->closes, closes + 1);
    QCOMPARE(port->opens.size(), 2);
    // The port is closed and opened again with the same name and the same rate.
    QCOMPARE(port->opens[1], port->opens[0]);
}

void TestLocalCom::commandIsSentAndLogged()
{
    identify();
    link->SendToEquipment("02", "04020100");
    QCOMPARE(port->writes.size(), 1);
    // The port received escaped bytes; the log shows the frame without escapes, so they are undone
    // before comparing.
    const QString sentTrue = ReceiveTransFormat(BytesToHex(port->writes[0]));
    QCOMPARE(logLines.size(), 1);
    // The number 05 from the identification is shown as 5, and the serial is the session's counter
    // as it stands after sending.
    QCOMPARE(logLines[0], "Client->Equipment (StationNo.:0x" + link->OperateSiteNumber +
                              "  EquipmentNo.:5  SerialId:" + QString::number(session->HandPackFlagNumber) +
                              ")\r" + sentTrue);
    QVERIFY(sentTrue.contains("04020100"));
}

void TestLocalCom::commandWithBadHexWritesNothing()
{
    identify();
    // The conversion fails before anything reaches the port or the log, so a bad command leaves no
    // trace of having been sent.
    QVERIFY_THROWS_EXCEPTION(EConvertError, link->SendToEquipment("02", "04ZZ0100"));
    QVERIFY(port->writes.isEmpty());
    QVERIFY(logLines.isEmpty());
}

void TestLocalCom::reportIsConfirmed()
{
    identify();
    const int counter = session->HandPackFlagNumber;
    // The object is 04 41 01 01: code 0141 with value 01, the value that calls for a confirmation.
    port->receive(wire({.cmd = "01", .objects = "04410101", .serial = 0x8005, .np = "80", .response = "FF"}));
    QCOMPARE(port->writes.size(), 1);
    const QString confirm = ReceiveTransFormat(BytesToHex(port->writes[0]));
    // Cuts off the opening flag in front and the check unit with the closing flag behind, leaving
    // what the check unit covers.
    const QString inside = confirm.mid(2, confirm.size() - 8);
    // The confirmation carries the serial of the report, 0x8005, low byte first as 05 80, and not
    // a number of the client's own.
    QVERIFY2(inside.endsWith("058000010100"), qPrintable(confirm));
    // The counter must not move for a confirmation; the log line shows this counter, not the
    // 0x8005 in the frame.
    QCOMPARE(session->HandPackFlagNumber, counter);
    QCOMPARE(logLines.size(), 1);
    QVERIFY(logLines[0].startsWith("Client->Equipment (StationNo.:0x"));
    QVERIFY(logLines[0].contains("SerialId:" + QString::number(counter) + ")"));
    QVERIFY(answers.isEmpty());

    // A report whose first value is not 01 is neither confirmed nor logged.
    logLines.clear();
    port->receive(wire({.cmd = "01", .objects = "04410102", .serial = 0x8006, .np = "80", .response = "FF"}));
    // Still the one write from the first report.
    QCOMPARE(port->writes.size(), 1);
    QVERIFY(logLines.isEmpty());
}

void TestLocalCom::answerIsRoutedAndLogged()
{
    identify();
    // Response 02 marks an error, yet the answer is delivered all the same; the error is signalled
    // in addition and added to the log line.
    const FrameFields fields{.cmd = "02", .objects = "0403000304020105", .np = "01", .response = "02"};
    QSignalSpy flagErrors(link.get(), &TLocalCom::answerFlagError);
    port->receive(wire(fields));
    QCOMPARE(answers, QStringList{session->OperateEquipmentCode + ":0003,0102"});
    QCOMPARE(flagErrors.size(), 1);
    QCOMPARE(flagErrors[0].at(0).toString(), session->OperateEquipmentCode);
    QCOMPARE(flagErrors[0].at(1).toString(), "Answer symbol error:" + m_catalog.GetResponseFlag("02"));
    QCOMPARE(logLines.size(), 1);
    // The log shows number 1 here, not the identified 05 that a sent command shows. The frame is
    // logged as it came over the line, escapes included.
    QCOMPARE(logLines[0], "Equipment->Client (StationNo.:0x12345678  EquipmentNo.:1  SerialId:1)\r" +
                              BytesToHex(wire(fields)) +
                              "  Answer symbol error:" + m_catalog.GetResponseFlag("02"));

    logLines.clear();
    port->receive(wire({.cmd = "03", .objects = "04020107"}));
    QCOMPARE(logLines.size(), 1);
    // Without an error only a single blank follows the frame.
    QVERIFY(logLines[0].endsWith(BytesToHex(wire({.cmd = "03", .objects = "04020107"})) + " "));
}

void TestLocalCom::receivedFrames_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("expected"); // answers in arrival order
    QTest::addColumn<int>("overflows");        // overflow lines in the log
    QTest::addColumn<int>("pending");          // bytes still waiting for a closing flag

    const QByteArray a = wire({.cmd = "02", .objects = "04020105"});
    const QByteArray b = wire({.cmd = "03", .objects = "0403000304020107"});
    // 0x7E inside the value goes on the wire as 5E 7D.
    const QByteArray e = wire({.cmd = "02", .objects = "0402017E"});
    // Finds the place where the escape sits, so that a row below can cut the frame between its two
    // bytes.
    const qsizetype esc = e.indexOf("\x5E\x7D");
    QVERIFY(esc > 0);
    const QString A = "LOCAL-0001:0102=05", B = "LOCAL-0001:0003=03,0102=07", E = "LOCAL-0001:0102=7E";
    const QByteArray flag("\x7E");
    // With one more byte this makes a chunk of 2048. Two such chunks bring 4096 bytes without a
    // closing flag, which is enough to overflow; they come in two because receivedFrames holds
    // each chunk to the port's limit.
    const QByteArray filler(2047, '\x01');

    QTest::newRow("one frame") << QByteArrayList{a} << QStringList{A} << 0 << 0;
    QTest::newRow("two frames in one chunk") << QByteArrayList{a + b} << QStringList{A, B} << 0 << 0;
    QTest::newRow("three frames in one chunk") << QByteArrayList{b + a + b} << QStringList{B, A, B} << 0 << 0;
    QTest::newRow("frame over two chunks")
        << QByteArrayList{a.left(10), a.mid(10)} << QStringList{A} << 0 << 0;
    QTest::newRow("frame over three chunks, one of them its closing flag")
        << QByteArrayList{a.left(1), a.mid(1, a.size() - 2), a.right(1)} << QStringList{A} << 0 << 0;
    // The first chunk ends with 5E and the second begins with 7D, so escapes can be undone only
    // once the frame is complete.
    QTest::newRow("frame split inside an escape")
        << QByteArrayList{e.left(esc + 1), e.mid(esc + 1)} << QStringList{E} << 0 << 0;
    QTest::newRow("second frame begins at the end of a chunk")
        << QByteArrayList{a + b.left(3), b.mid(3)} << QStringList{A, B} << 0 << 0;
    // The size is given because the text begins with a zero byte and would otherwise end there.
    QTest::newRow("junk before start")
        << QByteArrayList{QByteArray("\x00\x11\x22", 3) + a} << QStringList{A} << 0 << 0;
    QTest::newRow("junk between frames")
        << QByteArrayList{a + QByteArray("\x00\x11", 2), b} << QStringList{A, B} << 0 << 0;
    // The extra flag at the end of the first chunk serves as the opening flag of b, whose own is
    // left out.
    QTest::newRow("back-to-back flags across chunks")
        << QByteArrayList{a + flag, b.mid(1)} << QStringList{A, B} << 0 << 0;
    // Two flags with nothing between them are no frame and leave nothing in the log.
    QTest::newRow("extra flag between frames") << QByteArrayList{a + flag + b} << QStringList{A, B} << 0 << 0;
    QTest::newRow("flags alone, then a frame") << QByteArrayList{flag + flag, a} << QStringList{A} << 0 << 0;
    // Two bytes between flags are dropped without a log line, and the good frame behind them is
    // still found.
    QTest::newRow("frame too short between flags")
        << QByteArrayList{QByteArray("\x7E\x03\x01\x7E") + b} << QStringList{B} << 0 << 0;
    // The last three bytes begin with a flag, so they may be the start of a frame and are kept.
    QTest::newRow("start of another after the frame")
        << QByteArrayList{QByteArray("\x00", 1) + a + QByteArray("\x7E\x03\x01", 3)} << QStringList{A} << 0
        << 3;
    // The frame without its last byte stays waiting: nothing is delivered until the closing flag
    // comes.
    QTest::newRow("no closing flag") << QByteArrayList{a.left(a.size() - 1)} << QStringList{} << 0
                                     << int(a.size() - 1);
    // Bytes in front of any flag can belong to no frame and are dropped at once.
    QTest::newRow("no start flag") << QByteArrayList{QByteArray("\x01\x02\x03")} << QStringList{} << 0 << 0;
    QTest::newRow("overflow without flag")
        << QByteArrayList{flag + filler, filler + QByteArray("\x01")} << QStringList{} << 1 << 0;
    QTest::newRow("overflow without flag then a good frame")
        << QByteArrayList{flag + filler, filler + QByteArray("\x01"), a} << QStringList{A} << 1 << 0;
    // The flag comes after 4097 bytes. It does not complete the overlong frame but opens the good
    // one.
    QTest::newRow("closing flag beyond the limit")
        << QByteArrayList{flag + filler, filler, QByteArray("\x01\x01") + a} << QStringList{A} << 1 << 0;
}

void TestLocalCom::receivedFrames()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, overflows);
    QFETCH(int, pending);
    identify();
    // Replaces the default recorder to keep the values too, so that a frame with the right code
    // but wrong content is noticed.
    onAnswer([this](const QString &code, const CommPackList &items) {
        QStringList values;
        for (const auto &i : items)
            values << i.ParamCode() + "=" + i.SourceContent();
        answers << code + ":" + values.join(',');
    });
    for (const QByteArray &chunk : chunks) {
        // Checks the test data: a port never hands over more than this at once.
        QVERIFY(chunk.size() <= ISerialPort::kMaxChunk);
        port->receive(chunk);
    }
    QCOMPARE(answers, expected);
    const QStringList overflowLines = logLines.filter("overflow");
    QCOMPARE(overflowLines.size(), overflows);
    // Besides answers and overflows nothing may be logged, so junk and short frames stay silent.
    QCOMPARE(logLines.size(), expected.size() + overflows); // each answer is logged once
    QCOMPARE(link->pendingReceived(), qsizetype(pending));
}

void TestLocalCom::halfFrameIsForgotten_data()
{
    // Each row is one way in which the line is interrupted while part of a frame is waiting.
    QTest::addColumn<QString>("action");
    QTest::newRow("closed") << "close";
    QTest::newRow("reopened") << "reopen";
    QTest::newRow("hung up") << "hangup";
    QTest::newRow("identification write refused") << "refused";
}

void TestLocalCom::halfFrameIsForgotten()
{
    QFETCH(QString, action);
    identify();
    const QByteArray a = wire({.cmd = "02", .objects = "04020105"});
    port->receive(a.left(12));
    // Makes sure that there is something to forget before the interruption.
    QCOMPARE(link->pendingReceived(), qsizetype(12));
    if (action == "close") {
        link->CloseCom();
    } else if (action == "reopen") {
        link->OpenCom("COM3");
    } else if (action == "hangup") {
        port->hangUp();
    } else {
        port->refuseWrites = true;
        // The refused query makes the link close and reopen the port, which has to drop the
        // waiting bytes as well.
        link->timGetPropertyTimer();
    }
    QCOMPARE(link->pendingReceived(), qsizetype(0));
    // The rest of the old frame completes nothing; its closing flag waits as a start flag.
    events.clear();
    port->receive(a.mid(12));
    QVERIFY(answers.isEmpty());
    QVERIFY(events.isEmpty());
    QCOMPARE(link->pendingReceived(), qsizetype(1));
}

void TestLocalCom::chunkDuringHandlingWaitsItsTurn()
{
    identify();
    const QByteArray a = wire({.cmd = "02", .objects = "04020105"});
    const QByteArray b = wire({.cmd = "02", .objects = "04020107"});
    QStringList calls;
    onAnswer([&](const QString &, const CommPackList &items) {
        const QString value = items.empty() ? QString() : items.front().SourceContent();
        calls << "begin " + value;
        // Only the first answer sends another chunk. The second has value 07, so the handler does
        // not go on calling itself.
        if (value == "05")
            port->receive(b); // as when a handler lets pending events run
        calls << "end " + value;
    });
    port->receive(a);
    // The second answer begins after the first has ended. Handled at once, it would show as begin
    // 07 between begin 05 and end 05.
    QCOMPARE(calls, (QStringList{"begin 05", "end 05", "begin 07", "end 07"}));
}

void TestLocalCom::manyFramesInOneChunk_data()
{
    QTest::addColumn<int>("sliceMs");
    QTest::addColumn<bool>("nested"); // the first handler runs an event loop in which a chunk comes
    // A slice is the time the link spends on waiting frames before it returns to the event loop;
    // the rows differ in that time.
    QTest::newRow("default slice") << int(TLocalCom::kFrameSliceMs) << false;
    QTest::newRow("zero slice: one frame per slice") << 0 << false;
    QTest::newRow("zero slice, first handler runs a nested loop") << 0 << true;
}

void TestLocalCom::manyFramesInOneChunk()
{
    QFETCH(int, sliceMs);
    QFETCH(bool, nested);
    identify();
    link->frameSliceMs = sliceMs;
    QByteArray chunk;
    QStringList expected;
    // Fills one chunk as far as the limit allows, keeping 64 bytes free for the next frame.
    for (int i = 0; chunk.size() + 64 <= ISerialPort::kMaxChunk; ++i) {
        // Counts up from 01 in two upper-case hex digits, as in 0A for the tenth frame, so that a
        // lost or swapped frame shows in the comparison.
        const QString value = QStringLiteral("%1").arg(i + 1, 2, 16, QLatin1Char('0')).toUpper();
        chunk += wire({.cmd = "02", .objects = "040201" + value});
        expected << value;
    }
    // Needs enough frames for the number of slices to mean something.
    QVERIFY(expected.size() > 20);
    const QByteArray late = wire({.cmd = "02", .objects = "040201FE"});
    if (nested)
        expected << "FE";

    int turns = 0;
    // Counts how often the link took up the remaining frames from the event loop.
    connect(link->frameSliceTimer, &QTimer::timeout, link.get(), [&] { ++turns; });
    QStringList values;
    // Stays -1 if the nested loop never ran, which the comparison with 1 would reveal.
    int insideNested = -1;
    onAnswer([&](const QString &, const CommPackList &items) {
        values << (items.empty() ? QString() : items.front().SourceContent());
        if (nested && values.size() == 1) {
            // The chunk that comes in here waits behind the frames already received.
            QEventLoop loop;
            // Both timers fire inside the nested loop: the first brings the late chunk while the
            // first frame is still being handled, the second ends the loop after 50 ms.
            QTimer::singleShot(0, link.get(), [&] { port->receive(late); });
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
            // Still 1 if no further frame was handled while the first handler was running.
            insideNested = int(values.size());
        }
    });
    port->receive(chunk);
    if (sliceMs == 0)
        QCOMPARE(values.size(), 1); // the rest waits for the event loop
    QTRY_COMPARE(values.size(), expected.size());
    QCOMPARE(values, expected);
    if (nested)
        QCOMPARE(insideNested, 1);
    // One frame is handled inside receive and one in each turn after it, so ten frames would take
    // nine turns. With a nested loop the timer may fire without handling a frame, so the turns are
    // not counted there.
    if (sliceMs == 0 && !nested)
        QCOMPARE(turns, int(expected.size()) - 1);
    else if (!nested)
        QVERIFY2(turns <= int(expected.size()) / 2, qPrintable(QString::number(turns)));
    QCOMPARE(link->pendingReceived(), qsizetype(0));
}

void TestLocalCom::twoAnswersInOneChunkReachThePage()
{
    struct Pages : IPageAnswerSink {
        QStringList shown;
        int showingPageTab() const override { return -1; }
        void type20PageSwitch(const QString &) override {}
        void showAnswer(const CommPackList &items, const QString &hideList) override
        {
            QStringList values;
            for (const auto &i : items)
                values << i.ParamCode() + "=" + i.DestContent();
            shown << values.join(',') + (hideList.isEmpty() ? "" : " hide " + hideList);
        }
    } pages;
    DeviceDispatch dispatch(*session, m_catalog);
    dispatch.setPageSink(&pages);
    identify();
    // The answers go straight to the dispatch, in place of the default recorder, as they would in
    // a program that joins the two.
    onAnswer([&dispatch](const QString &code, const CommPackList &items) { dispatch.OnRecQueryPack(code, items); });
    // Two pieces of one page refresh, answered back to back.
    port->receive(wire({.cmd = "02", .objects = "04020105", .serial = 7}) +
                  wire({.cmd = "02", .objects = "0403000304020107", .serial = 8}));
    // Both answers reach the page, one after the other; the second neither replaces the first nor
    // is merged with it.
    QCOMPARE(pages.shown, (QStringList{"0102=5", "0003=3,0102=7"}));
    QCOMPARE(logLines.size(), 2);
    QVERIFY(logLines[0].contains("SerialId:7)"));
    QVERIFY(logLines[1].contains("SerialId:8)"));
}

void TestLocalCom::hangUpRestartsIdentification()
{
    identify();
    port->hangUp();
    // The same signal as for a found booster, now with type 00 and an empty code.
    QCOMPARE(events, QStringList{"equipment 00 "});
    QCOMPARE(session->OperateEquipmentType, QStringLiteral("00"));
    QCOMPARE(session->OperateEquipmentCode, QString());
    QVERIFY(link->CheckGetEquipmentProperty);
    QVERIFY(link->timGetProperty->isActive());

    // After a hang-up the link goes on asking; closing it is what stops the timer.
    link->CloseCom();
    QVERIFY(!link->timGetProperty->isActive());
    QVERIFY(!port->isOpen());
}

void TestLocalCom::wrongCheckUnitIsDropped_data()
{
    // Says whether the booster is already known when the frame comes. The identification answer
    // needs a link that is still asking.
    QTest::addColumn<bool>("identified");
    QTest::addColumn<FrameFields>("fields");
    QTest::newRow("query answer") << true << FrameFields{.cmd = "02", .objects = "04020105"};
    QTest::newRow("set answer") << true << FrameFields{.cmd = "03", .objects = "04020107"};
    QTest::newRow("report asking for confirmation")
        << true
        << FrameFields{.cmd = "01", .objects = "04410101", .serial = 0x8005, .np = "80", .response = "FF"};
    QTest::newRow("identification answer") << false << FrameFields{.cmd = "02", .objects = identObjects()};
}

void TestLocalCom::wrongCheckUnitIsDropped()
{
    QFETCH(bool, identified);
    QFETCH(FrameFields, fields);
    if (identified)
        identify();
    else
        link->OpenCom("COM3");
    // Clears what opening and identifying left, so that anything found below comes from the
    // garbled frame.
    events.clear();
    port->writes.clear();
    const QByteArray bad = garbled(fields);
    port->receive(bad);

    QVERIFY(answers.isEmpty());
    QVERIFY(events.isEmpty());
    QVERIFY(port->writes.isEmpty()); // no confirmation
    QVERIFY(logLines.isEmpty());
    // The garbled frame changes nothing: a known booster stays known, and a pending identification
    // stays pending.
    QCOMPARE(link->CheckGetEquipmentProperty, !identified);
    QCOMPARE(redLines.size(), 1);
    const QString trueFrame = ReceiveTransFormat(BytesToHex(bad));
    const qsizetype n = trueFrame.size();
    // The check unit stands in front of the closing flag, low byte first, and is turned round for
    // comparison: a frame ending in 48 80 7E gives 8048.
    const QString received = trueFrame.mid(n - 4, 2) + trueFrame.mid(n - 6, 2);
    const QString computed = GetCRC16(trueFrame.mid(2, n - 8));
    QVERIFY(received != computed);
    QVERIFY2(redLines[0].startsWith("Equipment->Client (StationNo.:0x"), qPrintable(redLines[0]));
    QVERIFY2(redLines[0].contains(BytesToHex(bad)), qPrintable(redLines[0]));
    QVERIFY2(redLines[0].endsWith("  Check code error: received " + received + ", computed " + computed),
             qPrintable(redLines[0]));

    // The same frame as sent is taken.
    redLines.clear();
    // Taking the good frame shows that the check unit alone was the reason for the drop.
    port->receive(wire(fields));
    QVERIFY(redLines.isEmpty());
    // What shows the frame was taken depends on the row: an answer, an equipment event, or the
    // confirmation of a report.
    QVERIFY(!answers.isEmpty() || !events.isEmpty() || !port->writes.isEmpty());
}

void TestLocalCom::wrongCheckUnitOverPseudoTerminal()
{
    Pty pty;
    if (pty.name.isEmpty())
        QSKIP("no pseudo-terminal available");
    auto adapter = std::make_unique<QtSerialPort>();
    QStringList shown;
    QStringList red;
    bool identified = false;
    // A second link with a real port adapter. It shares the session with the link made by init,
    // which is not opened in this test.
    TLocalCom real(*session, m_catalog, std::move(adapter));
    connect(&real, &TLocalCom::CommInfoHint, this, [&](const QString &text, int colour) {
        if (colour == LogColour::Red)
            red << text;
    });
    connect(&real, &TLocalCom::RecQueryPack, this, [&](const QString &, const CommPackList &items) {
        for (const auto &i : items)
            shown << i.ParamCode() + "=" + i.SourceContent();
    });
    // An empty code would mean that the booster was withdrawn, so it does not count as identified.
    connect(&real, &TLocalCom::ComEquipmentWin, this,
            [&](const QString &, const QString &code) { identified = !code.isEmpty(); });
    real.openWaitMs = 0;
    real.OpenCom(pty.name);
    QVERIFY(real.FComm().isOpen());
    QVERIFY(pty.write(wire({.cmd = "02", .objects = identObjects(), .site = "78563412", .equipment = "FF"})));
    // Answers are passed on only once the booster is known, so the test waits for this before
    // sending any.
    QTRY_VERIFY_WITH_TIMEOUT(identified, 5000);

    // One frame garbled on the line, then a good one, as the booster sends them.
    QVERIFY(pty.write(garbled({.cmd = "02", .objects = "04020109"})));
    // Waits for the error before the good frame is written, so the red line can come only from the
    // garbled one.
    QTRY_COMPARE_WITH_TIMEOUT(red.size(), 1, 5000);
    QVERIFY(pty.write(wire({.cmd = "02", .objects = "04020105"})));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 5000);
    // The garbled frame had its value 09 turned into 00; had it been taken, 0102=00 would stand in
    // front.
    QCOMPARE(shown, QStringList{"0102=05"});
    QVERIFY(red[0].contains("Check code error"));
}

// As the class is defined in this .cpp, its moc output is included after it.
TALVEX_TEST_CLASS(TestLocalCom)
#include "tst_LocalCom.moc"
