#include "PtyBooster.h"

#include "FrameCodec.h"
#include "SerialBooster.h"
#include "ShippedCatalog.h"
#include "TLocalCom.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyBooster::PtyBooster(const QString &code, int type, QObject *parent)
    : QObject(parent), m_catalog(ShippedCatalog()), m_code(code), m_type(type)
{
    m_gap.setSingleShot(true);
    m_gap.setInterval(kPieceGapMs);
    connect(&m_gap, &QTimer::timeout, this, &PtyBooster::pump);
}

PtyBooster::~PtyBooster()
{
    hangUp();
}

bool PtyBooster::open(const QString &linkPath, QString *error)
{
    // Opening again starts from a closed line with empty buffers; the counters and the virtual
    // booster carry on.
    hangUp();
    // The error text is built before hangUp(), whose close calls could overwrite errno.
    auto fail = [&](const char *what) {
        if (error)
            *error = QString::fromLatin1(what) + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno));
        hangUp();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("grantpt/unlockpt");
    const char *name = ptsname(m_master);
    if (!name)
        return fail("ptsname");
    // ptsname returns a buffer that a later call may overwrite, hence the copy.
    const QByteArray slaveName(name);
    m_slave = ::open(slaveName.constData(), O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return fail("open slave");
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return fail("tcgetattr");
    // Raw mode turns off echo and character translation; otherwise answers could come back as
    // input and control bytes in a frame would be altered.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
        return fail("tcsetattr");
    // Non-blocking, so a read or write on the master returns instead of stalling the event loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A link is recognised even when its target has gone, as after hangUp(). An ordinary file at
    // this path is left alone, and symlink() then fails.
    if (QFileInfo(linkPath).isSymLink())
        QFile::remove(linkPath);
    if (::symlink(slaveName.constData(), QFile::encodeName(linkPath).constData()) != 0)
        return fail("symlink");
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyBooster::onReadable);
    return true;
}

void PtyBooster::hangUp()
{
    m_gap.stop();
    m_output.clear();
    m_input.clear();
    // The notifier goes before the descriptors close, as it must not watch a closed one.
    m_notifier.reset();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

void PtyBooster::onReadable()
{
    SerialBooster::appendAvailable(m_master, m_input);
    // One notification can bring several frames, so cutting goes on until no frame comes out.
    for (QByteArray frame = SerialBooster::takeFrame(m_input); !frame.isEmpty();
         frame = SerialBooster::takeFrame(m_input))
        handleFrame(frame);
}

void PtyBooster::handleFrame(const QByteArray &escaped)
{
    const QString frame = ReceiveTransFormat(BytesToHex(escaped));
    if (frame == TLocalCom::IdentificationFrame) {
        emit identificationQueried(++m_identifications);
        if (m_identifications <= silentIdentifications)
            return;
    }
    if (silentCommands && frame != TLocalCom::IdentificationFrame)
        return;
    if (!m_booster)
        m_booster = std::make_unique<VirtualBooster>(m_catalog, m_code, m_type, 1, 0.25);
    const QString answer = m_booster->answer(frame);
    if (answer.isEmpty())
        return;
    write(answer);
    if (frame == TLocalCom::IdentificationFrame)
        ++m_identificationAnswers;
    else
        emit commandAnswered(++m_answered);
}

void PtyBooster::write(const QString &trueFrame)
{
    QByteArray bytes = SendTransFormatBytes(trueFrame);
    if (junk)
        bytes.prepend(QByteArrayLiteral("\x00\x13noise\r\n\x7E\x7E\x11\x22\x33"));
    const qsizetype n = qMax(1, pieces);
    // Rounded up, so there are never more than n pieces: 10 bytes in 3 pieces go as 4, 4 and 2,
    // while 5 bytes in 4 pieces need just three, 2, 2 and 1. Junk is counted in.
    const qsizetype size = (bytes.size() + n - 1) / n;
    for (qsizetype pos = 0; pos < bytes.size(); pos += size)
        m_output.push_back(bytes.mid(pos, size));
    // While the gap runs, its timeout calls pump(); writing now would join two pieces that must
    // arrive apart.
    if (!m_gap.isActive())
        pump();
}

void PtyBooster::pump()
{
    // Pieces go one per gap; whole frames at once.
    while (!m_output.empty() && m_master >= 0) {
        const QByteArray piece = m_output.front();
        m_output.pop_front();
        if (::write(m_master, piece.constData(), size_t(piece.size())) < 0)
            return;
        // One piece per call: the timer brings pump() back for the next, and is not started after
        // the last.
        if (pieces > 1) {
            if (!m_output.empty())
                m_gap.start();
            return;
        }
    }
}
