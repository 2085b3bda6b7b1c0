// The QSerialPort adapter on a pseudo-terminal: chunks of at most 2048 bytes in arrival order,
// delivery after line silence, writes, and hang-up when the other end goes away.
#include "LinksTests.h"
#include "QtSerialPort.h"

#include <QTest>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// The device end of a pseudo-terminal; the adapter opens the terminal end.
class Pty
{
public:
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK); // the test's event loop must run
        name = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    bool write(const QByteArray &b) { return ::write(master, b.constData(), size_t(b.size())) == b.size(); }
    QByteArray read()
    {
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
    int master = -1;
    QString name;
};
} // namespace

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
    port.onReceived = [&](const QByteArray &c) { chunks << c; };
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
    port.onHangup = [&] { ++hangups; };
    QVERIFY(port.open(pty.name, 9600));
    pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(hangups, 1, 5000);
    QVERIFY(!port.isOpen()); // a dead line is closed, so it reports once
    QVERIFY(!port.open("/nonexistent/tty", 9600));
    QCOMPARE(hangups, 1);
}

TALVEX_TEST_CLASS(TestQtSerialPort)
#include "tst_QtSerialPort.moc"
