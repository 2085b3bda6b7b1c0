// The receive path of a booster frame: unescape, split into fields, check, resolve the object
// list against the shipped catalog.
//
// Invariants beyond "no crash":
// - every resolved object is a whole object of the list, at an object boundary, in list order,
//   its length text saying its size and its code made of its code bytes;
// - escaping a true frame and receiving it again gives the frame back, with no flag byte
//   inside the escaped form;
// - the frame resealed with the checksum of its own body passes the checksum check.
//
// Input: the first byte picks the equipment type (its hex text) and, by its low bit, whether
// the rest is the received text itself or bytes to be written as hex first.

#include "FrameCodec.h"
#include "FrameModel.h"
#include "FuzzSupport.h"
#include "HexDigit.h"
#include "PublicU.h"

namespace
{

bool isHexText(const QString &s)
{
    for (QChar c : s)
        if (hexDigit(c) < 0)
            return false;
    return true;
}

void checkObjects(const QString &objects, const CommPackList &items)
{
    qsizetype pos = 0;
    for (const auto &item : items) {
        const QString v = item.Value();
        FUZZ_REQUIRE(v.size() >= 6, v);
        qsizetype at = objects.indexOf(v, pos);
        while (at >= 0 && at % 2)
            at = objects.indexOf(v, at + 1);
        FUZZ_REQUIRE(at >= 0 && at % 2 == 0, objects + QStringLiteral(" / ") + v);
        bool ok = false;
        FUZZ_REQUIRE(v.size() == 2 * item.Len().toInt(&ok) && ok, v + QStringLiteral(" len ") + item.Len());
        FUZZ_REQUIRE(
            item.ParamCode().compare(QStringLiteral("0") + v[5] + v.mid(2, 2), Qt::CaseInsensitive) == 0,
            v + QStringLiteral(" code ") + item.ParamCode());
        FUZZ_REQUIRE(!item.Name().isEmpty(), v);
        pos = at + v.size();
    }
}

void checkEscapeRoundTrip(const QString &frame)
{
    if (frame.size() < 4 || frame.size() % 2 || !isHexText(frame) || !frame.startsWith(QLatin1String("7E")) ||
        !frame.endsWith(QLatin1String("7E")))
        return;
    const QByteArray escaped = SendTransFormatBytes(frame);
    FUZZ_REQUIRE(escaped.indexOf('\x7E', 1) == escaped.size() - 1, BytesToHex(escaped));
    FUZZ_REQUIRE(ReceiveTransFormat(BytesToHex(escaped)) == frame,
                 frame + QStringLiteral(" / ") + BytesToHex(escaped));
}

void checkReseal(const QString &frame)
{
    const qsizetype n = frame.size() / 2;
    if (n < 17 || !isHexText(frame.left(2 * n)))
        return;
    const QString body = frame.mid(2, 2 * (n - 4));
    const QString crc = GetCRC16(body);
    const QString sealed = QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
    const FrameChecks checks = CheckFrame(fuzzCatalog(), ResolveOnePackRecord(fuzzCatalog(), sealed));
    FUZZ_REQUIRE(checks.crcOk, sealed);
    checkEscapeRoundTrip(sealed);
}

} // namespace

const bool fuzzLoadsCatalog = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString type = QString::asprintf("%02X", data[0]);
    const QString received =
        (data[0] & 1) ? fuzzText(data + 1, size - 1) : BytesToHex(data + 1, qsizetype(size - 1));
    const QString frame = ReceiveTransFormat(received);
    const TOnePackRecord rec = ResolveOnePackRecord(fuzzCatalog(), frame);
    CheckFrame(fuzzCatalog(), rec);
    checkObjects(rec.ObjStr, ResolveCommPack(fuzzCatalog(), rec.ObjStr, type));
    // The object list alone too: the answers of the serial link arrive without a frame.
    const QString objects = frame.mid(2);
    checkObjects(objects, ResolveCommPack(fuzzCatalog(), objects, type));
    checkEscapeRoundTrip(frame);
    checkReseal(frame);
    return 0;
}
