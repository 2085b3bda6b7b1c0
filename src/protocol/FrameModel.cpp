#include "FrameModel.h"

#include "Catalog.h"
#include "FrameCodec.h"
#include "HexDigit.h"
#include "ParamType.h"
#include "ValueConvert.h"

#include <QMutex>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace
{

inline int pairValue(const QChar *d, qsizetype pos)
{
    return hexPair(d[pos], d[pos + 1]);
}

// The record of a code when the code names a parameter for the type, with that name.
const TParameterRecord *lookUp(const Catalog &catalog, const QString &code, const QString &type,
                               QString &name)
{
    const auto it = catalog.lstParamProperty.constFind(code);
    if (it == catalog.lstParamProperty.constEnd())
        return nullptr;
    name = ParamNameForType(it->ParamName, type);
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
    const qsizetype at = ParamName.indexOf(EType + QLatin1Char('*'));
    if (at < 0)
        return QString();
    const qsizetype colon = ParamName.indexOf(QLatin1Char(':'), at);
    if (colon < 0)
        return QString();
    const qsizetype end = ParamName.indexOf(QLatin1String(";&"), colon + 1);
    return end < 0 ? ParamName.mid(colon + 1) : ParamName.mid(colon + 1, end - colon - 1);
}

TOnePackRecord ResolveOnePackRecord(const Catalog &catalog, const QString &HexStr)
{
    TOnePackRecord r;
    if (!HexStr.startsWith(QLatin1String("7E")))
        return r;
    const qsizetype n = HexStr.size() / 2;
    const QChar *d = HexStr.constData();
    // The frame cannot give the next field: filling stops.
    const auto need = [n](qsizetype bytes) {
        if (n < bytes)
            throw EConvertError(QStringLiteral("frame shorter than %1 bytes").arg(bytes));
    };
    const auto text = [&](qsizetype first, qsizetype count) { return HexStr.mid(first * 2, count * 2); };
    const auto number = [&](qsizetype at) {
        const int v = pairValue(d, at * 2);
        if (v < 0)
            throw EConvertError(QStringLiteral("byte %1 of the frame is not hexadecimal").arg(at));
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
        r.AttributeName = catalog.GetMapCommFlag(r.OperateFlag);
        r.ResponseFlag = text(13, 1);
        need(17);
        r.ObjStr = text(14, n - 17);
        r.CrcCheckHex = GetCRC16(text(1, n - 4));
        r.CheckCode[0] = uint8_t(number(n - 3));
        r.CheckCode[1] = uint8_t(number(n - 2));
        r.EndFlag = text(n - 1, 1);
    } catch (const EConvertError &) {
    }
    return r;
}

void SearchNameAndContent(const Catalog &catalog, const QString &EType, const QString &ParamCode,
                          const QString &SourceContent, uint8_t &AlertLevel, QString &DestContent,
                          QString &ParameterName)
{
    DestContent = SourceContent;
    ParameterName.clear();
    const TParameterRecord *rec = lookUp(catalog, ParamCode, EType, ParameterName);
    if (!rec)
        return;
    DestContent = FromAscToNormal(catalog, ParamCode, SourceContent, hexTypeCode(rec->ParamType), AlertLevel,
                                  rec->ParamUnit);
}

namespace
{

// What resolving needs of one code for one equipment type, worked out once.
struct ResolveEntry {
    QString ParamCode; // shared with the catalog key
    QString Name;      // empty: the catalog does not name the code for this type
    int DataType = 0;
    QString TypeError; // the catalog type is not hexadecimal
    UnitScaling Scale;

    int lenNumber = -1; // the length byte lenText shows
    QString lenText;

    // Names of a one-byte enumeration, each looked up in the catalog once; empty for other types.
    std::vector<QString> enumNames;
    std::vector<bool> enumKnown;

    // The display text of a value at the end of out.
    void display(const Catalog &catalog, TextWriter &out, const QString &value, uint8_t &alert)
    {
        if (!enumNames.empty() && value.size() == 2) {
            const int hi = hexDigit(value[0]);
            const int lo = hexDigit(value[1]);
            if (hi >= 0 && lo >= 0) {
                const int n = (hi << 4) | lo;
                if (!enumKnown[size_t(n)]) {
                    enumNames[size_t(n)] = catalog.CodeToParamName(ParamCode, n);
                    enumKnown[size_t(n)] = true;
                }
                alert = uint8_t(n);
                out.append(enumNames[size_t(n)]);
                return;
            }
        }
        AppendDisplay(catalog, out, ParamCode, value, DataType, alert, Scale);
    }

    // The last object text resolved for the code and what it gave: polls mostly repeat values,
    // and a repeat copies the display text instead of converting again. Kept in place, for
    // texts short enough.
    static constexpr qsizetype kKept = 64;
    qsizetype lastValueSize = 0; // 0: nothing to repeat
    char16_t lastValue[kKept];
    qsizetype lastDestSize = 0;
    char16_t lastDest[kKept];
    bool lastHasHint = false;
    QString lastHint;
    uint8_t lastAlert = 0;

    bool repeats(QStringView object) const
    {
        if (lastValueSize != object.size())
            return false;
        // From the end: values differ in their last digits first, length and code never.
        const char16_t *text = object.utf16();
        for (qsizetype i = lastValueSize - 1; i >= 0; --i) {
            if (lastValue[i] != text[i])
                return false;
        }
        return true;
    }
    void keep(QStringView object, QStringView dest)
    {
        if (object.size() > kKept || dest.size() > kKept) {
            lastValueSize = 0;
            return;
        }
        copyChars(lastValue, object.utf16(), object.size());
        lastValueSize = object.size();
        copyChars(lastDest, dest.utf16(), dest.size());
        lastDestSize = dest.size();
    }
};

// One equipment type's entries, found by the 16-bit code through a direct index.
struct TypeEntries {
    std::vector<int32_t> index = std::vector<int32_t>(0x10000, -1);
    std::vector<ResolveEntry> entries;
};

// Entries stay valid while the catalog containers they were taken from are unchanged: the
// cache holds shared copies, so any change to a container detaches it from the copy, and the
// containers of another catalog are never shared with them.
struct ResolveCache {
    QHash<QString, TParameterRecord> params;
    QHash<QString, QString> factors;
    // What the remembered display texts and hints were made from.
    QHash<QString, QStringList> valueNames;
    QStringList equipmentTypes;
    QHash<QString, QString> commErrors;
    QHash<QString, std::shared_ptr<TypeEntries>> byType;

    bool madeFrom(const Catalog &c) const
    {
        return params.isSharedWith(c.lstParamProperty) && factors.isSharedWith(c.lstProportionalNameParam) &&
               valueNames.isSharedWith(c.lstCodeNameParam) &&
               equipmentTypes.isSharedWith(c.lstEquipmentType) && commErrors.isSharedWith(c.lstCommError);
    }
    void takeFrom(const Catalog &c)
    {
        params = c.lstParamProperty;
        factors = c.lstProportionalNameParam;
        valueNames = c.lstCodeNameParam;
        equipmentTypes = c.lstEquipmentType;
        commErrors = c.lstCommError;
        byType.clear();
    }

    TypeEntries &entriesFor(const QString &type)
    {
        if (byType.size() > 16 && !byType.contains(type))
            byType.clear();
        std::shared_ptr<TypeEntries> &slot = byType[type];
        if (!slot)
            slot = std::make_shared<TypeEntries>();
        return *slot;
    }
};

// A text over storage kept for the life of the program, one per distinct text: codes and names
// come from the catalog (a bounded set), and copies of such a text count no references, so the
// records of every answer hand them out for nothing.
QString lastingText(const QString &text)
{
    if (text.isEmpty())
        return text;
    static QMutex mutex;
    // Never destroyed: records may still hold these texts while statics go away at exit. The
    // blocks are listed by their start, so leak checkers see them as reachable.
    static auto &kept = *new QHash<QString, QString>;
    static auto &blocks = *new std::vector<std::unique_ptr<char16_t[]>>;
    const QMutexLocker lock(&mutex);
    QString &slot = kept[text];
    if (slot.isNull()) {
        // Room on both sides: vector code reading the text in 16-byte steps stays inside.
        constexpr qsizetype kPad = 8;
        blocks.emplace_back(new char16_t[size_t(text.size() + 2 * kPad)]());
        char16_t *chars = blocks.back().get() + kPad;
        std::copy_n(text.utf16(), text.size(), chars);
        slot = QString::fromRawData(reinterpret_cast<const QChar *>(chars), text.size());
    }
    return slot;
}

// The cache of catalog on this thread. A few catalogs are kept side by side (a test or a tool
// may hold more than one), the one used last in front.
ResolveCache &cacheFor(const Catalog &catalog)
{
    constexpr size_t kCatalogs = 4;
    thread_local std::array<ResolveCache, kCatalogs> caches;
    size_t i = 0;
    while (i < kCatalogs && !caches[i].madeFrom(catalog))
        ++i;
    if (i == kCatalogs) {
        i = kCatalogs - 1;
        caches[i].takeFrom(catalog);
    }
    std::rotate(caches.begin(), caches.begin() + qsizetype(i), caches.begin() + qsizetype(i) + 1);
    return caches.front();
}

ResolveEntry makeEntry(const Catalog &catalog, const QString &code, const QString &type)
{
    ResolveEntry e;
    const auto it = catalog.lstParamProperty.constFind(code);
    if (it == catalog.lstParamProperty.constEnd())
        return e;
    e.ParamCode = lastingText(it.key());
    e.Name = lastingText(ParamNameForType(it->ParamName, type));
    try {
        e.DataType = hexTypeCode(it->ParamType);
    } catch (const EConvertError &err) {
        e.TypeError = err.text();
    }
    e.Scale = UnitScale(catalog, it->ParamUnit);
    const ParamTypeInfo &info = paramTypeInfo(e.DataType);
    if (e.TypeError.isEmpty() && info.form == ValueForm::Enumeration && !info.scaled) {
        e.enumNames.resize(256);
        e.enumKnown.resize(256);
    }
    return e;
}

// The 16-bit key of upper-case code digits; -1 for anything else (looked up uncached).
int codeKey(const QChar *digits)
{
    int key = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = digits[i].unicode();
        int v;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        else
            return -1;
        key = (key << 4) | v;
    }
    return key;
}

} // namespace

