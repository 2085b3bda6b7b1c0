/*
 * Keeps one simulated booster's parameters as hex text and speaks the frame protocol for it. The
 * constructor derives a starting value for each catalog parameter that applies to the type, from
 * the code's hash and a seed, and the working values begin as a copy of these defaults. Incoming
 * frames go through answer(), which checks address, CRC and command, then hands each object to
 * answerObject() to read or change the working values. Answers, relayed commands and reports are
 * all built by compose(), which takes the station and equipment numbers from those same values, so
 * a change to them shows in the next frame built.
 */
#include "VirtualBooster.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "ParamType.h"
#include "ValueConvert.h"

#include <QRegularExpression>

namespace
{

// Small deterministic generator, so a booster's values do not depend on creation order.
struct Rng {
    quint64 s;
    // A zero state would stay zero through every shift and xor, so a zero seed is replaced by a
    // fixed non-zero one.
    explicit Rng(quint64 seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // One xorshift step on the 64-bit state; the result is its bits 16 to 47.
    quint32 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return quint32(s >> 16);
    }
    // Both ends are included: range(1, 3) gives 1, 2 or 3. lo must not exceed hi; with hi one
    // below lo the divisor would be zero.
    int range(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }
    // Takes 24 bits over 2^24, so the result can be 0 but stays below 1. A comparison "unit() <
    // 1.0" therefore holds every time.
    double unit() { return (next() & 0xFFFFFF) / double(0x1000000); }
};

// Only the low byte counts, so callers may pass wider numbers: 20 gives "14" and 0x1234 gives
// "34".
QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The digits at the end of a name, trailing blanks allowed: a name ending in "12" gives 12. A name
// without them counts as number 1.
int trailingNumber(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("(\\d+)\\s*$"));
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 1;
}

// Centre frequencies of the channelised boosters: one even step per band from a start chosen by
// seed and code, inside the band's range rule. The step is wider than the widest channel
// spacing the frequency page asks for (0.15 MHz), so a Set of unchanged channels passes
// whatever bandwidth the operator picks.
class ChannelPlan
{
public:
    // The xor gives this generator a different stream from the Rng that buildDefaults() seeds with
    // the same number. One draw per band fixes all its channels, so their frequencies do not
    // depend on the order in which parameters are visited.
    explicit ChannelPlan(quint64 seed)
    {
        Rng rng(seed ^ 0xC3A5C85C97CB3127ull);
        m_start[0] = k700.lowHz + rng.range(0, k700.startSlots) * kGridHz;
        m_start[1] = k800.lowHz + rng.range(0, k800.startSlots) * kGridHz;
    }

    // Display text in MHz of channel 1.. of the band, exact to the hertz.
    QString frequency(bool band700, int channel) const
    {
        // Channel numbers below 1 count as 1, and those past the band's end wrap round: channel 34
        // of the 700 band gets the frequency of channel 1.
        const Band &band = band700 ? k700 : k800;
        const qint64 hz =
            m_start[band700 ? 0 : 1] + qint64((qMax(1, channel) - 1) % band.channels) * band.stepHz;
        // Integer arithmetic keeps the text exact, and the padding keeps the zeros after the
        // point: 769012500 Hz becomes "769.012500", not "769.12500".
        return QStringLiteral("%1.%2").arg(hz / 1000000).arg(hz % 1000000, 6, 10, QLatin1Char('0'));
    }

private:
    struct Band {
        qint64 lowHz;
        int channels;
        qint64 stepHz;
        int startSlots; // starts on the grid that keep the last channel inside the rule
    };
    // Both band starts and both steps are multiples of this grid (175000 is 14 times 12500, 300000
    // is 24 times), so each channel lies on it, not just the first.
    static constexpr qint64 kGridHz = 12500;
    // 769..775 MHz: 32 channels and channel 33; 851..861 MHz: 32 channels.
    static constexpr Band k700{769000000, 33, 175000, 32};
    // The slot counts use up the band exactly. Here 851 MHz + 56 * 12.5 kHz + 31 * 300 kHz = 861
    // MHz; for k700, 769 MHz + 32 * 12.5 kHz + 32 * 175 kHz = 775 MHz. A larger count, step or
    // channel number needs the others recalculated.
    static constexpr Band k800{851000000, 32, 300000, 56};
    // Start in hertz: index 0 for the 700 band, 1 for the 800 band.
    qint64 m_start[2];
};

