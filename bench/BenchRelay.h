#pragma once
// One relayed device answer as the server sends it (reply 01 of booster B200, type 03).

#include "FrameCodec.h"

#include <QString>

inline QString BenchRelayReply()
{
    const QString body = QStringLiteral("03017856341201010000010200") + QStringLiteral("0403000304020105");
    const QString crc = GetCRC16(body);
    const QString frame = QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
    return QStringLiteral("*01A100@10.0.0.1&5000^") + frame + QStringLiteral("#Lobby*");
}
