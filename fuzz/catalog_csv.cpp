// The catalog CSV import (and export) on arbitrary file contents, against a store made from the
// shipped seed.
//
// Invariants beyond "no crash":
// - a refused import leaves the table as it was, row for row;
// - an accepted import reports the rows it wrote, and its export imports again and exports to
//   the same text;
// - the table's own earlier export brings it back, so every run starts from the shipped rows.
//
// Input: the first byte picks the table (modulo the number of tables); the rest is the file,
// read as UTF-8 as talvex-frame reads it.

#include "CatalogCsv.h"
#include "FuzzSupport.h"
#include "ParamType.h"
#include "TdmNet.h"

namespace
{

TdmNet &store()
{
    static TdmNet data;
    if (!data.isOpen()) {
        QString error;
        if (!data.DataModuleCreate(fuzzFilePath(QStringLiteral("LocalData.db")), &error))
            invariantBroken("the shipped store did not open", error);
    }
    return data;
}

int import(TdmNet &data, const QString &table, const QString &csv)
{
    return ImportCatalogCsv(data, table, csv, [](int type) { return paramTypeInfo(type).known; });
}

// Imports what an export wrote; that must always be taken.
void importExport(TdmNet &data, const QString &table, const QString &csv)
{
    try {
        import(data, table, csv);
    } catch (const ECatalogError &e) {
        invariantBroken("an export was refused",
                        table + QLatin1Char('\n') + e.text() + QLatin1Char('\n') + csv);
    }
}

} // namespace

const bool fuzzLoadsCatalog = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QStringList &tables = TdmNet::TableNames();
    const QString table = tables.at(data[0] % tables.size());
    const QString csv = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TdmNet &db = store();

    const QList<QStringList> rowsBefore = db.TableRows(table);
    const QString before = ExportCatalogCsv(db, table);
    int written = -1;
    try {
        written = import(db, table, csv);
    } catch (const ECatalogError &) {
        FUZZ_REQUIRE(db.TableRows(table) == rowsBefore, table + QLatin1Char('\n') + csv);
        return 0;
    }
    FUZZ_REQUIRE(written == db.TableRows(table).size(), csv);
    const QString once = ExportCatalogCsv(db, table);
    importExport(db, table, once);
    const QString twice = ExportCatalogCsv(db, table);
    FUZZ_REQUIRE(once == twice, table + QLatin1Char('\n') + once + QStringLiteral("\n----\n") + twice);

    importExport(db, table, before);
    FUZZ_REQUIRE(db.TableRows(table) == rowsBefore, table + QLatin1Char('\n') + before);
    return 0;
}
