/*
 * Reads the server's equipment and site-state replies without building row or field lists in
 * between. The list readers share forEachRow(), which hands out seven views per row; each reader
 * then copies or reorders them into its own record. Site states go through SiteStateFrameOf(),
 * which finds the end of the items, and ScanSiteStateItems(), which reads them;
 * SplitSiteStateItems() cuts the items for reading in parts. MergeSiteStates() uses the same scan
 * and writes one reply body back. Views point into the caller's text, so that text has to outlive
 * them.
 */
#include "EquipmentLists.h"

#include "ServerMessages.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// The code "A1", type "02" and address "Rd 5" give "A1@02Rd 5*". TreeNode reads the code back up
// to the first "@" and the type from the two characters after it, so this layout and that reading
// have to stay alike.
QString BoosterNodeData(const QString &code, const QString &type, const QString &address)
{
    QString data;
    data.reserve(code.size() + type.size() + address.size() + 2);
    data.append(code).append(QLatin1Char('@')).append(type).append(address).append(QLatin1Char('*'));
    return data;
}

namespace
{
bool isBlankRow(QStringView row)
{
    return row.trimmed().isEmpty();
}

// The last few distinct texts of one field: a field that repeats one of them (the account, the
// folder, the type, the date of rows listed together) shares its storage instead of a copy of
// its own per row.
class RecentTexts
{
public:
    QString take(QStringView text)
    {
        // An unused slot is null and is skipped, or an empty field would match it and come back as
        // a null string.
        for (const QString &t : m_texts)
            if (!t.isNull() && t.size() == text.size() && QStringView(t) == text)
                return t;
        QString t = text.toString();
        m_texts[m_next] = t;
        m_next = (m_next + 1) % kKept;
        return t;
    }

private:
    static constexpr int kKept = 8;
    QString m_texts[kKept];
    int m_next = 0;
};

// Calls take(fields) for every row of body with at least 7 fields, the fields (views into body)
// cut as ServerMessages::SplitRows cuts them (rows at "##@@", fields at ";@", an eighth field
// and later ones left out).
template <typename Take> void forEachRow(QStringView text, Take take)
{
    constexpr int kFields = 7;
    const QStringView rowSep = u"##@@";
    const QStringView fieldSep = u";@";
    std::array<QStringView, kFields> fields;
    qsizetype from = 0;
    for (;;) {
        qsizetype rowEnd = text.indexOf(rowSep, from);
        const bool last = rowEnd < 0;
        if (last)
            rowEnd = text.size();
        const QStringView row = text.mid(from, rowEnd - from);
        // A body that ends in a row separator leaves an empty last row, which is passed over here.
        if (!isBlankRow(row)) {
            int count = 0;
            qsizetype at = 0;
            while (count < kFields) {
                const qsizetype sep = row.indexOf(fieldSep, at);
                fields[size_t(count++)] = row.mid(at, (sep < 0 ? row.size() : sep) - at);
                if (sep < 0)
                    break;
                at = sep + fieldSep.size();
            }
            // A shorter row is dropped whole, so take() never sees views left in the array by the
            // row before.
            if (count == kFields)
                take(fields);
        }
        if (last)
            break;
        from = rowEnd + rowSep.size();
    }
}

// Reply 15 part 2's use state, a decimal number; nullopt skips the row.
std::optional<int> useState(QStringView field)
{
    bool ok = false;
    const int state = field.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(state) : std::nullopt;
}

// Upper bound for reserve(): "r1##@@r2##@@" counts 3 for two rows, as the text after the last
// separator is counted too.
qsizetype rowsIn(QStringView body)
{
    return body.count(u"##@@") + 1;
}
} // namespace

QList<TUserEquipmentField> ReadEquipmentRows(const QString &body)
{
    QList<TUserEquipmentField> out;
    out.reserve(rowsIn(body));
    RecentTexts recent[7];
    forEachRow(body, [&](const std::array<QStringView, 7> &f) {
        out.append(TUserEquipmentField{recent[0].take(f[0]), recent[1].take(f[1]), recent[2].take(f[2]),
                                       recent[3].take(f[3]), recent[4].take(f[4]), recent[5].take(f[5]),
                                       recent[6].take(f[6])});
    });
    return out;
}

