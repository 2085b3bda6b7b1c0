// Device command dispatch: splitting, stop-and-wait remote delivery, paced local delivery, the
// checks and log lines of relayed frames, the tree icon summary, the reply cache and routing.
#include "Catalog.h"
#include "DeviceDispatch.h"
#include "FakeSerialPort.h"
#include "FrameCodec.h"
#include "LinksTests.h"
#include "PublicU.h"
#include "TLocalCom.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTest>

namespace
{
struct LogLine {
    QString text;
    int colour;
};

class RecordingPages : public IPageAnswerSink
{
public:
    // Reported as the showing tab. It becomes the part after '#' in the reply cache's keys; -1
    // leaves that part empty.
    int tab = -1;
    QStringList switches;
    QList<QStringList> shown; // codes of each shown answer
    QStringList hideLists;
    int showingPageTab() const override { return tab; }
    void type20PageSwitch(const QString &raw) override { switches << raw; }
    void showAnswer(const CommPackList &items, const QString &hideList) override
    {
        QStringList codes;
        for (const auto &i : items)
            codes << i.ParamCode();
        shown << codes;
        hideLists << hideList;
    }
};

class RecordingConsumer : public IAnswerConsumer
{
public:
    // Decides whether this consumer is offered the items; routingOrder() opens and closes
    // consumers to see which one wins.
    bool open = false;
    QStringList items;
    bool takesAnswers() const override { return open; }
    void takeAnswerItem(const TCommPackInfo &item) override
    {
        // Keeps code and decoded content together: object 04030003 is stored as "0003=3", without
        // the leading zero of the raw value.
        items << item.ParamCode() + "=" + item.DestContent();
    }
};

// Twenty 4-byte objects for parameter 0102 with values 00..13.
QString twentyObjects()
{
    QString s;
    // The length byte 04 counts itself, then come the code with its low byte first (02 01 for
    // 0102) and one value byte. Twenty objects of 8 characters make 160.
    for (int i = 0; i < 20; ++i)
        s += QStringLiteral("040201%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// Builds an object of len bytes, length byte included, so the text has 2 * len characters:
// object(161) is "A1" plus 320 fill characters, 322 in all. len must lie in 1 to 255 to fit the
// two-digit length.
QString object(int len, QChar fill = QLatin1Char('A'))
{
    return QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper() + QString(2 * len - 2, fill);
}

// Wraps a wire frame the way the server relays it: booster code and network origin before the
// caret, the frame after it, the booster's name behind '#'. The caret is what lets the receiver
// find the frame.
QString relay(const QString &code, const QString &wireFrame, const QString &name = QStringLiteral("Lobby"))
{
    return code + QStringLiteral("@10.1.2.3&6001^") + wireFrame + QStringLiteral("#") + name;
}

const QString kAnswerObjects = QStringLiteral("0403000304020105"); // 0003 = 03, 0102 = 05
} // namespace

// Drives one DeviceDispatch through SendDataToAdd(), NetPackageShow() or AddToRecQueryPack() and
// compares what its signals and the recording sinks collected. All functions share these members,
// so init() has to clear them between runs.
class TestDeviceDispatch : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    // Loaded once for the whole class; the dispatches of all functions read this same catalog.
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void init();
    void split_data();
    void split();
    void remoteThreePieceSet();
    void sessionsKeepApart();
    void newCommandReplacesPendingPieces();
    void localDeliveryIsPaced();
    void remoteSendsAreLogged_data();
    void remoteSendsAreLogged();
    void queuedPiecesAreLogged();
    void relayedFrameChecks_data();
    void relayedFrameChecks();
    void answerForAnotherBooster();
    void unreadableRelayIsDropped_data();
    void unreadableRelayIsDropped();
    void reportDropsLeadingObject();
    void routingOrder();
    void type20PageSwitch();
    void cacheAppendsPerBoosterAndTab();
    void cacheIsBounded();

private:
    // Made anew for every test function, before the dispatch that reads it.
    std::unique_ptr<SessionState> session;
    // Declared after session, so it is destroyed before the state it refers to.
    std::unique_ptr<DeviceDispatch> d;
    QStringList sent;
    QList<LogLine> log;
    QStringList icons;
    int lastSetAnswered = 0;
    RecordingPages pages;
};

void TestDeviceDispatch::init()
{
    // The old dispatch has to go first, since it refers to the session replaced on the next line.
    // Qt Test calls init() before each data row too, so rows do not see each other's pending
    // pieces or log lines.
    d.reset();
    session = std::make_unique<SessionState>();
    session->OperateEquipmentCode = "A100";
    session->OperateEquipmentName = "Lobby";
    session->OperateEquipmentType = "03";
    d = std::make_unique<DeviceDispatch>(*session, m_catalog);
    sent.clear();
    log.clear();
    icons.clear();
    lastSetAnswered = 0;
    // Assigns into the existing object, so its address stays the one handed to setPageSink().
    pages = RecordingPages();
    connect(d.get(), &DeviceDispatch::serverTextReady, this, [this](const QString &t) { sent << t; });
    connect(d.get(), &DeviceDispatch::logLine, this, [this](const QString &t, int c) { log.append({t, c}); });
    connect(d.get(), &DeviceDispatch::alarmSummary, this,
            [this](const QString &code, const QString &summary) { icons << code + "|" + summary; });
    connect(d.get(), &DeviceDispatch::lastSetAnswered, this, [this] { ++lastSetAnswered; });
    d->setPageSink(&pages);
}

void TestDeviceDispatch::split_data()
{
    QTest::addColumn<QString>("dictate");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QList<int>>("pieceChars");

    const QString three161 = object(161) + object(161) + object(161); // 966 characters
    // This row and the next bracket the limit for 500: 3 * 322 = 966 characters still go as one
    // piece, two more do not.
    QTest::newRow("966 characters fit one frame") << three161 << 500 << QList<int>{966};
    // The third object, 324 characters long, no longer fits and moves whole into a second piece: 2
    // * 322 = 644, then 324.
    QTest::newRow("968 characters are split")
        << object(161) + object(161) + object(162) << 500 << QList<int>{644, 324};
    QTest::newRow("967 characters: the odd one is a dropped fragment")
        << three161 + "0" << 500 << QList<int>{966};
    // Eight objects of 8 characters make 64; a ninth would go over the budget, so 160 characters
    // become 64, 64 and 32.
    QTest::newRow("twenty objects at 50") << twentyObjects() << 50 << QList<int>{64, 64, 32};
    // The fragment announces 4 bytes, that is 8 characters, but only 5 are there, so it is left
    // out instead of being sent incomplete.
    QTest::newRow("trailing fragment of 5 dropped")
        << twentyObjects() + "04020" << 50 << QList<int>{64, 64, 32};
    // The first 80 characters are ten objects, giving 64 and 16. A length of zero cannot lead to a
    // next object, so the valid ones behind it are not reached.
    QTest::newRow("zero length byte ends the walk")
        << twentyObjects().left(80) + "00FFFFFF" + twentyObjects() << 50 << QList<int>{64, 16};
    // An object cannot be divided, so one of 60 characters gets a piece to itself, and its small
    // neighbours are not merged across it, which would change the order.
    QTest::newRow("object over the budget travels alone")
        << object(4) + object(30) + object(4) << 20 << QList<int>{8, 60, 8};
    // Without the blanks there are 22 objects, 176 characters: 64, 64 and 48.
    QTest::newRow("blanks between objects")
        << "04020101 04020102  " + twentyObjects() << 50 << QList<int>{64, 64, 48};
    // A command without objects still has to go out, so the result is one empty piece and not an
    // empty list.
    QTest::newRow("empty list is one empty piece") << QString() << 500 << QList<int>{0};
}

void TestDeviceDispatch::split()
{
    QFETCH(QString, dictate);
    QFETCH(int, maxLen);
    QFETCH(QList<int>, pieceChars);
    const QStringList pieces = DeviceDispatch::SplitDictate(dictate, maxLen);
    QList<int> sizes;
    for (const QString &p : pieces) {
        sizes << int(p.size());
        QVERIFY(!p.contains(' '));
    }
    QCOMPARE(sizes, pieceChars);
    // Pieces are the objects in order, never cut.
    QString joined = pieces.join(QString());
    QString compact = dictate;
    compact.remove(' ');
    // A prefix check and not equality, because some rows lose a tail on purpose; the sizes
    // compared above pin how much is kept.
    QVERIFY(compact.startsWith(joined));
}

void TestDeviceDispatch::remoteThreePieceSet()
{
    session->MaxPackageLen = 50;
    d->SendDataToAdd("03", twentyObjects());
    const QStringList pieces = DeviceDispatch::SplitDictate(twentyObjects(), 50);
    QCOMPARE(pieces.size(), 3);
    // Only the first piece leaves at once. The text is "*01", booster code, '@', command, objects,
    // '#', booster name and a closing '*'.
    QCOMPARE(sent, QStringList{"*01A100@03" + pieces[0] + "#Lobby*"});
    // AllRecord counts all pieces of the command, lstValue holds just those still to be sent: 3
    // against 2 after the first one went out.
    QCOMPARE(d->lstSendData["A100"].AllRecord, 3);
    QCOMPARE(d->lstSendData["A100"].lstValue.size(), 2);

    const QString answer = relay("A100", MakeWireFrame({.cmd = "03", .objects = kAnswerObjects}));
    FrameFields badFields{.cmd = "03", .objects = kAnswerObjects};
    QString bad = MakeWireFrame(badFields);
    bad.replace(bad.size() - 6, 2, "00"); // spoil the checksum

    d->NetPackageShow(relay("A100", bad));
    QCOMPARE(sent.size(), 1); // a rejected answer does not advance

    // The same answer frame serves for all three pieces. Each accepted one raises RecRecord and
    // releases the next piece; the third finds none left and triggers lastSetAnswered instead.
    d->NetPackageShow(answer);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[1], "*01A100@03" + pieces[1] + "#Lobby*");
    QCOMPARE(lastSetAnswered, 0);
    d->NetPackageShow(answer);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[2], "*01A100@03" + pieces[2] + "#Lobby*");
    QCOMPARE(lastSetAnswered, 0);
    d->NetPackageShow(answer);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(lastSetAnswered, 1);
    QCOMPARE(d->lstSendData["A100"].RecRecord, 3);
}

