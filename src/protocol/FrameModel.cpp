#include "FrameModel.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "ValueConvert.h"

namespace
{

// Raised inside the splitter when the frame cannot give the next field.
struct ShortFrame {
};

int pairValue(const QChar *d, qsizetype pos)
{
    const int hi = HexDigitValue(d[pos]);
    const int lo = HexDigitValue(d[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : (hi << 4) | lo;
}

const QString &smallNumber(int n)
{
    static const auto table = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return table[size_t(n)];
}

// The record of a code when the code names a parameter for the type, with that name.
const TParameterRecord *lookUp(const QString &code, const QString &typeKey, QString &name)
{
    const auto it = lstParamProperty.constFind(code);
    if (it == lstParamProperty.constEnd())
        return nullptr;
    name = ParamNameForType(it->ParamName, typeKey);
    return &*it;
}

int hexTypeCode(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid value type").arg(text));
    return v;
}

} // namespace

QString ParamNameForType(const QString &ParamName, const QString &EType)
{
    // EType may already carry its "*" (internal callers pass the search key).
    const qsizetype at = EType.endsWith(QLatin1Char('*')) ? ParamName.indexOf(EType)
                                                          : ParamName.indexOf(EType + QLatin1Char('*'));
    if (at < 0)
        return QString();
    const qsizetype colon = ParamName.indexOf(QLatin1Char(':'), at);
    if (colon < 0)
        return QString();
    const qsizetype end = ParamName.indexOf(QLatin1String(";&"), colon + 1);
    return end < 0 ? ParamName.mid(colon + 1) : ParamName.mid(colon + 1, end - colon - 1);
}

TOnePackRecord ResolveOnePackRecord(const QString &HexStr)
{
    TOnePackRecord r;
    if (!HexStr.startsWith(QLatin1String("7E")))
        return r;
    const qsizetype n = HexStr.size() / 2;
    const QChar *d = HexStr.constData();
    const auto need = [n](qsizetype bytes) {
        if (n < bytes)
            throw ShortFrame{};
    };
    const auto text = [&](qsizetype first, qsizetype count) { return HexStr.mid(first * 2, count * 2); };
    const auto number = [&](qsizetype at) {
        const int v = pairValue(d, at * 2);
        if (v < 0)
            throw ShortFrame{};
        return v;
    };
    try {
        r.StartFlag = text(0, 1);
        need(2);
        r.AgreementType = text(1, 1);
        need(3);
        r.ChildType = text(2, 1);
        need(6);
        r.NetDataStr = text(3, n - 6);
        need(7);
        r.SiteNum = HexDelLeft0(text(6, 1) + text(5, 1) + text(4, 1) + text(3, 1));
        need(8);
        r.EquipmentNum = uint8_t(number(7));
        need(10);
        r.SerialId = number(8) | (number(9) << 8);
        need(11);
        r.NPEachFlag = text(10, 1);
        need(12);
        r.ApplyFlag = text(11, 1);
        need(15);
        r.MapDataStr = text(12, n - 15);
        r.OperateFlag = text(12, 1);
        r.AttributeName = GetMapCommFlag(r.OperateFlag);
        r.ResponseFlag = text(13, 1);
        need(17);
        r.ObjStr = text(14, n - 17);
        r.CrcCheckHex = GetCRC16(text(1, n - 4));
        r.CheckCode[0] = uint8_t(number(n - 3));
        r.CheckCode[1] = uint8_t(number(n - 2));
        r.EndFlag = text(n - 1, 1);
    } catch (const ShortFrame &) {
    } catch (const EConvertError &) {
    }
    return r;
}

void SearchNameAndContent(const QString &EType, const QString &ParamCode, const QString &SourceContent,
                          uint8_t &AlertLevel, QString &DestContent, QString &ParameterName)
{
    DestContent = SourceContent;
    ParameterName.clear();
    const TParameterRecord *rec = lookUp(ParamCode, EType, ParameterName);
    if (!rec)
        return;
    DestContent =
        FromAscToNormal(ParamCode, SourceContent, hexTypeCode(rec->ParamType), AlertLevel, rec->ParamUnit);
}

TCommPackList ResolveCommPack(const QString &s, const QString &EquipmentType)
{
    TCommPackList list;
    const QString typeKey = EquipmentType + QLatin1Char('*');
    const QChar *d = s.constData();
    const qsizetype size = s.size();
    qsizetype pos = 0;
    try {
        while (pos < size) {
            if (size - pos < 2)
                break;
            const int len = pairValue(d, pos);
            if (len < 0)
                break;
            if (len < 3) {
                list.clear();
                break;
            }
            // A truncated last object would convert a short value: drop it.
            const qsizetype chars = qsizetype(len) * 2;
            if (size - pos < chars)
                break;

            const QChar errorDigit = d[pos + 4];
            const QChar codeChars[4] = {QLatin1Char('0'), d[pos + 5], d[pos + 2], d[pos + 3]};
            QString code(codeChars, 4);

            // Objects the catalog does not name for this type are left out unconverted.
            QString name;
            const TParameterRecord *rec = lookUp(code, typeKey, name);
            if (!rec || name.isEmpty()) {
                pos += chars;
                continue;
            }

            auto item = std::make_unique<TCommPackInfo>();
            item->Value = s.mid(pos, chars);
            item->Len = smallNumber(len);
            item->SourceContent = s.mid(pos + 6, chars - 6).trimmed();
            uint8_t alert = 0;
            item->DestContent = FromAscToNormal(code, item->SourceContent, hexTypeCode(rec->ParamType), alert,
                                                rec->ParamUnit);
            if (errorDigit != QLatin1Char('0')) {
                item->ErrorHint = GetCommError(QString(errorDigit));
                item->DestContent += QLatin1Char('!');
            }
            item->ParamCode = std::move(code);
            item->Name = std::move(name);
            item->AlertLevel = alert;
            list.push_back(std::move(item));
            pos += chars;
        }
    } catch (const EConvertError &) {
    }
    return list;
}

QString GetNpEachFlag(const QString &Key)
{
    if (Key == QLatin1String("00"))
        return QStringLiteral("Normal Execute Result");
    if (Key == QLatin1String("01"))
        return QStringLiteral("Unable Deal Command Request");
    if (Key == QLatin1String("80"))
        return QStringLiteral("Normal Command Request");
    return QString();
}

TFrameChecks CheckFrame(const TOnePackRecord &r)
{
    TFrameChecks c;
    c.isReport = r.OperateFlag == QLatin1String("01");
    const uint8_t received[2] = {r.CheckCode[1], r.CheckCode[0]};
    c.crcOk = !r.CrcCheckHex.isEmpty() && r.CrcCheckHex == BytesToHex(received, 2);
    c.serialOk = c.isReport ? (r.SerialId >= 0x8000 && r.SerialId <= 0x8FFF)
                            : (r.SerialId >= 0 && r.SerialId <= 0x7FFF);
    c.npFlagOk = r.NPEachFlag == QLatin1String(c.isReport ? "80" : "00");
    c.responseOk = r.ResponseFlag == QLatin1String(c.isReport ? "FF" : "00");
    c.responseName = GetResponseFlag(r.ResponseFlag);
    return c;
}