// Plausible display text of a parameter that is not part of the booster's identity, or a raw
// value marked with a leading "#".
QString plausibleText(const QString &code, const ParamTypeInfo &ptype, const QString &name, Rng &rng,
                      const ChannelPlan &channels)
{
    // A type with a normal state starts in it, whatever the parameter is called; the name rules
    // below serve the other types.
    if (const ParamTypeState *state = ptype.normalState())
        return staticText(state->typed);
    const bool uplink = name.contains(QLatin1String("Uplink"));
    switch (ptype.type) {
    case ParamType::Int8:
        // The order of these name tests matters: "Gain Bais" also contains "Gain" and would
        // otherwise get a gain of 55 to 70.
        if (name.contains(QLatin1String("Gain Bais")) || name.contains(QLatin1String("Power Offset")) ||
            name.contains(QLatin1String("AGC")))
            return QStringLiteral("0");
        if (name.contains(QLatin1String("Gain")))
            return QString::number(uplink ? rng.range(55, 65) : rng.range(60, 70));
        if (name.contains(QLatin1String("Output Power")))
            return QString::number(rng.range(10, 20));
        if (name.contains(QLatin1String("Outside Signal Strength")))
            return QString::number(rng.range(-75, -45));
        if (name.contains(QLatin1String(" ATT ")))
            return QString::number(rng.range(0, 10));
        if (name.contains(QLatin1String(" Pin ")))
            return QString::number(rng.range(-60, -40));
        if (name.contains(QLatin1String("Sleep Threshold")))
            return QString::number(uplink ? -90 : -85);
        return QStringLiteral("0");
    case ParamType::UInt8:
        if (name.contains(QLatin1String("Offset")) || name.contains(QLatin1String("Bais")) ||
            name.contains(QLatin1String("Oscillation AGC")))
            return QStringLiteral("0");
        if (name.contains(QLatin1String("Automatic Gain Control")))
            return QString::number(rng.range(0, 6));
        if (name.contains(QLatin1String("Attenuation")))
            return QString::number(rng.range(0, 12));
        if (code == QLatin1String("0170"))
            return QStringLiteral("1");
        return QStringLiteral("0");
    case ParamType::UInt16:
    case ParamType::ShiftChannel:
        // Uplink is fixed at 0.5; the other direction is drawn from 2.0 to 3.0 in steps of 0.1.
        if (name.contains(QLatin1String("Operation Power")))
            return QString::number(uplink ? 0.5 : 2.0 + rng.range(0, 10) / 10.0, 'f', 1);
        if (name.contains(QLatin1String("Sum Power")))
            return QStringLiteral("5.0");
        if (name.contains(QLatin1String("Power Bais")))
            return QString::number(rng.range(1400, 1800));
        if (name.contains(QLatin1String("Vol Bais")))
            return QStringLiteral("#0000"); // its unit has no factor: raw zero
        return QStringLiteral("0");
    case ParamType::UInt32:
        // Any name that does not start with "700MHz" is placed in the 800 band.
        if (name.contains(QLatin1String("Center Frequency")))
            return channels.frequency(name.startsWith(QLatin1String("700MHz")), trailingNumber(name));
        return QStringLiteral("0");
    case ParamType::Enumeration:
        if (code == QLatin1String("0138"))
            return QStringLiteral("#01"); // Static IP
        if (code == QLatin1String("0404"))
            return QStringLiteral("#03"); // Auto
        if (code.endsWith(QLatin1String("F0")))
            return QStringLiteral("#01"); // 25K
        return QStringLiteral("#00");
    default:
        // Empty text makes buildDefaults() store zeros over the whole length.
        return QString();
    }
}