// Two dispatches on sessions of their own: each sends to its own selected booster, in pieces of
// its own frame limit.
void TestDeviceDispatch::sessionsKeepApart()
{
    SessionState other;
    other.OperateEquipmentCode = "B200";
    other.OperateEquipmentName = "Roof";
    other.MaxPackageLen = 50;
    DeviceDispatch second(other, m_catalog);
    QStringList sentBySecond;
    connect(&second, &DeviceDispatch::serverTextReady, this, [&](const QString &t) { sentBySecond << t; });
    d->SendDataToAdd("03", twentyObjects());
    second.SendDataToAdd("03", twentyObjects());
    // The first session keeps its default limit, under which all 160 characters fit one piece,
    // while the second splits at 50. A limit shared between the two would make one of these
    // comparisons fail.
    QCOMPARE(sent, QStringList{"*01A100@03" + twentyObjects() + "#Lobby*"});
    const QStringList pieces = DeviceDispatch::SplitDictate(twentyObjects(), 50);
    QCOMPARE(sentBySecond, QStringList{"*01B200@03" + pieces[0] + "#Roof*"});
    QVERIFY(d->awaitingAnswer("A100") && !d->awaitingAnswer("B200"));
    QVERIFY(second.awaitingAnswer("B200") && !second.awaitingAnswer("A100"));
}

