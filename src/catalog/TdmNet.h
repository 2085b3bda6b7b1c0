#pragma once
// The data module: the connection to the local store LocalData.db, the start-up settings
// read from it and the load of a Catalog's containers. Each Catalog owns one.

#include "CatalogError.h"
#include "SqliteDb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SessionState;

// The start-up settings of NormalParam as the store holds them (items "SoftWareVerNumber",
// "ServerPortStr", "CanvasSelect", "DefaultDomainName"); an item without a row is nullopt.
struct StartupSettings {
    std::optional<QString> version;
    std::optional<QString> serverPorts;
    std::optional<QString> canvas;
    std::optional<QString> defaultDomain;
};

class Catalog;

class TdmNet
{
public:
    // The catalog tables in the order they are read, NormalParam first.
    static const QStringList &TableNames();

    // Opens the store at path (creating it from the built-in seed when the file is missing),
    // then reads the start-up settings of NormalParam (startupSettings). False and *error when
    // the store can't be opened or read; the settings are then all missing.
    bool DataModuleCreate(const QString &path = QStringLiteral("LocalData.db"), QString *error = nullptr);
    const StartupSettings &startupSettings() const { return m_startup; }

    // Fills every container of catalog anew, table by table. Throws ECatalogError on a
    // duplicate key, a bad number or an unreadable table: containers read before keep their new
    // content, the failing one is partly filled, later ones keep their previous content.
    void LoadLocalParameterList(Catalog &catalog);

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
    StartupSettings m_startup;
};

// The start-up settings the store was opened with, into session: session.SoftWareVerNumber,
// session.ServerPortStr and session.CanvasSelect where their rows exist (a canvas that is no
// number gives 0), session.DefaultDomainName always (empty without its row).
void LoadStartupSettings(const TdmNet &dm, SessionState &session);

// The compiled-in seed text (LocalDataSeed.sql).
QString LocalDataSeedSql();

// Writes a new store at path from seedSql (the built-in seed by default). Builds it beside the
// target and moves it in place, so a failed run leaves no half-made file; an existing file is
// kept. Throws ECatalogError.
void CreateLocalDataFile(const QString &path, const QString &seedSql = LocalDataSeedSql());
