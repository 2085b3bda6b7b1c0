#pragma once
// The agent's view of the fleet: the boosters of the equipment lists with their on-line state
// (site states) and standing alarms (answers), the values of each booster's last answer, and
// the changes as signals for the webhooks.
//
// The state of a code outlives a reload of the lists (a re-login after a drop): a booster keeps
// what is known until newer facts replace it. Another server or account starts empty.

#include "ServerMessages.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// One measured value of an answer, as the catalog names it for the booster's type.
struct AgentValue {
    QString code; // four hex digits
    QString name; // parameter name, unique within the answer
    QString unit;
    double value = 0;
};

struct AgentBooster {
    QString code;
    QString name;
    QString account;
    QString type = QStringLiteral("00"); // two hex digits; "00" while unknown
    bool online = false;
    bool onlineKnown = false; // a site state named it since it appeared
    QStringList alarms;       // parameter codes in alarm, in catalog order of the type
    QDateTime lastAnswer;     // invalid: none yet
    QList<AgentValue> values; // of the last answer with measured values
};

class AgentFleet : public QObject
{
    Q_OBJECT
public:
    explicit AgentFleet(QObject *parent = nullptr);

    // Another server or account drops everything known.
    void setScope(const QString &server, const QString &account);

    // Reply 10 of one account.
    void loadAccount(const QList<ServerMessages::EquipmentRow> &rows);
    // Reply 15: the boosters of every account (part 1) and the accounts' unfiled boosters (part 2).
    void loadAll(const QList<ServerMessages::EquipmentRow> &boosters, const QList<ServerMessages::AccountRow> &accounts);

    // Reply 12. The type's top bit is cleared; going off line ends what was known of the alarms.
    void applySiteStates(const QList<ServerMessages::SiteState> &states);

    // An answer's object list (relayed or reported), resolved for the booster's own type.
    void noteAnswer(const QString &code, const QString &objects, const QDateTime &at);

    QList<AgentBooster> boosters() const; // in list order
    const AgentBooster *booster(const QString &code) const;
    int count() const { return int(m_order.size()); }

    // The type's alarm parameter codes, from the catalog's alarm parameter strings.
    static QStringList alarmCodes(const QString &type);
    // The type's name in the catalog; the two digits when it has none.
    static QString typeName(const QString &type);
    // The parameter's name for the type; the code when the catalog has none.
    static QString parameterName(const QString &code, const QString &type);

signals:
    void onlineChanged(const QString &code, bool online);
    // The parameters that entered (raised) or left (cleared) alarm with one answer.
    void alarmsChanged(const QString &code, const QStringList &raised, const QStringList &cleared);

private:
    void replaceList(QList<AgentBooster> list);

    QString m_server, m_account;
    QHash<QString, AgentBooster> m_boosters;
    QStringList m_order;
    // Per booster, the alarm parameters its answers have named: code -> in alarm.
    QHash<QString, QHash<QString, bool>> m_levels;
};