void TestDeviceDispatch::newCommandReplacesPendingPieces()
{
    session->MaxPackageLen = 50;
    d->SendDataToAdd("02", twentyObjects());
    // Does not wait for the answer to the first command: it goes out at once, and the two pieces
    // still pending for A100 are discarded, so AllRecord falls from 3 to 1.
    d->SendDataToAdd("02", "04020101");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(d->lstSendData["A100"].AllRecord, 1);
    QVERIFY(d->lstSendData["A100"].lstValue.isEmpty());
    // A query answer with nothing pending sends nothing and refreshes nothing.
    d->NetPackageShow(relay("A100", MakeWireFrame({.cmd = "02", .objects = kAnswerObjects})));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(lastSetAnswered, 0);
}

void TestDeviceDispatch::localDeliveryIsPaced()
{
    session->RemoteMode = false;
    session->MaxPackageLen = 50;
    // Replaces the sending step of the link with a record of command, piece length and time. The
    // piece "ZZ" plays one that cannot be converted, to exercise the error path.
    struct RecordingCom : TLocalCom {
        using TLocalCom::TLocalCom;
        void SendToEquipment(const QString &flag, const QString &piece) override
        {
            if (piece == "ZZ")
                throw EConvertError("not hexadecimal");
            sends << "send " + flag + " " + QString::number(piece.size());
            at << clock.elapsed();
        }
        QStringList sends;
        QList<qint64> at;
        QElapsedTimer clock;
    } com(*session, m_catalog, std::make_unique<FakeSerialPort>());
    com.clock.start();
    session->OperateEquipmentCode = "A100"; // as identified on the link
    d->setLocalCom(&com);
    QCOMPARE(DeviceDispatch::LocalPieceSpacingMs, 1100); // 800 + 300 ms for the booster's answer
    // The spacing is a static shared by all dispatches in the program. The rollback restores 1100
    // even when a failing check leaves the function early.
    const QScopedValueRollback<int> spacing(DeviceDispatch::LocalPieceSpacingMs, 100);
    session->DictateTest = true; // the serial link writes its own lines

    // The first piece goes at once; the others follow while the event loop runs.
    d->SendDataToAdd("03", twentyObjects());
    QCOMPARE(com.sends, QStringList{"send 03 64"});
    QCOMPARE(d->localPiecesQueued(), 2);
    QVERIFY(d->awaitingAnswer("A100"));
    // A command given meanwhile waits behind the pieces already queued.
    d->SendDataToAdd("02", "0403000004020100");
    // Unlike the remote path, where a new command replaces pending pieces, local delivery appends:
    // two set pieces and one query piece are now queued.
    QCOMPARE(d->localPiecesQueued(), 3);
    QTRY_COMPARE(com.sends.size(), 4);
    QCOMPARE(com.sends, (QStringList{"send 03 64", "send 03 64", "send 03 32", "send 02 16"}));
    // The bound is 90 and not the full 100 ms, to leave room for timer inaccuracy.
    for (int i = 1; i < com.at.size(); ++i)
        QVERIFY2(com.at[i] - com.at[i - 1] >= 90, qPrintable(QString::number(com.at[i] - com.at[i - 1])));
    // Although diagnostic mode is on, the dispatch logs nothing itself here, sends no server text
    // and keeps no stop-and-wait record: local pieces advance by time, not by answers.
    QVERIFY(log.isEmpty());
    QVERIFY(sent.isEmpty());
    QVERIFY(d->lstSendData.isEmpty());

    // A piece the link refuses: the first one reaches the caller, a later one is logged and
    // takes the rest of the queue with it.
    d->setLocalCom(&com); // a link set anew starts without pieces or spacing
    com.sends.clear();
    // With nothing queued, the piece is sent inside the call, so the exception passes straight
    // through to the caller and leaves no queue behind.
    QVERIFY_THROWS_EXCEPTION(EConvertError, d->SendDataToAdd("03", "ZZ"));
    QCOMPARE(d->localPiecesQueued(), 0);
    // The refused piece has started no spacing, so this one goes at once and only the two commands
    // after it are queued.
    d->SendDataToAdd("03", "04020105");
    d->SendDataToAdd("03", "ZZ");
    d->SendDataToAdd("03", "04020107");
    QCOMPARE(d->localPiecesQueued(), 2);
    QTRY_VERIFY(!log.isEmpty());
    QCOMPARE(log.first().colour, LogColour::Red);
    QVERIFY(log.first().text.contains("not hexadecimal"));
    QCOMPARE(d->localPiecesQueued(), 0);
    // 04020107 was never sent: it stood behind the refused piece and was dropped with it.
    QCOMPARE(com.sends, QStringList{"send 03 8"});
    // com ends with this function while d lives on until the next init(), so the dispatch must let
    // go of it first.
    d->setLocalCom(nullptr);
}

