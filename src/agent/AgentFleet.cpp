#include "AgentFleet.h"

#include "Catalog.h"
#include "FrameModel.h"

#include <QSet>

namespace
{

QString normalizedType(const QString &type)
{
    bool ok = false;
    const int t = type.toInt(&ok, 16);
    if (!ok)
        return type;
    return QStringLiteral("%1").arg(t & 0x7F, 2, 16, QLatin1Char('0')).toUpper();
}

// A display text that is a number, possibly followed by its unit.
bool numberOf(const QString &text, double *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    *value = t.toDouble(&ok);
    if (ok)
        return true;
    *value = t.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok;
}

} // namespace

AgentFleet::AgentFleet(QObject *parent) : QObject(parent) {}

void AgentFleet::setScope(const QString &server, const QString &account)
{
    if (server == m_server && account == m_account)
        return;
    m_server = server;
    m_account = account;
    m_boosters.clear();
    m_order.clear();
    m_levels.clear();
}

QStringList AgentFleet::alarmCodes(const QString &type)
{
    return lstTypeParameterString.value(type).section(QLatin1Char(';'), 0, 0).split(QLatin1Char(':'),
                                                                                     Qt::SkipEmptyParts);
}

QString AgentFleet::typeName(const QString &type)
{
    bool ok = false;
    const int t = type.toInt(&ok, 16);
    const QString name = ok ? EquipmentTypeToName(t) : QString();
    return name.isEmpty() ? type : name;
}

QString AgentFleet::parameterName(const QString &code, const QString &type)
{
    const auto it = lstParamProperty.constFind(code);
    const QString name = it == lstParamProperty.constEnd() ? QString() : ParamNameForType(it->ParamName, type);
    return name.isEmpty() ? code : name;
}

void AgentFleet::replaceList(QList<AgentBooster> list)
{
    QHash<QString, AgentBooster> next;
    QStringList order;
    for (AgentBooster &b : list) {
        if (b.code.isEmpty() || next.contains(b.code))
            continue;
        const auto known = m_boosters.constFind(b.code);
        if (known != m_boosters.constEnd()) {
            // What the answers and site states told stays; the list gives name, account, type.
            AgentBooster kept = *known;
            kept.name = b.name;
            kept.account = b.account;
            if (b.type != QLatin1String("00") && !b.type.isEmpty())
                kept.type = b.type;
            b = kept;
        }
        order.append(b.code);
        next.insert(b.code, b);
    }
    for (auto it = m_levels.begin(); it != m_levels.end();)
        it = next.contains(it.key()) ? std::next(it) : m_levels.erase(it);
    m_boosters = std::move(next);
    m_order = std::move(order);
}

namespace
{
AgentBooster listed(const QString &code, const QString &name, const QString &account, const QString &type)
{
    AgentBooster b;
    b.code = code;
    b.name = name;
    b.account = account;
    b.type = type.isEmpty() ? QStringLiteral("00") : normalizedType(type);
    return b;
}
} // namespace

void AgentFleet::loadAccount(const QList<ServerMessages::EquipmentRow> &rows)
{
    // Filed boosters show only under a folder that has its record, as in the tree.
    QSet<QString> folders;
    for (const auto &r : rows)
        if (r.isFolder())
            folders.insert(r.FolderClassify);
    QList<AgentBooster> list;
    for (const auto &r : rows) {
        if (r.isFolder() || (!r.FolderClassify.isEmpty() && !folders.contains(r.FolderClassify)))
            continue;
        list.append(listed(r.EquipmentCode, r.EquipmentName, r.UserName, r.EquipmentType));
    }
    replaceList(std::move(list));
}

void AgentFleet::loadAll(const QList<ServerMessages::EquipmentRow> &boosters,
                         const QList<ServerMessages::AccountRow> &accounts)
{
    QList<AgentBooster> list;
    for (const auto &a : accounts) {
        if (!a.FolderClassify.isEmpty()) {
            for (const auto &r : boosters) {
                if (r.isFolder() || r.UserName != a.UserName || r.FolderClassify != a.FolderClassify)
                    continue;
                list.append(listed(r.EquipmentCode, r.EquipmentName, r.UserName, r.EquipmentType));
            }
        } else if (!a.EquipmentCode.isEmpty()) {
            list.append(listed(a.EquipmentCode, a.EquipmentName, a.UserName, a.EquipmentType));
        }
    }
    replaceList(std::move(list));
}

void AgentFleet::applySiteStates(const QList<ServerMessages::SiteState> &states)
{
    for (const auto &s : states) {
        auto it = m_boosters.find(s.equipmentCode);
        if (it == m_boosters.end())
            continue;
        if (!s.equipmentType.isEmpty())
            it->type = normalizedType(s.equipmentType);
        const bool changed = it->onlineKnown && it->online != s.online;
        it->online = s.online;
        it->onlineKnown = true;
        if (!s.online) {
            // Off line, its alarms are no longer known; its next answer tells them anew.
            it->alarms.clear();
            m_levels.remove(s.equipmentCode);
        }
        if (changed)
            emit onlineChanged(s.equipmentCode, s.online);
    }
}

void AgentFleet::noteAnswer(const QString &code, const QString &objects, const QDateTime &at)
{
    auto it = m_boosters.find(code);
    if (it == m_boosters.end())
        return;
    CommPackList items;
    try {
        items = ResolveCommPack(objects, it->type);
    } catch (const EConvertError &) {
        return; // not an object list
    }
    it->lastAnswer = at;
    const QStringList alarmList = alarmCodes(it->type);
    QHash<QString, bool> &levels = m_levels[code];
    QList<AgentValue> values;
    QSet<QString> names;
    for (const TCommPackInfo &item : items) {
        if (!item.ErrorHint().isEmpty())
            continue;
        const QString param = item.ParamCode();
        if (alarmList.contains(param)) {
            levels.insert(param, item.AlertLevel() == 1);
            continue;
        }
        double v = 0;
        if (!numberOf(item.DestContent(), &v))
            continue;
        QString name = item.Name().trimmed();
        if (name.isEmpty())
            name = param;
        if (names.contains(name))
            name += QStringLiteral(" (") + param + QLatin1Char(')');
        names.insert(name);
        const auto rec = lstParamProperty.constFind(param);
        values.append({param, name, rec == lstParamProperty.constEnd() ? QString() : GetUnit(rec->ParamUnit), v});
    }
    if (!values.isEmpty())
        it->values = values;

    QStringList now;
    for (const QString &c : alarmList)
        if (levels.value(c, false))
            now.append(c);
    if (now == it->alarms)
        return;
    QStringList raised, cleared;
    for (const QString &c : now)
        if (!it->alarms.contains(c))
            raised.append(c);
    for (const QString &c : std::as_const(it->alarms))
        if (!now.contains(c))
            cleared.append(c);
    it->alarms = now;
    emit alarmsChanged(code, raised, cleared);
}

QList<AgentBooster> AgentFleet::boosters() const
{
    QList<AgentBooster> out;
    out.reserve(m_order.size());
    for (const QString &code : m_order)
        out.append(m_boosters.value(code));
    return out;
}

const AgentBooster *AgentFleet::booster(const QString &code) const
{
    const auto it = m_boosters.constFind(code);
    return it == m_boosters.constEnd() ? nullptr : &*it;
}
