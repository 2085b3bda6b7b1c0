// Catalog tables to and from CSV: the shipped tables survive the round trip, and a file with one
// bad line is refused with that line named while the store stays as it was.

#include "Catalog.h"
#include "CatalogCsv.h"
#include "ParamType.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCatalogCsv : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void init();
    void cleanup();
    void parse_data();
    void parse();
    void roundTrip_data();
    void roundTrip();
    void badLine_data();
    void badLine();
    void writeFailureRollsBack();

private:
    // Destroyed before m_catalog, since members go in reverse order; the store file in it must be
    // closed by then, which cleanup() sees to.
    QTemporaryDir m_dir;
    QString m_store;
};

namespace
{

// Handed to ImportCatalogCsv as its test for ParamType codes; the row with type "13" needs this to
// answer false.
bool knownType(int code)
{
    return paramTypeInfo(code).known;
}

// Splits at every line feed, also inside quotes, so the size equals the number of records only
// while no field holds a line break. The text "h\nr\n" gives two entries, as the empty piece after
// the last line feed is dropped.
QStringList lines(const QString &csv)
{
    QStringList l = csv.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

void TestCatalogCsv::init()
{
    QVERIFY(m_dir.isValid());
    m_store = m_dir.filePath(QStringLiteral("LocalData.db"));
    // The path is the same for each data row, so the file of the row before must go first, or its
    // changes would carry over. On the first run there is nothing to remove and the false result
    // is ignored.
    QFile::remove(m_store);
    QString error;
    QVERIFY2(m_catalog.dmNet.DataModuleCreate(m_store, &error), qPrintable(error));
}

void TestCatalogCsv::cleanup()
{
    // Closed here because init() deletes the file next, and Windows refuses to delete a file that
    // is still open.
    m_catalog.dmNet.db().close();
    m_catalog.clear();
}

void TestCatalogCsv::parse_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("records"); // fields joined by "|", records by "/"
    QTest::addColumn<QString>("lines");   // start line of each record
    QTest::newRow("bare and quoted") << "a,b\n1,\"x\"\n"
                                     << "a|b/1|x"
                                     << "1 2";
    QTest::newRow("comma and doubled quote") << "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n"
                                             << "a|b/x,y|say \"hi\""
                                             << "1 2";
    QTest::newRow("line break inside quotes") << "a,b\n\"one\ntwo\",3\n4,5\n"
                                              << "a|b/one\ntwo|3/4|5"
                                              << "1 2 4";
    // The carriage return must not stay in a field, and the closing "" is an empty field that
    // still counts, hence "3|".
    QTest::newRow("CRLF, no final line end") << "a,b\r\n1,2\r\n3,\"\""
                                             << "a|b/1|2/3|"
                                             << "1 2 3";
    // A mark left in place would become part of the first field and spoil the match of the first
    // column name.
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a,b\n1,2\n"
                                     << "a|b/1|2"
                                     << "1 2";
    QTest::newRow("empty fields and blank lines") << "a,b,c\n,,\n\n1,,2\n"
                                                  << "a|b|c/||/1||2"
                                                  << "1 2 4";
}

void TestCatalogCsv::parse()
{
    QFETCH(QString, csv);
    QFETCH(QString, records);
    // This local hides the helper function lines() for the rest of the body.
    QFETCH(QString, lines);
    QStringList got, at;
    for (const CsvRecord &r : ParseCsv(csv)) {
        got << r.fields.join(QLatin1Char('|'));
        at << QString::number(r.line);
    }
    QCOMPARE(got.join(QLatin1Char('/')), records);
    QCOMPARE(at.join(QLatin1Char(' ')), lines);
}

void TestCatalogCsv::roundTrip_data()
{
    QTest::addColumn<QString>("table");
    for (const QString &table : TdmNet::TableNames())
        QTest::newRow(qPrintable(table)) << table;
}

void TestCatalogCsv::roundTrip()
{
    QFETCH(QString, table);
    const QList<QStringList> before = m_catalog.dmNet.TableRows(table);
    const QString csv = ExportCatalogCsv(m_catalog.dmNet, table);
    // One line more than the rows, for the header.
    QCOMPARE(lines(csv).size(), before.size() + 1);
    // Columns swapped in the header: the file still lands in the right columns.
    const QList<CsvRecord> parsed = ParseCsv(csv);
    QString swapped;
    for (const CsvRecord &r : parsed) {
        QStringList f = r.fields;
        // Moves the first field to the end, a,b,c becoming b,c,a, in the header and the data
        // alike. An import that went by position would put values in the wrong columns.
        f.move(0, f.size() - 1);
        QStringList quoted;
        // The copy is needed because replace() works in place and v is const. Every field is
        // quoted, with inner quotes doubled, so commas in a value stay harmless.
        for (const QString &v : f)
            quoted << QLatin1Char('"') + QString(v).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                          QLatin1Char('"');
        swapped += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    // With the table emptied, the rows compared below can only come from the import.
    m_catalog.dmNet.db().exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    QCOMPARE(ImportCatalogCsv(m_catalog.dmNet, table, swapped, knownType), int(before.size()));
    QCOMPARE(m_catalog.dmNet.TableRows(table), before);
    QCOMPARE(ExportCatalogCsv(m_catalog.dmNet, table), csv);
    m_catalog.dmNet.LoadLocalParameterList(m_catalog);
}

void TestCatalogCsv::badLine_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("replace"); // header or data line to put in place of line at
    QTest::addColumn<int>("at");          // 0: append a line
    QTest::addColumn<QString>("message");

    // Duplicate keys of every dictionary table: a second row with the first row's key.
    QTest::newRow("ParamProperty duplicate") << "ParamProperty"
                                             << "\"0002\",\"x\",\"04\",\"12\",\"00\",\"00\",0" << 0
                                             << "duplicate key ParamCode \"0002\" (first on line 2)";
    // The message is looked for as a part of the error text, so the place of the first row can be
    // left off.
    QTest::newRow("MapCommFlag duplicate") << "MapCommFlag"
                                           << "\"01\",\"&Again\"" << 0 << "duplicate key KeyNum \"01\"";
    QTest::newRow("ResponseFlag duplicate") << "ResponseFlag"
                                            << "\"00\",\"&Again\"" << 0 << "duplicate key KeyNum \"00\"";
    QTest::newRow("UnitName duplicate") << "UnitName"
                                        << "\"01\",\"&\"" << 0 << "duplicate key Code \"01\"";
    QTest::newRow("ProportionalName duplicate") << "ProportionalName"
                                                << "\"61\",\"10\"" << 0 << "duplicate key Code \"61\"";
    QTest::newRow("CommError duplicate") << "CommError"
                                         << "\"1\",\"&x\"" << 0 << "duplicate key KeyNum \"1\"";
    QTest::newRow("TypeParameterString duplicate")
        << "TypeParameterString"
        << "\"01\",\"0101:\"" << 0 << "duplicate key EquipmentType \"01\"";
    // Numbers and codes.
    QTest::newRow("ParamProperty unknown type")
        << "ParamProperty"
        << "\"0FFF\",\"x\",\"04\",\"13\",\"00\",\"00\",0" << 0 << "ParamType \"13\" is an unknown value type";
    // Replaces the second data row instead of appending, so the line named must be 3 and not the
    // last one.
    QTest::newRow("ParamProperty lower-case code") << "ParamProperty"
                                                   << "\"0ffe\",\"x\",\"04\",\"12\",\"00\",\"00\",0" << 3
                                                   << "ParamCode \"0ffe\" is not four upper-case hex digits";
    QTest::newRow("ParamProperty Flag no number")
        << "ParamProperty"
        << "\"0FFE\",\"x\",\"04\",\"12\",\"00\",\"00\",x" << 0 << "Flag \"x\" is not a number from 0 to 255";
    QTest::newRow("ParamProperty Len no hex")
        << "ParamProperty"
        << "\"0FFE\",\"x\",\"4\",\"12\",\"00\",\"00\",0" << 0 << "Len \"4\" is not two upper-case hex digits";
    QTest::newRow("ProportionalName no number") << "ProportionalName"
                                                << "\"6F\",\"ten\"" << 0 << "Name \"ten\" is not a number";
    QTest::newRow("CommError no number")
        << "CommError"
        << "\"0x10\",\"&x\"" << 0 << "KeyNum \"0x10\" is not a decimal number";
    QTest::newRow("CodeName no number")
        << "CodeName"
        << "\"0180\",\"one\",\"&x\"" << 0 << "KeyNum \"one\" is not a decimal number";
    QTest::newRow("EquipmentType no number") << "EquipmentType"
                                             << "\"\",\"&x\"" << 2 << "KeyNum \"\" is not a decimal number";
    QTest::newRow("TypeParameterString bad list")
        << "TypeParameterString"
        << "\"30\",\"0101;0102;\"" << 0 << "ListStr \"0101;0102;\" is not a list of codes";
    QTest::newRow("ParameterHint type no number")
        << "ParameterHint"
        << "1,\"0101;\",\"x1\",\"\",\"\"" << 0 << "EquipmentType \"x1\" is not a number from 0 to 255";
    // One above the largest accepted value, 255.
    QTest::newRow("ParameterHint type too big")
        << "ParameterHint"
        << "1,\"0101;\",\"256\",\"\",\"\"" << 0 << "EquipmentType \"256\" is not a number from 0 to 255";
    QTest::newRow("ParameterHint bad range")
        << "ParameterHint"
        << "1,\"0200-21F;\",\"0\",\"\",\"\"" << 0 << "ParameterCode \"0200-21F;\" is not a list of codes";
    // The file's form.
    QTest::newRow("NormalParam short line") << "NormalParam"
                                            << "\"SetItem only\"" << 0 << "1 fields, the header has 2";
    // The open quote runs past the line feed that badLine() adds and on to the end of the text;
    // the error must still name the line where the record starts.
    QTest::newRow("NormalParam unclosed quote") << "NormalParam"
                                                << "\"a\",\"b" << 0 << "quoted field not closed";
    QTest::newRow("UnitName missing column") << "UnitName"
                                             << "Code,Label" << 1 << "line 1: no column Name";
    QTest::newRow("UnitName unknown column") << "UnitName"
                                             << "Code,Name,Extra" << 1 << "line 1: unknown column Extra";
}

void TestCatalogCsv::badLine()
{
    QFETCH(QString, table);
    QFETCH(QString, replace);
    QFETCH(int, at);
    QFETCH(QString, message);

    const QString before = ExportCatalogCsv(m_catalog.dmNet, table);
    QStringList l = lines(before);
    if (at == 0)
        l << replace;
    else
        l[at - 1] = replace;
    const int line = at == 0 ? int(l.size()) : at;
    const QString csv = l.join(QLatin1Char('\n')) + QLatin1Char('\n');
    try {
        ImportCatalogCsv(m_catalog.dmNet, table, csv, knownType);
        // QFAIL records the failure and returns, so the catch block cannot turn an accepted line
        // into a pass.
        QFAIL("the bad line was taken");
    } catch (const ECatalogError &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("Table %1, line %2: ").arg(table).arg(line)),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    QCOMPARE(ExportCatalogCsv(m_catalog.dmNet, table), before);
}

void TestCatalogCsv::writeFailureRollsBack()
{
    // The store refuses the last row: the rows deleted and inserted before it come back.
    const QString csv = ExportCatalogCsv(m_catalog.dmNet, QStringLiteral("UnitName"));
    // ABORT undoes only the failing statement and leaves an open transaction open, so the earlier
    // deletes and inserts come back only if the import rolls back itself.
    m_catalog.dmNet.db().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON UnitName WHEN NEW.Code = '7F' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    try {
        // The added row is well formed and stands last, so the refusal comes from the store, after
        // the rows before it were written.
        ImportCatalogCsv(m_catalog.dmNet, QStringLiteral("UnitName"), csv + QStringLiteral("\"7F\",\"&x\"\n"),
                         knownType);
        QFAIL("the refused row was taken");
    } catch (const ECatalogError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("refused")), qPrintable(e.text()));
    }
    QCOMPARE(ExportCatalogCsv(m_catalog.dmNet, QStringLiteral("UnitName")), csv);
}

TALVEX_TEST_CLASS(TestCatalogCsv)
#include "tst_catalogcsv.moc"