namespace
{
// The command frame the client composes for a piece: protocol and bearer 01, NP flag 80,
// response flag FF.
QString ClientFrame(const QString &cmd, const QString &objects, int serial, const QString &site,
                    const QString &equipment)
{
    return MakeTrueFrame({.cmd = cmd,
                          .objects = objects,
                          .serial = serial,
                          .np = "80",
                          .response = "FF",
                          .site = site,
                          .equipment = equipment,
                          .protocol = "01"});
}
} // namespace

void TestDeviceDispatch::remoteSendsAreLogged_data()
{
    QTest::addColumn<QString>("answeredBy"); // a booster whose answer came first, or nobody
    QTest::addColumn<QString>("objects");
    QTest::addColumn<bool>("diagnostic");
    QTest::addColumn<QString>("line"); // empty: none

    // Until the selected booster has answered, its station and equipment numbers are unknown and
    // appear as zeros, both in the text and in the frame.
    const QString unknown =
        "Client->Server (Norvane ID Code:A100  StationNo.:0x00  EquipmentNo.:0  SerialId:1)\r";
    QTest::newRow("before any answer")
        << ""
        << "04020101" << true << unknown + ClientFrame("02", "04020101", 1, "00000000", "00");
    // The frame carries the site number with its low byte first, so 78563412 is printed as
    // 0x12345678.
    QTest::newRow("after the booster's answer")
        << "A100"
        << "04020101" << true
        << "Client->Server (Norvane ID Code:A100  StationNo.:0x12345678  EquipmentNo.:1  SerialId:1)\r" +
               ClientFrame("02", "04020101", 1, "78563412", "01");
    // Numbers learned from an answer belong to the booster that sent it: what B200 reported must
    // not turn up in a frame for A100.
    QTest::newRow("another booster's answer")
        << "B200"
        << "04020101" << true << unknown + ClientFrame("02", "04020101", 1, "00000000", "00");
    // The object holds 7E, the frame's flag byte, which has to be escaped on the wire. The line
    // then shows the escaped form first and the true frame in brackets.
    const QString flagged = ClientFrame("02", "04027E01", 1, "00000000", "00");
    QTest::newRow("escaped frame") << ""
                                   << "04027E01" << true
                                   << unknown + BytesToHex(SendTransFormatBytes(flagged)) + "(Truly " +
                                          flagged + ")";
    QTest::newRow("diagnostic mode off") << "A100"
                                         << "04020101" << false << "";
}

