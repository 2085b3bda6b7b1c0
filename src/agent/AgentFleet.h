#pragma once
// The agent's view of the fleet: the fleet model fed from the equipment lists, site states and
// answers (resolved for each booster's own type), the values of each booster's last answer, and
// the changes as signals for the webhooks.
//
// The model keeps the state of a code across a reload of the lists (a re-login after a drop);
// another server or account starts empty.

#include "FleetModel.h"
#include "ServerMessages.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Catalog;

// One measured value of an answer, as the catalog names it for the booster's type.
struct AgentValue {
    QString code; // four hex digits
    QString name; // parameter name, unique within the answer
    QString unit;
    double value = 0;
};

// A booster as the metrics and webhooks show it: the model's state with its list entry.
struct AgentBooster {
    QString code;
    QString name;
    QString account;
    QString type = QStringLiteral("00"); // two hex digits; "00" while unknown
    bool online = false;
    QStringList alarms;       // parameter codes in alarm, in catalog order of the type
    QDateTime lastAnswer;     // invalid: none yet
    QList<AgentValue> values; // of the last answer with measured values
};

class AgentFleet : public QObject
{
    Q_OBJECT
public:
    explicit AgentFleet(const Catalog &catalog, QObject *parent = nullptr);

    // Another server or account drops everything known.
    void setScope(const QString &server, const QString &account);

    // Reply 10 of one account.
    void loadAccount(const QList<ServerMessages::EquipmentRow> &rows);
    // Reply 15: the boosters of every account (part 1) and the accounts' unfiled boosters (part 2).
    void loadAll(const QList<ServerMessages::EquipmentRow> &boosters,
                 const QList<ServerMessages::AccountRow> &accounts);

    // Reply 12. The type's top bit is cleared; going off line ends what was known of the alarms.
    void applySiteStates(const QList<ServerMessages::SiteState> &states);

    // An answer's object list (relayed or reported), resolved for the booster's own type.
    void noteAnswer(const QString &code, const QString &objects, const QDateTime &at);

    QList<AgentBooster> boosters() const; // in tree order, each code once
    std::optional<AgentBooster> booster(const QString &code) const;
    int count() const { return int(m_model.boosterCount()); }
    const FleetModel &model() const { return m_model; }

    // The type's alarm parameter codes, from the catalog's alarm parameter strings.
    QStringList alarmCodes(const QString &type) const;
    // The type's name in the catalog; the two digits when it has none.
    QString typeName(const QString &type) const;
    // The parameter's name for the type; the code when the catalog has none.
    QString parameterName(const QString &code, const QString &type) const;

signals:
    void onlineChanged(const QString &code, bool online);
    // The parameters that entered (raised) or left (cleared) alarm with one answer.
    void alarmsChanged(const QString &code, const QStringList &raised, const QStringList &cleared);

private:
    AgentBooster view(const QString &code, const FleetBooster &state) const;

    const Catalog &m_catalog;
    FleetModel m_model;
    // Codes a site state has named: the first one sets the state, later ones change it.
    QSet<QString> m_stated;
    // Per booster, the alarm parameters its answers have named: code -> in alarm.
    QHash<QString, QHash<QString, bool>> m_levels;
    QHash<QString, QList<AgentValue>> m_values;
};
