/*
 * Exercises the catalog against real store files in a temporary directory: the seeded rows, the
 * lookups, code range expansion, loading, and the settings kept in NormalParam. init() gives every
 * test function and data row a newly loaded m_catalog, so a test may clear it, plant entries in it
 * or open another store through its dmNet. Tests that need different rows build a store with
 * makeStore(), which runs extra SQL after the seed. The load tests first plant marker entries,
 * then use hasSentinel() and containerSize() to tell which containers were refilled, partly filled
 * or left alone. Both helpers go by the Container order, which has to match TdmNet::TableNames().
 */
#include "Catalog.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <set>

namespace
{

// The containers in load order; the index of a table in TdmNet::TableNames() is this + 1.
enum Container {
    // The offset of one comes from NormalParam, which stands first in TableNames() but has no
    // container here. ParamProperty is 0 and its table name is at index 1; ParameterHint is 9 and
    // its name is at index 10. Adding or moving an entry also means changing the expected sizes in
    // reloadHoldsOneLoad(), which are listed in this order.
    ParamProperty,
    MapCommFlag,
    ResponseFlag,
    UnitName,
    ProportionalName,
    CommError,
    CodeName,
    EquipmentType,
    TypeParameterString,
    ParameterHint,
    ContainerCount
};

// Used as key, as value and as list entry, so the text must not occur in the seed. If it did, the
// checks that a load removed it would fail even though the load had worked.
const QString Sentinel = QStringLiteral("SENTINEL");

// Puts one recognisable entry into every container, as an earlier load would have left it.
void plantSentinels(Catalog &catalog)
{
    // The map containers are marked by key, because hasSentinel() asks them for the key. A default
    // record is enough as the value.
    catalog.lstParamProperty.insert(Sentinel, TParameterRecord{});
    catalog.lstMapCommFlag.insert(Sentinel, Sentinel);
    catalog.lstResponseFlag.insert(Sentinel, Sentinel);
    catalog.lstUnitNameParam.insert(Sentinel, Sentinel);
    catalog.lstProportionalNameParam.insert(Sentinel, Sentinel);
    catalog.lstCommError.insert(Sentinel, Sentinel);
    catalog.lstCodeNameParam.insert(Sentinel, {Sentinel});
    catalog.lstEquipmentType.append(Sentinel);
    catalog.lstTypeParameterString.insert(Sentinel, Sentinel);
    // The hint list holds owning pointers, so the new entry has to be moved in. Only
    // lstParameterHint1 gets a marker; hasSentinel() therefore says nothing about
    // lstParameterHint2.
    auto hint = std::make_unique<TParameterHintInfo>();
    hint->HintContent = Sentinel;
    catalog.lstParameterHint1.push_back(std::move(hint));
}

// Answers whether the planted entry is still present: by key in the maps, by whole string in
// lstEquipmentType and by HintContent in the first hint list. True after a load means that the
// load did not get as far as clearing that container. A number outside Container gives false,
// which looks the same as a cleared container.
bool hasSentinel(const Catalog &catalog, int container)
{
    switch (container) {
    case ParamProperty:
        return catalog.lstParamProperty.contains(Sentinel);
    case MapCommFlag:
        return catalog.lstMapCommFlag.contains(Sentinel);
    case ResponseFlag:
        return catalog.lstResponseFlag.contains(Sentinel);
    case UnitName:
        return catalog.lstUnitNameParam.contains(Sentinel);
    case ProportionalName:
        return catalog.lstProportionalNameParam.contains(Sentinel);
    case CommError:
        return catalog.lstCommError.contains(Sentinel);
    case CodeName:
        return catalog.lstCodeNameParam.contains(Sentinel);
    case EquipmentType:
        return catalog.lstEquipmentType.contains(Sentinel);
    case TypeParameterString:
        return catalog.lstTypeParameterString.contains(Sentinel);
    case ParameterHint:
        return std::any_of(catalog.lstParameterHint1.begin(), catalog.lstParameterHint1.end(),
                           [](const auto &h) { return h->HintContent == Sentinel; });
    }
    return false;
}

// Counts what the table rows became, so the result can be compared with the row count of the table
// even where one container entry stands for several rows.
qsizetype containerSize(const Catalog &catalog, int container)
{
    switch (container) {
    case ParamProperty:
        return catalog.lstParamProperty.size();
    case MapCommFlag:
        return catalog.lstMapCommFlag.size();
    case ResponseFlag:
        return catalog.lstResponseFlag.size();
    case UnitName:
        return catalog.lstUnitNameParam.size();
    case ProportionalName:
        return catalog.lstProportionalNameParam.size();
    case CommError:
        return catalog.lstCommError.size();
    // Rows with the same code share one map entry, so the strings in the lists are counted and not
    // the keys. The shipped table has 36 rows under 14 codes, and size() would give 14.
    case CodeName: {
        qsizetype entries = 0;
        for (const QStringList &values : std::as_const(catalog.lstCodeNameParam))
            entries += values.size();
        return entries;
    }
    case EquipmentType:
        return catalog.lstEquipmentType.size();
    case TypeParameterString:
        return catalog.lstTypeParameterString.size();
    case ParameterHint:
        // The load spreads the ParameterHint rows over two lists, so the count needs both.
        return qsizetype(catalog.lstParameterHint1.size() + catalog.lstParameterHint2.size());
    }
    // No container can have this size, so a wrong number fails the comparison instead of passing
    // as an empty container.
    return -1;
}

// Lets one data table drive lookups with different signatures by passing arguments and results as
// text. Lookups that take one argument ignore arg2. Numeric results come back in decimal, so a
// ParamNameToCode() miss reads as "-1".
QString runLookup(const Catalog &catalog, const QString &lookup, const QString &arg1, const QString &arg2)
{
    if (lookup == "GetMapCommFlag")
        return catalog.GetMapCommFlag(arg1);
    if (lookup == "GetResponseFlag")
        return catalog.GetResponseFlag(arg1);
    if (lookup == "GetCommError")
        return catalog.GetCommError(arg1);
    if (lookup == "GetUnit")
        return catalog.GetUnit(arg1);
    if (lookup == "GetProportional")
        return catalog.GetProportional(arg1);
    // toInt() reads decimal and gives 0 for text that is no number, so a mistyped number in a data
    // row would quietly ask for entry 0.
    if (lookup == "CodeToParamName")
        return catalog.CodeToParamName(arg1, arg2.toInt());
    if (lookup == "ParamNameToCode")
        return QString::number(catalog.ParamNameToCode(arg1, arg2));
    if (lookup == "EquipmentTypeToName")
        return catalog.EquipmentTypeToName(arg1.toInt());
    if (lookup == "NameToEquipmentType")
        return QString::number(catalog.NameToEquipmentType(arg1));
    // A misspelt lookup name in a data row ends here and shows up in the failure message, instead
    // of passing where an empty result is expected.
    return QStringLiteral("<unknown lookup>");
}

// Builds the expected result of a range expansion, both ends included: codes(0x0200, 0x0202) gives
// "0200;0201;0202;". The codes are padded to four digits and upper-case, since the tests compare
// them as text. If first is above last the result is empty.
QString codes(int first, int last)
{
    QString out;
    for (int c = first; c <= last; ++c)
        out += QStringLiteral("%1;").arg(c, 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

// Builds a TypeParameterString list of count codes counted up from 0300: typeList(2) gives
// "0300:0301:". Each code takes five characters with its colon, which is what the lengths in
// typeParameterFlags_data() are worked out from.
QString typeList(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QStringLiteral("%1:").arg(0x0300 + i, 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

QStringList column(const QList<QStringList> &rows, int index)
{
    QStringList out;
    // value() gives an empty string when a row is too short, so a missing cell appears as a
    // difference in the comparison and not as an assertion that stops the run.
    for (const QStringList &row : rows)
        out.append(row.value(index));
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. QFETCH finds a value by column name and type, so both must agree with
// the addColumn() calls.
class TestCatalog : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    // Holds the stores made through m_seedPath and makeStore(). The directory lives as long as the
    // test object, so the seed store is kept from one test to the next.
    QTemporaryDir m_dir;
    QString m_seedPath;

    // A new store from the seed with extra statements run after it.
    QString makeStore(const QString &name, const QString &extraSql)
    {
        // Names are reused, for example by every row of loadFailure(), so the file of the previous
        // row is removed first. Otherwise the seed would be run against a store that already has
        // its tables. A failed removal is normal on first use, when there is no file yet.
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        // The extra SQL comes after the seed and can therefore update, delete or add to the
        // shipped rows. The line break keeps its first statement off the last line of the seed.
        CreateLocalDataFile(path, LocalDataSeedSql() + QLatin1Char('\n') + extraSql);
        return path;
    }

private slots:
    // Runs once, before the first init(). Only the path is set here; nothing in the tests writes
    // that file, so the first init() relies on LoadCatalogFile() to make it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_seedPath = m_dir.filePath(QStringLiteral("LocalData.db"));
    }

    // Runs again for each data row, not just for each function, which undoes whatever the previous
    // one did to the containers. The seed store itself is shared, so a test has to open a store of
    // its own before calling WriteNormalParam(); a change to the shared one would reach the tests
    // after it.
    void init() { m_catalog = LoadCatalogFile(m_seedPath); }

    // ---- the shipped store ----

    void seedTables_data()
    {
        // The row counts are those of the shipped seed and the column names are in table order.
        // Adding a seed row means changing the count here and, for tables that have a container,
        // the matching number in reloadHoldsOneLoad().
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("columns");
        QTest::newRow("NormalParam") << "NormalParam" << 6 << "SetItem SetValue";
        QTest::newRow("ParamProperty")
            << "ParamProperty" << 695 << "ParamCode Name Len ParamType ParamUnit CanSet Flag";
        QTest::newRow("MapCommFlag") << "MapCommFlag" << 15 << "KeyNum Name";
        QTest::newRow("ResponseFlag") << "ResponseFlag" << 6 << "KeyNum Name";
        QTest::newRow("UnitName") << "UnitName" << 19 << "Code Name";
        QTest::newRow("ProportionalName") << "ProportionalName" << 11 << "Code Name";
        QTest::newRow("CommError") << "CommError" << 7 << "KeyNum Name";
        QTest::newRow("CodeName") << "CodeName" << 36 << "Code KeyNum Name";
        QTest::newRow("EquipmentType") << "EquipmentType" << 40 << "KeyNum Name";
        QTest::newRow("TypeParameterString") << "TypeParameterString" << 20 << "EquipmentType ListStr";
        QTest::newRow("ParameterHint")
            << "ParameterHint" << 4 << "KeyNum ParameterCode EquipmentType ValueRange HintContent";
    }

    void seedTables()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(QString, columns);
        // Checked first because TableColumns() and TableRows() throw for a name that is not in
        // this list; a wrong name then fails as a plain check.
        QVERIFY(TdmNet::TableNames().contains(table));
        QCOMPARE(m_catalog.dmNet.TableColumns(table).join(' '), columns);
        const QList<QStringList> all = m_catalog.dmNet.TableRows(table);
        QCOMPARE(all.size(), rows);
        // The number of cells is taken from the blanks between the column names: "KeyNum Name" has
        // one blank, so each row must have two cells.
        for (const QStringList &row : all)
            QCOMPARE(row.size(), columns.count(' ') + 1);
    }

    // Keeps the text returned by LocalDataSeedSql() equal to the SQL file. The file is opened
    // without text mode, so line ends are compared as they are stored; a file that differs only in
    // CRLF against LF can fail here.
    void embeddedSeedIsTheFile()
    {
        QFile file(QStringLiteral(SEED_SQL_PATH));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(LocalDataSeedSql(), QString::fromUtf8(file.readAll()));
    }

    // The order is part of the contract: the load stops at the first bad table, and the tests take
    // a container's table name from this list by position.
    void tableNamesInReadOrder()
    {
        QCOMPARE(
            TdmNet::TableNames().join(' '),
            QStringLiteral("NormalParam ParamProperty MapCommFlag ResponseFlag UnitName ProportionalName "
                           "CommError CodeName EquipmentType TypeParameterString ParameterHint"));
    }

    void paramPropertyColumnCounts_data()
    {
        // The column number counts from 0 in ParamProperty: ParamCode is 0, ParamType 3 and Flag
        // 6. The counts of each row add up to the 695 rows of the table, for example 149 + 546 for
        // CanSet.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("counts"); // value:count in ascending value order
        QTest::newRow("ParamType")
            << 3 << "01:89 03:58 09:7 10:1 11:309 12:63 16:17 18:2 19:65 21:5 23:4 24:1 31:74";
        QTest::newRow("ParamUnit") << 4 << "00:247 01:203 02:165 0D:6 67:65 A4:7 A5:2";
        QTest::newRow("CanSet") << 5 << "00:149 01:546";
        QTest::newRow("Flag") << 6 << "0:7 1:18 3:58 4:54 5:558";
    }

    void paramPropertyColumnCounts()
    {
        QFETCH(int, column);
        QFETCH(QString, counts);
        QMap<QString, int> seen;
        // The leading :: is needed, because the fetched variable named column hides the helper
        // function of that name.
        for (const QString &value : ::column(m_catalog.dmNet.TableRows("ParamProperty"), column))
            ++seen[value];
        QStringList actual;
        // QMap walks its keys in ascending text order, so the result does not depend on row order.
        // The expected strings have to follow the same order: "0D" before "67" before "A4".
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            actual << it.key() + ':' + QString::number(it.value());
        QCOMPARE(actual.join(' '), counts);
    }

    // Pins the stored order of the parameter codes: ascending, apart from seven codes at the end.
    void paramPropertyOrder()
    {
        const QStringList codes = column(m_catalog.dmNet.TableRows("ParamProperty"), 0);
        // The last nine rows show the break in the order, where 06F0 is followed by 031F to 0325.
        QCOMPARE(codes.mid(codes.size() - 9).join(' '),
                 QStringLiteral("06E6 06F0 031F 0320 0321 0322 0323 0324 0325"));
        // Without those seven rows the other 688 must be sorted. Comparing text is enough, because
        // the codes are four upper-case hex digits and so sort as their numbers do.
        const QStringList head = codes.mid(0, codes.size() - 7);
        QVERIFY(std::is_sorted(head.begin(), head.end()));
        // is_sorted() accepts equal neighbours and the last seven rows are outside its check, so
        // the set is what proves that no code occurs twice.
        QCOMPARE(std::set<QString>(codes.begin(), codes.end()).size(), size_t(695));
        // Counts the codes in two blocks, bounds included, again by text order. A row lost from
        // one of these blocks and made up for elsewhere would keep the total of 695 but change
        // this number.
        const auto family = std::count_if(codes.begin(), codes.end(), [](const QString &c) {
            return (c >= "0200" && c <= "02F7") || (c >= "0600" && c <= "06F0");
        });
        QCOMPARE(family, 471);
    }

    void storedOrder_data()
    {
        // Order matters most for EquipmentType, as NameToEquipmentType() returns the first match
        // in the list. Its keys are stored in text order, 10 and 129 before 2, with 20 and 148
        // added at the end.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keys");
        QTest::newRow("EquipmentType") << "EquipmentType"
                                       << "1 10 11 12 129 13 130 131 132 133 134 135 136 137 138 139 14 140 "
                                          "141 142 143 144 145 146 147 15 16 "
                                          "17 18 19 2 3 4 5 6 7 8 9 20 148";
        QTest::newRow("UnitName") << "UnitName"
                                  << "01 02 03 04 05 06 07 08 09 0A 0C 65 66 67 A1 A2 A3 A4 0D";
        QTest::newRow("ProportionalName") << "ProportionalName"
                                          << "61 62 63 64 65 66 67 A1 A2 A3 A4";
        QTest::newRow("MapCommFlag") << "MapCommFlag"
                                     << "01 02 03 11 12 13 14 15 EE 80 81 82 83 B0 05";
        QTest::newRow("ResponseFlag") << "ResponseFlag"
                                      << "00 01 02 03 04 FF";
        QTest::newRow("CommError") << "CommError"
                                   << "1 2 3 4 5 6 9";
        QTest::newRow("NormalParam") << "NormalParam"
                                     << "CanvasSelect LogoPosition ReplaceNewSoftware ServerPortStr "
                                        "SoftWareVerNumber DefaultDomainName";
        QTest::newRow("TypeParameterString") << "TypeParameterString"
                                             << "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14";
        // Codes repeat here, one row for each number and name; 0309 has seven. The 36 rows cover
        // 14 different codes, which is the size of lstCodeNameParam after a load.
        QTest::newRow("CodeName")
            << "CodeName"
            << "0138 0138 0139 0139 0180 0180 0181 02F0 02F0 02F0 0308 0308 0309 0309 0309 "
               "0309 0309 0309 0309 0319 0319 031A 031A 031B 031B 031C 031C 0404 0404 0404 "
               "0404 06F0 06F0 06F0 031F 031F";
    }

    void storedOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, keys);
        QCOMPARE(column(m_catalog.dmNet.TableRows(table), 0).join(' '), keys);
    }

    // Whole rows as a TAB-joined line, for rows whose text is easy to get wrong.
    void seedRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("line");
        QTest::newRow("all types")
            << "ParamProperty"
            << "0002\t01*02*03*04*05*06*07*08*09*0A*0B*0C*0D*0E*0F*10*11*12*13*14*:Equipment "
               "Factory Code;&\t04\t12\t00\t01\t0";
        // A ParamProperty name can hold several texts. Each group is a run of two-digit codes
        // ended by '*', then a colon, the text and ";&". This row has three groups, so the '&'
        // inside it is part of the stored format.
        QTest::newRow("three groups") << "ParamProperty"
                                      << "0350\t01*02*05*07*09*0B*0F*11*:LTE_A Downlink Over "
                                         "Power;&08*0A*0C*0D*10*13*14*:PS700 Downlink Over "
                                         "Power;&12*:28G Downlink Over Power;&\t04\t03\t00\t00\t3";
        QTest::newRow("four groups") << "ParamProperty"
                                     << "054B\t01*02*05*07*09*0B*11*:LTE_A Uplink Manual "
                                        "Attenuation;&08*0A*0C*0D*10*13*14*:PS700 Uplink "
                                        "Manual Attenuation;&0F*:LTE_A Uplink Oscillation AGC;&12*:28G "
                                        "Uplink Power Bais;&\t04\t12\t01\t00\t5";
        // The spelling is that of the stored data and is checked as it stands; correcting it here
        // alone would break the test.
        QTest::newRow("Currrent")
            << "ParamProperty"
            << "035E\t08*0A*0C*0D*10*13*:PS700 Uplink Currrent Status;&\t04\t03\t00\t00\t3";
        QTest::newRow("Bais")
            << "ParamProperty"
            << "0450\t01*02*05*07*09*0B*0F*11*:LTE_A Uplink Power Offset;&08*0A*0C*0D*10*13*14*:"
               "PS700 Uplink Power Offset;&12*:28G Uplink Gain Bais;&\t04\t11\t02\t01\t4";
        QTest::newRow("unit A5") << "ParamProperty"
                                 << "05A6\t12*:28G Uplink Vol Bais;&\t05\t16\tA5\t00\t5";
        QTest::newRow("last row") << "ParamProperty"
                                  << "0325\t0A*:SMR900 Downlink Power Bais;&\t05\t16\t0D\t01\t1";
        QTest::newRow("first channel") << "ParamProperty"
                                       << "0200\t13*14*:700MHz Center Frequency 1;&\t07\t19\t67\t01\t5";
        QTest::newRow("channel 33") << "ParamProperty"
                                    << "02F7\t13*14*:700MHz Bandwidth 33;&\t04\t31\t00\t01\t5";
        QTest::newRow("band end") << "ParamProperty"
                                  << "06F0\t13*14*:800MHz Bandwidth Select;&\t04\t31\t00\t01\t5";
        QTest::newRow("DIF") << "ParamProperty"
                             << "06E6\t13*14*:800MHz DIF Alert;&\t04\t03\t00\t00\t5";
        QTest::newRow("sleep") << "ParamProperty"
                               << "06E4\t13*14*:800MHz Uplink Sleep Threshold;&\t04\t11\t01\t01\t5";
        QTest::newRow("pin 32") << "ParamProperty"
                                << "06BF\t13*14*:800MHz Downlink Pin 32;&\t04\t11\t02\t01\t5";
        QTest::newRow("query") << "MapCommFlag"
                               << "02\t&Query";
        QTest::newRow("celsius") << "UnitName"
                                 << "03\t&℃";
        QTest::newRow("factor") << "ProportionalName"
                                << "67\t1000000";
        QTest::newRow("error 3")
            << "CommError"
            << "3\t&Monitoring object labeling and monitoring the content is not targeted to "
               "meet the requirements";
        QTest::newRow("enum") << "CodeName"
                              << "0309\t3\t&Solvan";
        QTest::newRow("type name") << "EquipmentType"
                                   << "144\t&BastorB ClassB";
        QTest::newRow("domain") << "NormalParam"
                                << "DefaultDomainName\tlocalhost";
        QTest::newRow("logo") << "NormalParam"
                              << "LogoPosition\t192 52 25 45";
        QTest::newRow("short list") << "TypeParameterString"
                                    << "12\t054A:0354:0358:0549:0350:035A:";
        QTest::newRow("hint") << "ParameterHint"
                              << "1\t0600-061F;\t20\t>=<=:851 861;\tOut of range, range:851 to 861";
    }