void TestDeviceDispatch::remoteSendsAreLogged()
{
    QFETCH(QString, answeredBy);
    QFETCH(QString, objects);
    QFETCH(bool, diagnostic);
    QFETCH(QString, line);
    if (!answeredBy.isEmpty())
        d->NetPackageShow(relay(answeredBy, MakeWireFrame({.cmd = "02", .objects = kAnswerObjects})));
    // Removes the lines of the preparatory answer, so that only those of the send are compared.
    log.clear();
    session->DictateTest = diagnostic;
    d->SendDataToAdd("02", objects);
    // The server gets command and objects only, the same with diagnostic mode on or off; the full
    // frame appears just in the log line.
    QCOMPARE(sent, QStringList{"*01A100@02" + objects + "#Lobby*"});
    QStringList got;
    for (const LogLine &l : log) {
        got << l.text;
        QCOMPARE(l.colour, LogColour::Normal);
    }
    QCOMPARE(got, line.isEmpty() ? QStringList{} : QStringList{line});
    // The serial number advances only when a line is logged, so with diagnostic mode off it stays
    // at 0.
    QCOMPARE(session->HandPackFlagNumber, line.isEmpty() ? 0 : 1);
}

// Each piece of a multi-piece command is logged when it goes out, not when it is queued.
void TestDeviceDispatch::queuedPiecesAreLogged()
{
    session->DictateTest = true;
    session->MaxPackageLen = 50;
    const QStringList pieces = DeviceDispatch::SplitDictate(twentyObjects(), 50);
    // Picks the send lines out of the log, which also takes the lines about received answers.
    auto sentLines = [this] {
        QStringList out;
        for (const LogLine &l : log)
            if (l.text.startsWith(QLatin1String("Client->Server")))
                out << l.text;
        return out;
    };
    // Describes the line of piece i as it looks before any answer, with zero numbers. Serial
    // numbers start at 1, so piece 0 carries 1.
    auto expected = [&](int i) {
        return QStringLiteral(
                   "Client->Server (Norvane ID Code:A100  StationNo.:0x00  EquipmentNo.:0  SerialId:%1)\r")
                   .arg(i + 1) +
               ClientFrame("03", pieces[i], i + 1, "00000000", "00");
    };
    d->SendDataToAdd("03", twentyObjects());
    QCOMPARE(sentLines(), QStringList{expected(0)});
    const QString answer = relay("A100", MakeWireFrame({.cmd = "03", .objects = kAnswerObjects}));
    d->NetPackageShow(answer);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sentLines().size(), 2);
    // From the first answer on, the pieces carry the booster's numbers.
    QCOMPARE(sentLines()[1],
             "Client->Server (Norvane ID Code:A100  StationNo.:0x12345678  EquipmentNo.:1  SerialId:2)\r" +
                 ClientFrame("03", pieces[1], 2, "78563412", "01"));
    // This answer still has serial number 1 although the piece it releases the next one for went
    // out with 2: answers are not matched by serial number.
    d->NetPackageShow(answer);
    d->NetPackageShow(answer); // the last answer sends nothing
    QCOMPARE(sentLines().size(), 3);
    QVERIFY(sentLines()[2].endsWith(ClientFrame("03", pieces[2], 3, "78563412", "01")));
    QCOMPARE(sentLines().first(), expected(0));
}