QList<TEquipmentRegisterField> ReadAccountRows(const QString &body)
{
    QList<TEquipmentRegisterField> out;
    out.reserve(rowsIn(body));
    RecentTexts recent[7];
    forEachRow(body, [&](const std::array<QStringView, 7> &f) {
        const std::optional<int> state = useState(f[1]);
        if (!state)
            return;
        out.append(TEquipmentRegisterField{recent[0].take(f[0]), *state, recent[2].take(f[2]), recent[3].take(f[3]),
                                           recent[4].take(f[4]), recent[5].take(f[5]), recent[6].take(f[6])});
    });
    return out;
}

FleetList ReadEquipmentList(QStringView body)
{
    FleetList out;
    out.reserve(rowsIn(body), body.size() / 2);
    // Wire order: user, folder, code, name, address, time added, type.
    forEachRow(body, [&out](const std::array<QStringView, 7> &f) {
        // The type, last on the wire, moves ahead of address and time. Rows of this reply carry no
        // use state, so the flag is false.
        out.append({f[0], f[1], f[2], f[3], f[6], f[4], f[5]}, false);
    });
    return out;
}

FleetList ReadAccountList(QStringView body)
{
    FleetList out;
    out.reserve(rowsIn(body), body.size() / 2);
    // Wire order: user, use state, folder, name, code, type, address.
    forEachRow(body, [&out](const std::array<QStringView, 7> &f) {
        const std::optional<int> state = useState(f[1]);
        if (state)
            out.append({f[0], f[2], f[4], f[3], f[5], f[6], QStringView()}, *state != 0);
    });
    return out;
}

SiteStateFrame SiteStateFrameOf(QStringView text)
{
    SiteStateFrame out;
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return out;
    out.ok = true;
    out.itemsEnd = hash;
    // A missing or unreadable number after "#" leaves maxPackageLen unset, but the frame stays ok.
    bool ok = false;
    const int len = text.mid(hash + 1).trimmed().toInt(&ok, 10);
    if (ok)
        out.maxPackageLen = len;
    return out;
}

void ScanSiteStateItems(QStringView text, QList<SiteStateItem> &out)
{
    // Only items followed by a comma count; the text after the last comma is not an item.
    // One pass over the characters: a large reply holds 100,000 short items.
    const QChar *d = text.data();
    out.reserve(out.size() + text.count(u','));
    // at holds the item's first "@" and amp the first "&" after it. In "12@0A&01," they are 2 and
    // 5 and the comma is at 8: code "12", type "0A", and 8 - 5 > 2 lets the two characters after
    // "&" be compared with "01". An item lacking either mark is skipped.
    qsizetype from = 0, at = -1, amp = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = d[i].unicode();
        if (c == u',') {
            if (amp >= 0)
                out.append(SiteStateItem{text.mid(from, at - from), text.mid(at + 1, amp - at - 1),
                                         i - amp > 2 && d[amp + 1] == u'0' && d[amp + 2] == u'1'});
            from = i + 1;
            at = amp = -1;
        } else if (c == u'@') {
            if (at < 0)
                at = i;
        } else if (c == u'&') {
            if (at >= 0 && amp < 0)
                amp = i;
        }
    }
}

// For three items of 9 characters and parts 3, the first cut is sought from 27 * 1 / 3 = 9 and
// falls after the comma at 17, the second from 18 and falls after the comma at 26, and the last
// run is empty. Runs keep the order of the text, and joined they give it back whole.
QList<QStringView> SplitSiteStateItems(QStringView items, int parts)
{
    QList<QStringView> out;
    qsizetype from = 0;
    for (int p = 1; p < parts && from < items.size(); ++p) {
        // Each part ends just after a comma, so it holds whole items.
        const qsizetype comma = items.indexOf(u',', std::max(from, items.size() * p / parts));
        if (comma < 0)
            break;
        out.append(items.mid(from, comma + 1 - from));
        from = comma + 1;
    }
    out.append(items.mid(from));
    return out;
}

