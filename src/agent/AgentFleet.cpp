#include "AgentFleet.h"

#include "Catalog.h"
#include "FrameModel.h"

#include <QSet>

namespace
{

// Unknown ("00") where the list or site state gives no hexadecimal type.
QString normalizedType(const QString &type)
{
    const QString t = ServerMessages::NormalizedSiteType(type);
    return t.isEmpty() ? QStringLiteral("00") : t;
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

AgentFleet::AgentFleet(const Catalog &catalog, QObject *parent) : QObject(parent), m_catalog(catalog)
{
    connect(&m_model, &FleetModel::onlineChanged, this, [this](const QString &code, bool online) {
        if (!online)
            m_levels.remove(code); // its next answer tells its alarms anew
    });
}

void AgentFleet::setScope(const QString &server, const QString &account)
{
    if (server == m_model.scopeServer() && account == m_model.scopeAccount())
        return;
    m_model.setScope(server, account);
    m_stated.clear();
    m_levels.clear();
    m_values.clear();
}

QStringList AgentFleet::alarmCodes(const QString &type) const
{
    return m_catalog.lstTypeParameterString.value(type)
        .section(QLatin1Char(';'), 0, 0)
        .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString AgentFleet::typeName(const QString &type) const
{
    bool ok = false;
    const int t = type.toInt(&ok, 16);
    const QString name = ok ? m_catalog.EquipmentTypeToName(t) : QString();
    return name.isEmpty() ? type : name;
}

QString AgentFleet::parameterName(const QString &code, const QString &type) const
{
    const auto it = m_catalog.lstParamProperty.constFind(code);
    const QString name =
        it == m_catalog.lstParamProperty.constEnd() ? QString() : ParamNameForType(it->ParamName, type);
    return name.isEmpty() ? code : name;
}

namespace
{
FleetRow boosterRow(const QString &account, const QString &folder, const QString &code, const QString &name,
                    const QString &type, const QString &address)
{
    FleetRow r;
    r.account = account;
    r.folder = folder;
    r.code = code;
    r.name = name;
    r.type = normalizedType(type);
    r.address = address;
    return r;
}
} // namespace

void AgentFleet::loadAccount(const QList<ServerMessages::EquipmentRow> &rows)
{
    QList<FleetRow> list;
    list.reserve(rows.size());
    for (const auto &r : rows)
        list.append(boosterRow(r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName,
                               r.EquipmentType, r.InstallAddress));
    m_model.reload(FleetModel::buildAccount(list));
}

void AgentFleet::loadAll(const QList<ServerMessages::EquipmentRow> &boosters,
                         const QList<ServerMessages::AccountRow> &accounts)
{
    QList<FleetRow> b, a;
    for (const auto &r : boosters)
        b.append(boosterRow(r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName, r.EquipmentType,
                            r.InstallAddress));
    for (const auto &r : accounts) {
        FleetRow row = boosterRow(r.UserName, r.FolderClassify, r.EquipmentCode, r.EquipmentName,
                                  r.EquipmentType, r.InstallAddress);
        row.suspended = r.UseState != 0;
        a.append(row);
    }
    m_model.reload(FleetModel::buildAll(a, b));
}

void AgentFleet::applySiteStates(const QList<ServerMessages::SiteState> &states)
{
    QList<FleetModel::SiteState> list;
    QList<std::pair<QString, bool>> changes;
    list.reserve(states.size());
    for (const auto &s : states) {
        const FleetBooster *b = m_model.booster(s.equipmentCode);
        if (m_stated.contains(s.equipmentCode) && b && b->online != s.online)
            changes.append({s.equipmentCode, s.online});
        m_stated.insert(s.equipmentCode);
        list.append({s.equipmentCode, ServerMessages::NormalizedSiteType(s.equipmentType), s.online});
    }
    m_model.applySiteStates(list);
    for (const auto &[code, online] : std::as_const(changes))
        if (m_model.indexOfCode(code).isValid())
            emit onlineChanged(code, online);
}

void AgentFleet::noteAnswer(const QString &code, const QString &objects, const QDateTime &at)
{
    const FleetBooster *b = m_model.booster(code);
    if (!b || !m_model.indexOfCode(code).isValid())
        return;
    const QString type = b->type;
    CommPackList items;
    try {
        items = ResolveCommPack(m_catalog, objects, type);
    } catch (const EConvertError &) {
        return; // not an object list
    }
    const QStringList alarmList = alarmCodes(type);
    const QStringList before = b->alarms;
    bool sawAlarm = false;
    QHash<QString, bool> &levels = m_levels[code];
    QList<AgentValue> values;
    QSet<QString> names;
    for (const TCommPackInfo &item : items) {
        if (!item.ErrorHint().isEmpty())
            continue;
        const QString param = item.ParamCode();
        if (alarmList.contains(param)) {
            levels.insert(param, item.AlertLevel() == 1);
            sawAlarm = true;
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
        const auto rec = m_catalog.lstParamProperty.constFind(param);
        values.append(
            {param, name,
             rec == m_catalog.lstParamProperty.constEnd() ? QString() : m_catalog.GetUnit(rec->ParamUnit),
             v});
    }
    if (!values.isEmpty())
        m_values.insert(code, values);

    QStringList now;
    for (const QString &c : alarmList)
        if (levels.value(c, false))
            now.append(c);
    m_model.noteAnswer(code, at, sawAlarm ? &now : nullptr);
    if (!sawAlarm || now == before)
        return;
    QStringList raised, cleared;
    for (const QString &c : now)
        if (!before.contains(c))
            raised.append(c);
    for (const QString &c : before)
        if (!now.contains(c))
            cleared.append(c);
    emit alarmsChanged(code, raised, cleared);
}

AgentBooster AgentFleet::view(const QString &code, const FleetBooster &state) const
{
    AgentBooster b;
    b.code = code;
    b.name = m_model.boosterName(code);
    b.account = m_model.boosterAccount(code);
    if (b.account.isEmpty())
        b.account = m_model.scopeAccount(); // one account's list has no account nodes
    b.type = state.type;
    b.online = state.online;
    b.alarms = state.alarms;
    b.lastAnswer = state.lastAnswer;
    b.values = m_values.value(code);
    return b;
}

QList<AgentBooster> AgentFleet::boosters() const
{
    QList<AgentBooster> out;
    QSet<QString> seen;
    QList<QModelIndex> stack{QModelIndex()};
    // Depth first, in row order.
    while (!stack.isEmpty()) {
        const QModelIndex parent = stack.takeLast();
        for (int row = m_model.rowCount(parent) - 1; row >= 0; --row)
            stack.append(m_model.index(row, 0, parent));
        if (!parent.isValid() || m_model.kind(parent) != FleetModel::Kind::Booster)
            continue;
        const QString code = m_model.data(parent, FleetModel::CodeRole).toString();
        const FleetBooster *state = m_model.booster(code);
        if (state && !seen.contains(code)) {
            seen.insert(code);
            out.append(view(code, *state));
        }
    }
    return out;
}

std::optional<AgentBooster> AgentFleet::booster(const QString &code) const
{
    const FleetBooster *state = m_model.booster(code);
    if (!state || !m_model.indexOfCode(code).isValid())
        return std::nullopt;
    return view(code, *state);
}
