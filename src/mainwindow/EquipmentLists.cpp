#include "EquipmentLists.h"

#include <algorithm>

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
                    fields[i] = row.mid(begin, ends[i] - begin).toString();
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