void TestDeviceDispatch::relayedFrameChecks_data()
{
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QStringList>("lines"); // after the "Receive" line; "R:" marks red
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("head");

    const QString ok = "  StationNo.:0x12345678  EquipmentNo.:1  SerialId:%1)\r";
    // Derives the wire text and the expected end of the "Receive" line from the same fields. The
    // serial number is printed in decimal, so 0x8005 reads 32773.
    auto row = [&](const char *name, const FrameFields &fields, const QStringList &lines, bool accepted) {
        const QString wire = MakeWireFrame(fields);
        QTest::newRow(name) << wire << lines << accepted << ok.arg(fields.serial) + wire;
    };
    row("query answer", {.cmd = "02", .objects = kAnswerObjects}, {}, true);
    row("set answer", {.cmd = "03", .objects = kAnswerObjects}, {}, true);
    // An answer must carry NP flag 00. The value 80 is refused in the next row too, although the
    // report rows below need it.
    row("NP flag 01 refused", {.cmd = "02", .objects = kAnswerObjects, .np = "01"},
        {"R:NP interact flag error(error code:0x01)"}, false);
    row("NP flag 80 on an answer refused", {.cmd = "02", .objects = kAnswerObjects, .np = "80"},
        {"R:NP interact flag error(error code:0x80)"}, false);
    // Response 01 is reported as an error and the content is used all the same; 02 gives the same
    // kind of line but stops the frame.
    row("response 01 logged, still used", {.cmd = "02", .objects = kAnswerObjects, .response = "01"},
        {"R:Response error:" + m_catalog.GetResponseFlag("01")}, true);
    row("response 02 refused", {.cmd = "02", .objects = kAnswerObjects, .response = "02"},
        {"R:Response error:" + m_catalog.GetResponseFlag("02")}, false);
    // For a report, NP flag 80 and response FF are the normal values and give no error line.
    row("report",
        {.cmd = "01", .objects = "04410101" + kAnswerObjects, .serial = 0x8005, .np = "80", .response = "FF"},
        {}, true);
    // Differs from the row above in the serial number only: a report with 0x7FFF is refused, one
    // with 0x8005 passes.
    row("report serial 7FFF",
        {.cmd = "01", .objects = "04410101" + kAnswerObjects, .serial = 0x7FFF, .np = "80", .response = "FF"},
        {"R:Serial number error"}, false);
    // Command 05 is neither query, set nor report: the "Receive" line appears, but no error, no
    // page content and no icon.
    row("other command only logged", {.cmd = "05", .objects = kAnswerObjects}, {}, false);

    // A site number holding the flag byte travels escaped; the log shows both forms.
    const FrameFields esc{.cmd = "02", .objects = kAnswerObjects, .site = "7E563412"};
    const QString wire = MakeWireFrame(esc);
    // Makes sure the row really covers escaping; if both forms were equal, the "(Truly" part would
    // have nothing to show.
    QVERIFY(wire != MakeTrueFrame(esc));
    QTest::newRow("escaped frame") << wire << QStringList{} << true
                                   << "  StationNo.:0x1234567E  EquipmentNo.:1  SerialId:1)\r" + wire +
                                          "(Truly " + MakeTrueFrame(esc) + ")";
}

void TestDeviceDispatch::relayedFrameChecks()
{
    QFETCH(QString, wire);
    QFETCH(QStringList, lines);
    QFETCH(bool, accepted);
    QFETCH(QString, head);

    QSignalSpy flagErrors(d.get(), &DeviceDispatch::answerFlagError);
    d->NetPackageShow(relay("A100", wire));
    QStringList got;
    for (const LogLine &l : log)
        got << (l.colour == LogColour::Red ? "R:" : "") + l.text;
    // A flag error reaches the page as the flag's meaning, also when the answer is still used.
    QStringList flagged;
    for (const QList<QVariant> &e : flagErrors)
        flagged << e.at(0).toString() + ":" + e.at(1).toString();
    QStringList expectedFlags;
    // The expected signals follow from the expected red lines: "R:" is cut off and the booster
    // code put in front. A serial number error is left out, as it raises no answerFlagError.
    for (const QString &l : lines)
        if (l.startsWith("R:NP") || l.startsWith("R:Response"))
            expectedFlags << "A100:" + l.mid(2);
    QCOMPARE(flagged, expectedFlags);
    QCOMPARE(got, QStringList{"Receive (Equipment:Lobby  EquipmentIP:10.1.2.3  EquipmentPort:6001" + head} +
                      lines);
    QCOMPARE(log[0].colour, LogColour::Normal);
    // Page and tree icon go together here, because the answering booster is also the selected one.
    QCOMPARE(pages.shown.size(), accepted ? 1 : 0);
    QCOMPARE(icons.size(), accepted ? 1 : 0);
}

