// The whole client against a scripted server peer on 127.0.0.1: the login request as typed,
// the tree built from the equipment list, the status request and the site states, replies cut
// out of any split and any junk, reconnection with re-login and reload, and the texts of the
// login window, the main window, its status bar and its log.
#include "Catalog.h"
#include "ClientUnderTest.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "E2eSupport.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ReplyCache.h"
#include "ScriptedServer.h"
#include "ServerLink.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace E2e;
using Delivery = ScriptedServer::Delivery;
// Lets the delivery mode travel in a QVariant, which the data tables need for their Delivery
// columns.
Q_DECLARE_METATYPE(ScriptedServer::Delivery)

namespace
{
const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("pw1");
// Messages stand between asterisks and begin with a code; the login carries user and password
// parted by ";@". The re-login after a lost connection has the same content under code 16, so the
// two can be told apart in the recorded traffic.
const QString kLogin = QStringLiteral("*09demo;@pw1*");
const QString kReLogin = QStringLiteral("*16demo;@pw1*");
const QString kListRequest = QStringLiteral("*10demo*");
const QString kStatusRequest = QStringLiteral("*0000demo*");

// A booster filed before its folder's record (Süd 南: two- and three-byte characters, which the
// split deliveries cut apart), one whose folder has no record (Ghost).
const QString kList1 = EquipmentListRow("demo", "", "A1", "Alpha", "Main street 5", "03") +
                       EquipmentListRow("demo", "Süd 南", "C3", "Gamma", "Pier 1", "05") +
                       EquipmentListRow("demo", "North", "", "") +
                       EquipmentListRow("demo", "North", "B2", "Beta", "Dock 2", "05") +
                       EquipmentListRow("demo", "Süd 南", "", "") +
                       EquipmentListRow("demo", "Ghost", "D4", "Delta", "Nowhere", "03");
// Image 0 is a booster off line, 2 one on line, 8 a folder. Gamma appears under its folder
// although its row came before the folder's record, and Delta is missing because Ghost has no
// record.
const QStringList kTree1 = {"Alpha[0]", "North[8]", "  Beta[0]", "Süd 南[8]", "  Gamma[0]"};
// Type 85 is model 05; ZZ9 is in no tree.
const QString kStates1 = QStringLiteral("*12A1@03&01,B2@85&00,C3@05&01,ZZ9@03&01,#400*");
// The states applied to kTree1: A1 and C3 carry 01 and turn to image 2, B2 carries 00 and keeps 0,
// and ZZ9 changes nothing.
const QStringList kTree1Online = {"Alpha[2]", "North[8]", "  Beta[0]", "Süd 南[8]", "  Gamma[2]"};
// The selected booster came on line: its page asks for its values.
const QStringList kSession1 = {kLogin, kListRequest, kStatusRequest, "*01A1@02<objects>#Alpha*"};

// What the server holds after the outage: Gamma gone, Epsilon new.
const QString kList2 = EquipmentListRow("demo", "", "A1", "Alpha", "Main street 5", "03") +
                       EquipmentListRow("demo", "", "E5", "Epsilon", "Hill 3", "03") +
                       EquipmentListRow("demo", "North", "", "") +
                       EquipmentListRow("demo", "North", "B2", "Beta", "Dock 2", "05");
const QStringList kTree2 = {"Alpha[0]", "Epsilon[0]", "North[8]", "  Beta[0]"};
// Differs from kStates1 in frame size, 500 against 400, and in which boosters are on line, so a
// reload cannot be mistaken for leftovers of the first session.
const QString kStates2 = QStringLiteral("*12A1@03&00,E5@03&01,B2@05&01,#500*");
const QStringList kTree2Online = {"Alpha[0]", "Epsilon[2]", "North[8]", "  Beta[2]"};

// Sent last, to know that every reply before it has been worked off; no handler takes code 7E.
const QString kMarker = QStringLiteral("*7Esettled*");

const QString kTitle = QStringLiteral("Norvane Remote Monitoring and Control System");

QMap<QString, QString> Settings(quint16 port, bool storedUser)
{
    // The stored user name decides how the login window opens: with it the caret starts in the
    // password box and the server controls are hidden, without it the user name has to be typed.
    QMap<QString, QString> s{{"ServerIp", "127.0.0.1"}, {"ServerPort", QString::number(port)}};
    if (storedUser)
        s.insert("UserName", kUser);
    return s;
}

void TypePasswordAndEnter(TfrmLogin &login)
{
    // Types no user name, so it suits clients started with a stored one.
    QTest::keyClicks(login.edtPassword, kPassword);
    QTest::keyClick(login.edtPassword, Qt::Key_Return);
}

// The log's lines without their "hh:mm:ss->" stamp; a line without the stamp is marked.
QStringList LogTexts(const TfrmMain &main)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d->(.*)$"));
    QStringList out;
    const QString text = named<QTextEdit>(main, "mmoCommInfo")->toPlainText();
    if (text.isEmpty())
        return out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const auto m = stamp.match(line);
        out << (m.hasMatch() ? m.captured(1) : QStringLiteral("<no stamp: ") + line + QLatin1Char('>'));
    }
    return out;
}
} // namespace

