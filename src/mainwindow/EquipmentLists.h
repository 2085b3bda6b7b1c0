#pragma once
// Records of the equipment lists (replies 10 and 15), as the server messages parse them.

#include "ServerMessages.h"

#include <QList>
#include <QString>

// One row of reply 10 or of reply 15 part "01". No code and a folder: a folder record.
using TUserEquipmentField = ServerMessages::EquipmentRow;
// One row of reply 15 part "02": an account's folder or unfiled booster.
using TEquipmentRegisterField = ServerMessages::AccountRow;

// Node data string of a booster: code "@" type address "*".
QString BoosterNodeData(const QString &code, const QString &type, const QString &address);
