#include "EquipmentLists.h"

#include "ServerMessages.h"

#include <QHash>

#include <algorithm>
#include <vector>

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

// Calls take(fields) for every row of body with at least 7 fields, the fields cut as
// ServerMessages::SplitRows cuts them (rows at "##@@", fields at ";@", an eighth field and
// later ones left out).
template <typename Take> void forEachRow(const QString &body, Take take)
{
    constexpr int kFields = 7;
    const QStringView text(body);
    const QStringView rowSep = u"##@@";
    const QStringView fieldSep = u";@";
    QString fields[kFields];
    RecentTexts recent[kFields];
    qsizetype from = 0;
    for (;;) {
        qsizetype rowEnd = text.indexOf(rowSep, from);
        const bool last = rowEnd < 0;
        if (last)
            rowEnd = text.size();
        const QStringView row = text.mid(from, rowEnd - from);
        if (!isBlankRow(row)) {
            // Where the first kFields fields end (a field's end is its separator or the row end).
            qsizetype ends[kFields];
            int count = 0;
            qsizetype at = 0;
            while (count < kFields) {
                const qsizetype sep = row.indexOf(fieldSep, at);
                ends[count++] = sep < 0 ? row.size() : sep;
                if (sep < 0)
                    break;
                at = sep + fieldSep.size();
            }
            if (count == kFields) {
                qsizetype begin = 0;
                for (int i = 0; i < kFields; ++i) {
                    fields[i] = recent[i].take(row.mid(begin, ends[i] - begin));
                    begin = ends[i] + fieldSep.size();
                }
                take(fields);
            }
        }
        if (last)
            break;
        from = rowEnd + rowSep.size();
    }
}
} // namespace

QList<TUserEquipmentField> ReadEquipmentRows(const QString &body)
{
    QList<TUserEquipmentField> out;
    out.reserve(body.count(QLatin1String("##@@")) + 1);
    forEachRow(body, [&out](QString *f) {
        out.append(TUserEquipmentField{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                                       std::move(f[4]), std::move(f[5]), std::move(f[6])});
    });
    return out;
}

QList<TEquipmentRegisterField> ReadAccountRows(const QString &body)
{
    QList<TEquipmentRegisterField> out;
    out.reserve(body.count(QLatin1String("##@@")) + 1);
    forEachRow(body, [&out](QString *f) {
        bool ok = false;
        const int state = QStringView(f[1]).trimmed().toInt(&ok, 10);
        if (!ok)
            return;
        out.append(TEquipmentRegisterField{std::move(f[0]), state, std::move(f[2]), std::move(f[3]),
                                           std::move(f[4]), std::move(f[5]), std::move(f[6])});
    });
    return out;
}

SiteStateItems ScanSiteStates(QStringView text)
{
    SiteStateItems out;
    const qsizetype hash = text.indexOf(u'#');
    if (hash < 0)
        return out;
    out.ok = true;
    // Only items followed by a comma count; the text after the last comma is not an item.
    // One pass over the characters: a large reply holds 100,000 short items.
    const QChar *d = text.data();
    out.items.reserve(text.left(hash).count(u','));
    qsizetype from = 0, at = -1, amp = -1;
    for (qsizetype i = 0; i < hash; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u',') {
            if (amp >= 0)
                out.items.append(SiteStateItem{text.mid(from, at - from), text.mid(at + 1, amp - at - 1),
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
    bool ok = false;
    const int len = text.mid(hash + 1).trimmed().toInt(&ok, 10);
    if (ok)
        out.maxPackageLen = len;
    return out;
}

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
    QHash<QStringView, qsizetype> at;
    for (const QString &payload : payloads) {
        const SiteStateItems states = ScanSiteStates(payload);
        if (!states.ok) {
            ++out.dropped;
            continue;
        }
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
            l.type = s.type;
            l.online = s.online;
            l.sawOffline = l.sawOffline || !s.online;
        }
    }
    if (!any)
        return out;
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
