// The links against talvex-sim: login, equipment list, site states and a relayed query over
// TCP (also with split and garbled replies), reconnection with automatic re-login after the
// server drops the connection, and the serial link over the simulator's pseudo-terminal.
#include "DeviceDispatch.h"
#include "LinkConnect.h"
#include "LinksTests.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "SessionReplies.h"
#include "TLocalCom.h"

#include "SimProcess.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace ServerMessages;

namespace
{
using Sim = SimProcess;

// Keeps the parameter codes of the items shown, in the order they come, so that a relayed answer
// can be compared as a whole.
struct Pages : IPageAnswerSink {
    QStringList codes;
    int showingPageTab() const override { return 0; }
    void type20PageSwitch(const QString &) override {}
    void showAnswer(const CommPackList &items, const QString &) override
    {
        for (const auto &i : items)
            codes << i.ParamCode();
    }
};
} // namespace

// A macro because QVERIFY2 returns from the function it stands in; as a function it would end only
// itself and the test would run on without a simulator. Callers put parentheses round a braced
// list, since the preprocessor would otherwise split it at its commas.
#define START_SIM(sim, args)                                                                                 \
    SKIP_UNLESS_SIM_BUILT();                                                                                 \
    QVERIFY2((sim).start(QStringList{"--quiet", "--encoding", "UTF-8"} + (args)), qPrintable((sim).output))

class TestEndToEnd : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    // Qt Test runs this once, before the first test function, so the tests share one catalog.
    void initTestCase() { m_catalog = ShippedCatalog(); }
    void loginListAndRelay_data();
    void loginListAndRelay();
    void reloginAfterDrop();
    void serialLink();
};

void TestEndToEnd::loginListAndRelay_data()
{
    // Both rows run the same test and must end in the same results; the second makes the simulator
    // cut up its replies and mix in other bytes.
    QTest::addColumn<QStringList>("simArgs");
    QTest::newRow("plain") << QStringList{};
    QTest::newRow("split and garbage") << QStringList{"--split", "--garbage"};
}

// The steps build on each other: the list supplies the booster, the site states must contain it,
// and the relayed query is addressed to it through the session.
void TestEndToEnd::loginListAndRelay()
{
    QFETCH(QStringList, simArgs);
    SessionState session;
    Sim sim;
    START_SIM(sim, simArgs);
    session.ServerPort = sim.port;

    // The encoding has to match the one START_SIM passes to the simulator.
    ServerLink link(session, "UTF-8");
    link.timRecPackage->setInterval(5);
    DeviceDispatch dispatch(session, m_catalog);
    dispatch.attachTo(link);
    Pages pages;
    dispatch.setPageSink(&pages);
    SessionReplies replies;
    replies.record(link);
    // References, not copies: the replies are filled in while the QTRY macros run the event loop,
    // and the checks must see them.
    const QStringList &logins = replies.logins;
    const QList<EquipmentRow> &rows = replies.rows;
    const std::optional<SiteStates> &states = replies.states;

    QVERIFY(connectAndWait(link, "127.0.0.1"));
    link.timRecPackage->start();
    // The refused login comes first, to show that the same connection still takes a correct one
    // afterwards.
    link.SendText(Login("demo", "wrong").text);
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 1, 10000);
    QCOMPARE(ParseLoginResult(logins[0]), LoginResult::WrongPassword);
    link.SendText(Login("demo", "demo").text);
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 2, 10000);
    QVERIFY(!IsLoginFailure(ParseLoginResult(logins[1])));
    session.OperateUserName = "demo";

    link.SendText(EquipmentList("demo").text);
    QTRY_VERIFY_WITH_TIMEOUT(!rows.isEmpty(), 10000);
    // Takes the first row that is a device of type 03. The iterator points into replies.rows and
    // is used until the end of the test, so it holds only as long as the rows stay unchanged.
    const auto booster = std::find_if(rows.begin(), rows.end(), [](const EquipmentRow &r) {
        return !r.isFolder() && r.EquipmentType == "03";
    });
    QVERIFY(booster != rows.end());

    link.SendText(StatusRequest("demo", false).text);
    QTRY_VERIFY_WITH_TIMEOUT(states.has_value(), 10000);
    // A missing length counts as 0 and so fails the comparison instead of reading an empty
    // optional.
    QCOMPARE(states->maxPackageLen.value_or(0), 500);
    QVERIFY(std::any_of(states->items.begin(), states->items.end(),
                        [&](const SiteState &s) { return s.equipmentCode == booster->EquipmentCode; }));

    // A query of the booster's type and number, relayed and answered.
    session.OperateEquipmentCode = booster->EquipmentCode;
    session.OperateEquipmentName = booster->EquipmentName;
    session.OperateEquipmentType = booster->EquipmentType;
    // The spy must exist before the query goes out, or a quick answer could be missed.
    QSignalSpy accepted(&dispatch, &DeviceDispatch::answerAccepted);
    // Two objects of four bytes: length, code with its low byte first, value. 04 03 00 00 asks for
    // code 0003 and 04 02 01 00 for code 0102, which are the codes the page receives below.
    dispatch.SendDataToAdd("02", "0403000004020100");
    QVERIFY(accepted.wait(10000));
    QCOMPARE(accepted[0][0].toString(), booster->EquipmentCode);
    QCOMPARE(pages.codes, (QStringList{"0003", "0102"}));
    // The history holds one entry under the booster's code after the answer has come in.
    QCOMPARE(dispatch.lstHistoryQueryPack.keysOfCode(booster->EquipmentCode).size(), 1);
}

