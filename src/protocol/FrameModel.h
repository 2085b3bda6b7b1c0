#pragma once
// Splitting a received frame into its fields, resolving its object list into named values and
// the checks that receivers apply to a frame.

#include "PublicU.h"

#include <QString>
#include <cstdint>

class Catalog;

// Fields of a true frame by position; filling stops silently at the first field that the
// frame cannot give (too short, not hexadecimal).
TOnePackRecord ResolveOnePackRecord(const Catalog &catalog, const QString &HexStr);

// Objects of an object list, resolved for the equipment type (two hex digits). A length byte
// below 3 voids the whole list; any other fault keeps the items before it.
CommPackList ResolveCommPack(const Catalog &catalog, const QString &s, const QString &EquipmentType);

// Name and display value of one object value; DestContent stays SourceContent and the name
// empty when the catalog lacks the code. Raises EConvertError from the conversion.
void SearchNameAndContent(const Catalog &catalog, const QString &EType, const QString &ParamCode,
                          const QString &SourceContent, uint8_t &AlertLevel, QString &DestContent,
                          QString &ParameterName);

// Text of an NP interaction flag given as two hex digits; "" when unknown.
QString GetNpEachFlag(const QString &Key);

// The display name of the group that lists EType in a catalog name text; "" when none does.
QString ParamNameForType(const QString &ParamName, const QString &EType);

struct FrameChecks {
    bool crcOk = false;
    bool serialOk = false;   // report: 0x8000..0x8FFF, else 0..0x7FFF
    bool npFlagOk = false;   // report: "80", else "00"
    bool responseOk = false; // report: "FF", else "00"
    QString responseName;    // GetResponseFlag of the response flag
    bool isReport = false;   // command unit "01"
};

// The four checks of a split frame; each receiver picks the ones it applies.
FrameChecks CheckFrame(const Catalog &catalog, const TOnePackRecord &r);
