/*
 * Plays a booster on a serial line through a pseudo-terminal. Bytes from the client reach the
 * master side, onReadable() cuts them into frames, and handleFrame() books a confirmation or has
 * the virtual booster answer. Answers and timed reports take the same way out: sendFrame() applies
 * the faults, queueOutput() collects the bytes and pumpOutput() writes them, at line speed if
 * asked. open() must succeed first, since output without a master descriptor is dropped. The set
 * of unconfirmed report numbers links sendReport() with the confirmations that come in later.
 */
#include "SerialBooster.h"

#include "FrameCodec.h"
#include "SimLog.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr int BytesPerSecond = 960; // 9600 baud, 8N1: ten bits a byte
constexpr qsizetype MaxInput = 64 * 1024;

QString hexOf(const QByteArray &bytes)
{
    return BytesToHex(bytes);
}
} // namespace

SerialBooster::SerialBooster(std::shared_ptr<VirtualBooster> booster, const SerialOptions &options,
                             QObject *parent)
    : QObject(parent), m_booster(std::move(booster)), m_options(options)
{
    m_outputTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_outputTimer, &QTimer::timeout, this, &SerialBooster::pumpOutput);
    connect(&m_reportTimer, &QTimer::timeout, this, &SerialBooster::sendReport);
}

SerialBooster::~SerialBooster()
{
    close();
}

bool SerialBooster::open(QString *error)
{
    // The text is built before close() runs, because the system calls there may change errno.
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail(QStringLiteral("grantpt/unlockpt"));
    const char *name = ptsname(m_master);
    if (!name)
        return fail(QStringLiteral("ptsname"));
    m_slaveName = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return fail(QStringLiteral("open ") + m_slaveName);
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return fail(QStringLiteral("tcgetattr"));
    // Raw mode keeps the terminal driver from echoing, translating line ends or acting on control
    // characters, which would spoil binary frames.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tio.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
        return fail(QStringLiteral("tcsetattr"));
    // appendAvailable() reads until nothing is left, so on a blocking descriptor its last read
    // would stop the event loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    const QFileInfo link(m_options.linkPath);
    // Tested before exists(), which follows links: a link to a terminal that is gone counts as not
    // existing, yet symlink() would fail on it.
    if (link.isSymLink()) {
        QFile::remove(m_options.linkPath); // a link left by an earlier run
    } else if (link.exists()) {
        errno = EEXIST;
        return fail(QStringLiteral("%1 exists and is not a symbolic link").arg(m_options.linkPath));
    }
    if (::symlink(name, QFile::encodeName(m_options.linkPath).constData()) != 0)
        return fail(QStringLiteral("symlink ") + m_options.linkPath);
    m_linked = true;

    m_readNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &SerialBooster::onReadable);
    if (m_options.reportIntervalMs > 0)
        m_reportTimer.start(m_options.reportIntervalMs);
    return true;
}

// Works after a half-finished open() and may run twice, because descriptors and link are checked
// before they go. Delayed pieces whose timers fire afterwards find m_master at -1 and are dropped
// in queueOutput().
void SerialBooster::close()
{
    m_reportTimer.stop();
    m_outputTimer.stop();
    // The notifier goes before its descriptor is closed; otherwise it would watch a number the
    // system may hand out again.
    m_readNotifier.reset();
    if (m_linked) {
        // Only our own link goes.
        if (QFileInfo(m_options.linkPath).symLinkTarget() == QFileInfo(m_slaveName).absoluteFilePath())
            QFile::remove(m_options.linkPath);
        m_linked = false;
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

void SerialBooster::appendAvailable(int fd, QByteArray &input)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break; // EAGAIN: all read
        input.append(buf, n);
    }
}

// For the bytes 01 7E 7E 41 42 7E 43 the first pass finds flags at 1 and 2 and drops what lies
// before the second; the next pass returns 7E 41 42 7E and leaves 43, which the following call
// discards. The closing flag goes with its frame, so the next frame needs an opening flag of its
// own.
QByteArray SerialBooster::takeFrame(QByteArray &input)
{
    for (;;) {
        const qsizetype start = input.indexOf(char(0x7E));
        if (start < 0) {
            input.clear();
            return {};
        }
        const qsizetype end = input.indexOf(char(0x7E), start + 1);
        if (end < 0) {
            input.remove(0, start);
            return {};
        }
        if (end == start + 1) {
            input.remove(0, end);
            continue;
        }
        const QByteArray frame = input.mid(start, end - start + 1);
        input.remove(0, end + 1);
        return frame;
    }
}

void SerialBooster::onReadable()
{
    appendAvailable(m_master, m_input);
    for (QByteArray frame = takeFrame(m_input); !frame.isEmpty(); frame = takeFrame(m_input))
        handleFrame(frame);
    // What is left is one unfinished frame at most.
    if (m_input.size() > MaxInput)
        m_input.clear();
}

