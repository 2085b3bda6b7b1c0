// The serial link against a fake port: opening, identification, commands, received frames,
// report confirmations and hang-up.
#include "Catalog.h"
#include "ComPortList.h"
#include "FakeSerialPort.h"
#include "FrameCodec.h"
#include "LinksTests.h"
#include "PublicU.h"
#include "TLocalCom.h"

#include <QTest>
#include <QTimer>

namespace
{
// The identification answer of a type-03 booster "LOCAL-0001", station 12345678, number 05.
QString identObjects(const QString &extra = QString())
{
    QString code = BytesToHex(QByteArray("LOCAL-0001"));
    code += QString(48 - code.size(), QLatin1Char('0'));
    return "04030083" + ("1B2200" + code) + "07010178563412" + "04020105" + extra;
}

QByteArray wire(const TFrameFields &fields)
{
    return SendTransFormatBytes(MakeTrueFrame(fields));
}
} // namespace

class TestLocalCom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LoadTestCatalog(); }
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
    void chunkFrames_data();
    void chunkFrames();
    void hangUpRestartsIdentification();

private:
    void makeLink();
    void identify();

    FakeSerialPort *port = nullptr;
    std::unique_ptr<TLocalCom> link;
    QStringList events;
    QStringList logLines;
    QStringList answers;
};

void TestLocalCom::init()
{
    ResetSessionState();
    events.clear();
    logLines.clear();
    answers.clear();
    makeLink();
}

void TestLocalCom::makeLink()
{
    auto fake = std::make_unique<FakeSerialPort>();
    port = fake.get();
    link = std::make_unique<TLocalCom>(
        [this](const QString &text, int colour) {
            QCOMPARE(colour, 0xFFFFFF);
            logLines << text;
        },
        [this](const QString &code, const TCommPackList &items) {
            QStringList codes;
            for (const auto &i : items)
                codes << i->ParamCode;
            answers << code + ":" + codes.join(',');
        },
        [this](const QString &type, const QString &code) { events << "equipment " + type + " " + code; },
        [this](uint8_t result) { events << "open " + QString::number(result); }, std::move(fake));
    link->blockingWait = [this](int ms) {
        events << "wait " + QString::number(ms) + (link->timGetProperty->isActive() ? " timer" : "") +
                      " max " + QString::number(MaxPackageLen);
    };
}

void TestLocalCom::identify()
{
    link->OpenCom("COM3");
    port->receive(wire({.cmd = "02", .objects = identObjects(), .site = "78563412", .equipment = "FF"}));
    QVERIFY(!link->CheckGetEquipmentProperty);
    events.clear();
    port->writes.clear();
}

void TestLocalCom::identificationFrameIsSound()
{
    const QString f = TLocalCom::IdentificationFrame;
    QCOMPARE(f.size(), 59 * 2);
    QCOMPARE(GetCRC16(f.mid(2, f.size() - 8)), QStringLiteral("8048"));
    QCOMPARE(OperateEquipmentType, QStringLiteral("00"));
    QCOMPARE(OperateEquipmentCode, QStringLiteral("00"));
    QCOMPARE(link->OperateSiteNumber, QStringLiteral("00"));
    QCOMPARE(link->timGetProperty->interval(), 2000);
    QVERIFY(!link->timGetProperty->isActive());
}

void TestLocalCom::openWaitsThenReports()
{
    link->OpenCom("COM3");
    QCOMPARE(port->opens, QStringList{SerialPortSystemName("COM3") + "@9600"});
    QCOMPARE(events, (QStringList{"wait 1800 timer max 250", "open 0"}));
    QVERIFY(link->CheckGetEquipmentProperty);

    link->timGetPropertyTimer();
    QCOMPARE(port->writes.size(), 1);
    QCOMPARE(BytesToHex(port->writes[0]), TLocalCom::IdentificationFrame);
    QVERIFY(logLines.isEmpty());

    link->BaudRate = 19200;
    link->OpenCom("COM12");
    QCOMPARE(port->opens.last(), SerialPortSystemName("COM12") + "@19200");
}

void TestLocalCom::openFailure()
{
    port->openResult = false;
    link->OpenCom("COM3");
    QCOMPARE(events, QStringList{"open 1"});
    QVERIFY(!link->timGetProperty->isActive());
    QCOMPARE(MaxPackageLen, 500);
}

void TestLocalCom::identification()
{
    link->OpenCom("COM3");
    events.clear();
    port->receive(wire({.cmd = "02", .objects = identObjects()}));
    QCOMPARE(events, QStringList{"equipment 03 LOCAL-0001"});
    QCOMPARE(OperateEquipmentCode, QStringLiteral("LOCAL-0001"));
    QCOMPARE(OperateEquipmentType, QStringLiteral("03"));
    QCOMPARE(link->OperateEquipmentNumber, QStringLiteral("05"));
    QCOMPARE(link->OperateSiteNumber, QStringLiteral("12345678"));
    QVERIFY(!link->timGetProperty->isActive());
    QVERIFY(!link->CheckGetEquipmentProperty);
    QVERIFY(logLines.isEmpty());
    QVERIFY(answers.isEmpty());
}

void TestLocalCom::identificationWithErrorStaysPending()
{
    link->OpenCom("COM3");
    events.clear();
    port->receive(wire({.cmd = "02", .objects = identObjects("04021105")}));
    QVERIFY(events.isEmpty());
    QVERIFY(link->CheckGetEquipmentProperty);
    QVERIFY(link->timGetProperty->isActive());
}

