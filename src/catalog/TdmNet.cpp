#include "TdmNet.h"

#include "Catalog.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

// Flag digits beyond this many are never tracked for a type.
constexpr int MaxTypeFlagDigits = 86;
// A final code counts only with its colon: "0001:0002:" has 10 characters and gives 2 codes, while
// "0001:0002" has 9 and gives 1.
constexpr int TypeListCodeWidth = 5; // four digits and ":"

// Runs one select over a catalog table in stored order and hands each row to onRow; store
// failures become ECatalogError naming the table.
template <typename OnRow>
void ForEachRow(SqliteDb &db, const QString &table, const char *columns, OnRow &&onRow)
{
    // Only ESqliteError is translated here, so an ECatalogError thrown by onRow for bad data keeps
    // its own message. The table name is placed in the SQL text because sqlite can't bind
    // identifiers; callers pass fixed names or names checked by requireTable. The order of columns
    // sets the indexes that onRow uses.
    try {
        SqliteStatement statement(
            db, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(QLatin1String(columns), table));
        while (statement.step())
            onRow(statement);
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot read table %1: %2").arg(table, e.text()));
    }
}

template <typename Value>
void InsertUnique(QHash<QString, Value> &hash, const QString &table, const QString &key, const Value &value)
{
    // QHash::insert would silently replace the earlier value, so a repeated key is refused before
    // inserting.
    if (hash.contains(key))
        throw ECatalogError(QStringLiteral("Table %1: duplicate key \"%2\"").arg(table, key));
    hash.insert(key, value);
}

// A dictionary table of key and display name (MapCommFlag, ResponseFlag, UnitName, CommError).
void LoadNameTable(SqliteDb &db, const QString &table, const char *columns, QHash<QString, QString> &target,
                   bool displayName = true)
{
    // Expects columns to name the key first and the name second. With displayName false the name
    // is stored exactly as read, without passing through DisplayName.
    target.clear();
    ForEachRow(db, table, columns, [&](const SqliteStatement &row) {
        const QString name = row.text(1);
        InsertUnique(target, table, row.text(0), displayName ? DisplayName(name) : name);
    });
}

} // namespace

// Besides giving the order, this list is what requireTable accepts, so a table left out of it
// can't be read through TableRows or TableColumns.
const QStringList &TdmNet::TableNames()
{
    static const QStringList names = {
        QStringLiteral("NormalParam"),   QStringLiteral("ParamProperty"),
        QStringLiteral("MapCommFlag"),   QStringLiteral("ResponseFlag"),
        QStringLiteral("UnitName"),      QStringLiteral("ProportionalName"),
        QStringLiteral("CommError"),     QStringLiteral("CodeName"),
        QStringLiteral("EquipmentType"), QStringLiteral("TypeParameterString"),
        QStringLiteral("ParameterHint"),
    };
    return names;
}

bool TdmNet::DataModuleCreate(const QString &path, QString *error)
{
    m_startup = StartupSettings();
    const auto failed = [this, error](const QString &why) {
        m_startup = StartupSettings();
        if (error)
            *error = why;
        return false;
    };
    try {
        m_db.close();
        if (!QFileInfo::exists(path))
            CreateLocalDataFile(path);
        m_db.open(path);
        ForEachRow(m_db, QStringLiteral("NormalParam"), "SetItem, SetValue", [&](const SqliteStatement &row) {
            const QString item = row.text(0);
            if (item == QLatin1String("SoftWareVerNumber"))
                m_startup.version = row.text(1);
            else if (item == QLatin1String("ServerPortStr"))
                m_startup.serverPorts = row.text(1);
            else if (item == QLatin1String("CanvasSelect"))
                m_startup.canvas = row.text(1);
            else if (item == QLatin1String("DefaultDomainName"))
                m_startup.defaultDomain = row.text(1);
        });
        return true;
    } catch (const ECatalogError &e) {
        return failed(e.text());
    } catch (const ESqliteError &e) {
        return failed(e.text());
    }
}

void LoadStartupSettings(const TdmNet &dm, SessionState &session)
{
    const StartupSettings &s = dm.startupSettings();
    if (s.version)
        session.SoftWareVerNumber = *s.version;
    if (s.serverPorts)
        session.ServerPortStr = *s.serverPorts;
    if (s.canvas)
        session.CanvasSelect = s.canvas->trimmed().toInt(); // 0 when it is no number
    session.DefaultDomainName = s.defaultDomain.value_or(QString());
}