// Status parameters that the simulation may put in alarm: the alert and sleep lamps, and 0308.
bool isLamp(const QString &code, const ParamTypeInfo &ptype)
{
    return ptype.type == ParamType::NormalAlert || ptype.type == ParamType::ActiveSleepOff ||
           code == QLatin1String("0308");
}

const ParamTypeInfo &typeOf(const TParameterRecord &rec)
{
    return paramTypeInfo(rec.ParamType.toInt(nullptr, 16));
}

} // namespace

quint64 StableHash(const QString &text)
{
    // The hash runs over UTF-8 bytes, and quint8 stops bytes above 0x7F from being sign-extended.
    // Addresses, station number and drawn values all follow from this result, so a change here
    // gives every booster a new identity.
    quint64 h = 0xCBF29CE484222325ull; // FNV-1a
    for (char c : text.toUtf8()) {
        h ^= quint8(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

VirtualBooster::VirtualBooster(const Catalog &catalog, const QString &code, int type, quint64 seed,
                               double alarmFraction, const BoosterNetwork &network)
    : m_catalog(catalog), m_code(code), m_type(type)
{
    // Must run before the copy below. Alarms raised here become part of the defaults, so
    // restoreDefaults() brings them back too.
    buildDefaults(seed, alarmFraction, network);
    m_values = m_defaults;
}

QString VirtualBooster::typeHex() const
{
    return hex2(m_type);
}

void VirtualBooster::buildDefaults(quint64 seed, double alarmFraction, const BoosterNetwork &network)
{
    // Host, subnet, station number, port and MAC use the hash of the code alone; the seed affects
    // only the drawn values and alarms.
    const quint64 h = StableHash(m_code);
    Rng rng(seed ^ h);
    // A generator of its own: the draws from rng follow the catalog's hash order.
    const ChannelPlan channels(seed ^ h);
    const QString typeHex = hex2(m_type);
    // Gives 2 to 251, which leaves .1 free for the address stored under 0136 in the same subnet.
    const int host = int(h % 250) + 2;
    const int subnet = int((h >> 8) % 250) + 1;
    // The fixed top digit makes the station number eight hex digits long every time, from 10000000
    // to 1FFFFFFF.
    const quint32 station = 0x10000000u | quint32((h >> 16) & 0x0FFFFFFFu);
    QString mac = QStringLiteral("12");
    for (int i = 0; i < 5; ++i)
        mac += QLatin1Char('-') + hex2(int(h >> (8 * i)));

    // The booster's own identity and network settings, by code.
    QHash<QString, QString> identity = {
        {QStringLiteral("0002"), QStringLiteral("7")},
        {QStringLiteral("0003"), QString::number(m_type)},
        {QStringLiteral("0005"), QStringLiteral("MSN") + m_code.right(17)},
        {QStringLiteral("000A"), QStringLiteral("NV-FW 3.2.%1").arg(m_type)},
        {QStringLiteral("0022"), m_code},
        {QStringLiteral("0030"), QStringLiteral("BST 1.%1.0").arg(m_type)},
        {QStringLiteral("0101"), QString::number(station, 16).toUpper()},
        {QStringLiteral("0102"), QStringLiteral("1")},
        {QStringLiteral("0130"), network.serverIp},
        {QStringLiteral("0131"), QString::number(network.serverPort)},
        {QStringLiteral("0133"), QStringLiteral("10.20.%1.%2").arg(subnet).arg(host)},
        {QStringLiteral("0134"), QString::number(5000 + int(h % 1000))},
        {QStringLiteral("0135"), QStringLiteral("255.255.255.0")},
        {QStringLiteral("0136"), QStringLiteral("10.20.%1.1").arg(subnet)},
        {QStringLiteral("0137"), mac},
        {QStringLiteral("013A"), network.domainName},
    };
    if (m_type == 20)
        identity.insert(QStringLiteral("031F"), QStringLiteral("#00")); // ClassA

    QStringList alarmCandidates;
    for (auto it = m_catalog.lstParamProperty.constBegin(); it != m_catalog.lstParamProperty.constEnd();
         ++it) {
        const QString &code = it.key();
        const TParameterRecord &rec = it.value();
        // An empty name means the parameter does not belong to this type. Skipping it keeps its
        // code out of the values, which is how answerObject() later knows to refuse it.
        const QString name = ParamNameForType(rec.ParamName, typeHex);
        if (name.isEmpty())
            continue;
        bool ok = false;
        const int ptype = rec.ParamType.toInt(&ok, 16);
        // The catalog length counts the whole object: one length byte, two code bytes and the
        // data. "04" therefore leaves one data byte.
        const int len = rec.Len.toInt(nullptr, 16) - 3;
        if (!ok || len < 0)
            continue;
        const ParamTypeInfo &info = paramTypeInfo(ptype);
        // Identity values win over plausible ones and take no draw from rng.
        QString text =
            identity.contains(code) ? identity.value(code) : plausibleText(code, info, name, rng, channels);
        QString valueHex;
        // A text that cannot be converted is no reason to fail: the parameter stays in the booster
        // with an all-zero value.
        try {
            if (text.startsWith(QLatin1Char('#')))
                valueHex = text.mid(1);
            else if (!text.isEmpty())
                valueHex = FromNormalToASC(m_catalog, code, text, ptype, rec.ParamUnit, len);
        } catch (const EConvertError &) {
            valueHex.clear();
        }
        // Exactly the catalog length, whatever the conversion gave.
        valueHex = valueHex.left(2 * len).leftJustified(2 * len, QLatin1Char('0'));
        // Padding goes on the right, so a two-byte parameter given as "#01" is stored as "0100",
        // which reads as 1 with the low byte first.
        m_defaults.insert(code, valueHex);
        if (isLamp(code, info))
            alarmCandidates << code;
    }

    // The codes stand before the first semicolon, separated by colons. Those this booster has no
    // value for are dropped, so report() has a value for each code it sends.
    const QString list = m_catalog.lstTypeParameterString.value(typeHex).section(QLatin1Char(';'), 0, 0);
    for (const QString &code : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (m_defaults.contains(code))
            m_statusCodes << code;

    alarmCandidates.sort(); // hash order differs between runs
    // A parameter takes the same number of draws wherever the loop meets it, so rng is in the same
    // state here on every run with the same catalog, code, type and seed. With the sorted list,
    // the same alarms come up again. A fraction of 0 gives none, 1 gives at least one.
    if (!alarmCandidates.isEmpty() && rng.unit() < alarmFraction) {
        // One to three picks, and the same lamp can be picked twice, so fewer lamps than picks may
        // end up in alarm.
        const int alarms = rng.range(1, qMin(3, int(alarmCandidates.size())));
        for (int i = 0; i < alarms; ++i)
            m_defaults[alarmCandidates.at(int(rng.next() % quint32(alarmCandidates.size())))] =
                QStringLiteral("01");
    }
}

QString VirtualBooster::ip() const
{
    const QByteArray b = HexToBytes(m_values.value(QStringLiteral("0133")));
    QStringList parts;
    for (char c : b)
        parts << QString::number(quint8(c));
    return parts.join(QLatin1Char('.'));
}

quint16 VirtualBooster::port() const
{
    // Stored low byte first; a missing or shorter value gives port 0.
    const QByteArray b = HexToBytes(m_values.value(QStringLiteral("0134")));
    return b.size() < 2 ? 0 : quint16(quint8(b[0]) | (quint8(b[1]) << 8));
}

QByteArray VirtualBooster::siteField() const
{
    QByteArray b = HexToBytes(m_values.value(QStringLiteral("0101")));
    // Cuts or pads to four bytes, because compose() and siteNumber() rely on fixed positions.
    b.resize(4, '\0');
    return b;
}

QString VirtualBooster::siteNumber() const
{
    const QByteArray b = siteField();
    // The low byte comes first: bytes 78 56 34 12 give "12345678". The last byte is widened to
    // unsigned before its shift, since an int could overflow into the sign bit.
    const quint32 v =
        quint8(b[0]) | (quint8(b[1]) << 8) | (quint8(b[2]) << 16) | (quint32(quint8(b[3])) << 24);
    return QString::number(v, 16).toUpper();
}

uint8_t VirtualBooster::equipmentNumber() const
{
    const QByteArray b = HexToBytes(m_values.value(QStringLiteral("0102")));
    return b.isEmpty() ? 0 : uint8_t(b[0]);
}

int VirtualBooster::alarmCount() const
{
    int n = 0;
    // Counts afresh over all values held, so lamps outside the status list are included.
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (isLamp(it.key(), typeOf(m_catalog.lstParamProperty.value(it.key()))) &&
            it.value() != QLatin1String("00"))
            ++n;
    }
    return n;
}

uint16_t VirtualBooster::nextSerial()
{
    const uint16_t s = m_serial;
    // Wraps from 0x7FFF to 0, which keeps answer serials apart from report serials, which start at
    // 0x8000.
    m_serial = uint16_t((m_serial + 1) & 0x7FFF);
    return s;
}

QString VirtualBooster::compose(uint8_t agreement, uint8_t bearer, uint16_t serial, uint8_t npFlag,
                                uint8_t command, uint8_t response, const QByteArray &objects) const
{
    // The 13 bytes ahead of the objects are agreement, bearer, station (4), equipment number,
    // serial (2, low byte first), flag, a fixed 01, command and response. answer() reads the same
    // positions shifted by one for the leading 7E, so both must change together.
    QByteArray inner;
    inner.reserve(13 + objects.size());
    inner.append(char(agreement)).append(char(bearer)).append(siteField());
    inner.append(char(equipmentNumber()));
    inner.append(char(serial & 0xFF)).append(char(serial >> 8));
    inner.append(char(npFlag)).append(char(0x01)).append(char(command)).append(char(response));
    inner.append(objects);
    // The CRC covers everything between the two 7E marks except itself and is sent low byte first.
    const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(inner.constData()), inner.size());
    QByteArray frame;
    frame.reserve(inner.size() + 4);
    frame.append(char(0x7E)).append(inner).append(char(crc & 0xFF)).append(char(crc >> 8)).append(char(0x7E));
    return BytesToHex(frame);
}

QString VirtualBooster::commandFrame(const QString &command, const QString &objects, uint16_t serial) const
{
    // Carries the booster's current station and equipment numbers and flag 0x80, so its own
    // answer() accepts the address.
    return compose(0x01, 0x01, serial, 0x80, uint8_t(command.toUInt(nullptr, 16)), 0xFF, HexToBytes(objects));
}

QByteArray VirtualBooster::answerObject(uint8_t command, uint16_t rawCode, const QByteArray &object)
{
    // The top four bits of the code field hold the error digit in answers, so they are masked off
    // before the lookup.
    const uint16_t codeValue = rawCode & 0x0FFF;
    const QString code = QStringLiteral("%1").arg(codeValue, 4, 16, QLatin1Char('0')).toUpper();
    // Returns the object as received with the digit in the top half of the code's high byte: code
    // 0542 travels as 42 05, and error 2 turns it into 42 25. The object must have at least three
    // bytes, which answer() checks.
    auto withError = [&](int digit) {
        QByteArray out = object;
        out[2] = char((quint8(out[2]) & 0x0F) | (digit << 4));
        return out;
    };
    // Reboot and restore are commands, not stored values.
    if (command == 0x03 && (code == QLatin1String("0180") || code == QLatin1String("0181"))) {
        if (object.size() != 4)
            return withError(4);
        if (code == QLatin1String("0181") && quint8(object[3]) == 0x01)
            restoreDefaults();
        return object;
    }
    if (!m_values.contains(code))
        return withError(1); // not a parameter of this type
    const TParameterRecord rec = m_catalog.lstParamProperty.value(code);
    const int len = rec.Len.toInt(nullptr, 16);
    // Holds for queries as well: a query must carry data bytes up to the full catalog length,
    // though their content is ignored.
    if (object.size() != len)
        return withError(4);
    if (command == 0x02) {
        QByteArray out = object.left(3);
        // Zero means the code is not an antenna band; the real levels are all negative.
        const int level = antennaLevel(code, m_antennaPosition);
        if (level != 0) {
            m_antennaQueried = true;
            try {
                out.append(HexToBytes(FromNormalToASC(m_catalog, code, QString::number(level),
                                                      int(ParamType::Int8), rec.ParamUnit, len - 3)));
                return out;
            } catch (const EConvertError &) {
                // If the level cannot be converted, the stored value is sent instead.
                out = object.left(3);
            }
        }
        out.append(HexToBytes(m_values.value(code)));
        return out;
    }
    if (rec.CanSet != QLatin1String("01"))
        return withError(3); // read-only
    const QString valueHex = BytesToHex(object.mid(3));
    const int ptype = rec.ParamType.toInt(nullptr, 16);
    const ParamTypeInfo &info = paramTypeInfo(ptype);
    bool valid = true;
    try {
        // The conversion is run as a check: a value it cannot turn into text throws and is refused
        // below. Its alert result is not used.
        uint8_t alert = 0;
        const QString display =
            FromAscToNormal(m_catalog, code, valueHex, ptype, alert, rec.ParamUnit).trimmed();
        // With two states, "00" and "01" pass and "02" does not. The size is tested first so that
        // the digits can be indexed.
        if (info.stateCount > 0) // one byte naming one of its states, nothing else
            valid = valueHex.size() == 2 && valueHex[0] == u'0' && valueHex[1] >= u'0' &&
                    valueHex[1].unicode() < u'0' + info.stateCount;
        else if (info.type == ParamType::Enumeration && m_catalog.lstCodeNameParam.contains(code))
            valid = !m_catalog.CodeToParamName(code, int(valueHex.toUInt(nullptr, 16))).isEmpty();
        QString hint;
        // A true result means the value breaks the parameter's rule; the hint text is not passed
        // on, only error digit 2.
        if (valid && AnalysisParameterHint(m_catalog.lstParameterHint1, code, m_type, hint, display))
            valid = false;
    } catch (const EConvertError &) {
        valid = false;
    }
    if (!valid)
        return withError(2); // outside the allowed values: not applied
    m_values.insert(code, valueHex);
    return object;
}

QString VirtualBooster::answer(const QString &trueFrame)
{
    QByteArray b;
    try {
        b = HexToBytes(trueFrame);
    } catch (const EConvertError &) {
        return QString();
    }
    const qsizetype n = b.size();
    // 17 bytes is a frame without objects: 13 header bytes, two CRC bytes and two marks. Flag 0x80
    // marks a command; answers carry 0x00, so a booster does not reply to another's answer.
    if (n < 17 || quint8(b[0]) != 0x7E || quint8(b[n - 1]) != 0x7E || quint8(b[10]) != 0x80)
        return QString();
    const QByteArray site = b.mid(3, 4);
    // These station bytes address any booster, as 0xFF does for the equipment number. The answer
    // still carries the booster's own numbers.
    const bool anySite = site == QByteArray::fromHex("78563412");
    if ((!anySite && site != siteField()) || (quint8(b[7]) != 0xFF && quint8(b[7]) != equipmentNumber()))
        return QString();
    const uint8_t agreement = uint8_t(b[1]);
    const uint8_t bearer = uint8_t(b[2]);
    const uint8_t command = uint8_t(b[12]);
    // Starts after the first mark and leaves out both marks and the CRC: 13 bytes for a 17-byte
    // frame.
    const uint16_t crc = Crc16(reinterpret_cast<const uint8_t *>(b.constData()) + 1, n - 4);
    if (crc != uint16_t(quint8(b[n - 3]) | (quint8(b[n - 2]) << 8)))
        return compose(agreement, bearer, nextSerial(), 0x00, command, 0x04, {}); // CRC wrong
    if (command != 0x02 && command != 0x03)
        return compose(agreement, bearer, nextSerial(), 0x00, command, 0x02, {}); // command wrong
    const QByteArray objects = b.mid(14, n - 17);
    // Cleared for each frame, so that only a query in this one moves the antenna.
    m_antennaQueried = false;
    QByteArray out;
    out.reserve(objects.size() + 16);
    for (qsizetype pos = 0; pos < objects.size();) {
        const int len = quint8(objects[pos]);
        // The length counts its own byte and the two code bytes. Without the minimum, a zero would
        // keep the loop in place for ever.
        if (len < 3 || pos + len > objects.size())
            return compose(agreement, bearer, nextSerial(), 0x00, command, 0x03, {}); // length wrong
        const uint16_t rawCode = uint16_t(quint8(objects[pos + 1]) | (quint8(objects[pos + 2]) << 8));
        out.append(answerObject(command, rawCode, objects.mid(pos, len)));
        pos += len;
    }
    // Moves once per frame, after all objects, so every band queried together is measured at the
    // same position.
    if (m_antennaQueried)
        ++m_antennaPosition;
    // Response 00 speaks for the frame as a whole; single objects may still carry error digits.
    return compose(agreement, bearer, nextSerial(), 0x00, command, 0x00, out);
}

int VirtualBooster::antennaLevel(const QString &code, int position)
{
    static const QStringList bands = {QStringLiteral("0542"), QStringLiteral("0552"), QStringLiteral("0562"),
                                      QStringLiteral("0572"), QStringLiteral("0582")};
    const int band = int(bands.indexOf(code));
    if (band < 0)
        return 0;
    // Five places in a round; the third is the best on every band.
    static const int place[5] = {-88, -79, -70, -84, -76};
    // Each later band is 2 dB weaker: code 0562 at position 2 gives -70 - 4 = -74. Results run
    // from -96 to -70, and position must not be negative.
    return place[position % 5] - 2 * band;
}

QString VirtualBooster::report(uint8_t reportType, QString *serialField)
{
    QByteArray objects;
    // The first object is built by hand: length 4, code 0141 low byte first, then the report type.
    objects.append(char(0x04)).append(char(0x41)).append(char(0x01)).append(char(reportType));
    for (const QString &code : m_statusCodes) {
        const QByteArray value = HexToBytes(m_values.value(code));
        const uint16_t c = uint16_t(code.toUInt(nullptr, 16));
        objects.append(char(value.size() + 3)).append(char(c & 0xFF)).append(char(c >> 8)).append(value);
    }
    const uint16_t serial = m_reportSerial;
    // Runs from 0x8000 to 0x8FFF and starts over, separately from the answer serials.
    m_reportSerial = uint16_t(m_reportSerial >= 0x8FFF ? 0x8000 : m_reportSerial + 1);
    if (serialField)
        *serialField = hex2(serial & 0xFF) + hex2(serial >> 8);
    return compose(0x01, 0x01, serial, 0x80, 0x01, 0xFF, objects);
}

void VirtualBooster::toggleRandomAlarm(quint32 random)
{
    // Only lamps from the status list are candidates, so the change shows up in the next report().
    QStringList lamps; // switches in the status list stay as they are
    for (const QString &code : std::as_const(m_statusCodes)) {
        if (isLamp(code, typeOf(m_catalog.lstParamProperty.value(code))))
            lamps << code;
    }
    if (lamps.isEmpty())
        return;
    // The caller supplies the random number, so equal numbers pick the same lamp. Only the working
    // value changes; restoreDefaults() undoes it.
    QString &v = m_values[lamps.at(int(random % quint32(lamps.size())))];
    // Any value other than "00" counts as alarm and goes back to normal.
    v = v == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00");
}