    void seedRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, line);
        // The key is the part before the first tab, which is column 0 of the table.
        const QString key = line.section('\t', 0, 0);
        QStringList matches;
        for (const QStringList &row : m_catalog.dmNet.TableRows(table))
            if (row.value(0) == key)
                matches << row.join('\t');
        // Looks for the line among the rows with its key rather than comparing one row, because a
        // key can repeat: "0309" in CodeName brings seven candidates. They are printed on failure,
        // which puts the near miss next to the expected text.
        QVERIFY2(matches.contains(line), qPrintable(matches.join('\n')));
    }

    void typeListLengths()
    {
        // Numbers of codes for each key, not lengths. A code takes four digits and a colon, so key
        // "12" with 6 codes must have 30 characters.
        QMap<QString, int> expected{{"01", 37}, {"02", 37}, {"03", 17}, {"04", 25}, {"05", 25},
                                    {"06", 25}, {"07", 37}, {"08", 27}, {"09", 42}, {"0A", 30},
                                    {"0B", 42}, {"0C", 15}, {"0D", 20}, {"0E", 17}, {"0F", 37},
                                    {"10", 19}, {"11", 53}, {"12", 6},  {"13", 19}, {"14", 19}};
        for (const QStringList &row : m_catalog.dmNet.TableRows("TypeParameterString")) {
            const QString list = row.value(1);
            // A key missing from the map counts as 0, so an additional row in the table fails here
            // unless its list is empty.
            QCOMPARE(list.size(), expected.value(row.value(0)) * 5);
            // The length alone would accept misplaced colons, so the pattern also checks each
            // group of four upper-case digits and a colon.
            QVERIFY(QRegularExpression("^([0-9A-F]{4}:)+$").match(list).hasMatch());
        }
    }

    // ---- lookups ----

    void lookups_data()
    {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("arg1");
        QTest::addColumn<QString>("arg2");
        QTest::addColumn<QString>("expected");
        QTest::newRow("command unit") << "GetMapCommFlag"
                                      << "02"
                                      << ""
                                      << "Query";
        QTest::newRow("command unit 80") << "GetMapCommFlag"
                                         << "80"
                                         << ""
                                         << "Create site report";
        // A miss gives an empty string in this lookup, while GetResponseFlag() and GetCommError()
        // below answer with a fallback text.
        QTest::newRow("command unit absent") << "GetMapCommFlag"
                                             << "06"
                                             << ""
                                             << "";
        // Keys are compared with their case: the table holds "EE", and "ee" finds nothing.
        QTest::newRow("command unit case") << "GetMapCommFlag"
                                           << "ee"
                                           << ""
                                           << "";
        QTest::newRow("response") << "GetResponseFlag"
                                  << "04"
                                  << ""
                                  << "CRC checksum wrong";
        QTest::newRow("response absent") << "GetResponseFlag"
                                         << "05"
                                         << ""
                                         << "Other Error";
        QTest::newRow("error 9") << "GetCommError"
                                 << "9"
                                 << ""
                                 << "The other error is not list";
        // There is no row 7 in CommError. The text equals that of row 9 above, but it does not
        // come from the table, since lookupsOnEmptyCatalog() gets it with no rows loaded.
        QTest::newRow("error absent") << "GetCommError"
                                      << "7"
                                      << ""
                                      << "The other error is not list";
        QTest::newRow("error 1") << "GetCommError"
                                 << "1"
                                 << ""
                                 << "Monitoring object labeling does not recognize";
        QTest::newRow("unit") << "GetUnit"
                              << "03"
                              << ""
                              << "℃";
        // Code 67 is in both UnitName and ProportionalName, and the two lookups answer separately:
        // "MHz" here, and a factor of 1000000 in the other table.
        QTest::newRow("scaled unit") << "GetUnit"
                                     << "67"
                                     << ""
                                     << "MHz";
        // 61 has a row in ProportionalName but none in UnitName, so a code with a factor need not
        // have a unit text.
        QTest::newRow("unit without name") << "GetUnit"
                                           << "61"
                                           << ""
                                           << "";
        QTest::newRow("unit A5") << "GetUnit"
                                 << "A5"
                                 << ""
                                 << "";
        QTest::newRow("factor") << "GetProportional"
                                << "63"
                                << ""
                                << "0.01";
        QTest::newRow("factor absent") << "GetProportional"
                                       << "A5"
                                       << ""
                                       << "";
        QTest::newRow("enum value") << "CodeToParamName"
                                    << "0309"
                                    << "3"
                                    << "Solvan";
        QTest::newRow("enum missing number") << "CodeToParamName"
                                             << "0309"
                                             << "9"
                                             << "";
        QTest::newRow("enum without list") << "CodeToParamName"
                                           << "0141"
                                           << "0"
                                           << "";
        QTest::newRow("enum name") << "ParamNameToCode"
                                   << "0309"
                                   << "Solvan"
                                   << "3";
        // 0 is a real number for a name in CodeName, which is why a miss has to be -1 in the rows
        // below.
        QTest::newRow("enum name 0") << "ParamNameToCode"
                                     << "0404"
                                     << "Uplink On"
                                     << "0";
        QTest::newRow("enum name absent") << "ParamNameToCode"
                                          << "0309"
                                          << "Nope"
                                          << "-1";
        QTest::newRow("enum code without list") << "ParamNameToCode"
                                                << "0141"
                                                << "Normal"
                                                << "-1";
        QTest::newRow("type 129") << "EquipmentTypeToName"
                                  << "129"
                                  << ""
                                  << "Stratt5";
        QTest::newRow("type 148") << "EquipmentTypeToName"
                                  << "148"
                                  << ""
                                  << "BastorAB";
        QTest::newRow("type 0") << "EquipmentTypeToName"
                                << "0"
                                << ""
                                << "";
        // A name can belong to more than one number, and the first entry in list order is
        // returned. Stratt5 is both 1 and 129, and 1 is stored first. Since the stored order is
        // that of text, 132 comes before 2 to 9, so the result need not be the smallest number.
        QTest::newRow("first of two numbers") << "NameToEquipmentType"
                                              << "Corva7"
                                              << ""
                                              << "11";
        QTest::newRow("plain number first") << "NameToEquipmentType"
                                            << "Stratt5"
                                            << ""
                                            << "1";
        QTest::newRow("number + 128 first") << "NameToEquipmentType"
                                            << "Tertra-T"
                                            << ""
                                            << "132";
        QTest::newRow("name with blank") << "NameToEquipmentType"
                                         << "Bastor 3QR"
                                         << ""
                                         << "10";
        // Here a miss is 0, unlike the -1 of ParamNameToCode().
        QTest::newRow("name absent") << "NameToEquipmentType"
                                     << "Nope"
                                     << ""
                                     << "0";
    }

    void lookups()
    {
        QFETCH(QString, lookup);
        QFETCH(QString, arg1);
        QFETCH(QString, arg2);
        QFETCH(QString, expected);
        QCOMPARE(runLookup(m_catalog, lookup, arg1, arg2), expected);
    }

    // Two catalogs of two stores: each answers from its own, emptying one leaves the other.
    void catalogsAreIndependent()
    {
        // Changes one value that the load copies into a container and one that is read from the
        // store on request, so shared containers and a shared store connection would both be
        // noticed.
        Catalog other = LoadCatalogFile(makeStore(
            "other.db", "UPDATE EquipmentType SET Name = '&Renamed' WHERE KeyNum = 1;"
                        "UPDATE NormalParam SET SetValue = 'other' WHERE SetItem = 'LogoPosition';"));
        QCOMPARE(other.EquipmentTypeToName(1), QStringLiteral("Renamed"));
        // An empty name would also differ from "Renamed", so this makes sure that the first
        // catalog still has an answer of its own.
        QVERIFY(!m_catalog.EquipmentTypeToName(1).isEmpty());
        QVERIFY(m_catalog.EquipmentTypeToName(1) != QStringLiteral("Renamed"));
        QCOMPARE(other.dmNet.ReadNormalParam("LogoPosition"), QStringLiteral("other"));
        QVERIFY(m_catalog.dmNet.ReadNormalParam("LogoPosition") != QStringLiteral("other"));
        // Emptying the first catalog would take the rows of the second with it if the two shared
        // their containers.
        m_catalog.clear();
        QCOMPARE(other.lstParamProperty.size(), 695);
        QCOMPARE(other.EquipmentTypeToName(1), QStringLiteral("Renamed"));
    }

    // With nothing loaded each lookup must still return its result for a miss. The two fallback
    // texts therefore have to come from the code and not from a table row.
    void lookupsOnEmptyCatalog()
    {
        m_catalog.clear();
        QCOMPARE(m_catalog.GetResponseFlag("00"), QStringLiteral("Other Error"));
        QCOMPARE(m_catalog.GetCommError("1"), QStringLiteral("The other error is not list"));
        QCOMPARE(m_catalog.ParamNameToCode("0309", "Solvan"), -1);
        QCOMPARE(m_catalog.NameToEquipmentType("Stratt5"), 0);
        QCOMPARE(m_catalog.EquipmentTypeToName(1), QString());
    }

    // Entries written by hand: the first entry in list order wins, texts compare trimmed.
    void listLookupRules()
    {
        // Entries have the form number#name. The two Twin entries differ in blanks and still match
        // the same name, so 7 wins as the first. An entry whose number cannot be read, like
        // "x#Bad", gives 0, the same as a name that is absent, and "9#" gives an empty name.
        m_catalog.lstEquipmentType = {"7# Twin ", "8#Twin", "x#Bad", "9#", "5#Other"};
        QCOMPARE(m_catalog.NameToEquipmentType("Twin"), 7);
        QCOMPARE(m_catalog.EquipmentTypeToName(7), QStringLiteral("Twin"));
        QCOMPARE(m_catalog.EquipmentTypeToName(9), QString());
        QCOMPARE(m_catalog.NameToEquipmentType("Bad"), 0);
        // Number 1 occurs twice and the first name, A, is returned. Name A matches entries 1 and 2
        // once trimmed, and again the first wins.
        m_catalog.lstCodeNameParam["0999"] = {"1#A", "1#B", "2# A "};
        QCOMPARE(m_catalog.CodeToParamName("0999", 1), QStringLiteral("A"));
        QCOMPARE(m_catalog.ParamNameToCode("0999", "A"), 1);
        // Trimming applies to the comparison only: CodeToParamName() returns the text with its
        // blanks, whereas EquipmentTypeToName() above gave "Twin" for "7# Twin ".
        QCOMPARE(m_catalog.CodeToParamName("0999", 2), QStringLiteral(" A "));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The rule these rows pin down: the text after the first '&' is kept and blanks at both
        // ends are removed; without an '&' the text stays. So "xx&Query" loses its first three
        // characters, while "&A&B" keeps the second marker and gives "A&B".
        QTest::newRow("marker") << "&Alarm confirm"
                                << "Alarm confirm";
        QTest::newRow("no marker") << "Alarm confirm"
                                   << "Alarm confirm";
        QTest::newRow("blanks") << "& Alarm confirm "
                                << "Alarm confirm";
        QTest::newRow("text before marker") << "xx&Query"
                                            << "Query";
        QTest::newRow("second marker kept") << "&A&B"
                                            << "A&B";
        QTest::newRow("marker only") << "&"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void displayName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(DisplayName(stored), shown);
    }

    void loadedDisplayNames()
    {
        // The load stores names without their marker, so lookups can return them directly. Factors
        // have no marker in the table and arrive unchanged.
        QCOMPARE(m_catalog.lstMapCommFlag.value("01"), QStringLiteral("Alarm confirm"));
        QCOMPARE(m_catalog.lstProportionalNameParam.value("67"), QStringLiteral("1000000"));
        // The rows of one code become a list of number#name entries in row order; the row "0309",
        // "3", "&Solvan" becomes "3#Solvan".
        QCOMPARE(m_catalog.lstCodeNameParam.value("0309").join('|'),
                 QStringLiteral("0#SW default|1#SIM ICCID|2#ATT|3#Solvan|4#Telstra|5#TMO|6#CT"));
        QCOMPARE(m_catalog.lstEquipmentType.first(), QStringLiteral("1#Stratt5"));
        // ParamName keeps its '&' characters because they separate groups. Passing it through
        // DisplayName() would drop everything up to the first '&', and with it the whole first
        // group.
        QCOMPARE(
            m_catalog.lstParamProperty.value("0350").ParamName,
            QStringLiteral("01*02*05*07*09*0B*0F*11*:LTE_A Downlink Over Power;&08*0A*0C*0D*10*13*14*:PS700 "
                           "Downlink Over Power;&12*:28G Downlink Over Power;&"));
        // Compares the remaining fields in one line, so two fields filled from each other's column
        // show up as swapped values.
        const TParameterRecord r = m_catalog.lstParamProperty.value("0200");
        QCOMPARE(QStringList({r.Len, r.ParamType, r.ParamUnit, r.CanSet, r.Flag}).join(' '),
                 QStringLiteral("07 19 67 01 5"));
    }

    // ---- range expansion ----

    void expandCodeRanges_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("no range") << "0100;0101;"
                                  << "0100;0101;";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("short range") << "0200-0202;0300;"
                                     << "0200;0201;0202;0300;";
        // Expected values for longer ranges come from codes(), here 32 of them from 0200 to 021F.
        QTest::newRow("shipped range") << "0200-021F;" << codes(0x0200, 0x021F);
        QTest::newRow("adjacent") << "0200-0201;"
                                  << "0200;0201;";
        QTest::newRow("two ranges") << "0100-0102;0200-0201;"
                                    << "0100;0101;0102;0200;0201;";
        // Counts in hex across a carry: 00F9 is followed by 00FA, and 00FF by 0100.
        QTest::newRow("hex digits") << "00F8-0102;" << codes(0x00F8, 0x0102);
        // An end that is not met on the way up does not throw. The expansion stops 1000 codes
        // after the start and then adds the end as written: 0202 plus 1000 is 05EA, followed by
        // "0200;".
        QTest::newRow("end below start") << "0202-0200;" << codes(0x0202, 0x05EA) + "0200;";
        // The end is matched as text, and the codes produced are upper-case, so "020f" is not
        // recognised as 020F. The result is the 1001 codes from 0200 onwards and then "020f;".
        QTest::newRow("lower-case end") << "0200-020f;" << codes(0x0200, 0x0200 + 1000) + "020f;";
        // The blank also keeps the end from being recognised, though it does not appear in the
        // output.
        QTest::newRow("blanks after dash") << "0200- 0202;" << codes(0x0200, 0x0200 + 1000) + "0202;";
    }

    void expandCodeRanges()
    {
        QFETCH(QString, codes);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandCodeRanges(codes), expanded);
    }

    void expandCodeRangesBadStart_data()
    {
        QTest::addColumn<QString>("codes");
        // The start of a range must be four hex digits directly before the dash. These rows break
        // that with no digits, with two digits and with a G; unlike an unmatched end, this is an
        // error.
        QTest::newRow("dash first") << "-0200;";
        QTest::newRow("short start") << "02-0200;";
        QTest::newRow("not hex") << "02G0-0300;";
    }

    void expandCodeRangesBadStart()
    {
        QFETCH(QString, codes);
        QVERIFY_THROWS_EXCEPTION(ECatalogError, ExpandCodeRanges(codes));
    }

    // ---- the load ----

    void shippedContainers()
    {
        QCOMPARE(m_catalog.lstParamProperty.size(), 695);
        QCOMPARE(m_catalog.lstCodeNameParam.size(), 14);
        QCOMPARE(m_catalog.lstTypeParameterString.size(), 20);
        // After the list the load adds a ';' and one '0' for each code: six codes in "12", so six
        // zeros.
        QCOMPARE(m_catalog.lstTypeParameterString.value("12"),
                 QStringLiteral("054A:0354:0358:0549:0350:035A:;000000"));
        // section(';', 1) takes what follows the first ';', which is 53 zeros for the longest
        // shipped list.
        QCOMPARE(m_catalog.lstTypeParameterString.value("11").section(';', 1), QString(53, '0'));
        QCOMPARE(m_catalog.lstParameterHint1.size(), size_t(4));
        QCOMPARE(m_catalog.lstParameterHint2.size(), size_t(0));
        // The reference points into the list entry, so it is valid only while m_catalog keeps its
        // hints; a load in between would leave it dangling.
        const TParameterHintInfo &hint = *m_catalog.lstParameterHint1.at(1);
        // The stored "0600-061F;" has been expanded to its 32 codes by the time it is in the hint,
        // so code that uses hints can search for a single code.
        QCOMPARE(hint.ParameterCodeStr, codes(0x0600, 0x061F));
        QCOMPARE(int(hint.EquipmentType), 19);
        QCOMPARE(hint.ValueRange, QStringLiteral(">=<=:851 861;"));
        QCOMPARE(hint.HintContent, QStringLiteral("Out of range, range:851 to 861"));
        QCOMPARE(int(m_catalog.lstParameterHint1.at(3)->EquipmentType), 20);
    }

    void typeParameterFlags_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("digits");
        // The number of zeros is the number of whole five-character codes, up to 86, the count
        // that fits in 430 characters. 100 codes still give 86 zeros, and two codes plus "0301"
        // without its colon are 14 characters, which gives 2.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one code") << typeList(1) << 1;
        QTest::newRow("37 codes, 185 chars") << typeList(37) << 37;
        QTest::newRow("86 codes, 430 chars") << typeList(86) << 86;
        QTest::newRow("431 chars") << typeList(86) + "0" << 86;
        QTest::newRow("100 codes") << typeList(100) << 86;
        QTest::newRow("partial code") << typeList(2) + "0301" << 2;
    }

    void typeParameterFlags()
    {
        QFETCH(QString, list);
        QFETCH(int, digits);
        // The shipped rows are deleted first, because key '01' would otherwise be a duplicate and
        // stop the load. The list can be put straight into the SQL, as it consists of hex digits
        // and colons.
        m_catalog = LoadCatalogFile(
            makeStore("flags.db", QStringLiteral("DELETE FROM TypeParameterString;"
                                                 "INSERT INTO TypeParameterString VALUES ('01', '%1');")
                                      .arg(list)));
        QCOMPARE(m_catalog.lstTypeParameterString.size(), 1);
        // The list is kept in full even where the zeros stop at 86. For an empty list the value is
        // just ";".
        QCOMPARE(m_catalog.lstTypeParameterString.value("01"), list + ';' + QString(digits, '0'));
    }

    void parameterHintRules()
    {
        // The first column selects the list: 1 goes to lstParameterHint1, 2 to lstParameterHint2,
        // and the row with 3 goes to neither. A quoted '1' counts as 1, and the blanks around 255
        // are ignored.
        m_catalog = LoadCatalogFile(makeStore(
            "hints.db", "DELETE FROM ParameterHint;"
                        "INSERT INTO ParameterHint VALUES (2, '0101;', '0', 'r2', 'h2');"
                        "INSERT INTO ParameterHint VALUES (3, '0102;', '1', 'r3', 'h3');"
                        "INSERT INTO ParameterHint VALUES (1, '0100-0101;0300;', ' 255 ', 'r1', 'h1');"
                        "INSERT INTO ParameterHint VALUES ('1', '0103;', '5', 'r4', 'h4');"));
        QCOMPARE(m_catalog.lstParameterHint1.size(), size_t(2));
        // A range and a single code can be mixed in one rule: "0100-0101;0300;" becomes three
        // codes.
        QCOMPARE(m_catalog.lstParameterHint1.at(0)->ParameterCodeStr, QStringLiteral("0100;0101;0300;"));
        QCOMPARE(int(m_catalog.lstParameterHint1.at(0)->EquipmentType), 255);
        // Rows keep their table order within a list, so the last one inserted is second here,
        // after the row with 255.
        QCOMPARE(m_catalog.lstParameterHint1.at(1)->HintContent, QStringLiteral("h4"));
        QCOMPARE(m_catalog.lstParameterHint2.size(), size_t(1));
        QCOMPARE(int(m_catalog.lstParameterHint2.at(0)->EquipmentType), 0);
        QCOMPARE(m_catalog.lstParameterHint2.at(0)->ValueRange, QStringLiteral("r2"));
    }

    void reloadHoldsOneLoad()
    {
        // The first load runs over planted entries and the second over a complete load. A
        // container that was not cleared would show a leftover marker, a doubled size or a
        // duplicate key error.
        plantSentinels(m_catalog);
        m_catalog.dmNet.LoadLocalParameterList(m_catalog);
        m_catalog.dmNet.LoadLocalParameterList(m_catalog);
        // Sizes in Container order. CodeName counts 36 rows and not 14 codes, as containerSize()
        // adds up the lists.
        const QList<qsizetype> expected{695, 15, 6, 19, 11, 7, 36, 40, 20, 4};
        for (int c = 0; c < ContainerCount; ++c) {
            QVERIFY2(!hasSentinel(m_catalog, c), qPrintable(TdmNet::TableNames().at(c + 1)));
            QCOMPARE(containerSize(m_catalog, c), expected.at(c));
        }
        // 40 different strings out of 40 entries show that no equipment type was loaded twice; the
        // list itself would accept repeats.
        QCOMPARE(QSet<QString>(m_catalog.lstEquipmentType.begin(), m_catalog.lstEquipmentType.end()).size(),
                 40);
    }

    // A bad row stops the load at its table: earlier containers hold the new load, the failing
    // one what came before the bad row, later ones the previous content.
    void loadFailure_data()
    {
        // The partial column is what the failing container must hold afterwards. The inserted rows
        // come after the seed, so it equals the shipped row count. CodeName and EquipmentType have
        // no row here; repeated codes are normal in CodeName.
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("partial");
        // 0101 is already in the seed. The valid row 0F00 after it must not be loaded, so the size
        // stays at 695; skipping the bad row and going on would give 696.
        QTest::newRow("ParamProperty")
            << int(ParamProperty)
            << "INSERT INTO ParamProperty VALUES ('0101', '01*:Again;&', '04', '01', '00', '00', 1);"
               "INSERT INTO ParamProperty VALUES ('0F00', '01*:After;&', '04', '01', '00', '00', 1);"
            << "Table ParamProperty: duplicate key \"0101\"" << 695;
        QTest::newRow("MapCommFlag") << int(MapCommFlag) << "INSERT INTO MapCommFlag VALUES ('02', '&Again');"
                                     << "Table MapCommFlag: duplicate key \"02\"" << 15;
        QTest::newRow("ResponseFlag")
            << int(ResponseFlag) << "INSERT INTO ResponseFlag VALUES ('FF', '&Again');"
            << "Table ResponseFlag: duplicate key \"FF\"" << 6;
        QTest::newRow("UnitName") << int(UnitName) << "INSERT INTO UnitName VALUES ('01', '&dB');"
                                  << "Table UnitName: duplicate key \"01\"" << 19;
        QTest::newRow("ProportionalName")
            << int(ProportionalName) << "INSERT INTO ProportionalName VALUES ('A4', '1');"
            << "Table ProportionalName: duplicate key \"A4\"" << 11;
        QTest::newRow("CommError") << int(CommError) << "INSERT INTO CommError VALUES ('9', '&Again');"
                                   << "Table CommError: duplicate key \"9\"" << 7;
        QTest::newRow("TypeParameterString")
            << int(TypeParameterString) << "INSERT INTO TypeParameterString VALUES ('01', '0101:');"
            << "Table TypeParameterString: duplicate key \"01\"" << 20;
        // The type is read as decimal, so the hex form of 19 is refused.
        QTest::newRow("hint type not a number")
            << int(ParameterHint) << "INSERT INTO ParameterHint VALUES (1, '0101;', '0x13', 'r', 'h');"
            << "Table ParameterHint: equipment type \"0x13\"" << 4;
        // 255 is accepted in parameterHintRules() and 275 is not. Cut down to eight bits, 275
        // would turn into 19, a type that the shipped hints use.
        QTest::newRow("hint type too wide")
            << int(ParameterHint) << "INSERT INTO ParameterHint VALUES (1, '0101;', '275', 'r', 'h');"
            << "Table ParameterHint: equipment type \"275\"" << 4;
        // A rule with 7 in the first column would go into neither list, but its type is checked
        // all the same, so a bad value cannot hide in an ignored row.
        QTest::newRow("hint type on a dropped rule")
            << int(ParameterHint) << "INSERT INTO ParameterHint VALUES (7, '0101;', '', 'r', 'h');"
            << "Table ParameterHint: equipment type \"\"" << 4;
        // The error from the range expansion passes through the load, so its message names the
        // code text and not the table.
        QTest::newRow("hint bad range")
            << int(ParameterHint) << "INSERT INTO ParameterHint VALUES (1, 'xy-0101;', '1', 'r', 'h');"
            << "Bad code range in \"xy-0101;\"" << 4;
    }

    void loadFailure()
    {
        QFETCH(int, failing);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(int, partial);
        const QString path = makeStore("failing.db", sql);
        // Planted before the load so that untouched containers can be recognised. Opening the
        // other store in between must leave the containers alone, or the checks for the later
        // tables would fail.
        plantSentinels(m_catalog);
        QString error;
        QVERIFY(m_catalog.dmNet.DataModuleCreate(path, &error));
        try {
            m_catalog.dmNet.LoadLocalParameterList(m_catalog);
            // QFAIL records the failure and returns from the test. Without it a load that succeeds
            // would go on to the container checks and fail there with a less direct message.
            QFAIL("the load did not fail");
        } catch (const ECatalogError &e) {
            // Only the beginning is compared, which leaves room for further detail after the key
            // or type.
            QVERIFY2(e.text().startsWith(message), qPrintable(e.text()));
        }
        for (int c = 0; c < ContainerCount; ++c) {
            const QString table = TdmNet::TableNames().at(c + 1);
            // The failing container counts as cleared too, since the load empties it before it
            // reads the bad row.
            if (c <= failing)
                QVERIFY2(!hasSentinel(m_catalog, c), qPrintable(table));
            else
                QVERIFY2(hasSentinel(m_catalog, c), qPrintable(table));
        }
        // Together with the missing marker this shows that the rows before the bad one were kept,
        // not rolled back.
        QCOMPARE(containerSize(m_catalog, failing), partial);
    }

    void unreadableTable()
    {
        // CodeName lies between CommError and EquipmentType in the load order, so these two
        // neighbours show that the load stopped exactly there.
        const QString path = makeStore("broken.db", "DROP TABLE CodeName;");
        QVERIFY(m_catalog.dmNet.DataModuleCreate(path));
        plantSentinels(m_catalog);
        QVERIFY_THROWS_EXCEPTION(ECatalogError, m_catalog.dmNet.LoadLocalParameterList(m_catalog));
        QVERIFY(!hasSentinel(m_catalog, CommError));
        QVERIFY(hasSentinel(m_catalog, EquipmentType));
        // The name is still in TableNames(), so this error comes from reading the table and not
        // from the check of the name.
        QVERIFY_THROWS_EXCEPTION(ECatalogError, m_catalog.dmNet.TableRows("CodeName"));
    }

    // ---- the store and its settings ----

    void createsStoreWhenMissing()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // The store is opened by a relative path, so the working directory of the process is moved
        // for the call.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        QString error;
        const bool ok = m_catalog.dmNet.DataModuleCreate(QStringLiteral("LocalData.db"), &error);
        // Put back before the result is checked. QVERIFY2 returns from the function on failure,
        // and the later tests would then run in a directory that is about to be deleted.
        QDir::setCurrent(previous);
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(QFile::exists(work.filePath("LocalData.db")));
        // The store must be the only file left, so a helper file from building it would be
        // noticed.
        QCOMPARE(QDir(work.path()).entryList(QDir::Files).join(' '), QStringLiteral("LocalData.db"));
        SessionState session;
        LoadStartupSettings(m_catalog.dmNet, session);
        QCOMPARE(session.SoftWareVerNumber, QStringLiteral("V2.83"));
        QCOMPARE(session.ServerPortStr, QStringLiteral("5210"));
        QCOMPARE(session.CanvasSelect, 2);
        QCOMPARE(session.DefaultDomainName, QStringLiteral("localhost"));

        // An existing store is opened as it is, not made again.
        m_catalog.dmNet.WriteNormalParam("SoftWareVerNumber", "V9.99");
        // Opened by its full path, as the working directory has been put back. A store made again
        // from the seed would return V2.83.
        QVERIFY(m_catalog.dmNet.DataModuleCreate(work.filePath("LocalData.db")));
        SessionState reopened;
        LoadStartupSettings(m_catalog.dmNet, reopened);
        QCOMPARE(reopened.SoftWareVerNumber, QStringLiteral("V9.99"));
    }

    void dataModuleCreateFailure_data()
    {
        QTest::addColumn<QString>("kind");
        // The text is only a key: dataModuleCreateFailure() prepares the path according to it, and
        // any text other than the first three kinds falls into its last branch, the missing
        // folder.
        QTest::newRow("directory") << "directory";
        QTest::newRow("not a database") << "text";
        QTest::newRow("no NormalParam") << "empty store";
        QTest::newRow("missing folder") << "missing folder";
    }

    void dataModuleCreateFailure()
    {
        QFETCH(QString, kind);
        QTemporaryDir work;
        QString path = work.filePath("LocalData.db");
        if (kind == "directory") {
            QVERIFY(QDir(work.path()).mkdir("LocalData.db"));
        } else if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == "empty store") {
            // A valid store that lacks NormalParam, so opening has to look at the content and not
            // just at the file format.
            CreateLocalDataFile(path, "CREATE TABLE Other (a TEXT);");
        } else {
            path = work.filePath("nowhere/LocalData.db");
        }
        // A store opened before: what it held must not outlive the failure.
        QVERIFY(m_catalog.dmNet.DataModuleCreate(makeStore("before.db", QString())));
        QString error;
        QVERIFY(!m_catalog.dmNet.DataModuleCreate(path, &error));
        QVERIFY(!error.isEmpty());
        SessionState session;
        // The only field given a value beforehand, so it is the one that shows a setting being
        // replaced with an empty string when there is no usable store.
        session.DefaultDomainName = "stale";
        LoadStartupSettings(m_catalog.dmNet, session);
        QCOMPARE(session.DefaultDomainName, QString());
        QCOMPARE(session.CanvasSelect, 0);
        QCOMPARE(session.SoftWareVerNumber, QString());
        QCOMPARE(session.ServerPortStr, QString());
        // A failed attempt to make the store must leave no file behind, and neither must it create
        // the folder.
        if (kind == "missing folder")
            QVERIFY(!QFile::exists(path));
    }

    void settingsRows()
    {
        // One store with four irregular settings: a number that cannot be read, two items without
        // a row and one unknown item. The last must not disturb the others.
        const QString path =
            makeStore("settings.db", "UPDATE NormalParam SET SetValue = 'two' WHERE SetItem = 'CanvasSelect';"
                                     "DELETE FROM NormalParam WHERE SetItem = 'DefaultDomainName';"
                                     "DELETE FROM NormalParam WHERE SetItem = 'ServerPortStr';"
                                     "INSERT INTO NormalParam VALUES ('Other', 'x');");
        QVERIFY(m_catalog.dmNet.DataModuleCreate(path));
        SessionState session;
        session.CanvasSelect = 5;
        session.DefaultDomainName = "stale";
        session.ServerPortStr = "5999";
        LoadStartupSettings(m_catalog.dmNet, session);
        // "two" is not a number and gives 0, replacing the 5 set before.
        QCOMPARE(session.CanvasSelect, 0);
        // DefaultDomainName has lost its row just like ServerPortStr, but it is emptied and does
        // not keep its old value. The two items must not be handled alike.
        QCOMPARE(session.DefaultDomainName, QString());
        QCOMPARE(session.SoftWareVerNumber, QStringLiteral("V2.83"));
        // An item without its row leaves the session's value as it was.
        QCOMPARE(session.ServerPortStr, QStringLiteral("5999"));
    }

    void normalParamReadWrite()
    {
        const QString path = makeStore("logo.db", QString());
        QVERIFY(m_catalog.dmNet.DataModuleCreate(path));
        QCOMPARE(m_catalog.dmNet.ReadNormalParam("LogoPosition"), QStringLiteral("192 52 25 45"));
        // An item without a row reads as an empty string and does not throw, so callers cannot
        // tell it from an item stored as empty.
        QCOMPARE(m_catalog.dmNet.ReadNormalParam("NoSuchItem"), QString());
        m_catalog.dmNet.WriteNormalParam("LogoPosition", "10 20 30 40");
        // The text contains a quote and a statement. It has to be stored as a plain value, so
        // writing cannot simply paste it into the SQL.
        m_catalog.dmNet.WriteNormalParam("Quoted", "it's; DROP TABLE NormalParam");
        // Opening the store again makes the reads below come from the file, not from something
        // kept in memory.
        QVERIFY(m_catalog.dmNet.DataModuleCreate(path));
        QCOMPARE(m_catalog.dmNet.ReadNormalParam("LogoPosition"), QStringLiteral("10 20 30 40"));
        QCOMPARE(m_catalog.dmNet.ReadNormalParam("Quoted"), QStringLiteral("it's; DROP TABLE NormalParam"));
        const QStringList items = column(m_catalog.dmNet.TableRows("NormalParam"), 0);
        // Writing an existing item replaces its row. Writing a new one adds a row, which brings
        // the six seeded rows to seven.
        QCOMPARE(items.count("LogoPosition"), 1);
        QCOMPARE(items.size(), 7);
    }

    void tableRowsRefusesOtherNames_data()
    {
        QTest::addColumn<QString>("table");
        // Table names are accepted only if they match a listed one exactly. This matters because a
        // table name becomes part of the statement and cannot be passed as a bound value;
        // "paramproperty" differs only in case and is still refused.
        QTest::newRow("unknown") << "Accounts";
        QTest::newRow("case") << "paramproperty";
        QTest::newRow("statement") << "NormalParam; DROP TABLE NormalParam";
        QTest::newRow("empty") << "";
    }

    void tableRowsRefusesOtherNames()
    {
        QFETCH(QString, table);
        QVERIFY_THROWS_EXCEPTION(ECatalogError, m_catalog.dmNet.TableRows(table));
        QVERIFY_THROWS_EXCEPTION(ECatalogError, m_catalog.dmNet.TableColumns(table));
        // The table is still there with its six rows, so no part of the refused text was run.
        QCOMPARE(m_catalog.dmNet.TableRows("NormalParam").size(), 6);
    }

    void closedStore()
    {
        // A module on which DataModuleCreate() was not called. m_catalog serves only as the target
        // of the load; its own open store must not be used in place of the missing one.
        TdmNet module;
        QVERIFY_THROWS_EXCEPTION(ECatalogError, module.LoadLocalParameterList(m_catalog));
        QVERIFY_THROWS_EXCEPTION(ECatalogError, module.TableRows("NormalParam"));
        QVERIFY_THROWS_EXCEPTION(ECatalogError, module.ReadNormalParam("LogoPosition"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code is included below, where
// the complete class is known. Without that include its meta-object would be undefined at link
// time.
TALVEX_TEST_CLASS(TestCatalog)
#include "tst_catalog.moc"