// Writes the records of an answer and their texts straight into a list.
class CommPackWriter
{
public:
    static CommPackList resolve(const Catalog &catalog, const QString &s, const QString &EquipmentType);
};

CommPackList CommPackWriter::resolve(const Catalog &catalog, const QString &s, const QString &EquipmentType)
{
    TypeEntries &known = cacheFor(catalog).entriesFor(EquipmentType);

    using Text = TCommPackInfo::Text;
    using Span = TCommPackInfo::Span;
    CommPackList list;
    std::vector<TCommPackInfo> &items = list.m_items;
    const QChar *d = s.constData();
    const qsizetype size = s.size();
    // Room for every whole object the length bytes mark out, so the records never move.
    size_t objects = 0;
    for (qsizetype at = 0; size - at >= 6;) {
        const int len = pairValue(d, at);
        if (len < 3)
            break;
        at += qsizetype(len) * 2;
        objects += at <= size;
    }
    items.reserve(objects);
    // The object texts with their zeros, and room for most display texts.
    TextWriter store(list.m_store, 2 * size + 64);
    const auto put = [&store](QStringView text) {
        if (text.isEmpty())
            return Span{};
        const Span t{uint32_t(store.size()), uint32_t(text.size())};
        char16_t *at = store.room(text.size() + 1);
        copyChars(at, text.utf16(), text.size());
        at[text.size()] = 0;
        store.advance(text.size() + 1);
        return t;
    };
    const auto lasting = [](const QString &text) { return Text{text.constData(), 0, uint32_t(text.size())}; };
    qsizetype pos = 0;
    try {
        while (pos < size) {
            if (size - pos < 2)
                break;
            const int len = pairValue(d, pos);
            if (len < 0)
                break;
            if (len < 3) {
                items.clear();
                store.truncate(0);
                break;
            }
            // A truncated last object would convert a short value: drop it.
            const qsizetype chars = qsizetype(len) * 2;
            if (size - pos < chars)
                break;

            const QChar errorDigit = d[pos + 4];
            const QChar codeChars[4] = {QLatin1Char('0'), d[pos + 5], d[pos + 2], d[pos + 3]};
            const int key = codeKey(codeChars);
            ResolveEntry *entry;
            if (key >= 0) {
                int32_t &slot = known.index[size_t(key)];
                if (slot < 0) {
                    known.entries.push_back(makeEntry(catalog, QString(codeChars, 4), EquipmentType));
                    slot = int32_t(known.entries.size() - 1);
                }
                entry = &known.entries[size_t(slot)];
            } else {
                // Lower-case or odd digits: looked up as they stand, not kept.
                thread_local ResolveEntry scratch;
                scratch = makeEntry(catalog, QString(codeChars, 4), EquipmentType);
                entry = &scratch;
            }
            const QStringView object(d + pos, chars);
            const bool repeat = entry->repeats(object);
            // The value without surrounding white space, as trimmed() leaves it.
            qsizetype first = 6;
            qsizetype last = chars;
            while (first < last && object[first].isSpace())
                ++first;
            while (last > first && object[last - 1].isSpace())
                --last;
            // Read in place: what the conversion gives is copied while the answer is still there.
            const auto source = [&] { return QString::fromRawData(d + pos + first, last - first); };

            // Objects the catalog does not name for this type are left out, but their value is
            // still converted: one that cannot be ends the resolution here as for any other.
            if (entry->Name.isEmpty()) {
                if (!entry->ParamCode.isEmpty() && !repeat) {
                    if (!entry->TypeError.isEmpty())
                        throw EConvertError(entry->TypeError);
                    uint8_t ignored = 0;
                    const qsizetype mark = store.size();
                    entry->display(catalog, store, source(), ignored);
                    store.truncate(mark);
                    entry->keep(object, {});
                }
                pos += chars;
                continue;
            }
            if (!entry->TypeError.isEmpty())
                throw EConvertError(entry->TypeError);

            const Span value = put(object);
            // A tail of the object shares its zero; one cut short at the end takes its own.
            const Span trimmed = last == chars || last == first
                                     ? Span{value.at + uint32_t(first), uint32_t(last - first)}
                                     : put(object.sliced(first, last - first));
            Span dest;
            if (repeat) {
                dest = put(QStringView(entry->lastDest, entry->lastDestSize));
            } else {
                const qsizetype destAt = store.size();
                uint8_t alert = 0;
                entry->display(catalog, store, source(), alert);
                const bool error = errorDigit != QLatin1Char('0');
                if (error)
                    store.append(u'!');
                const qsizetype destSize = store.size() - destAt;
                store.append(u'\0');
                if (destSize > 0)
                    dest = Span{uint32_t(destAt), uint32_t(destSize)};
                if (error)
                    entry->lastHint = catalog.GetCommError(QString(errorDigit));
                entry->lastHasHint = error;
                entry->lastAlert = alert;
                entry->keep(object, QStringView(store.chars() + destAt, destSize));
            }
            const Span hint = entry->lastHasHint ? put(entry->lastHint) : Span{};
            if (entry->lenNumber != len) {
                entry->lenText = NumberText(len);
                entry->lenNumber = len;
            }
            items.emplace_back(TCommPackInfo::Fields{nullptr, nullptr, value, trimmed, dest, hint,
                                                     lasting(entry->lenText), lasting(entry->ParamCode),
                                                     lasting(entry->Name), entry->lastAlert});
            pos += chars;
        }
    } catch (const EConvertError &) {
    }
    store.finish();
    if (items.empty())
        list.m_store = QString();
    list.rebase();
    return list;
}

CommPackList ResolveCommPack(const Catalog &catalog, const QString &s, const QString &EquipmentType)
{
    return CommPackWriter::resolve(catalog, s, EquipmentType);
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

FrameChecks CheckFrame(const Catalog &catalog, const TOnePackRecord &r)
{
    FrameChecks c;
    c.isReport = r.OperateFlag == QLatin1String("01");
    const uint8_t received[2] = {r.CheckCode[1], r.CheckCode[0]};
    c.crcOk = !r.CrcCheckHex.isEmpty() && r.CrcCheckHex == BytesToHex(received, 2);
    c.serialOk = c.isReport ? (r.SerialId >= 0x8000 && r.SerialId <= 0x8FFF)
                            : (r.SerialId >= 0 && r.SerialId <= 0x7FFF);
    c.npFlagOk = r.NPEachFlag == QLatin1String(c.isReport ? "80" : "00");
    c.responseOk = r.ResponseFlag == QLatin1String(c.isReport ? "FF" : "00");
    c.responseName = catalog.GetResponseFlag(r.ResponseFlag);
    return c;
}
