// The QSerialPort adapter on a pseudo-terminal: chunks of at most 2048 bytes in arrival order,
// delivery after line silence, writes, and hang-up when the other end goes away.
#include "LinksTests.h"
#include "QtSerialPort.h"

#include "Pty.h"

#include <QTest>

class TestQtSerialPort : public QObject
{
    Q_OBJECT
private slots:
    void chunksAndWrites();
    void hangUpWhenTheDeviceGoes();
};

void TestQtSerialPort::chunksAndWrites()
{
    Pty pty;
    if (pty.name.isEmpty())
        QSKIP("no pseudo-terminal available");
    QtSerialPort port;
    QList<QByteArray> chunks;
    QObject::connect(&port, &ISerialPort::received, [&](const QByteArray &c) { chunks << c; });
    QVERIFY(port.open(pty.name, 9600));
    QVERIFY(port.isOpen());

    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += char(i % 251);
    QVERIFY(pty.write(data));
    QTRY_COMPARE_WITH_TIMEOUT(chunks.join().size(), data.size(), 10000);
    QCOMPARE(chunks.join(), data);
    for (const QByteArray &c : chunks)
        QVERIFY(c.size() <= ISerialPort::kMaxChunk);
    QVERIFY(chunks.size() >= 3);

    QVERIFY(port.write(QByteArray("\x7E\x01\x7E", 3)));
    QByteArray back;
    QTRY_VERIFY_WITH_TIMEOUT((back += pty.read()).size() >= 3, 5000);
    QCOMPARE(back, QByteArray("\x7E\x01\x7E", 3));

    port.close();
    QVERIFY(!port.isOpen());
    QVERIFY(!port.write("x"));
}

void TestQtSerialPort::hangUpWhenTheDeviceGoes()
{
    Pty pty;
    if (pty.name.isEmpty())
        QSKIP("no pseudo-terminal available");
    QtSerialPort port;
    int hangups = 0;
    QObject::connect(&port, &ISerialPort::hangup, [&] { ++hangups; });
    QVERIFY(port.open(pty.name, 9600));
    pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(hangups, 1, 5000);
    QVERIFY(!port.isOpen()); // a dead line is closed, so it reports once
    QVERIFY(!port.open("/nonexistent/tty", 9600));
    QCOMPARE(hangups, 1);
}

TALVEX_TEST_CLASS(TestQtSerialPort)
#include "tst_QtSerialPort.moc"
