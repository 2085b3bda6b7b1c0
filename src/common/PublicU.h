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
class EConvertError : public std::runtime_error
{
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
    QString ParameterCodeStr;  // code list with ranges expanded, each code followed by ";"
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
class TCommPackInfo
{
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

// The values of one session, each default written once; a new session starts from
// SessionState().
struct SessionState {
    bool RemoteMode = true;
    int ServerPort = 5212;
    QString OperateUserName;
    QString OperatePassword;
    bool SuperUser = false;
    QString SuperOperateUserName;
    QString OperateEquipmentCode;
    QString OperateEquipmentName;
    QString OperateEquipmentType = QStringLiteral("00");
    QString OperateInstallAddress;
    int MaxPackageLen = 500;
    int HandPackFlagNumber = 0;
    bool DictateTest = false;

    // Start-up settings read from the local store.
    QString SoftWareVerNumber;
    QString ServerPortStr;
    int CanvasSelect = 0;
    QString DefaultDomainName;
};
inline SessionState Session;

// The session values under their own names (references into Session).
inline bool &RemoteMode = Session.RemoteMode;
inline int &ServerPort = Session.ServerPort;
inline QString &OperateUserName = Session.OperateUserName;
inline QString &OperatePassword = Session.OperatePassword;
inline bool &SuperUser = Session.SuperUser;
inline QString &SuperOperateUserName = Session.SuperOperateUserName;
inline QString &OperateEquipmentCode = Session.OperateEquipmentCode;
inline QString &OperateEquipmentName = Session.OperateEquipmentName;
inline QString &OperateEquipmentType = Session.OperateEquipmentType;
inline QString &OperateInstallAddress = Session.OperateInstallAddress;
inline int &MaxPackageLen = Session.MaxPackageLen;
inline int &HandPackFlagNumber = Session.HandPackFlagNumber;
inline bool &DictateTest = Session.DictateTest;
inline QString &SoftWareVerNumber = Session.SoftWareVerNumber;
inline QString &ServerPortStr = Session.ServerPortStr;
inline int &CanvasSelect = Session.CanvasSelect;
inline QString &DefaultDomainName = Session.DefaultDomainName;
