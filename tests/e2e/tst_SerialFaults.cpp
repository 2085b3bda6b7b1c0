// The whole client in local mode against a booster on a pseudo-terminal that the test plays:
// frames in pieces, noise between frames, a booster silent while it is identified, and a
// hang-up followed by a new line under the same name.
#include "ClientUnderTest.h"
#include "Controls.h"
#include "DeviceDispatch.h"
#include "DevicePage.h"
#include "Dialogs.h"
#include "E2eSupport.h"
#include "Named.h"
#include "PageBinding.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PtyBooster.h"
#include "PublicU.h"
#include "TLocalCom.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace
{

const QString kCode = QStringLiteral("NV-PTY-000042");

// Bound value controls of the page in front that hold a value.
QStringList FilledControls(ClientUnderTest &client)
{
    static const QRegularExpression bound(QStringLiteral("^(edt|cbo|lbl)[0-9A-F]{4}$"));
    QStringList out;
    DevicePage *page = client.pages().registry().showingPage();
    if (!page)
        return out;
    for (QWidget *w : page->pnParam1->findChildren<QWidget *>(bound))
        if (controlTag(w) != 0 && !controlText(w).isEmpty())
            out << w->objectName();
    out.sort();
    return out;
}

QStringList LogLinesWith(const TfrmMain &main, const QString &text)
{
    QStringList out;
    for (const QString &line : named<QTextEdit>(main, "mmoCommInfo")->toPlainText().split(QLatin1Char('\n')))
        if (line.contains(text))
            out << line;
    return out;
}

} // namespace

