#pragma once
// The data module: the one connection to the local store LocalData.db, the start-up settings
// read from it and the catalog load into the containers of Catalog.h.

#include "Catalog.h"
#include "SqliteDb.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdmNet
{
public:
    // The catalog tables in the order they are read, NormalParam first.
    static const QStringList &TableNames();

    // Opens the store at path (creating it from the built-in seed when the file is missing),
    // then reads NormalParam into SoftWareVerNumber, ServerPortStr, CanvasSelect and
    // DefaultDomainName. False and *error when the store can't be opened or read; the
    // settings then keep their empty values.
    bool DataModuleCreate(const QString &path = QStringLiteral("LocalData.db"), QString *error = nullptr);

    // Fills every catalog container anew, table by table. Throws ECatalogError on a duplicate
    // key, a bad number or an unreadable table: containers read before keep their new content,
    // the failing one is partly filled, later ones keep their previous content.
    void LoadLocalParameterList();

    // All rows of one of TableNames(), all columns in stored order, values as stored (numbers
    // as their decimal text, NULL as empty text). Throws ECatalogError on an unknown table.
    QList<QStringList> TableRows(const QString &table);
    // The column names of one of TableNames(), in stored order. Throws like TableRows.
    QStringList TableColumns(const QString &table);

    // The SetValue of the first NormalParam row with this SetItem; "" when there is none.
    QString ReadNormalParam(const QString &item);
    // Updates that row, or adds it when missing. Both throw ECatalogError when the store fails.
    void WriteNormalParam(const QString &item, const QString &value);

    bool isOpen() const { return m_db.isOpen(); }
    SqliteDb &db() { return m_db; }

private:
    void requireOpen() const;
    void requireTable(const QString &table) const;

    SqliteDb m_db;
};

// The process-wide data module.
inline TdmNet dmNet;

// Convenience for tools and tests: dmNet.DataModuleCreate(path) then LoadLocalParameterList().
// Throws ECatalogError.
void LoadCatalogFile(const QString &path = QStringLiteral("LocalData.db"));

// The compiled-in seed text (LocalDataSeed.sql).
QString LocalDataSeedSql();

// Writes a new store at path from seedSql (the built-in seed by default). Builds it beside the
// target and moves it in place, so a failed run leaves no half-made file; an existing file is
// kept. Throws ECatalogError.
void CreateLocalDataFile(const QString &path, const QString &seedSql = LocalDataSeedSql());