void TestLocalCom::refusedIdentificationWriteReopens()
{
    link->OpenCom("COM3");
    const int closes = port->closes;
    port->refuseWrites = true;
    link->timGetPropertyTimer();
    QCOMPARE(port->closes, closes + 1);
    QCOMPARE(port->opens.size(), 2);
    QCOMPARE(port->opens[1], port->opens[0]);
}

void TestLocalCom::commandIsSentAndLogged()
{
    identify();
    link->SendToEquipment("02", "04020100");
    QCOMPARE(port->writes.size(), 1);
    const QString sentTrue = ReceiveTransFormat(BytesToHex(port->writes[0]));
    QCOMPARE(logLines.size(), 1);
    QCOMPARE(logLines[0], "Client->Equipment (StationNo.:0x" + link->OperateSiteNumber +
                              "  EquipmentNo.:5  SerialId:" + QString::number(HandPackFlagNumber) + ")\r" +
                              sentTrue);
    QVERIFY(sentTrue.contains("04020100"));
}

void TestLocalCom::commandWithBadHexWritesNothing()
{
    identify();
    QVERIFY_THROWS_EXCEPTION(EConvertError, link->SendToEquipment("02", "04ZZ0100"));
    QVERIFY(port->writes.isEmpty());
    QVERIFY(logLines.isEmpty());
}

void TestLocalCom::reportIsConfirmed()
{
    identify();
    const int counter = HandPackFlagNumber;
    port->receive(wire({.cmd = "01", .objects = "04410101", .serial = 0x8005, .np = "80", .response = "FF"}));
    QCOMPARE(port->writes.size(), 1);
    const QString confirm = ReceiveTransFormat(BytesToHex(port->writes[0]));
    const QString inside = confirm.mid(2, confirm.size() - 8);
    QVERIFY2(inside.endsWith("058000010100"), qPrintable(confirm));
    QCOMPARE(HandPackFlagNumber, counter);
    QCOMPARE(logLines.size(), 1);
    QVERIFY(logLines[0].startsWith("Client->Equipment (StationNo.:0x"));
    QVERIFY(logLines[0].contains("SerialId:" + QString::number(counter) + ")"));
    QVERIFY(answers.isEmpty());

    // A report whose first value is not 01 is neither confirmed nor logged.
    logLines.clear();
    port->receive(wire({.cmd = "01", .objects = "04410102", .serial = 0x8006, .np = "80", .response = "FF"}));
    QCOMPARE(port->writes.size(), 1);
    QVERIFY(logLines.isEmpty());
}

void TestLocalCom::answerIsRoutedAndLogged()
{
    identify();
    const TFrameFields fields{.cmd = "02", .objects = "0403000304020105", .np = "01", .response = "02"};
    port->receive(wire(fields));
    QCOMPARE(answers, QStringList{OperateEquipmentCode + ":0003,0102"});
    QCOMPARE(logLines.size(), 1);
    QCOMPARE(logLines[0], "Equipment->Client (StationNo.:0x12345678  EquipmentNo.:1  SerialId:1)\r" +
                              BytesToHex(wire(fields)) + "  Answer symbol error:" + GetResponseFlag("02"));

    logLines.clear();
    port->receive(wire({.cmd = "03", .objects = "04020107"}));
    QCOMPARE(logLines.size(), 1);
    QVERIFY(logLines[0].endsWith(BytesToHex(wire({.cmd = "03", .objects = "04020107"})) + " "));
}

void TestLocalCom::chunkFrames_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("frame");
    const QByteArray f = wire({.cmd = "02", .objects = "04020105"});
    QTest::newRow("one frame") << f << int(TCutResult::Complete) << BytesToHex(f);
    QTest::newRow("garbage, frame, start of another")
        << QByteArray("\x00", 1) + f + QByteArray("\x7E\x03\x01", 3) << int(TCutResult::Complete)
        << BytesToHex(f);
    QTest::newRow("flags alone") << QByteArray("\x7E\x7E") << int(TCutResult::Invalid) << "7E7E";
    QTest::newRow("no closing flag") << f.left(f.size() - 1) << int(TCutResult::Incomplete) << "";
    QTest::newRow("no start flag") << QByteArray("\x01\x02\x03") << int(TCutResult::Incomplete) << "";
}

void TestLocalCom::chunkFrames()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, result);
    QFETCH(QString, frame);
    QString got;
    QCOMPARE(int(TLocalCom::CutChunkFrame(chunk, got)), result);
    QCOMPARE(got, frame);

    // Only complete frames reach the handler.
    identify();
    port->receive(chunk);
    QCOMPARE(answers.size(), result == int(TCutResult::Complete) ? 1 : 0);
}

void TestLocalCom::hangUpRestartsIdentification()
{
    identify();
    port->hangUp();
    QCOMPARE(events, QStringList{"equipment 00 "});
    QCOMPARE(OperateEquipmentType, QStringLiteral("00"));
    QCOMPARE(OperateEquipmentCode, QString());
    QVERIFY(link->CheckGetEquipmentProperty);
    QVERIFY(link->timGetProperty->isActive());

    link->CloseCom();
    QVERIFY(!link->timGetProperty->isActive());
    QVERIFY(!port->isOpen());
}

LINKS_TEST(TestLocalCom)
#include "tst_LocalCom.moc"
