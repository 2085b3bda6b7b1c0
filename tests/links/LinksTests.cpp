/*
 * Builds checksummed frames as hex text, then their escaped form, and diverts one logging category
 * through a static handler that finds the live capture by a shared pointer.
 */
#include "LinksTests.h"

#include "FrameCodec.h"

QString MakeTrueFrame(const FrameFields &s)
{
    // Low byte first: serial 1 becomes 0100.
    const QString serial = QStringLiteral("%1%2")
                               .arg(s.serial & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((s.serial >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .toUpper();
    const QString body = s.protocol + QStringLiteral("01") + s.site + s.equipment + serial + s.np +
                         QStringLiteral("01") + s.cmd + s.response + s.objects;
    // The CRC covers the body without the 7E flags and is appended with its two bytes swapped.
    const QString crc = GetCRC16(body);
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

QString MakeWireFrame(const FrameFields &fields)
{
    return BytesToHex(SendTransFormatBytes(MakeTrueFrame(fields)));
}

namespace
{
CategoryMessages *capturing = nullptr;
}

CategoryMessages::CategoryMessages(const char *category) : m_category(category)
{
    // The handler has no object of its own, so only one capture may live at a time.
    Q_ASSERT(!capturing);
    capturing = this;
    m_previous = qInstallMessageHandler(handler);
}

CategoryMessages::~CategoryMessages()
{
    // The old handler returns before the pointer is cleared, since handler uses it unchecked.
    qInstallMessageHandler(m_previous);
    capturing = nullptr;
}

void CategoryMessages::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, capturing->m_category) == 0) {
        capturing->lines << (type == QtWarningMsg ? QStringLiteral("W:") : QString()) + message;
        return;
    }
    capturing->m_previous(type, context, message);
}