void TestDeviceDispatch::answerForAnotherBooster()
{
    // Changed after the dispatch was built, which works because the dispatch reads the session at
    // the time of use.
    session->OperateEquipmentCode = "B200"; // B is selected, A answers
    pages.tab = 2;
    FrameFields fields{.cmd = "02", .objects = kAnswerObjects};
    d->NetPackageShow(relay("A100", MakeWireFrame(fields)));
    // Each object adds its code and its error digit, here 0 for both. The icon is updated although
    // the booster is not selected.
    QCOMPARE(icons, QStringList{"A100|0003:0;0102:0;"});
    QVERIFY(pages.shown.isEmpty());
    // The answer is kept for later under code and showing tab, "A100#2", even though the page did
    // not show it.
    QCOMPARE(d->lstHistoryQueryPack.entries(), QStringList{"A100#2:" + kAnswerObjects});

    // The checksum line names the booster; a broken checksum changes nothing else.
    log.clear();
    QString bad = MakeWireFrame(fields);
    // Alters the byte before the last one. Should it be 00 already, 01 is written, so the frame is
    // certain to differ.
    bad.replace(bad.size() - 4, 2, bad.mid(bad.size() - 4, 2) == "00" ? "01" : "00");
    d->NetPackageShow(relay("A100", bad));
    QCOMPARE(log.size(), 1);
    // The line ends after the port, without station, equipment and serial numbers, since these are
    // not read from a frame that failed its checksum.
    QCOMPARE(log[0].text, "Receive (Equipment:Lobby  EquipmentIP:10.1.2.3  EquipmentPort:6001)\r" + bad +
                              "  Check code error");
    QCOMPARE(icons.size(), 1);
}

void TestDeviceDispatch::unreadableRelayIsDropped_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("developerLines"); // "talvex.links"
    QTest::addColumn<QStringList>("logLines");       // communication log; "R:" marks red

    const QString wire = MakeWireFrame({.cmd = "02", .objects = kAnswerObjects});
    QString notHex = wire;
    notHex.replace(12, 2, "ZZ"); // inside the site number
    // Here the frame was found but cannot be converted, so the user's log gets a red line next to
    // the developer message.
    QTest::newRow("frame not hexadecimal")
        << relay("A100", notHex)
        << QStringList{"W:relayed frame of A100 dropped: 'ZZ' is not a valid hexadecimal byte"}
        << QStringList{"R:Receive frame error:'ZZ' is not a valid hexadecimal byte"};
    // A blank takes the caret's place, so no frame can be located; this is told to the developer
    // log only.
    QTest::newRow("no caret before the frame")
        << "A100@10.1.2.3&6001 " + wire + "#Lobby"
        << QStringList{"W:reply 01 dropped: relayed frame without '^'"} << QStringList{};
}

void TestDeviceDispatch::unreadableRelayIsDropped()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, developerLines);
    QFETCH(QStringList, logLines);
    QSignalSpy accepted(d.get(), &DeviceDispatch::answerAccepted);
    session->MaxPackageLen = 50;
    // Gives the dispatch something to lose: if the unreadable frame counted as an answer, the
    // second piece would go out and RecRecord would become 1.
    d->SendDataToAdd("03", twentyObjects()); // three pieces: two wait for answers
    QCOMPARE(sent.size(), 1);
    log.clear();

    // Has to exist before the call, as it only keeps messages written during its lifetime.
    CategoryMessages messages("talvex.links");
    d->NetPackageShow(payload);
    QCOMPARE(messages.lines, developerLines);
    QStringList got;
    for (const LogLine &l : log)
        got << (l.colour == LogColour::Red ? "R:" : "") + l.text;
    QCOMPARE(got, logLines);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(d->lstSendData["A100"].RecRecord, 0);
    QCOMPARE(accepted.size(), 0);
    QVERIFY(icons.isEmpty());
    QVERIFY(pages.shown.isEmpty());
    QCOMPARE(d->lstHistoryQueryPack.size(), 0);
}

void TestDeviceDispatch::reportDropsLeadingObject()
{
    d->NetPackageShow(relay("A100", MakeWireFrame({.cmd = "01",
                                                   .objects = "04410101" + kAnswerObjects,
                                                   .serial = 0x8001,
                                                   .np = "80",
                                                   .response = "FF"})));
    // The first object of a report, code 0141 here, is removed before display; the two after it
    // remain.
    QCOMPARE(pages.shown, QList<QStringList>{(QStringList{"0003", "0102"})});
    // Reports are shown but not cached, and send no pending piece.
    QCOMPARE(d->lstHistoryQueryPack.size(), 0);
}