void SerialBooster::handleFrame(const QByteArray &escaped)
{
    const QString received = hexOf(escaped);
    const QString frame = ReceiveTransFormat(received);
    // The offsets count hex digits, two to a byte: 16 to 19 are bytes 8 and 9, 20 is byte 10 and
    // 24 is byte 12. The minimum of 34 digits, 17 bytes, keeps these cuts inside the text.
    if (frame.size() < 34) {
        SimLog::line(QStringLiteral("serial: ignored short frame %1").arg(received));
        return;
    }
    const QString np = frame.mid(20, 2);
    const QString command = frame.mid(24, 2);
    // Confirmations are taken before the silent check, so a silent booster still books them.
    // remove() succeeds once per report; a repeated confirmation is logged as unknown.
    if (np == QLatin1String("00") && command == QLatin1String("01")) {
        const QString serial = frame.mid(16, 4);
        if (m_unconfirmed.remove(serial)) {
            ++m_confirmations;
            SimLog::line(QStringLiteral("serial: report %1 confirmed").arg(serial));
        } else {
            SimLog::line(QStringLiteral("serial: confirmation of unknown report %1").arg(serial));
        }
        return;
    }
    SimLog::line(QStringLiteral("serial -> %1").arg(received));
    if (m_options.silent) {
        SimLog::line(QStringLiteral("serial: silent, no answer"));
        return;
    }
    const QString answer = m_booster->answer(frame);
    if (answer.isEmpty()) {
        SimLog::line(QStringLiteral("serial: no answer (not a command for this booster)"));
        return;
    }
    sendFrame(answer);
}

void SerialBooster::sendFrame(const QString &trueFrame)
{
    QByteArray bytes = SendTransFormatBytes(trueFrame);
    SimLog::line(QStringLiteral("serial <- %1").arg(hexOf(bytes)));
    const FaultOptions &f = m_options.faults;
    if (f.garbage) {
        static const char junk[] = "abcdefghijklmnopqrstuvwxyz0123456789 \r\n\t#@&^%;~";
        QByteArray noise;
        const int n = int(m_random.bounded(1, 12));
        for (int i = 0; i < n; ++i)
            noise.append(junk[m_random.bounded(int(sizeof junk - 1))]);
        bytes.prepend(noise);
    }
    if (!f.split && f.delayMs <= 0) {
        queueOutput(bytes);
        return;
    }
    // A frame's pieces never mix with the pieces of the one before.
    if (!m_faultClock.isValid())
        m_faultClock.start();
    const qint64 now = m_faultClock.elapsed();
    // A 20-byte frame in 3 pieces has size 7, and 7, 7 and 6 bytes go out at 0, 150 and 300 ms.
    // m_faultsFreeAt becomes now + 301, so a frame sent 100 ms later starts after 201 ms, just
    // behind the last piece. Rounding the size up can give fewer pieces than drawn: 5 bytes in 4
    // make 2, 2 and 1.
    int at = int(qMax<qint64>(qMax(0, f.delayMs), m_faultsFreeAt - now));
    const int pieces = f.split ? int(qMin<qsizetype>(bytes.size(), m_random.bounded(2, 5))) : 1;
    const qsizetype size = (bytes.size() + pieces - 1) / pieces;
    for (qsizetype pos = 0; pos < bytes.size(); pos += size) {
        QTimer::singleShot(at, this, [this, piece = bytes.mid(pos, size)] { queueOutput(piece); });
        at += kSplitGapMs;
    }
    m_faultsFreeAt = now + at - kSplitGapMs + 1;
}

void SerialBooster::queueOutput(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    m_output.append(bytes);
    // The pace starts anew when the line was idle. With the old clock the idle time would count as
    // credit, and after one second some 960 bytes could leave at once.
    if (m_options.baudPacing && !m_outputTimer.isActive()) {
        m_paceClock.start();
        m_pacedBytes = 0;
    }
    pumpOutput();
}

void SerialBooster::pumpOutput()
{
    if (m_output.isEmpty() || m_master < 0) {
        m_outputTimer.stop();
        return;
    }
    qsizetype allowed = m_output.size();
    if (m_options.baudPacing) {
        // Total bytes that may have left since the pace began: 1 at 0 ms, so the first goes out at
        // once, and 10 at 10 ms (9 + 1). What m_pacedBytes has counted comes off.
        const qint64 due = m_paceClock.elapsed() * BytesPerSecond / 1000 + 1;
        allowed = qMin<qsizetype>(allowed, qMax<qint64>(0, due - m_pacedBytes));
    }
    if (allowed > 0) {
        const ssize_t n = ::write(m_master, m_output.constData(), size_t(allowed));
        if (n > 0) {
            m_output.remove(0, n);
            m_pacedBytes += n;
        }
    }
    if (m_output.isEmpty())
        m_outputTimer.stop();
    else if (!m_outputTimer.isActive())
        m_outputTimer.start(1); // paced, or the line's buffer is full
}

void SerialBooster::sendReport()
{
    int unread = 0;
    if (m_slave >= 0 && ioctl(m_slave, FIONREAD, &unread) == 0 && unread > 0) {
        // Nobody reads the line: drop what waits rather than pile up stale reports.
        tcflush(m_slave, TCIFLUSH);
        SimLog::line(QStringLiteral("serial: no reader, %1 bytes dropped, report skipped").arg(unread));
        return;
    }
    QString serial;
    // The seed comes from the two counts alone, so the same course of reports and confirmations
    // repeats the same seeds. Unsigned arithmetic wraps: 2 confirmations and 1 open report give
    // 1013904227.
    m_booster->toggleRandomAlarm(quint32(m_confirmations * 2654435761u + quint32(m_unconfirmed.size())));
    const QString frame = m_booster->report(0x01, &serial);
    m_unconfirmed.insert(serial);
    SimLog::line(QStringLiteral("serial: report %1 sent").arg(serial));
    sendFrame(frame);
}
