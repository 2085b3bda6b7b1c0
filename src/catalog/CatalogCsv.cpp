/*
 * Moves one catalog table between the local database and CSV text, driven by a fixed description
 * of each table's columns. Export reads the rows in rowid order and writes them under a header
 * line. Import parses the whole text, matches the header to the columns and checks each value and
 * key, and only then replaces the table's rows in one transaction, so text that fails a check
 * leaves the table as it was. Failures found here, and SQLite errors during the reading or
 * writing, reach the caller as ECatalogError. The catalog containers in memory are not refilled by
 * an import.
 */
#include "CatalogCsv.h"

#include <QHash>
#include <QRegularExpression>

namespace
{

// What a column must hold for the catalog load (and the lookups) to take it.
enum class Kind {
    Text,
    Hex2,      // two upper-case hexadecimal digits
    Hex4,      // four upper-case hexadecimal digits (a parameter code)
    TypeCode,  // Hex2 naming a known value type
    Decimal,   // a decimal number
    Byte,      // a decimal number from 0 to 255
    Number,    // a decimal number with an optional fraction (a scale factor)
    CodeList,  // four-digit codes each followed by ";", ranges joined by "-"
    TypeCodes, // four-digit codes each followed by ":"
};

// kind says what a value is checked against, integer how it is stored, and the two are
// independent: EquipmentType in ParameterHint is checked as a byte but bound as text.
struct Column {
    const char *name;
    Kind kind;
    bool integer = false; // stored as an integer: written bare, bound as a number
};

// The order of columns is the order of the exported fields and of the SQL parameters, and key is
// an index into it, so moving a column means adjusting key as well.
struct TableRule {
    const char *table;
    std::vector<Column> columns;
    int key = -1; // column that must be unique, -1 for list tables
};

const std::vector<TableRule> &Rules()
{
    // Built once, on first use, and never changed, so the references RuleOf() hands out stay valid
    // for the whole run.
    static const std::vector<TableRule> rules = {
        {"NormalParam", {{"SetItem", Kind::Text}, {"SetValue", Kind::Text}}},
        {"ParamProperty",
         {{"ParamCode", Kind::Hex4},
          {"Name", Kind::Text},
          {"Len", Kind::Hex2},
          {"ParamType", Kind::TypeCode},
          {"ParamUnit", Kind::Hex2},
          {"CanSet", Kind::Hex2},
          {"Flag", Kind::Byte, true}},
         0},
        {"MapCommFlag", {{"KeyNum", Kind::Hex2}, {"Name", Kind::Text}}, 0},
        {"ResponseFlag", {{"KeyNum", Kind::Hex2}, {"Name", Kind::Text}}, 0},
        {"UnitName", {{"Code", Kind::Hex2}, {"Name", Kind::Text}}, 0},
        {"ProportionalName", {{"Code", Kind::Hex2}, {"Name", Kind::Number}}, 0},
        {"CommError", {{"KeyNum", Kind::Decimal}, {"Name", Kind::Text}}, 0},
        {"CodeName", {{"Code", Kind::Hex4}, {"KeyNum", Kind::Decimal}, {"Name", Kind::Text}}},
        {"EquipmentType", {{"KeyNum", Kind::Decimal}, {"Name", Kind::Text}}},
        {"TypeParameterString", {{"EquipmentType", Kind::Hex2}, {"ListStr", Kind::TypeCodes}}, 0},
        {"ParameterHint",
         {{"KeyNum", Kind::Byte, true},
          {"ParameterCode", Kind::CodeList},
          {"EquipmentType", Kind::Byte},
          {"ValueRange", Kind::Text},
          {"HintContent", Kind::Text}}},
    };
    return rules;
}

const TableRule &RuleOf(const QString &table)
{
    for (const TableRule &rule : Rules())
        if (table == QLatin1String(rule.table))
            return rule;
    // Export and import both call this first. Only names listed in Rules() get past it, which is
    // why the table name can be put straight into the SQL text.
    throw ECatalogError(QStringLiteral("Unknown table \"%1\"").arg(table));
}

// Quotes every text, even where CSV does not need it, so an empty text is exported as "" and
// differs from the bare empty field written for a null.
QString Quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Empty when value fits kind, else what is wrong with it.
QString Problem(Kind kind, const QString &value, const KnownParamType &knownType)
{
    static const QRegularExpression hex2(QStringLiteral("^[0-9A-F]{2}$"));
    static const QRegularExpression hex4(QStringLiteral("^[0-9A-F]{4}$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression codeList(QStringLiteral("^([0-9A-F]{4}(-[0-9A-F]{4})?;)*$"));
    static const QRegularExpression typeCodes(QStringLiteral("^([0-9A-F]{4}:)*$"));
    // Only the decimal, byte and number kinds are checked without surrounding blanks. The
    // hexadecimal kinds and code lists are matched as they stand, so " 0A" is refused where " 10"
    // passes as a decimal.
    const QString v = value.trimmed();
    switch (kind) {
    case Kind::Text:
        return {};
    case Kind::Hex2:
        return hex2.match(value).hasMatch() ? QString() : QStringLiteral("is not two upper-case hex digits");
    case Kind::Hex4:
        return hex4.match(value).hasMatch() ? QString() : QStringLiteral("is not four upper-case hex digits");
    case Kind::TypeCode:
        if (!hex2.match(value).hasMatch())
            return QStringLiteral("is not two upper-case hex digits");
        // Without a knownType callback any two-digit code passes; with one, "1F" is asked about as
        // 31.
        if (knownType && !knownType(value.toInt(nullptr, 16)))
            return QStringLiteral("is an unknown value type");
        return {};
    case Kind::Decimal:
        return decimal.match(v).hasMatch() ? QString() : QStringLiteral("is not a decimal number");
    case Kind::Byte: {
        bool ok = false;
        const int n = v.toInt(&ok, 10);
        // The ok flag also catches an empty value and one too large for an int, so 255 passes
        // while 256 and "" do not.
        return ok && n >= 0 && n <= 255 ? QString() : QStringLiteral("is not a number from 0 to 255");
    }
    case Kind::Number:
        return number.match(v).hasMatch() ? QString() : QStringLiteral("is not a number");
    case Kind::CodeList:
        // The last code needs its ";" too: "0010-0013;0020;" passes, "0010-0013" does not, and an
        // empty list does. Upper case matters beyond looks, as ExpandCodeRanges() compares the end
        // of a range with upper-case text.
        return codeList.match(value).hasMatch()
                   ? QString()
                   : QStringLiteral("is not a list of codes each followed by \";\"");
    case Kind::TypeCodes:
        return typeCodes.match(value).hasMatch()
                   ? QString()
                   : QStringLiteral("is not a list of codes each followed by \":\"");
    }
    return {};
}

} // namespace

QList<CsvRecord> ParseCsv(const QString &text)
{
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the current field had quotes (so it is a field even when empty)
    bool afterQuote = false; // a quoted field just closed: only "," or a line end may follow
    int line = 1;
    // A record remembers the line it starts on, while line runs ahead through line breaks inside
    // quoted fields; messages about the record can then point to its start.
    record.line = 1;
    const auto endField = [&] {
        record.fields.append(field);
        field.clear();
        wasQuoted = afterQuote = false;
    };
    const auto endRecord = [&] {
        // A line with nothing on it is dropped, but one holding just "" is a record with one empty
        // field. That is what wasQuoted is for, since field is empty in both cases.
        const bool blank = record.fields.isEmpty() && field.isEmpty() && !wasQuoted;
        if (!blank) {
            endField();
            records.append(record);
        }
        record = CsvRecord{};
        record.line = line;
    };
    // A byte-order mark (spreadsheet tools write one) is no part of the first column's name.
    for (qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CRLF is taken as one line end; otherwise it would count as two lines and put later
            // line numbers off.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // Counted before endRecord(), which gives the next record its starting line from this
            // counter.
            ++line;
            endRecord();
        } else if (afterQuote) {
            // Tested ahead of the opening-quote case: after "" the field is empty, so a further
            // quote could otherwise open a second quoted part. Even a blank between the closing
            // quote and the comma ends up here.
            throw ECatalogError(QStringLiteral("line %1: text after a closing quote").arg(line));
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quote opens a quoted field only at the field's start; in ab"c it is an ordinary
            // character.
            quoted = wasQuoted = true;
        } else {
            field.append(c);
        }
    }
    // Reports where the record began, because by now line has run on to the end of the text.
    if (quoted)
        throw ECatalogError(QStringLiteral("line %1: quoted field not closed").arg(record.line));
    // Takes in a last line without a line break. If the text ended with one, the record is blank
    // and nothing is added.
    endRecord();
    return records;
}

QString ExportCatalogCsv(TdmNet &data, const QString &table)
{
    const TableRule &rule = RuleOf(table);
    if (!data.isOpen())
        throw ECatalogError(QStringLiteral("The local database is not open"));
    QStringList names;
    for (const Column &column : rule.columns)
        names.append(QLatin1String(column.name));
    QString out = names.join(QLatin1Char(',')) + QLatin1Char('\n');
    try {
        // The order by rowid keeps the table order, which matters for tables such as CodeName and
        // EquipmentType, whose entries are searched from the front. The columns are named
        // explicitly so that index i fits rule.columns.
        SqliteStatement statement(data.db(), QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                                 .arg(names.join(QStringLiteral(", ")), table));
        while (statement.step()) {
            QStringList fields;
            for (int i = 0; i < int(rule.columns.size()); ++i) {
                if (statement.isNull(i))
                    fields.append(QString());
                else if (rule.columns[size_t(i)].integer)
                    fields.append(statement.text(i));
                else
                    fields.append(Quoted(statement.text(i)));
            }
            out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot read table %1: %2").arg(table, e.text()));
    }
    return out;
}

int ImportCatalogCsv(TdmNet &data, const QString &table, const QString &csv, const KnownParamType &knownType)
{
    const TableRule &rule = RuleOf(table);
    // Returns the exception instead of throwing it, so each place that uses it shows its own
    // throw.
    const auto fail = [&table](int line, const QString &why) {
        return ECatalogError(QStringLiteral("Table %1, line %2: %3").arg(table).arg(line).arg(why));
    };
    QList<CsvRecord> records;
    try {
        records = ParseCsv(csv);
    } catch (const ECatalogError &e) {
        // ParseCsv() does not know the table, and its messages start with "line"; the prefix gives
        // them the same form as those of fail().
        throw ECatalogError(QStringLiteral("Table %1, %2").arg(table, e.text()));
    }
    if (records.isEmpty())
        throw fail(1, QStringLiteral("no header line"));

    // The header may name the columns in any order; each must be there once.
    const CsvRecord header = records.takeFirst();
    // For UnitName with the header "Name,Code" this becomes 1, 0: Code is the table's first column
    // but the second field of each record.
    std::vector<qsizetype> source; // csv field of each table column
    for (const Column &column : rule.columns) {
        const qsizetype at = header.fields.indexOf(QLatin1String(column.name));
        if (at < 0)
            throw fail(header.line, QStringLiteral("no column %1").arg(QLatin1String(column.name)));
        source.push_back(at);
    }
    // The loop above has found each needed column; this one refuses repeated and unknown names.
    // Together they make the header exactly the table's columns in some order.
    for (const QString &name : header.fields) {
        if (header.fields.count(name) > 1)
            throw fail(header.line, QStringLiteral("column %1 named twice").arg(name));
        const bool known = std::any_of(rule.columns.begin(), rule.columns.end(),
                                       [&name](const Column &c) { return name == QLatin1String(c.name); });
        if (!known)
            throw fail(header.line, QStringLiteral("unknown column %1").arg(name));
    }

    QHash<QString, int> keyLines;
    for (const CsvRecord &record : records) {
        // Has to come before the values are read, since the positions in source were taken from
        // the header and could lie beyond the end of a shorter record.
        if (record.fields.size() != header.fields.size())
            throw fail(record.line, QStringLiteral("%1 fields, the header has %2")
                                        .arg(record.fields.size())
                                        .arg(header.fields.size()));
        for (size_t c = 0; c < rule.columns.size(); ++c) {
            const Column &column = rule.columns[c];
            const QString &value = record.fields.at(source[c]);
            const QString why = Problem(column.kind, value, knownType);
            if (!why.isEmpty())
                throw fail(record.line,
                           QStringLiteral("%1 \"%2\" %3").arg(QLatin1String(column.name), value, why));
        }
        // List tables have no key and may repeat values; for the others the first line of each key
        // is kept so that the message can name both lines.
        if (rule.key >= 0) {
            const QString key = record.fields.at(source[size_t(rule.key)]);
            if (const auto it = keyLines.constFind(key); it != keyLines.constEnd())
                throw fail(record.line, QStringLiteral("duplicate key %1 \"%2\" (first on line %3)")
                                            .arg(QLatin1String(rule.columns[size_t(rule.key)].name), key)
                                            .arg(*it));
            keyLines.insert(key, record.line);
        }
    }

    if (!data.isOpen())
        throw ECatalogError(QStringLiteral("The local database is not open"));
    QStringList names, marks;
    for (size_t c = 0; c < rule.columns.size(); ++c) {
        names.append(QLatin1String(rule.columns[c].name));
        marks.append(QStringLiteral("?%1").arg(c + 1));
    }
    try {
        // The delete and the inserts belong to one transaction, committed only after the last row
        // is in. A text with just a header line passes the checks too and leaves the table empty.
        SqliteTransaction transaction(data.db());
        data.db().execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
        SqliteStatement insert(
            data.db(), QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                           .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const CsvRecord &record : records) {
            // One prepared statement serves all rows. SQLite takes no new bindings on a stepped
            // statement until it is reset, and a reset alone keeps the old values.
            insert.reset();
            insert.clearBindings();
            for (size_t c = 0; c < rule.columns.size(); ++c) {
                const QString &value = record.fields.at(source[c]);
                // SQL parameters count from 1, hence c + 1, matching the "?1", "?2" marks. The
                // integer columns are all of kind Byte, so the conversion cannot fail after
                // Problem(); text is stored exactly as read, blanks included.
                if (rule.columns[c].integer)
                    insert.bindInt(int(c) + 1, value.trimmed().toLongLong());
                else
                    insert.bindText(int(c) + 1, value);
            }
            insert.step();
        }
        transaction.commit();
    } catch (const ESqliteError &e) {
        throw ECatalogError(QStringLiteral("Cannot write table %1: %2").arg(table, e.text()));
    }
    // The number of data rows written; the header was taken off the list before.
    return int(records.size());
}