SiteStateItems ScanSiteStates(QStringView text)
{
    SiteStateItems out;
    const SiteStateFrame frame = SiteStateFrameOf(text);
    out.ok = frame.ok;
    out.maxPackageLen = frame.maxPackageLen;
    if (frame.ok)
        ScanSiteStateItems(text.left(frame.itemsEnd), out.items);
    return out;
}

// The returned types are views, so payload has to stay alive and unchanged as long as the list is
// used.
SiteStateList ReadSiteStates(const QString &payload)
{
    SiteStateItems scanned = ScanSiteStates(payload);
    SiteStateList out;
    out.ok = scanned.ok;
    out.maxPackageLen = scanned.maxPackageLen;
    out.items.reserve(scanned.items.size());
    for (const SiteStateItem &s : std::as_const(scanned.items))
        out.items.append(SiteStateView{s.code.toString(), s.type, s.online});
    return out;
}

QList<FleetRow> ToFleetRows(const QList<TUserEquipmentField> &rows)
{
    QList<FleetRow> out;
    out.reserve(rows.size());
    for (const TUserEquipmentField &r : rows)
        out.append({r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName, r.EquipmentType,
                     r.InstallAddress, false});
    return out;
}

QList<FleetRow> ToFleetRows(const QList<TEquipmentRegisterField> &rows)
{
    QList<FleetRow> out;
    out.reserve(rows.size());
    for (const TEquipmentRegisterField &r : rows)
        out.append({r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName, r.EquipmentType,
                     r.InstallAddress, r.UseState != 0});
    return out;
}

MergedSiteStates MergeSiteStates(const QList<QString> &payloads)
{
    struct Last {
        QStringView code;
        QStringView type;
        bool online = false;
        bool sawOffline = false;
    };
    MergedSiteStates out;
    std::optional<int> maxPackageLen;
    bool any = false;
    std::vector<Last> last;
    // Maps a code to a position in last, not to an address, because a growing vector moves its
    // elements. Sites keep the order of their first appearance; later items overwrite type and
    // state in place.
    QHash<QStringView, qsizetype> at;
    for (const QString &payload : payloads) {
        const SiteStateItems states = ScanSiteStates(payload);
        if (!states.ok) {
            ++out.dropped;
            continue;
        }
        // Set before the type check: a reply with a "#" but a bad type still counts here, so its
        // package length reaches the result.
        any = true;
        if (states.maxPackageLen)
            maxPackageLen = states.maxPackageLen;
        // A reply with a type that is not hexadecimal changes nothing but the package length.
        const bool typesOk =
            std::all_of(states.items.cbegin(), states.items.cend(),
                        [](const SiteStateItem &s) { return !ServerMessages::NormalizedSiteType(s.type).isEmpty(); });
        if (!typesOk) {
            ++out.dropped;
            continue;
        }
        last.reserve(last.size() + size_t(states.items.size()));
        for (const SiteStateItem &s : states.items) {
            const auto it = at.constFind(s.code);
            if (it == at.constEnd()) {
                at.insert(s.code, qsizetype(last.size()));
                last.push_back({s.code, s.type, s.online, !s.online});
                continue;
            }
            Last &l = last[size_t(*it)];
            // sawOffline stays set once true: off line then on line gives "&01," and an entry in
            // wentOffline, on line then off line gives "&00," and none.
            l.type = s.type;
            l.online = s.online;
            l.sawOffline = l.sawOffline || !s.online;
        }
    }
    if (!any)
        return out;
    // Each item adds five characters, "@" and "&01,"; the first 8 are for "#" and up to seven
    // digits.
    qsizetype chars = 8;
    for (const Last &l : last)
        chars += l.code.size() + l.type.size() + 5;
    out.payload.reserve(chars);
    for (const Last &l : last) {
        out.payload.append(l.code).append(u'@').append(l.type).append(l.online ? u"&01," : u"&00,");
        if (l.online && l.sawOffline)
            out.wentOffline.append(l.code.toString());
    }
    out.payload.append(u'#');
    if (maxPackageLen)
        out.payload.append(QString::number(*maxPackageLen));
    return out;
}
