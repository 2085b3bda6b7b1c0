/*
 * Opens a pseudo-terminal master in raw, non-blocking mode and publishes the path of its other end
 * in name. If setup fails, name stays empty.
 */
#pragma once
// The device end of a pseudo-terminal for tests; the serial adapter opens the terminal end.

#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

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
        // Raw mode turns off echo and line-end translation, so binary bytes pass unchanged.
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK); // the test's event loop must run
        name = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        // Makes a second call, such as the destructor's, do nothing.
        master = -1;
    }
    bool write(const QByteArray &b) { return ::write(master, b.constData(), size_t(b.size())) == b.size(); }
    QByteArray read()
    {
        char buf[4096];
        // With nothing waiting, the non-blocking read returns -1, which becomes an empty array.
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }
    int master = -1;
    QString name;
};