void TdmNet::LoadLocalParameterList(Catalog &catalog)
{
    requireOpen();

    catalog.lstParamProperty.clear();
    catalog.lstParamProperty.reserve(1024);
    ForEachRow(m_db, QStringLiteral("ParamProperty"),
               "ParamCode, Name, Len, ParamType, ParamUnit, CanSet, Flag", [&](const SqliteStatement &row) {
                   TParameterRecord record;
                   record.ParamName = row.text(1);
                   record.Len = row.text(2);
                   record.ParamType = row.text(3);
                   record.ParamUnit = row.text(4);
                   record.CanSet = row.text(5);
                   record.Flag = row.text(6);
                   InsertUnique(catalog.lstParamProperty, QStringLiteral("ParamProperty"), row.text(0),
                                record);
               });

    LoadNameTable(m_db, QStringLiteral("MapCommFlag"), "KeyNum, Name", catalog.lstMapCommFlag);
    LoadNameTable(m_db, QStringLiteral("ResponseFlag"), "KeyNum, Name", catalog.lstResponseFlag);
    LoadNameTable(m_db, QStringLiteral("UnitName"), "Code, Name", catalog.lstUnitNameParam);
    LoadNameTable(m_db, QStringLiteral("ProportionalName"), "Code, Name", catalog.lstProportionalNameParam,
                  false);
    LoadNameTable(m_db, QStringLiteral("CommError"), "KeyNum, Name", catalog.lstCommError);

    catalog.lstCodeNameParam.clear();
    ForEachRow(m_db, QStringLiteral("CodeName"), "Code, KeyNum, Name", [&](const SqliteStatement &row) {
        catalog.lstCodeNameParam[row.text(0)].append(row.text(1) + QLatin1Char('#') +
                                                     DisplayName(row.text(2)));
    });

    catalog.lstEquipmentType.clear();
    ForEachRow(m_db, QStringLiteral("EquipmentType"), "KeyNum, Name", [&](const SqliteStatement &row) {
        catalog.lstEquipmentType.append(row.text(0) + QLatin1Char('#') + DisplayName(row.text(1)));
    });

    catalog.lstTypeParameterString.clear();
    ForEachRow(m_db, QStringLiteral("TypeParameterString"), "EquipmentType, ListStr",
               [&](const SqliteStatement &row) {
                   const QString list = row.text(1);
                   // One clear flag digit per listed code; the site status logic sets them.
                   const qsizetype digits =
                       std::min<qsizetype>(list.size() / TypeListCodeWidth, MaxTypeFlagDigits);
                   InsertUnique(catalog.lstTypeParameterString, QStringLiteral("TypeParameterString"),
                                row.text(0), list + QLatin1Char(';') + QString(digits, QLatin1Char('0')));
               });

    catalog.lstParameterHint1.clear();
    catalog.lstParameterHint2.clear();
    ForEachRow(
        m_db, QStringLiteral("ParameterHint"),
        "KeyNum, ParameterCode, EquipmentType, ValueRange, HintContent", [&](const SqliteStatement &row) {
            bool ok = false;
            const uint type = row.text(2).trimmed().toUInt(&ok, 10);
            // The type is one byte: a wider number would silently bound another type.
            if (!ok || type > 0xFF)
                throw ECatalogError(
                    QStringLiteral("Table ParameterHint: equipment type \"%1\" is not a number from 0 to 255")
                        .arg(row.text(2)));
            const int key = row.text(0).trimmed().toInt();
            if (key != 1 && key != 2)
                return;
            auto hint = std::make_unique<TParameterHintInfo>();
            hint->ParameterCodeStr = ExpandCodeRanges(row.text(1));
            hint->EquipmentType = uint8_t(type);
            hint->ValueRange = row.text(3);
            hint->HintContent = row.text(4);
            (key == 1 ? catalog.lstParameterHint1 : catalog.lstParameterHint2).push_back(std::move(hint));
        });
}

QList<QStringList> TdmNet::TableRows(const QString &table)
{
    // Must come first, because the name goes into the SQL text unbound.
    requireTable(table);
    QList<QStringList> rows;
    ForEachRow(m_db, table, "*", [&](const SqliteStatement &row) { rows.append(row.rowTexts()); });
    return rows;
}

QStringList TdmNet::TableColumns(const QString &table)
{
    requireTable(table);
    try {
        // LIMIT 0 is enough because sqlite knows the result columns once the statement is
        // prepared; it is never stepped, so an empty table gives its names too.
        SqliteStatement statement(m_db, QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table));
        QStringList columns;
        for (int i = 0; i < statement.columnCount(); ++i)
            columns.append(statement.columnName(i));
        return columns;
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot read table %1: %2").arg(table, e.text()));
    }
}

QString TdmNet::ReadNormalParam(const QString &item)
{
    requireOpen();
    try {
        const auto rows = m_db.selectTexts(
            QStringLiteral("SELECT SetValue FROM NormalParam WHERE SetItem = ?1 ORDER BY rowid LIMIT 1"),
            {item});
        // The query returns at most one row with one column, so the first value is the setting; no
        // row gives a null QString, which also counts as empty.
        return rows.isEmpty() ? QString() : rows.first().value(0);
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot read setting %1: %2").arg(item, e.text()));
    }
}

void TdmNet::WriteNormalParam(const QString &item, const QString &value)
{
    requireOpen();
    try {
        // Update and insert form one unit: if either throws, the destructor rolls back before the
        // catch block runs. BEGIN fails inside another transaction, so the caller must not have
        // one open on this connection.
        SqliteTransaction transaction(m_db);
        // Only the first row counts when reading, so only that one is changed.
        const int changed = m_db.execute(QStringLiteral("UPDATE NormalParam SET SetValue = ?2 WHERE rowid = "
                                                        "(SELECT rowid FROM NormalParam WHERE SetItem = ?1 "
                                                        "ORDER BY rowid LIMIT 1)"),
                                         {item, value});
        // sqlite counts a matched row as changed even when the new value equals the old one, so 0
        // means that the item has no row and rewriting the same value adds no second one.
        if (changed == 0)
            m_db.execute(QStringLiteral("INSERT INTO NormalParam (SetItem, SetValue) VALUES (?1, ?2)"),
                         {item, value});
        transaction.commit();
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot write setting %1: %2").arg(item, e.text()));
    }
}

void TdmNet::requireOpen() const
{
    if (!m_db.isOpen())
        throw ECatalogError(QStringLiteral("The local database is not open"));
}

void TdmNet::requireTable(const QString &table) const
{
    // The comparison is exact, including case, and comes before the open check, so an unknown name
    // is reported as such even when the store is closed.
    if (!TableNames().contains(table))
        throw ECatalogError(QStringLiteral("Unknown table \"%1\"").arg(table));
    requireOpen();
}
