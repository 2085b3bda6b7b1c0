// The filter box over the fleet: booster name, code and address, folder and account names,
// the ancestors of a match kept as context, under QAbstractItemModelTester.
#include "FleetFilter.h"
#include "FleetModel.h"
#include "FleetRows.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QTest>

// Types a text into a FleetFilter laid over a small FleetModel and compares the rows that remain,
// depth first and indented by level. Each data row gets a fresh model and filter, and the tester
// is attached before the text is set, so the changes the filtering makes are checked as well. At
// the end the text is cleared and a booster added, to check the way back.
class TestFleetFilter : public QObject
{
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        const QStringList all{"north", "  Alpha", "  F", "    Delta", "south", "  Gamma"};
        QTest::newRow("empty shows all") << "" << all;
        QTest::newRow("blanks show all") << "  " << all;
        QTest::newRow("booster name, any case") << "dELTA" << QStringList{"north", "  F", "    Delta"};
        QTest::newRow("code") << "c3" << QStringList{"south", "  Gamma"};
        QTest::newRow("address") << "harbour" << QStringList{"north", "  Alpha"};
        QTest::newRow("account name shows its boosters") << "sout" << QStringList{"south", "  Gamma"};
        // Neither Delta nor D4 contains an f: Delta is shown only because its folder matched.
        QTest::newRow("folder name shows its boosters") << "F" << QStringList{"north", "  F", "    Delta"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        FleetModel m;
        m.reload(FleetModel::buildAll({booster("north", {}, "A1", "Alpha", "03", "Harbour 1"), folderRow("north", "F"),
                                       booster("south", {}, "C3", "Gamma")},
                                      {booster("north", "F", "D4", "Delta")}));
        FleetFilter filter;
        filter.setSourceModel(&m);
        QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setText(text);
        QCOMPARE(treeTexts(filter), rows);
        // Clearing shows everything again, and later changes of the model pass through.
        filter.setText({});
        m.addBooster({}, -1, "Lone", "L1", "01", {});
        // The six rows of the unfiltered tree plus Lone, which the invalid parent index puts at
        // the top level.
        QCOMPARE(treeTexts(filter).size(), 7);
    }
};

TALVEX_TEST_CLASS(TestFleetFilter)
#include "tst_FleetFilter.moc"
