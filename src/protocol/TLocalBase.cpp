/*
 * Builds a command frame as hex text: a head with the address, a body, a CRC over both and a 7E at
 * each end. Apart from confirmations ("01"), a frame takes the next serial from the session's
 * counter, so composing one changes the session.
 */
#include "TLocalBase.h"

#include "FrameCodec.h"
#include "PublicU.h"

TLocalBase::TLocalBase(SessionState &session, QObject *parent) : QObject(parent), m_session(session) {}

TLocalBase::~TLocalBase() = default;

QString TLocalBase::CombinationDataPackage(const QString &OperateFlag, const QString &BodyDictate)
{
    const QString site = (QStringLiteral("00000000") + OperateSiteNumber).right(8);
    QString head;
    head.reserve(16);
    head += CommTypeFlag;
    head += CommChildTypeFlag;
    // The site number goes out low byte first: "12345678" becomes 78 56 34 12.
    for (int i = 3; i >= 0; --i)
        head += site.mid(i * 2, 2);
    head += OperateEquipmentNumber;

    QString body;
    if (OperateFlag != QLatin1String("01")) {
        // The reset comes before the increment, so 0x5FFF is followed by 1, not 0.
        if (m_session.HandPackFlagNumber >= 0x5FFF)
            m_session.HandPackFlagNumber = 0;
        ++m_session.HandPackFlagNumber;
        const uint8_t serial[2] = {uint8_t(m_session.HandPackFlagNumber & 0xFF),
                                   uint8_t(m_session.HandPackFlagNumber >> 8)};
        body.reserve(12 + BodyDictate.size());
        body += BytesToHex(serial, 2);
        body += QLatin1String("8001");
        body += OperateFlag;
        body += QLatin1String("FF");
        body += BodyDictate;
    } else {
        body = BodyDictate + QLatin1String("00010100");
    }

    const QString inside = head + body;
    const QString crc = GetCRC16(inside);
    QString frame;
    frame.reserve(inside.size() + 10);
    frame += QLatin1String("7E");
    frame += inside;
    frame += crc.mid(2, 2);
    frame += crc.left(2);
    frame += QLatin1String("7E");
    return frame;
}
