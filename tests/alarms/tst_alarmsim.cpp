// The alarm list against the simulator: a booster's answer with an alarm puts it in the list and
// the counters, and the acknowledgement's note, operator and time go into the CSV export.
#include "../mainwindow/MainFixture.h"
#include "AlarmHub.h"
#include "Csv.h"
#include "DeviceDispatch.h"
#include "LinkConnect.h"
#include "ServerLink.h"
#include "SimProcess.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace
{
// The query of every alarm parameter in a register entry's code cells ("054A:0354:;01").
QString AlarmQuery(const Catalog &catalog, const QString &status)
{
    QString objects;
    // Only the part before the semicolon is used. The query asks for every listed code, whatever
    // its present digit.
    for (const QString &code : status.section(';', 0, 0).split(':', Qt::SkipEmptyParts)) {
        const auto it = catalog.lstParamProperty.constFind(code);
        // A code the catalog does not know has no length to build an entry from, so it is skipped.
        if (it == catalog.lstParamProperty.constEnd())
            continue;
        const int len = it->Len.toInt(nullptr, 16);
        // An entry is the length, the code with its two bytes swapped, and zeros for the value.
        // The length counts itself and the code, three bytes in all: with a Len of "04", code 0354
        // becomes "04540300". A Len below 3 adds no zeros.
        objects += it->Len + code.mid(2, 2) + code.left(2) + QString(2 * qMax(0, len - 3), '0');
    }
    return objects;
}
} // namespace

class TestAlarmsSimulator : public QObject
{
    Q_OBJECT
    MainFixture f;
    // One simulator process serves the whole class, while init() renews the client for each test.
    // Being declared after f, it is destroyed before the fixture whose directory holds its
    // database.
    SimProcess sim;

private slots:
    void initTestCase()
    {
        QVERIFY2(sim.start({"--quiet", "--site-interval", "0.3", "--alarm-fraction", "1", "--database",
                            f.dir.filePath("sim.db")}),
                 qPrintable(sim.output));
    }
    void init()
    {
        f.fresh();
        f.w->recording = false;
        // The port is known only once initTestCase() has started the simulator.
        f.session->ServerPort = sim.port;
        f.session->RemoteMode = true;
        f.w->serverLink().timRecPackage->setInterval(5);
        f.w->serverLink().timRecPackage->start();
    }
    void cleanup() { f.release(); }

    // Logs in, loads the tree, queries boosters until one is in alarm, then acknowledges that
    // alarm and reads the export back. Each step waits for the server's replies, because the next
    // one needs what they bring.
    void answerRaisesAcknowledgeExports()
    {
        QString result;
        // Registered before the login text goes out, so that its reply cannot arrive unhandled.
        f.w->serverLink().registerHandler(0x09, [&result](const QString &r) { result = r; });
        QVERIFY(connectAndWait(f.w->serverLink(), "127.0.0.1"));
        f.w->SendServerText("*09demo;@demo*");
        QTRY_COMPARE_WITH_TIMEOUT(result, QStringLiteral("00"), 10000);
        // The acknowledgement further down is recorded under this name.
        f.session->OperateUserName = "demo";
        f.w->LoadUserTreeView(f.session->OperateUserName);
        QTRY_VERIFY_WITH_TIMEOUT(f.w->alertImages().count() > 0, 10000);
        AlarmHub &hub = *f.w->alarms();
        QTRY_VERIFY_WITH_TIMEOUT(hub.counts[0] > 0, 10000); // on line, from the site states
        // Every booster is either on line or off line, so the first two counters add up to the
        // whole fleet.
        QCOMPARE(hub.counts[0] + hub.counts[1], int(f.w->fleet().codes().size()));

        QString code;
        for (const QString &c : f.w->fleet().codes()) {
            if (!f.w->alertImages().contains(c))
                continue;
            // The spy has to exist before the query is sent, or a quick answer would go uncounted.
            QSignalSpy answers(&f.w->deviceDispatch(), &DeviceDispatch::answerAccepted);
            // The query call names no booster, so the node of c is made current first.
            f.w->treeView()->setCurrentNode(NodesOfCode(f.w->treeView(), c).value(0));
            f.w->deviceDispatch().SendDataToAdd("02", AlarmQuery(f.catalog, f.w->alertImages().status(c)));
            QVERIFY(answers.wait(10000));
            // Stopping at the first booster in alarm is what lets the counters below expect
            // exactly 1.
            if (f.w->alertImages().inAlarm(c)) {
                code = c;
                break;
            }
        }
        QVERIFY2(!code.isEmpty(), "no booster answered with an alarm");
        const AlarmRow *row = hub.book.find(code);
        QVERIFY(row);
        QCOMPARE(row->name, NodeText(NodesOfCode(f.w->treeView(), code).value(0)));
        QCOMPARE(row->alarms, AlarmBook::codesInAlarm(f.w->alertImages().status(code)));
        // The lamps' names of the booster's type, not bare codes.
        for (const QString &name : row->alarmNames)
            QVERIFY2(!row->alarms.contains(name), qPrintable(name));
        QCOMPARE(hub.counts[2], 1);
        QCOMPARE(hub.counts[3], 1);

        AlarmsWindow &w = hub.window;
        QVERIFY(w.selectCode(code));
        // Queued before the click, since the click asks for the note and takes a missing answer as
        // a cancel.
        f.dialogs.textAnswers << "technician called";
        w.btnAcknowledge->click();
        QCOMPARE(hub.counts[3], 0);
        const QString path = f.dir.filePath("alarms.csv");
        QVERIFY(w.exportCsv(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file starts with the three bytes of the UTF-8 byte order mark, which are not part of
        // the first field.
        const QList<QStringList> rows = Csv::parse(QString::fromUtf8(file.readAll().mid(3)));
        QCOMPARE(rows.size(), 2);
        // The book's column numbers also index the cells of an exported line.
        QCOMPARE(rows[1][AlarmBook::ColCode], code);
        QCOMPARE(rows[1][AlarmBook::ColAckBy], QStringLiteral("demo"));
        QCOMPARE(rows[1][AlarmBook::ColNote], QStringLiteral("technician called"));
        QCOMPARE(rows[1][AlarmBook::ColAckAt], AlarmBook::timeText(hub.book.find(code)->ackAt));

        // The periodic site states leave the acknowledged alarm as it is.
        QSignalSpy replies(&f.w->serverLink(), &ServerLink::replyDispatched);
        // Counts only "12" replies that arrive after the spy was made. Waiting for two of them
        // gives the site states a real chance to disturb the row.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(replies.cbegin(), replies.cend(),
                                               [](const QList<QVariant> &r) { return r[0] == "12"; }) >= 2,
                                 10000);
        QVERIFY(hub.book.find(code));
        QVERIFY(hub.book.find(code)->acknowledged());
    }
};

TALVEX_TEST_CLASS(TestAlarmsSimulator)
#include "tst_alarmsim.moc"