class TestScriptedPeer : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<ClientUnderTest> client;

    void startClient(bool storedUser)
    {
        // Needs a listening server, since the port goes into the settings file. Pacing is set up
        // after start(), when the link and its socket exist, and before the login brings the first
        // reply.
        client = std::make_unique<ClientUnderTest>(dir.path());
        client->start(Settings(server->port(), storedUser));
        server->pacedBy(client->link().ClientSocket);
    }

    void scriptOrdinarySession()
    {
        // Each answer is tied to an exact request, so the session moves on only while the client
        // sends the right text: an accepted login leads to the list request, and the list to the
        // status request.
        server->answer(kLogin, {"*0900*"});
        server->answer(kListRequest, {"*10" + kList1 + "*"});
        server->answer(kStatusRequest, {kStates1});
    }

    // Logged in with the stored user name, tree built, site states shown.
    void ordinarySession()
    {
        scriptOrdinarySession();
        startClient(true);
        QVERIFY(client->showAndLogin(TypePasswordAndEnter));
        // The final tree shows that both the list and the states were handled. Settling afterwards
        // leaves no earlier reply pending, so a test can count messages from here.
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree1Online, 10000);
        settle();
    }

    // Waits until every reply sent so far has been dispatched.
    void settle()
    {
        // Works because the link handles replies in order of arrival: once 7E is dispatched, what
        // the server sent before it has been handled too. The spy comes first so that it cannot
        // miss the marker. The server's junk contains a 7F message, which this check does not
        // mistake for the marker.
        QSignalSpy dispatched(&client->link(), &ServerLink::replyDispatched);
        server->send(kMarker);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(dispatched.cbegin(), dispatched.cend(),
                        [](const QList<QVariant> &a) { return a[0].toString() == "7E"; }),
            10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Registers the type at run time as well, before the first data table uses it.
        qRegisterMetaType<ScriptedServer::Delivery>();
    }
    void init()
    {
        E2e::AnswerDialogs(dialogs);
        server = std::make_unique<ScriptedServer>();
        // A free port is taken for each test, so no fixed port has to be available.
        QVERIFY(server->listen());
    }
    void cleanup()
    {
        // The client goes first; the other way round it would be left running with a dropped
        // connection and would try to reconnect.
        client.reset();
        server.reset();
        // No test here expects a message box.
        E2e::ExpectNoDialogs(dialogs);
    }

    void loginRequest_data()
    {
        QTest::addColumn<bool>("storedUser");
        QTest::addColumn<QString>("user"); // typed when no user name is stored
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("password");
        QTest::newRow("first run, Enter in the password box") << false << kUser << false << kPassword;
        QTest::newRow("first run, Login button") << false << kUser << true << kPassword;
        QTest::newRow("stored user, Enter in the password box") << true << kUser << false << kPassword;
        QTest::newRow("empty password, Login button") << true << kUser << true << QString();
        QTest::newRow("non-ASCII name and password") << false << "Jürgen" << false << "Paßwort 密码";
        // What breaks no field goes out as typed; ";@" is refused before sending, as registration does.
        QTest::newRow("comma, ampersand and caret in the password") << false << kUser << true << "a,b&c^d";
    }
    void loginRequest()
    {
        QFETCH(bool, storedUser);
        QFETCH(QString, user);
        QFETCH(bool, button);
        QFETCH(QString, password);
        const QString request = "*09" + user + ";@" + password + "*";
        const QString listRequest = "*10" + user + "*";
        server->answer(request, {"*0900*"});
        startClient(storedUser);

        QWidget *caret = nullptr;
        bool modeControlsShown = false;
        const bool ok = client->showAndLogin([&](TfrmLogin &login) {
            caret = login.focusWidget();
            modeControlsShown = !login.rdoRemote->isHidden() && !login.edtServerIp->isHidden();
            if (!storedUser)
                TypeText(login.edtUserName, user);
            TypeText(login.edtPassword, password);
            if (button)
                QTest::mouseClick(login.btnLogin, Qt::LeftButton);
            else
                QTest::keyClick(login.edtPassword, Qt::Key_Return);
        });
        QVERIFY(ok);
        QCOMPARE(modeControlsShown, !storedUser);
        QCOMPARE(caret, storedUser ? client->login().edtPassword : client->login().edtUserName);

        // The login request as typed, once, and then the tree request of the session.
        QTRY_COMPARE(server->messages(0).size(), 2);
        settle();
        QCOMPARE(server->raw(0), (request + listRequest).toUtf8());
        QCOMPARE(client->sent, QStringList({request, listRequest}));
        QCOMPARE(server->connectionCount(), 1);
        QCOMPARE(client->session().OperateUserName, user);
        QCOMPARE(client->session().OperatePassword, password);
        QVERIFY(!client->session().SuperUser);
        QVERIFY(client->login().edtPassword->text().isEmpty());
    }

    void sessionStart_data()
    {
        QTest::addColumn<Delivery>("delivery");
        QTest::addColumn<bool>("junk");
        QTest::newRow("whole") << Delivery::Whole << false;
        QTest::newRow("first half / rest") << Delivery::Halves << false;
        QTest::newRow("one byte at a time") << Delivery::Bytes << false;
        QTest::newRow("junk before and between") << Delivery::Whole << true;
        QTest::newRow("junk, first half / rest") << Delivery::Halves << true;
        QTest::newRow("junk, one byte at a time") << Delivery::Bytes << true;
    }
    void sessionStart()
    {
        QFETCH(Delivery, delivery);
        QFETCH(bool, junk);
        scriptOrdinarySession();
        server->setDelivery(delivery);
        server->setGarbage(junk);
        // The tree as it stood when the status request reached the server.
        QStringList treeAtStatusRequest;
        QObject scope;
        connect(server.get(), &ScriptedServer::messageReceived, &scope, [&](int, const QString &m) {
            if (m == kStatusRequest)
                treeAtStatusRequest = client->treeLines();
        });
        startClient(true);
        QSignalSpy reads(client->link().ClientSocket, &QTcpSocket::readyRead);
        QVERIFY(client->showAndLogin(TypePasswordAndEnter));

        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree1Online, 15000);
        settle();
        QCOMPARE(treeAtStatusRequest, kTree1);
        // A split delivery reached the client piece by piece, each in a read of its own.
        if (delivery != Delivery::Whole)
            QCOMPARE(reads.size(), server->writes());
        QCOMPARE(Shaped(client->sent), kSession1);
        QTRY_COMPARE(Shaped(server->messages(0)), kSession1);
        QCOMPARE(server->connectionCount(), 1);

        // Site states: frame size, the selected booster's type and page.
        QCOMPARE(client->session().MaxPackageLen, 400);
        QCOMPARE(client->session().OperateEquipmentCode, QString("A1"));
        QCOMPARE(client->session().OperateEquipmentName, QString("Alpha"));
        QCOMPARE(client->session().OperateEquipmentType, QString("03"));
        QCOMPARE(client->session().OperateInstallAddress, QString("Main street 5"));
        QVERIFY(!named<QFrame>(client->main(), "pnSite")->isHidden());
        QCOMPARE(client->main().siteHeading(),
                 "   Type: " + client->catalog().EquipmentTypeToName(3) + "   Name: Alpha   Address: Main street 5");
        DevicePage *page = client->pages().registry().showingPage();
        QVERIFY(page);
        QCOMPARE(page, client->pages().registry().page(2));
        QVERIFY(page->btnQuery2->isEnabled());
        // The junk never reached the buffer's next reply.
        QCOMPARE(client->link().RecServerPackStr(), QString());
    }

    // An account without boosters: an empty tree, no site area, and still the status request.
    void emptyAccount()
    {
        server->answer(kLogin, {"*0900*"});
        server->answer(kListRequest, {"*10*"});
        server->answer(kStatusRequest, {"*12#450*"});
        startClient(true);
        QVERIFY(client->showAndLogin(TypePasswordAndEnter));
        QTRY_COMPARE(server->messages(0), QStringList({kLogin, kListRequest, kStatusRequest}));
        settle();
        QCOMPARE(client->treeLines(), QStringList());
        QVERIFY(named<QFrame>(client->main(), "pnSite")->isHidden());
        // A state list without items still carries the frame size.
        QCOMPARE(client->session().MaxPackageLen, 450);
        QCOMPARE(client->sent, QStringList({kLogin, kListRequest, kStatusRequest}));
    }

    // One site-state reply cut at every position: nothing happens on the first piece, however
    // many ticks pass; the reply is handled once the rest arrives.
    void splitAtEveryPosition()
    {
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        ServerLink &link = client->link();
        QSignalSpy dispatched(&link, &ServerLink::replyDispatched);
        QSignalSpy reads(link.ClientSocket, &QTcpSocket::readyRead);
        QSignalSpy ticks(link.timRecPackage, &QTimer::timeout);
        // Beta is the third line of the tree. value() gives an empty string when the tree is
        // shorter, so the comparison fails instead of the test crashing.
        auto betaIcon = [this] { return client->treeLines().value(2); };
        bool online = false;
        // The reply has 17 characters and the same length for 00 and 01, so k runs from 1 to 16:
        // first only the opening asterisk arrives early, at the end only the closing one is
        // missing.
        const int length = int(QStringLiteral("*12B2@05&01,#400*").size());
        for (int k = 1; k < length; ++k) {
            // Beta starts off line and the state flips each round, so each handled reply changes
            // its icon; a repeated state would leave the check on the icon without meaning.
            online = !online;
            const QByteArray reply = QStringLiteral("*12B2@05&%1,#400*").arg(online ? "01" : "00").toUtf8();
            const QString before = betaIcon();
            dispatched.clear();
            reads.clear();
            // sendRaw() leaves the bytes as given, so the cut falls exactly at k.
            server->sendRaw(reply.left(k));
            QVERIFY(reads.wait(5000));
            QCOMPARE(link.RecServerPackStr(), QString::fromUtf8(reply.left(k)));
            // Cleared after the piece was read, so the two ticks counted next both ran over a
            // buffer already holding the incomplete reply.
            ticks.clear();
            while (ticks.size() < 2)
                QVERIFY(ticks.wait(5000));
            QVERIFY2(dispatched.isEmpty(), qPrintable(QString("split after %1").arg(k)));
            QCOMPARE(betaIcon(), before);

            server->sendRaw(reply.mid(k));
            QVERIFY(dispatched.wait(5000));
            // Exactly one dispatch: the earlier piece neither produced a reply of its own nor
            // caused the whole to be handled twice.
            QCOMPARE(dispatched.size(), 1);
            QCOMPARE(dispatched[0][0].toString(), QString("12"));
            QCOMPARE(betaIcon(), online ? QString("  Beta[2]") : QString("  Beta[0]"));
            QCOMPARE(link.RecServerPackStr(), QString());
        }
    }

    // Replies that arrive together are worked off one after another, in order; site states
    // that follow each other are taken together (both cut before either is announced).
    void repliesTogetherInOrder()
    {
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        ServerLink &link = client->link();
        QStringList pendingAtDispatch, payloads;
        QObject scope;
        connect(&link, &ServerLink::replyDispatched, &scope, [&](const QString &, const QString &payload) {
            pendingAtDispatch << link.RecServerPackStr();
            payloads << payload;
        });
        QSignalSpy reads(link.ClientSocket, &QTcpSocket::readyRead);
        server->sendRaw("*12B2@05&01,#400**12C3@05&00,#400*" + kMarker.toUtf8());
        QTRY_COMPARE(pendingAtDispatch.size(), 3);
        QCOMPARE(pendingAtDispatch, QStringList({kMarker, kMarker, QString()}));
        QCOMPARE(payloads, QStringList({"B2@05&01,#400", "C3@05&00,#400", kMarker.mid(3).chopped(1)}));
        QCOMPARE(client->treeLines(),
                 QStringList({"Alpha[2]", "North[8]", "  Beta[2]", "Süd 南[8]", "  Gamma[0]"}));
    }

    void reconnect_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<Delivery>("delivery");
        QTest::addColumn<bool>("junk");
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("reset");
        QTest::newRow("re-login accepted") << "*1600*" << Delivery::Whole << false << true << false;
        QTest::newRow("accepted after a reset") << "*1600*" << Delivery::Whole << false << true << true;
        QTest::newRow("accepted, one byte at a time")
            << "*1600*" << Delivery::Bytes << false << true << false;
        QTest::newRow("accepted, halves with junk") << "*1600*" << Delivery::Halves << true << true << false;
        QTest::newRow("re-login refused") << "*1604*" << Delivery::Whole << false << false << false;
        QTest::newRow("refused, one byte at a time with junk")
            << "*1604*" << Delivery::Bytes << true << false << false;
    }
    void reconnect()
    {
        QFETCH(QString, result);
        QFETCH(Delivery, delivery);
        QFETCH(bool, junk);
        QFETCH(bool, reload);
        QFETCH(bool, reset);
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        TfrmMain &main = client->main();
        main.Panel3DblClick(); // diagnostic mode: the log shows the reconnection
        QVERIFY(client->session().DictateTest);
        QCOMPARE(main.logLineCount(), 0);
        const QStringList before = client->treeLines();

        server->answer(kReLogin, {result});
        server->answer(kListRequest, {"*10" + kList2 + "*"});
        server->answer(kStatusRequest, {kStates2});
        server->setDelivery(delivery);
        server->setGarbage(junk);
        QSignalSpy connected(&client->link(), &ServerLink::connected);
        const qsizetype sentBefore = client->sent.size();
        // The tree as it stood when the status request of the new connection arrived.
        QStringList treeAtStatusRequest;
        QObject scope;
        connect(server.get(), &ScriptedServer::messageReceived, &scope,
                [&](int connection, const QString &m) {
                    if (connection == 1 && m == kStatusRequest)
                        treeAtStatusRequest = client->treeLines();
                });
        server->dropClient(reset);

        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 2, 10000);
        QTRY_VERIFY(!server->messages(1).isEmpty());
        QCOMPARE(server->messages(1).first(), kReLogin);
        QVERIFY(connected.size() == 1 && connected[0][0].toBool());
        if (reload)
            QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree2Online, 15000);
        settle();

        const QStringList expected =
            reload ? QStringList{kReLogin, kListRequest, kStatusRequest} : QStringList{kReLogin};
        QCOMPARE(client->sent.mid(sentBefore), expected);
        QTRY_COMPARE(server->messages(1), expected);
        QCOMPARE(server->raw(1), expected.join(QString()).toUtf8());
        QCOMPARE(server->connectionCount(), 2);
        if (!reload) {
            // Refused: no message, the tree keeps its last content, the keep-alive goes on.
            QCOMPARE(client->treeLines(), before);
            QVERIFY(client->link().timKeepConnect->isActive());
        } else {
            QCOMPARE(treeAtStatusRequest, kTree2);
            QCOMPARE(client->session().MaxPackageLen, 500);
        }
        QCOMPARE(LogTexts(main), QStringList({"Server connection lost", "Server Connected"}));
    }

    // A connection that ends in the middle of a reply: the piece can never be completed, so it
    // must not swallow the first reply of the next connection.
    void dropInsideReply()
    {
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        server->answer(kReLogin, {"*1600*"});
        server->answer(kListRequest, {"*10" + kList2 + "*"});
        server->answer(kStatusRequest, {kStates2});
        QSignalSpy reads(client->link().ClientSocket, &QTcpSocket::readyRead);
        QSignalSpy dispatched(&client->link(), &ServerLink::replyDispatched);
        // A whole notice, then half a site-state reply.
        server->sendRaw("*21before the drop**12A1@03&0");
        QVERIFY(reads.wait(5000));
        // Counted before the drop, so the slice compared below starts with the re-login.
        const qsizetype sentBefore = client->sent.size();
        server->dropClient();
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), 2, 10000);
        QTRY_VERIFY(!server->messages(1).isEmpty());
        settle();
        QStringList replies;
        for (const auto &a : dispatched)
            replies << a[0].toString() + ":" + a[1].toString();
        // What arrived whole before the drop is still handled.
        QVERIFY(replies.contains("21:before the drop"));
        // Were the rest "*12A1@03&0" kept, the opening asterisk of "*1600*" would close it: a
        // false state reply would be dispatched, the re-login answer would be lost, and the list
        // request would not follow.
        QCOMPARE(client->sent.mid(sentBefore, 2), QStringList({kReLogin, kListRequest}));
        QVERIFY(!replies.contains("12:A1@03&0"));
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree2Online, 10000);
        settle();
        QCOMPARE(server->messages(1), QStringList({kReLogin, kListRequest, kStatusRequest}));
    }

    // The server goes away for several reconnect attempts: the tree shows every booster off
    // line and the pages refuse query and set; once it is back the client logs in again.
    void outage()
    {
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        server->answer(kReLogin, {"*1600*"});
        const QString status = client->main().statusText();
        ReplyCache &cache = client->main().deviceDispatch().lstHistoryQueryPack;
        cache.append("A1#", "0470040C");
        const quint16 port = server->port();
        server->stopListening();
        server->dropClient();
        QTRY_COMPARE_WITH_TIMEOUT(
            client->treeLines(),
            QStringList({"Alpha[0]", "North[8]", "  Beta[0]", "Süd 南[8]", "  Gamma[0]"}), 10000);
        // Nothing cached before the drop can be shown as if it were current.
        QCOMPARE(cache.size(), 0);
        QCOMPARE(client->main().statusText(), QStringLiteral("Disconnected \u2014 reconnecting"));
        DevicePage *page = client->pages().registry().page(2);
        QVERIFY(!page->btnQuery2->isEnabled());
        QVERIFY(!page->btnSet2->isEnabled());
        QVERIFY(!named<QTimer>(client->main(), "timRepeatQuery")->isActive());
        QCOMPARE(server->connectionCount(), 1);

        QVERIFY(server->listen(port));
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree1Online, 10000);
        settle();
        QCOMPARE(Shaped(server->messages(1)),
                 QStringList({kReLogin, kListRequest, kStatusRequest, "*01A1@02<objects>#Alpha*"}));
        QVERIFY(page->btnQuery2->isEnabled());
        QVERIFY(page->btnSet2->isEnabled());
        QCOMPARE(client->main().statusText(), status);
    }

    void superUser()
    {
        const QString login = QStringLiteral("*09admin;@pw2*");
        const QString relogin = QStringLiteral("*16admin;@pw2*");
        const QString boosters = EquipmentListRow("u1", "F", "B2", "Beta", "Dock 2", "05");
        const QString accounts = AccountListRow("u1", 0, "", "Alpha", "A1", "03", "Main street 5") +
                                 AccountListRow("u1", 0, "F") +
                                 AccountListRow("u2", 1, "", "Gamma", "C3", "05", "Pier 1");
        server->answer(login, {"*0910*"});
        server->answer("*1501*", {"*1501" + boosters + "*"});
        server->answer("*1502*", {"*1502" + accounts + "*"});
        server->answer("*0001admin*", {"*12A1@03&01,C3@05&01,#500*"});
        startClient(false);
        QVERIFY(client->showAndLogin([](TfrmLogin &l) {
            QTest::keyClicks(l.edtUserName, "admin");
            QTest::keyClicks(l.edtPassword, "pw2");
            QTest::keyClick(l.edtPassword, Qt::Key_Return);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(
            client->treeLines(),
            QStringList({"u1[6]", "  Alpha[2]", "  F[8]", "    Beta[0]", "u2[7]", "  Gamma[2]"}), 10000);
        settle();
        const QStringList session{login, "*1501*", "*1502*", "*0001admin*"};
        QCOMPARE(client->sent, session);
        QVERIFY(client->session().SuperUser);
        QCOMPARE(client->session().SuperOperateUserName, QString("admin"));
        QCOMPARE(client->session().OperateUserName, QString("u1")); // the selected account
        QVERIFY(client->main().statusText().startsWith(
            " Server Address:127.0.0.1   UserName:SuperUser   LoginTime:"));
        QVERIFY(named<QFrame>(client->main(), "pnAddBooster")->isHidden());
        QVERIFY(!named<QAction>(client->main(), "miModifyPassword")->isVisible());

        // Re-login under the super user's own name; the all-accounts lists are loaded anew.
        server->answer(relogin, {"*1610*"});
        server->answer("*1502*",
                       {"*1502" + AccountListRow("u1", 0, "", "Alpha", "A1", "03", "Main street 5") +
                        AccountListRow("u2", 0, "", "Gamma", "C3", "05", "Pier 1") + "*"});
        server->dropClient();
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(),
                                  QStringList({"u1[6]", "  Alpha[2]", "u2[6]", "  Gamma[2]"}), 10000);
        settle();
        QCOMPARE(server->messages(1), QStringList({relogin, "*1501*", "*1502*", "*0001admin*"}));
    }

    // Change User leads through the login window again, over the open connection.
    void changeUser()
    {
        ordinarySession();
        if (QTest::currentTestFailed())
            return;
        server->answer("*09field;@pw3*", {"*0900*"});
        server->answer("*10field*",
                       {"*10" + EquipmentListRow("field", "", "F7", "Foxtrot", "Yard", "05") + "*"});
        server->answer("*0000field*", {"*12F7@05&01,#500*"});
        const qsizetype sentBefore = client->sent.size();
        // An answer of the first user's booster, as if it had come.
        ReplyCache &cache = client->main().deviceDispatch().lstHistoryQueryPack;
        cache.append("A1#", "0470040C");
        QWidget *caret = nullptr;
        QVERIFY(client->loginThrough([this] { client->main().miChangeUserClick(); },
                                     [&](TfrmLogin &l) {
                                         caret = l.focusWidget();
                                         l.edtUserName->clear();
                                         QTest::keyClicks(l.edtUserName, "field");
                                         QTest::keyClicks(l.edtPassword, "pw3");
                                         QTest::keyClick(l.edtPassword, Qt::Key_Return);
                                     }));
        QCOMPARE(dialogs.texts("confirm"),
                 QStringList({"Do you want to quit of the current user and log in again?"}));
        dialogs.calls.clear();
        QCOMPARE(caret, client->login().edtUserName);
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), QStringList({"Foxtrot[2]"}), 10000);
        settle();
        QCOMPARE(Shaped(client->sent.mid(sentBefore)),
                 QStringList({"*09field;@pw3*", "*10field*", "*0000field*", "*01F7@02<objects>#Foxtrot*"}));
        QCOMPARE(server->connectionCount(), 1);
        QCOMPARE(client->session().OperateUserName, QString("field"));
        QVERIFY(client->main().statusText().contains("   UserName:field   LoginTime:"));
        // The new session shows nothing the last one cached.
        QCOMPARE(cache.size(), 0);
    }

    void windowTexts()
    {
        scriptOrdinarySession();
        startClient(true);
        TfrmMain &main = client->main();
        QCOMPARE(main.windowTitle(), QStringLiteral("Talvex网管客户端"));
        QVERIFY(!client->session().SoftWareVerNumber.isEmpty());

        QStringList loginTexts;
        const QDateTime start = QDateTime::currentDateTime();
        QVERIFY(client->showAndLogin([&](TfrmLogin &l) {
            loginTexts =
                QStringList{l.windowTitle(),       l.lblSoftWareName1->text(), l.lblVersion->text(),
                            l.lblUserName->text(), l.lblPassword->text(),      l.btnLogin->text(),
                            l.btnExit->text(),     l.btnConfig->text(),        l.btnForgotPassword->text()};
            TypePasswordAndEnter(l);
        }));
        const QDateTime end = QDateTime::currentDateTime();
        QCOMPARE(loginTexts,
                 QStringList({"Login", kTitle, "(Version:" + client->session().SoftWareVerNumber + ")",
                              "Username", "Password", "Login", "Exit", "Config", "Forgot your password?"}));

        QCOMPARE(main.windowTitle(), kTitle + "(" + client->session().SoftWareVerNumber + ")");
        QCOMPARE(client->session().ApplicationTitle, kTitle);
        QCOMPARE(named<QMenu>(main, "miTool")->menuAction()->text(), QString("Tools"));
        QCOMPARE(named<QAction>(main, "miRefreshLoad")->text(), QString("Refresh"));
        QCOMPARE(named<QAction>(main, "miAlarmFlash")->text(), QString("Alarm Status Flashing"));

        static const QRegularExpression status(
            QStringLiteral("^ Server Address:127\\.0\\.0\\.1   UserName:demo   LoginTime:"
                           "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)$"));
        const auto m = status.match(main.statusText());
        QVERIFY2(m.hasMatch(), qPrintable(main.statusText()));
        const QDateTime loginTime = QDateTime::fromString(m.captured(1), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(loginTime.isValid());
        QVERIFY(loginTime >= start.addMSecs(-start.time().msec()) && loginTime <= end);

        // Nothing is logged outside diagnostic mode, however much traffic there was.
        QTRY_COMPARE_WITH_TIMEOUT(client->treeLines(), kTree1Online, 10000);
        server->send("*21quiet notice*");
        settle();
        QCOMPARE(main.logLineCount(), 0);

        // Notices and keep-alive echoes are logged as received.
        main.Panel3DblClick();
        server->answer("*419B979709236D*", {"*419B979709236D*"});
        server->send("*21Maintenance at 12:00*");
        QTimer *keepAlive = client->link().timKeepConnect;
        QVERIFY(keepAlive->isActive());
        keepAlive->setInterval(20);
        QTRY_VERIFY(server->messages(0).contains("*419B979709236D*"));
        keepAlive->stop();
        settle();
        QCOMPARE(LogTexts(main).mid(0, 2),
                 QStringList({"Maintenance at 12:00", "Keep-alive answered by the server"}));
    }
};

// Enters the class for runRegisteredTests(), which main() calls to run the tests.
TALVEX_TEST_CLASS(TestScriptedPeer)
#include "tst_ScriptedPeer.moc"
