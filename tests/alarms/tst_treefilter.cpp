// The tree filter box on the equipment tree: which boosters match by name, code or address,
// folders kept as context, typing on (narrowing) and deleting back (widening), the empty text
// showing every row, the folders of the first matches opened.
#include "EquipmentTree.h"
#include "FleetModel.h"
#include "TestRegistry.h"

#include <QTest>

class TestTreeFilter : public QObject
{
    Q_OBJECT
    std::unique_ptr<FleetModel> fleet;
    std::unique_ptr<EquipmentTree> tree;

    QModelIndex booster(const QModelIndex &parent, const QString &name, const QString &code, const QString &type,
                        const QString &address)
    {
        return fleet->addBooster(parent, -1, name, code, type, address);
    }
    // Folder North: Alpha, Bravo; Folder South: account-less subfolder Deep with Delta;
    // Charlie at the top; an empty folder.
    void build()
    {
        tree.reset();
        fleet = std::make_unique<FleetModel>();
        tree = std::make_unique<EquipmentTree>(*fleet);
        const QModelIndex north = fleet->addFolder({}, -1, "Folder North");
        booster(north, "Alpha", "A100", "03", "Main street 5");
        booster(north, "Bravo", "B200", "05", "Harbour road");
        const QModelIndex south = fleet->addFolder({}, -1, "Folder South");
        const QModelIndex deep = fleet->addFolder(south, -1, "Deep");
        booster(deep, "Delta", "D400", "07", "Hill top");
        fleet->setClassSuffix(booster({}, "Charlie", "C300", "01", "Station 9"), "01");
        fleet->addFolder({}, -1, "Empty");
    }
    // The texts of the rows the view shows (open or not), depth first.
    QStringList shown() const
    {
        QStringList out;
        const QAbstractItemModel *m = tree->model();
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                out << i.data().toString();
                walk(i);
            }
        };
        walk({});
        return out;
    }

private slots:
    void init() { build(); }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("count");
        const QStringList all{"Folder North", "Alpha", "Bravo",   "Folder South",
                              "Deep",         "Delta", "Charlie", "Empty"};
        QTest::newRow("empty shows all") << "" << all << 4;
        QTest::newRow("blanks show all") << "   " << all << 4;
        QTest::newRow("name, any case") << "aLPha" << QStringList{"Folder North", "Alpha"} << 1;
        QTest::newRow("code") << "b200" << QStringList{"Folder North", "Bravo"} << 1;
        QTest::newRow("address") << "harbour" << QStringList{"Folder North", "Bravo"} << 1;
        QTest::newRow("nested folders kept") << "hill" << QStringList{"Folder South", "Deep", "Delta"} << 1;
        QTest::newRow("top-level booster") << "station" << QStringList{"Charlie"} << 1;
        QTest::newRow("type and class digits are not searched") << "01" << QStringList{} << 0;
        QTest::newRow("folder name shows its boosters")
            << "north" << QStringList{"Folder North", "Alpha", "Bravo"} << 2;
        QTest::newRow("nested folder name") << "deep" << QStringList{"Folder South", "Deep", "Delta"} << 1;
        QTest::newRow("several") << "a1" << QStringList{"Folder North", "Alpha"} << 1;
        QTest::newRow("several folders")
            << "t" << QStringList{"Folder North", "Alpha", "Bravo", "Folder South", "Deep", "Delta", "Charlie", "Empty"}
            << 4;
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(int, count);
        QCOMPARE(tree->applyFilter(text), count);
        QCOMPARE(shown(), rows);
    }

    void typingOnAndBack()
    {
        QCOMPARE(tree->applyFilter("h"), 4);   // Alpha, Bravo (harbour), Delta (hill), Charlie
        QCOMPARE(tree->applyFilter("ha"), 3);  // Alpha, Bravo (harbour), Charlie
        QCOMPARE(tree->applyFilter("har"), 2); // Bravo (harbour), Charlie
        QCOMPARE(shown(), (QStringList{"Folder North", "Bravo", "Charlie"}));
        QCOMPARE(tree->applyFilter("ha"), 3); // deleting a character widens again
        QCOMPARE(shown(), (QStringList{"Folder North", "Alpha", "Bravo", "Charlie"}));
        QCOMPARE(tree->applyFilter("x"), 0);
        QCOMPARE(shown(), QStringList{});
        QCOMPARE(tree->applyFilter(""), 4);
        QCOMPARE(shown().size(), 8);
    }

    void accountNames()
    {
        // The all-accounts view: an account's name shows its folders and boosters.
        fleet->clear();
        const QModelIndex ops = fleet->addAccount(-1, "operations", false);
        const QModelIndex depot = fleet->addFolder(ops, -1, "Depot");
        booster(depot, "Alpha", "A100", "03", "Main street 5");
        booster(ops, "Bravo", "B200", "05", "Harbour road");
        const QModelIndex field = fleet->addAccount(-1, "field", true);
        booster(field, "Charlie", "C300", "01", "Station 9");
        QCOMPARE(tree->applyFilter("OPERA"), 2);
        QCOMPARE(shown(), (QStringList{"operations", "Depot", "Alpha", "Bravo"}));
        QCOMPARE(tree->applyFilter("fie"), 1);
        QCOMPARE(shown(), (QStringList{"field", "Charlie"}));
        QCOMPARE(tree->applyFilter("charlie"), 1);
        QCOMPARE(shown(), (QStringList{"field", "Charlie"}));
    }

    void matchesAreOpened()
    {
        const QModelIndex south = tree->fleet().index(1, 0);
        QVERIFY(!tree->isNodeExpanded(south));
        tree->applyFilter("delta");
        QVERIFY(tree->isNodeExpanded(south));
        QVERIFY(tree->isNodeExpanded(tree->fleet().index(0, 0, south)));
        QVERIFY(!tree->isNodeExpanded(tree->fleet().index(0, 0))); // nothing of it matched
        // Cleared, every row is back; the opened folders stay open.
        QCOMPARE(tree->applyFilter(""), 4);
        QCOMPARE(shown().size(), 8);
        QVERIFY(tree->isNodeExpanded(south));
    }
};

TALVEX_TEST_CLASS(TestTreeFilter)
#include "tst_treefilter.moc"
