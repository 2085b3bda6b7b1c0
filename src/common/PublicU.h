#pragma once
// Session state and the records shared by every layer.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Raised when a value or a typed text is not what its type needs (bad hex, not a number, ...).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// One catalog row of a parameter (all strings as stored).
struct TParameterRecord {
    QString Flag;
    QString ParamType;
    QString ParamUnit;
    QString CanSet;
    QString Len;
    QString ParamName; // the whole Name column with all its type groups
};

// One value-range rule.
struct TParameterHintInfo {
    QString ParameterCodeStr; // code list with ranges expanded, each code followed by ";"
    uint8_t EquipmentType = 0; // 0: every type
    QString ValueRange;
    QString HintContent;
};
using ParameterHintList = std::vector<std::unique_ptr<TParameterHintInfo>>;

// One received frame split into its fields.
struct TOnePackRecord {
    QString StartFlag;
    QString AgreementType;
    QString ChildType;
    QString NetDataStr;
    QString SiteNum;
    uint8_t EquipmentNum = 0;
    int SerialId = 0;
    QString NPEachFlag;
    QString ApplyFlag;
    QString MapDataStr;
    QString OperateFlag;
    QString AttributeName;
    QString ResponseFlag;
    QString ObjStr;
    QString CrcCheckHex;
    uint8_t CheckCode[2] = {0, 0};
    QString EndFlag;
};

// One parameter object of a received frame, resolved.
class TCommPackInfo {
public:
    QString Value;
    QString Len;
    QString ParamCode;
    QString Name;
    QString SourceContent;
    QString DestContent;
    uint8_t AlertLevel = 0;
    QString ErrorHint;
};
using CommPackList = std::vector<std::unique_ptr<TCommPackInfo>>;

// Global session values.
inline bool RemoteMode = true;
inline int ServerPort = 5212;
inline QString OperateUserName;
inline QString OperatePassword;
inline bool SuperUser = false;
inline QString SuperOperateUserName;
inline QString OperateEquipmentCode;
inline QString OperateEquipmentName;
inline QString OperateEquipmentType = QStringLiteral("00");
inline QString OperateInstallAddress;
inline int MaxPackageLen = 500;
inline int HandPackFlagNumber = 0;
inline bool DictateTest = false;

// Start-up settings read from the local store.
inline QString SoftWareVerNumber;
inline QString ServerPortStr;
inline int CanvasSelect = 0;
inline QString DefaultDomainName;

// Puts every session value back to its start state (tests).
inline void ResetSessionState()
{
    RemoteMode = true;
    ServerPort = 5212;
    OperateUserName.clear();
    OperatePassword.clear();
    SuperUser = false;
    SuperOperateUserName.clear();
    OperateEquipmentCode.clear();
    OperateEquipmentName.clear();
    OperateEquipmentType = QStringLiteral("00");
    OperateInstallAddress.clear();
    MaxPackageLen = 500;
    HandPackFlagNumber = 0;
    DictateTest = false;
    SoftWareVerNumber.clear();
    ServerPortStr.clear();
    CanvasSelect = 0;
    DefaultDomainName.clear();
}
