#pragma once
// Records of the equipment lists (replies 10 and 15) and their row parsing.

#include <QString>
#include <vector>

// One row of reply 10 or of reply 15 part "01". No code and a folder: a folder record.
struct TUserEquipmentField {
    QString UserName;
    QString FolderClassify;
    QString EquipmentCode;
    QString EquipmentName;
    QString InstallAddress;
    QString AddTime;
    QString EquipmentType;
};

// One row of reply 15 part "02": an account's folder or unfiled booster.
struct TEquipmentRegisterField {
    QString UserName;
    int UseState = 0; // 0 active, other suspended
    QString FolderClassify;
    QString EquipmentName;
    QString EquipmentCode;
    QString EquipmentType;
    QString InstallAddress;
};

// Rows split on "##@@", fields on ";@"; empty rows and rows with fewer than seven fields are
// skipped.
std::vector<TUserEquipmentField> ParseUserEquipmentRows(const QString &body);
// As above; a UseState that is not a decimal number skips the row.
std::vector<TEquipmentRegisterField> ParseEquipmentRegisterRows(const QString &body);

// Node data string of a booster: code "@" type address "*".
QString BoosterNodeData(const QString &code, const QString &type, const QString &address);
