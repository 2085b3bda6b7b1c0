#pragma once
// Records of the equipment lists (replies 10 and 15), as the server messages parse them.

#include "FleetModel.h"
#include "ServerMessages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// One row of reply 10 or of reply 15 part "01". No code and a folder: a folder record.
using TUserEquipmentField = ServerMessages::EquipmentRow;
// One row of reply 15 part "02": an account's folder or unfiled booster.
using TEquipmentRegisterField = ServerMessages::AccountRow;

// The lists' rows as the fleet model takes them.
QList<FleetRow> ToFleetRows(const QList<TUserEquipmentField> &rows);
QList<FleetRow> ToFleetRows(const QList<TEquipmentRegisterField> &rows);

// Node data string of a booster: code "@" type address "*".
QString BoosterNodeData(const QString &code, const QString &type, const QString &address);

// The rows ServerMessages::ParseEquipmentRows and ParseAccountRows give, read in one pass that
// allocates each field once (no row texts or field lists in between).
QList<TUserEquipmentField> ReadEquipmentRows(const QString &body);
QList<TEquipmentRegisterField> ReadAccountRows(const QString &body);
// The same rows read straight into one block of characters, as the tree is built from them.
FleetList ReadEquipmentList(QStringView body);
FleetList ReadAccountList(QStringView body);

// One site state of reply 12 as ServerMessages::ParseSiteStates gives it; only the code is
// copied, the type is read where it was sent.
struct SiteStateView {
    QString code;
    QStringView type; // into the payload the states were read from
    bool online = false;
};
struct SiteStateList {
    QList<SiteStateView> items;
    std::optional<int> maxPackageLen;
    bool ok = false; // false: no "#" (the reply is dropped)
};
SiteStateList ReadSiteStates(const QString &payload);
// The same with the code as a view as well, for a handler that keeps the payload.
struct SiteStateItem {
    QStringView code;
    QStringView type;
    bool online = false;
};
struct SiteStateItems {
    QList<SiteStateItem> items;
    std::optional<int> maxPackageLen;
    bool ok = false;
};
SiteStateItems ScanSiteStates(QStringView payload);
// The same in steps, so a large reply can be read in parts on several threads: where the items
// end (before "#") and the package length; the items of a run of whole items, appended; a run
// of items cut into up to parts runs of whole items of about equal length.
struct SiteStateFrame {
    qsizetype itemsEnd = -1;
    std::optional<int> maxPackageLen;
    bool ok = false;
};
SiteStateFrame SiteStateFrameOf(QStringView payload);
void ScanSiteStateItems(QStringView items, QList<SiteStateItem> &out);
QList<QStringView> SplitSiteStateItems(QStringView items, int parts);

// Consecutive site-state replies as one: each booster once, with the type and state of its last
// item, and the package length of the last reply that gives one. A reply without "#" or with a
// type that is not hexadecimal is left out, as its handler would drop it.
struct MergedSiteStates {
    QString payload;         // a site-state reply body; empty when every reply was left out
    QStringList wentOffline; // on line at the end, off line in an earlier item
    int dropped = 0;         // replies left out
};
MergedSiteStates MergeSiteStates(const QList<QString> &payloads);