void TestDeviceDispatch::routingOrder()
{
    RecordingConsumer antenna, edit, test;
    // Registered in another order than they are served, so the outcome shows that the role decides
    // and not the sequence of these calls.
    d->setAnswerConsumer(AnswerRole::TestPanel, &test);
    d->setAnswerConsumer(AnswerRole::Antenna, &antenna);
    d->setAnswerConsumer(AnswerRole::EditBooster, &edit);
    const QString text = "02^A100#" + kAnswerObjects;

    edit.open = test.open = true;
    d->AddToRecQueryPack(text);
    // With both open, the edit consumer gets all items and the test panel none: an answer goes to
    // one taker and then not to the page.
    QCOMPARE(edit.items, (QStringList{"0003=3", "0102=5"}));
    QVERIFY(test.items.isEmpty());
    QVERIFY(pages.shown.isEmpty());

    antenna.open = true;
    d->AddToRecQueryPack(text);
    QCOMPARE(antenna.items.size(), 2);
    // Still the two items of the first round, so the antenna consumer took the second answer
    // alone.
    QCOMPARE(edit.items.size(), 2);

    antenna.open = edit.open = test.open = false;
    // The code's second byte is 11: its high digit 1 is the error, the low digit still belongs to
    // the code, which stays 0102. With no consumer open, the page gets the answer, and the faulty
    // parameter enters the hide list as "pn0102".
    d->AddToRecQueryPack("02^A100#0403000304021105"); // 0102 carries error digit 1
    QCOMPARE(pages.shown.size(), 1);
    QCOMPARE(pages.hideLists, QStringList{"pn0102"});
}

void TestDeviceDispatch::type20PageSwitch()
{
    // Type 14 is hexadecimal for 20; the page switch on parameter 031F is tested under this type.
    session->OperateEquipmentType = "14";
    // 0102 with an error, then RF Type = 01, then 0003 with an error: the switch stops the walk.
    d->AddToRecQueryPack("02^A100#04021105041F030104031003");
    QCOMPARE(pages.switches, QStringList{"01"});
    // 0003 has an error as well but stands behind the switch, so it does not reach the hide list.
    // The page is still given all three objects.
    QCOMPARE(pages.hideLists, QStringList{"pn0102"});
    QCOMPARE(pages.shown, QList<QStringList>{(QStringList{"0102", "031F", "0003"})});
}

void TestDeviceDispatch::cacheAppendsPerBoosterAndTab()
{
    pages.tab = 1;
    d->AddToRecQueryPack("02^A100#04020101");
    d->AddToRecQueryPack("02^A100#04020102");
    d->AddToRecQueryPack("03^A100#04020103"); // set answers are not cached
    // With no tab showing, the key ends at '#', so this answer opens a second entry instead of
    // joining "A100#1".
    pages.tab = -1;
    d->AddToRecQueryPack("02^A100#04020104");
    QCOMPARE(d->lstHistoryQueryPack.entries(), (QStringList{"A100#1:0402010104020102", "A100#:04020104"}));
    QCOMPARE(d->lstHistoryQueryPack.keysOfCode("A100"), (QStringList{"A100#1", "A100#"}));
    // A code has to match in full up to the '#'; a mere prefix such as A10 finds nothing.
    QVERIFY(d->lstHistoryQueryPack.keysOfCode("A10").isEmpty());
    QVERIFY(d->lstHistoryQueryPack.remove("A100#1"));
    // Removing one tab's entry leaves the booster's other entry as it was.
    QCOMPARE(d->lstHistoryQueryPack.objects("A100#"), QStringLiteral("04020104"));
}

void TestDeviceDispatch::cacheIsBounded()
{
    ReplyCache cache;
    // Limits are 20 characters of objects per entry and 3 entries.
    cache.setLimits(20, 3);
    cache.append("A#0", "0402010104020102"); // 16
    cache.append("A#0", "04020103");         // 24 > 20: the oldest answer goes
    QCOMPARE(cache.objects("A#0"), QStringLiteral("04020103"));
    cache.append("A#0", QString(40, 'F')); // alone over the bound: the newest stays
    QCOMPARE(cache.objects("A#0"), QString(40, 'F'));
    // Together with A#0, B, C and D would make four entries, so the oldest, A#0, is given up when
    // D arrives.
    cache.append("B#0", "01");
    cache.append("C#0", "02");
    cache.append("D#0", "03");
    QCOMPARE(cache.size(), 3);
    QVERIFY(!cache.contains("A#0"));
    QVERIFY(cache.contains("D#0"));

    ReplyCache big;
    // With the default limits, ten entries too many push out the ten oldest, C0 to C9, while the
    // size stays at the maximum.
    for (int i = 0; i < ReplyCache::kMaxEntries + 10; ++i)
        big.append(QStringLiteral("C%1#").arg(i), "04020101");
    QCOMPARE(big.size(), ReplyCache::kMaxEntries);
    QVERIFY(!big.contains("C0#"));
}

TALVEX_TEST_CLASS(TestDeviceDispatch)
#include "tst_DeviceDispatch.moc"
