#pragma once
// The catalog: the containers filled from the local store, the store itself, and the lookups
// over them. Whoever needs it is handed a reference; each program (and each test) makes its own.

#include "CatalogError.h"
#include "PublicU.h"
#include "TdmNet.h"

#include <QHash>
#include <QString>
#include <QStringList>

class Catalog
{
public:
    Catalog() = default;
    Catalog(const Catalog &) = delete;
    Catalog &operator=(const Catalog &) = delete;
    Catalog(Catalog &&) noexcept = default;
    Catalog &operator=(Catalog &&) noexcept = default;

    QHash<QString, TParameterRecord> lstParamProperty;
    QHash<QString, QString> lstMapCommFlag;
    QHash<QString, QString> lstResponseFlag;
    QHash<QString, QString> lstUnitNameParam;
    QHash<QString, QString> lstProportionalNameParam;
    QHash<QString, QString> lstCommError;
    QHash<QString, QStringList> lstCodeNameParam;   // Code -> "KeyNum#name" in table order
    QStringList lstEquipmentType;                   // "KeyNum#name" in table order
    QHash<QString, QString> lstTypeParameterString; // type -> ListStr + ";" + flag digits
    ParameterHintList lstParameterHint1;
    ParameterHintList lstParameterHint2;

    // The local store the containers are loaded from (and the client's settings kept in it).
    TdmNet dmNet;

    QString GetMapCommFlag(const QString &Key) const;
    QString GetResponseFlag(const QString &Key) const;
    QString GetCommError(const QString &Key) const;
    QString GetUnit(const QString &Code) const;
    QString GetProportional(const QString &Code) const;
    QString CodeToParamName(const QString &Code, int Key) const;
    int ParamNameToCode(const QString &Code, const QString &Name) const;
    QString EquipmentTypeToName(int Type) const;
    int NameToEquipmentType(const QString &Name) const;

    // Empties every container; the store stays open.
    void clear();
};

// For tools and tests: a catalog whose store is opened at path (made from the seed when
// missing) and whose containers are loaded from it. Throws ECatalogError.
Catalog LoadCatalogFile(const QString &path = QStringLiteral("LocalData.db"));

// The text after the first "&" (the whole text without one), trimmed.
QString DisplayName(const QString &stored);
// Expands "AAAA-BBBB" ranges of a ParameterHint code list (at most 1000 codes inserted per
// range). Throws ECatalogError when the four characters before a "-" are no hexadecimal code.
QString ExpandCodeRanges(const QString &codes);
