// The tree filter: which boosters match by name, code or address, folders kept as context,
// typing on (narrowing) and deleting back (widening), the empty text showing every row.
#include "EquipmentTree.h"
#include "TestRegistry.h"
#include "TreeFilter.h"

#include <QTest>

// The tree is built anew before each test and before each data row of matches(), so rows hidden or
// opened by one filter text don't leak into the next case.
class TestTreeFilter : public QObject
{
    Q_OBJECT
    std::unique_ptr<EquipmentTree> tree;

    // Folder North: Alpha, Bravo; Folder South: account-less subfolder Deep with Delta;
    // Charlie at the top; an empty folder.
    void build()
    {
        tree = std::make_unique<EquipmentTree>();
        auto *north = EquipmentTree::newFolder("Folder North");
        // The booster's data holds the code up to '@', two digits, the address up to '*', and
        // sometimes digits after it. The code and the address are searched, the digits around them
        // are not.
        north->addChild(EquipmentTree::newBooster("Alpha", "A100@03Main street 5*"));
        north->addChild(EquipmentTree::newBooster("Bravo", "B200@05Harbour road*"));
        auto *south = EquipmentTree::newFolder("Folder South");
        auto *deep = EquipmentTree::newFolder("Deep");
        deep->addChild(EquipmentTree::newBooster("Delta", "D400@07Hill top*"));
        south->addChild(deep);
        tree->addTopLevelItem(north);
        tree->addTopLevelItem(south);
        tree->addTopLevelItem(EquipmentTree::newBooster("Charlie", "C300@01Station 9*01"));
        tree->addTopLevelItem(EquipmentTree::newFolder("Empty"));
    }
    // The texts of the rows not hidden, depth first.
    QStringList shown() const
    {
        QStringList out;
        // A lambda can't call itself by name through auto, hence std::function. A hidden row ends
        // the walk for its whole branch, so a child that is not hidden itself is still left out
        // below a hidden parent, just as on the screen.
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *i) {
            if (i->isHidden())
                return;
            out << i->text(0);
            for (int k = 0; k < i->childCount(); ++k)
                walk(i->child(k));
        };
        for (int k = 0; k < tree->topLevelItemCount(); ++k)
            walk(tree->topLevelItem(k));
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
        // The count is of boosters only: 8 rows are shown, but 4 of them are folders, and one of
        // those is empty.
        QTest::newRow("empty shows all") << "" << all << 4;
        QTest::newRow("blanks show all") << "   " << all << 4;
        QTest::newRow("name, any case") << "aLPha" << QStringList{"Folder North", "Alpha"} << 1;
        QTest::newRow("code") << "b200" << QStringList{"Folder North", "Bravo"} << 1;
        QTest::newRow("address") << "harbour" << QStringList{"Folder North", "Bravo"} << 1;
        QTest::newRow("nested folders kept") << "hill" << QStringList{"Folder South", "Deep", "Delta"} << 1;
        QTest::newRow("top-level booster") << "station" << QStringList{"Charlie"} << 1;
        // Charlie's data is the test for this: 01 stands both after its '@' and after its '*', and
        // neither may match.
        QTest::newRow("type and class digits are not searched") << "01" << QStringList{} << 0;
        // A hit on a folder's name brings in the boosters below it, though neither Alpha nor Bravo
        // has "north" in its own name, code or address.
        QTest::newRow("folder name shows its boosters")
            << "north" << QStringList{"Folder North", "Alpha", "Bravo"} << 2;
        QTest::newRow("nested folder name") << "deep" << QStringList{"Folder South", "Deep", "Delta"} << 1;
        QTest::newRow("several") << "a1" << QStringList{"Folder North", "Alpha"} << 1;
        // Bravo has no t of its own and shows through Folder North. Deep has none either and stays
        // as part of Folder South. Empty matches by its own name, yet adds nothing to the count of
        // 4.
        QTest::newRow("several folders")
            << "t" << QStringList{"Folder North", "Alpha", "Bravo", "Folder South", "Deep", "Delta", "Charlie", "Empty"}
            << 4;
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(int, count);
        TreeFilter filter(*tree);
        QCOMPARE(filter.apply(text), count);
        QCOMPARE(shown(), rows);
    }

    void typingOnAndBack()
    {
        // One filter serves the whole sequence, so each text meets the rows left hidden by the one
        // before. Narrowing from "h" to "har" only hides rows; going back to "ha" must bring Alpha
        // out again.
        TreeFilter filter(*tree);
        // The folder names North and South hold an h as well, but a booster reached through both
        // its folder and its own text counts once.
        QCOMPARE(filter.apply("h"), 4);   // Alpha, Bravo (harbour), Delta (hill), Charlie
        QCOMPARE(filter.apply("ha"), 3);  // Alpha, Bravo (harbour), Charlie
        QCOMPARE(filter.apply("har"), 2); // Bravo (harbour), Charlie
        QCOMPARE(shown(), (QStringList{"Folder North", "Bravo", "Charlie"}));
        QCOMPARE(filter.apply("ha"), 3); // deleting a character widens again
        QCOMPARE(shown(), (QStringList{"Folder North", "Alpha", "Bravo", "Charlie"}));
        QCOMPARE(filter.apply("x"), 0);
        QCOMPARE(shown(), QStringList{});
        // Starts from the state where every row is hidden, so the empty text has to undo all of
        // it, the empty folder included.
        QCOMPARE(filter.apply(""), 4);
        QCOMPARE(shown().size(), 8);
    }

    void accountNames()
    {
        // The all-accounts view: an account's name shows its folders and boosters.
        tree = std::make_unique<EquipmentTree>();
        auto *ops = EquipmentTree::newAccount("operations", false);
        auto *f = EquipmentTree::newFolder("Depot");
        f->addChild(EquipmentTree::newBooster("Alpha", "A100@03Main street 5*"));
        ops->addChild(f);
        ops->addChild(EquipmentTree::newBooster("Bravo", "B200@05Harbour road*"));
        auto *field = EquipmentTree::newAccount("field", true);
        field->addChild(EquipmentTree::newBooster("Charlie", "C300@01Station 9*"));
        tree->addTopLevelItem(ops);
        tree->addTopLevelItem(field);
        TreeFilter filter(*tree);
        // Counts both the booster inside Depot and the one directly below the account, so the
        // account's name reaches down through every level.
        QCOMPARE(filter.apply("OPERA"), 2);
        QCOMPARE(shown(), (QStringList{"operations", "Depot", "Alpha", "Bravo"}));
        QCOMPARE(filter.apply("fie"), 1);
        QCOMPARE(shown(), (QStringList{"field", "Charlie"}));
        // The other direction: here the booster matches, and its account stays visible as the way
        // to it.
        QCOMPARE(filter.apply("charlie"), 1);
        QCOMPARE(shown(), (QStringList{"field", "Charlie"}));
    }

    void matchesAreOpened()
    {
        TreeFilter filter(*tree);
        QTreeWidgetItem *south = tree->topLevelItem(1);
        // Makes sure the folder starts closed, so the open state checked below can only come from
        // apply().
        QVERIFY(!south->isExpanded());
        filter.apply("delta");
        QVERIFY(south->isExpanded());
        // Both levels must open: with Deep open but Folder South closed, Delta would still be out
        // of sight.
        QVERIFY(south->child(0)->isExpanded());
        QVERIFY(!tree->topLevelItem(0)->isExpanded()); // nothing of it matched
    }
};

TALVEX_TEST_CLASS(TestTreeFilter)
#include "tst_treefilter.moc"
