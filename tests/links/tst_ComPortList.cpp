// The port list: system ports joined by setting "ExtraComPorts", and the names ports open by.
#include "ComPortList.h"
#include "LinksTests.h"

#include <QTest>
#include <algorithm>

class TestComPorts : public QObject
{
    Q_OBJECT
private slots:
    void extraPortsJoinSortedAndTrimmed();
    void systemName_data();
    void systemName();
};

void TestComPorts::extraPortsJoinSortedAndTrimmed()
{
    // The input mixes padded paths, both letter cases and an entry of blanks only, which must
    // vanish after trimming.
    const QStringList ports = GetComPortList({QStringLiteral(" /tmp/ttyB "), QStringLiteral("COM2"),
                                              QStringLiteral("com10"), QStringLiteral("/tmp/ttyA"),
                                              QStringLiteral("  ")});
    // Checks for membership instead of comparing the whole list, because the ports of the machine
    // running the test may be in it too.
    for (const char *name : {"/tmp/ttyA", "/tmp/ttyB", "COM2", "com10"})
        QVERIFY2(ports.contains(QLatin1String(name)), name);
    QVERIFY(!ports.contains(QString()));
    QVERIFY(std::is_sorted(ports.begin(), ports.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
    // The order is by characters, not by port number: '1' comes before '2', so com10 precedes COM2
    // although 10 is greater.
    QVERIFY(ports.indexOf(QLatin1String("com10")) < ports.indexOf(QLatin1String("COM2")));
}

void TestComPorts::systemName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("systemName");
#ifdef Q_OS_WIN
    QTest::newRow("low port as is") << "COM3"
                                    << "COM3";
    // Windows opens ports from COM10 upwards only through the device namespace, hence the prefix
    // that COM3 does without.
    QTest::newRow("high port through the device space") << "COM10"
                                                        << "//./COM10";
#else
    QTest::newRow("bare name under /dev") << "ttyUSB0"
                                          << "/dev/ttyUSB0";
    // A name that is already a path must not get a second /dev/ in front.
    QTest::newRow("path as is") << "/dev/pts/7"
                                << "/dev/pts/7";
#endif
}

void TestComPorts::systemName()
{
    QFETCH(QString, name);
    QFETCH(QString, systemName);
    QCOMPARE(SerialPortSystemName(name), systemName);
}

TALVEX_TEST_CLASS(TestComPorts)
#include "tst_ComPortList.moc"
