#pragma once
// Catalog tables to and from CSV in the form mdb-export writes: a header line naming the
// columns, "," between fields, text in double quotes with inner quotes doubled, numbers bare.
// An installation's Access catalog can so be brought over one table at a time.

#include "TdmNet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct CsvRecord {
    int line = 0; // line of the file where the record starts (the header is line 1)
    QStringList fields;
};

// Splits CSV text into records; a quoted field may hold "," and line breaks. Throws
// ECatalogError naming the line of an unclosed quote or of text after a closing quote.
QList<CsvRecord> ParseCsv(const QString &text);

// One table of the store as CSV, rows in stored order.
QString ExportCatalogCsv(TdmNet &data, const QString &table);

// Tells whether a ParamType code (read as hexadecimal) names a value type.
using KnownParamType = std::function<bool(int)>;

// Replaces every row of table with the records of csv, in one transaction, after checking all
// of them with the catalog's load rules (duplicate key, numbers, codes, value types). Throws
// ECatalogError naming the first bad line; the store is then unchanged. Gives the row count.
int ImportCatalogCsv(TdmNet &data, const QString &table, const QString &csv,
                     const KnownParamType &knownType = {});