class TestSerialFaults : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    QStringList wholeFramesFilled; // what the page shows from a booster on a clean line
    int getPropertyMs = 0;

    QString linkPath() const { return dir.filePath(QStringLiteral("ttyPTY0")); }

    // A local login on the booster's line, in diagnostic mode so the log keeps its lines.
    bool localLogin(ClientUnderTest &client)
    {
        client.start({{"RemoteMode", "0"},
                      {"ExtraComPorts", linkPath()},
                      {"ComName", linkPath()},
                      {"UserName", "demo"}});
        client.main().Panel3DblClick();
        return client.showAndLogin([](TfrmLogin &l) { QTest::keyClick(l.cboCom, Qt::Key_Return); }) &&
               !client.session().RemoteMode && client.session().DictateTest;
    }

    // Every command the client wrote was answered, and every answer the boosters wrote was
    // handled: answers to identification queries still under way when the first one identified
    // the booster count as answers too.
    // unanswered: commands written that a booster left unanswered on purpose.
    static bool allAnswered(ClientUnderTest &client, const QList<const PtyBooster *> &boosters,
                            qsizetype unanswered = 0)
    {
        int answered = 0, expectedHandled = 0;
        for (const PtyBooster *b : boosters) {
            answered += b->commandsAnswered();
            expectedHandled += b->commandsAnswered() + qMax(0, b->identificationAnswers() - 1);
        }
        return answered > 0 &&
               LogLinesWith(client.main(), "Client->Equipment (").size() == answered + unanswered &&
               LogLinesWith(client.main(), "Equipment->Client (").size() == expectedHandled;
    }

    static bool identified(ClientUnderTest &client)
    {
        return client.session().OperateEquipmentCode == kCode &&
               client.main().siteHeading().contains("   Norvane ID Code: " + kCode);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        getPropertyMs = TLocalCom::GetPropertyMs;
        TLocalCom::GetPropertyMs = 300;
        // No settling time after opening the port, no spacing between the pieces of a command.
        TLocalCom::OpenWaitMs = 0;
        DeviceDispatch::LocalPieceSpacingMs = 0;
    }
    void cleanupTestCase()
    {
        TLocalCom::GetPropertyMs = getPropertyMs;
        TLocalCom::OpenWaitMs = TLocalCom::kOpenWaitMs;
        DeviceDispatch::LocalPieceSpacingMs = DeviceDispatch::kLocalFirstWaitMs + DeviceDispatch::kLocalSecondWaitMs;
    }
    void init() { E2e::AnswerDialogs(dialogs); }
    void cleanup() { E2e::ExpectNoDialogs(dialogs); }

    void serialLine_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("junk");
        QTest::addColumn<int>("silentIdentifications");
        QTest::newRow("whole frames") << 1 << false << 0; // first: the others compare with it
        QTest::newRow("frames in pieces") << 3 << false << 0;
        QTest::newRow("noise between frames") << 1 << true << 0;
        QTest::newRow("pieces and noise") << 4 << true << 0;
        QTest::newRow("silent during identification") << 1 << false << 3;
    }
    // The booster is identified by its first answer to the repeated query, its page is filled
    // without a click, and every frame it wrote is taken whole: one log line each, no error.
    void serialLine()
    {
        QFETCH(int, pieces);
        QFETCH(bool, junk);
        QFETCH(int, silentIdentifications);
        PtyBooster booster(kCode, 1);
        booster.pieces = pieces;
        booster.junk = junk;
        booster.silentIdentifications = silentIdentifications;
        QString error;
        QVERIFY2(booster.open(linkPath(), &error), qPrintable(error));
        ClientUnderTest client(dir.path());
        // Until the booster answers, nobody is named: not on the heading, not in the session.
        bool namedTooEarly = false;
        connect(&booster, &PtyBooster::identificationQueried, this, [&](int n) {
            if (n <= silentIdentifications + 1)
                namedTooEarly = namedTooEarly || client.session().OperateEquipmentCode == kCode ||
                                client.main().siteHeading().contains(kCode);
        });
        QVERIFY(localLogin(client));

        QTRY_VERIFY2_WITH_TIMEOUT(
            identified(client),
            qPrintable(QStringLiteral("%1 queries, type %2, code %3, heading %4")
                           .arg(booster.identificationQueries())
                           .arg(client.session().OperateEquipmentType, client.session().OperateEquipmentCode,
                                client.main().siteHeading())),
            15000);
        QVERIFY(!namedTooEarly);
        QVERIFY(booster.identificationQueries() > silentIdentifications);
        QCOMPARE(client.session().OperateEquipmentType, QString("01"));
        QTRY_VERIFY_WITH_TIMEOUT(allAnswered(client, {&booster}), 15000);

        for (const QString &line : LogLinesWith(client.main(), "Equipment->Client ("))
            for (const char *fault : {"Error SerialNumber", "NP interact flag error", "Answer symbol error"})
                QVERIFY2(!line.contains(QLatin1String(fault)), qPrintable(line));
        const QStringList filled = FilledControls(client);
        QVERIFY(!filled.isEmpty());
        if (wholeFramesFilled.isEmpty())
            wholeFramesFilled = filled;
        else
            QCOMPARE(filled, wholeFramesFilled);
    }

    // The line goes away: the booster is withdrawn (type "00", no code) and identification
    // resumes; a new line under the same name brings it back and its page is filled again.
    void hangUp()
    {
        PtyBooster booster(kCode, 1);
        QString error;
        QVERIFY2(booster.open(linkPath(), &error), qPrintable(error));
        ClientUnderTest client(dir.path());
        QVERIFY(localLogin(client));
        QTRY_VERIFY_WITH_TIMEOUT(identified(client), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(allAnswered(client, {&booster}), 15000);
        const QStringList filled = FilledControls(client);
        QVERIFY(!filled.isEmpty());
        const int answered = booster.commandsAnswered();

        booster.hangUp();
        QTRY_COMPARE_WITH_TIMEOUT(client.session().OperateEquipmentType, QString("00"), 10000);
        QCOMPARE(client.session().OperateEquipmentCode, QString());
        QVERIFY(!client.main().siteHeading().contains(kCode));
        QCOMPARE(client.pages().registry().showingPage(), nullptr);

        PtyBooster again(kCode, 1);
        QVERIFY2(again.open(linkPath(), &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(identified(client), 15000);
        QVERIFY(again.identificationQueries() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(again.commandsAnswered() > 0 && allAnswered(client, {&booster, &again}),
                                 15000);
        QCOMPARE(FilledControls(client), filled);
        QCOMPARE(booster.commandsAnswered(), answered);
    }

    // Identified, then silent: the page says the booster did not answer, and fills once it does.
    void silentAfterIdentification()
    {
        const QScopedValueRollback<int> wait(DeviceDispatch::AnswerTimeoutMs, 400);
        PtyBooster booster(kCode, 1);
        booster.silentCommands = true;
        QString error;
        QVERIFY2(booster.open(linkPath(), &error), qPrintable(error));
        ClientUnderTest client(dir.path());
        QVERIFY(localLogin(client));
        QSignalSpy noAnswer(&client.main().deviceDispatch(), &DeviceDispatch::noAnswer);
        QTRY_VERIFY_WITH_TIMEOUT(identified(client), 15000);
        const QString heading = client.main().siteHeading();
        QTRY_VERIFY_WITH_TIMEOUT(!noAnswer.isEmpty(), 10000);
        QCOMPARE(noAnswer.first()[0].toString(), kCode);
        QCOMPARE(noAnswer.first()[1].toString(), QString("02"));
        QVERIFY2(client.main().siteHeading().startsWith(heading + "   No answer from the booster since "),
                 qPrintable(client.main().siteHeading()));
        QCOMPARE(FilledControls(client), QStringList());

        booster.silentCommands = false;
        QTRY_VERIFY(!named<QTimer>(client.main(), "timIntervalClick")->isActive());
        const qsizetype unanswered = noAnswer.size();
        const qsizetype unansweredSent = LogLinesWith(client.main(), "Client->Equipment (").size();
        QVERIFY(unansweredSent > 0);
        client.pages().registry().showingPage()->btnQuery2->click();
        QCOMPARE(client.main().siteHeading(), heading);
        QTRY_VERIFY_WITH_TIMEOUT(
            booster.commandsAnswered() > 0 && allAnswered(client, {&booster}, unansweredSent), 15000);
        QVERIFY(client.main().siteHeading().startsWith(heading + "   Values of "));
        QVERIFY(!FilledControls(client).isEmpty());
        QVERIFY(!client.main().deviceDispatch().awaitingAnswer(kCode));
        QCOMPARE(noAnswer.size(), unanswered);
    }
};

TALVEX_TEST_CLASS(TestSerialFaults)
#include "tst_SerialFaults.moc"