void TestEndToEnd::reloginAfterDrop()
{
    SessionState session;
    Sim sim;
    // The replies to the login and to the list are the two after which the simulator drops the
    // connection.
    START_SIM(sim, (QStringList{"--drop-after", "2", "--site-interval", "0"}));
    session.ServerPort = sim.port;

    ServerLink link(session, "UTF-8");
    link.timRecPackage->setInterval(5);
    // Shortened so that the new attempt to connect follows soon after the drop.
    link.timTryConnect->setInterval(100);
    int lists = 0;
    QStringList relogins;
    link.registerHandler(0x09, [](const QString &) {});
    link.registerHandler(0x10, [&](const QString &) { ++lists; });
    // The reply to the automatic login has its own type, 16 instead of 09. Handing it back to the
    // link is this handler's part in the reload: the test itself requests the list just once.
    link.registerHandler(0x16, [&](const QString &p) {
        relogins << p;
        link.ServerCdsAgainConnectServer(p);
    });
    QStringList sent;
    connect(&link, &ServerLink::textSent, this, [&](const QString &t) { sent << t; });

    QVERIFY(connectAndWait(link, "127.0.0.1"));
    link.timRecPackage->start();
    // Set before the drop, because the second login goes out without the test and must carry the
    // same user and password.
    session.OperateUserName = "demo";
    session.OperatePassword = "demo";
    link.SendText(Login("demo", "demo").text);
    link.SendText(EquipmentList("demo").text);
    QTRY_COMPARE_WITH_TIMEOUT(lists, 1, 10000);

    // The second reply ended the connection: the link comes back, logs in again by itself and
    // reloads the list.
    QSignalSpy reconnected(&link, &ServerLink::connected);
    // The spy was made after the first connection, so its first entry belongs to the reconnection.
    QTRY_VERIFY_WITH_TIMEOUT(!reconnected.isEmpty(), 15000);
    QCOMPARE(reconnected[0][0].toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(lists, 2, 15000);
    QVERIFY(!IsLoginFailure(ParseLoginResult(relogins.first())));
    // Compares the first four texts sent; whatever follows them does not matter here.
    QCOMPARE(sent.mid(0, 4), (QStringList{"*09demo;@demo*", "*10demo*", "*16demo;@demo*", "*10demo*"}));
}

void TestEndToEnd::serialLink()
{
    SessionState session;
    Sim sim;
    QTemporaryDir ptyDir;
    // Nothing exists at this path until the simulator creates it, so the test waits for it before
    // opening.
    const QString path = ptyDir.filePath("booster");
    START_SIM(sim, (QStringList{"--serial", path, "--serial-type", "3"}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 10000);

    QStringList identified;
    QStringList answers;
    QList<int> opened;
    TLocalCom com(session, m_catalog);
    QObject::connect(&com, &TLocalCom::RecQueryPack, [&](const QString &code, const CommPackList &items) {
        QStringList codes;
        for (const auto &i : items)
            codes << i.ParamCode();
        answers << code + ":" + codes.join(',');
    });
    QObject::connect(&com, &TLocalCom::ComEquipmentWin,
                     [&](const QString &type, const QString &code) { identified << type + " " + code; });
    QObject::connect(&com, &TLocalCom::ChannelOpen, [&](uint8_t r) { opened << r; });
    // No settling time is needed here; the open is still awaited below, as its report may come
    // through the event loop.
    com.openWaitMs = 0;
    com.timGetProperty->setInterval(500);
    com.OpenCom(path);
    QTRY_COMPARE(opened, QList<int>{0});
    QTRY_COMPARE_WITH_TIMEOUT(identified.size(), 1, 10000);
    QVERIFY(identified[0].startsWith("03 "));
    // The text is the type, a blank and the code, so more than three characters means that the
    // code is not empty.
    QVERIFY(identified[0].size() > 3);
    QCOMPARE(session.OperateEquipmentType, QStringLiteral("03"));
    // The serial link works with 250, where the server link above was given 500.
    QCOMPARE(session.MaxPackageLen, 250);

    // Identification queries still on the line may be answered first; ours follows.
    com.SendToEquipment("02", "0403000004020100");
    QTRY_VERIFY_WITH_TIMEOUT(answers.contains(session.OperateEquipmentCode + ":0003,0102"), 10000);

    // The simulator goes away with its pseudo-terminal: the booster is withdrawn.
    sim.process.terminate();
    QVERIFY(sim.process.waitForFinished(10000));
    QTRY_COMPARE_WITH_TIMEOUT(identified.size(), 2, 10000);
    // Type 00 with an empty code is how the link reports that no booster is there any more.
    QCOMPARE(identified[1], QStringLiteral("00 "));
    QCOMPARE(session.OperateEquipmentCode, QString());
    // Identification is pending again and its timer runs, so the link keeps asking without being
    // told to.
    QVERIFY(com.CheckGetEquipmentProperty);
    QVERIFY(com.timGetProperty->isActive());
    QVERIFY(!com.FComm().isOpen()); // reopened by the identification query once the line is back
    com.CloseCom();
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it.
TALVEX_TEST_CLASS(TestEndToEnd)
#include "tst_EndToEnd.moc"
