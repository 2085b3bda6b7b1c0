#pragma once
// In-memory catalog containers filled from the local store, and the lookups over them.

#include "PublicU.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A catalog load that failed (duplicate key, bad number, unreadable table).
class ECatalogError : public std::runtime_error
{
public:
    explicit ECatalogError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

inline QHash<QString, TParameterRecord> lstParamProperty;
inline QHash<QString, QString> lstMapCommFlag;
inline QHash<QString, QString> lstResponseFlag;
inline QHash<QString, QString> lstUnitNameParam;
inline QHash<QString, QString> lstProportionalNameParam;
inline QHash<QString, QString> lstCommError;
inline QHash<QString, QStringList> lstCodeNameParam;   // Code -> "KeyNum#name" in table order
inline QStringList lstEquipmentType;                   // "KeyNum#name" in table order
inline QHash<QString, QString> lstTypeParameterString; // type -> ListStr + ";" + flag digits
inline ParameterHintList lstParameterHint1;
inline ParameterHintList lstParameterHint2;

QString GetMapCommFlag(const QString &Key);
QString GetResponseFlag(const QString &Key);
QString GetCommError(const QString &Key);
QString GetUnit(const QString &Code);
QString GetProportional(const QString &Code);
QString CodeToParamName(const QString &Code, int Key);
int ParamNameToCode(const QString &Code, const QString &Name);
QString EquipmentTypeToName(int Type);
int NameToEquipmentType(const QString &Name);

// The text after the first "&" (the whole text without one), trimmed.
QString DisplayName(const QString &stored);
// Expands "AAAA-BBBB" ranges of a ParameterHint code list (at most 1000 codes inserted per
// range). Throws ECatalogError when the four characters before a "-" are no hexadecimal code.
QString ExpandCodeRanges(const QString &codes);

// Empties every container (tests; the main window's destruction).
void ClearCatalog();
