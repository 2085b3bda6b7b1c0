// The check grid: ticking, drawing, the floating editors and the events they raise.

#include "Controls.h"
#include "TCheckStringGrid.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace
{

// A window holding a grid of 17 columns (so column 15 exists) and 6 rows.
struct GridWindow {
    // Member order matters here. `elsewhere` is a child of `owner` but lives inside the struct,
    // and because members are destroyed in reverse order it detaches itself before `owner` deletes
    // its remaining children.
    QWidget owner;
    QLineEdit elsewhere{&owner};
    // Allocated with `owner` as parent, which deletes it, so no test may delete it.
    TCheckStringGrid *grid = nullptr;
    GridWindow()
    {
        // The sizes keep every column in view, so clicks need no scrolling. Column 0 has no width
        // and the other 16 take 16 x 50 = 800 of the grid's 880 pixels. `elsewhere` starts at y
        // 260, below the grid's end at 220, so it never covers a cell.
        owner.resize(900, 300);
        elsewhere.setGeometry(0, 260, 100, 24);
        grid = new TCheckStringGrid(&owner);
        grid->setGeometry(10, 20, 880, 200);
        grid->setGridSize(17, 6);
        // Starts at 1 because column 0 keeps the zero width that `construction()` checks.
        for (int c = 1; c < 17; ++c)
            grid->setColumnWidth(c, 50);
    }
    // Takes the column first, while the model's `index()` takes the row first. The point is in
    // viewport coordinates, so the tests send their mouse events to `viewport()` and not to the
    // grid.
    QPoint cellCentre(int col, int row) const
    {
        return grid->visualRect(grid->model()->index(row, col)).center();
    }
    QColor pixel(const QImage &image, int col, int row, QPoint offset = {}) const
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        return image.pixelColor(cell.topLeft() + offset);
    }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus `_data`, once per row. Every test builds its own `GridWindow`, so no ticks, selection or
// editor state carry over from one to the next.
class TestCheckStringGrid : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void click_data();
    void click();
    void draw_data();
    void draw();
    void checkColumnDraw();
    void selectingACell_data();
    void selectingACell();
    void listEditorEvents();
    void listKeys_data();
    void listKeys();
    void spinnerAndMaskEvents();
    void mouseDownReportsTheEditorCell();
    void fixedCellsTakeNoSelection();
};

void TestCheckStringGrid::construction()
{
    GridWindow w;
    QCOMPARE(w.grid->parentWidget(), &w.owner);
    QCOMPARE(w.grid->frameShape(), QFrame::NoFrame);
    QCOMPARE(w.grid->rowHeight(1), TCheckStringGrid::DefaultRowHeight);
    QCOMPARE(w.grid->columnWidth(0), 0);
    // The editors are children of the owner, not of the grid. Their geometry is therefore in the
    // owner's coordinates, which `selectingACell()` relies on.
    QCOMPARE(w.grid->FComboBox->parentWidget(), &w.owner);
    QCOMPARE(w.grid->FComboBox->maxVisibleItems(), 2);
    // The window is not shown in this test, so `isVisible()` would be false for any child and
    // prove nothing. `isHidden()` tells whether an editor would stay hidden once the window
    // appears. The casts give the list one element type.
    for (QWidget *editor :
         {static_cast<QWidget *>(w.grid->FComboBox), static_cast<QWidget *>(w.grid->FMaskEdit),
          static_cast<QWidget *>(w.grid->FSpinEdit)})
        QVERIFY(editor->isHidden());
    // Ticked and unticked must be told apart.
    QVERIFY(!w.grid->FCheck.isNull());
    // Compared as images because `QPixmap` has no equality operator.
    QVERIFY(w.grid->FCheck.toImage() != w.grid->FNoCheck.toImage());
}

void TestCheckStringGrid::click_data()
{
    QTest::addColumn<int>("checkCol");
    QTest::addColumn<int>("clickCol");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("reported"); // "true", "false" or "" for no event

    QTest::newRow("empty cell ticks") << 3 << 3 << ""
                                      << "yes"
                                      << "true";
    QTest::newRow("no ticks") << 3 << 3 << "no"
                              << "yes"
                              << "true";
    // The match is case sensitive: "Yes" counts as unticked, so the click writes "yes" instead of
    // "no".
    QTest::newRow("any other text ticks") << 3 << 3 << "Yes"
                                          << "yes"
                                          << "true";
    QTest::newRow("yes unticks") << 3 << 3 << "yes"
                                 << "no"
                                 << "false";
    QTest::newRow("other column") << 3 << 4 << "yes"
                                  << "yes"
                                  << "";
    QTest::newRow("no check column") << 0 << 3 << "no"
                                     << "no"
                                     << "";
}

void TestCheckStringGrid::click()
{
    QFETCH(int, checkCol);
    QFETCH(int, clickCol);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, reported);
    GridWindow w;
    w.owner.show();
    w.grid->setCheckCol(checkCol);
    w.grid->setCellText(clickCol, 2, before);
    // Created after the text is set, so that only signals from the clicks are counted.
    QSignalSpy spy(w.grid, &TCheckStringGrid::CheckSelect);
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(clickCol, 2));
    QCOMPARE(w.grid->cellText(clickCol, 2), after);
    QCOMPARE(spy.size(), reported.isEmpty() ? 0 : 1);
    if (!reported.isEmpty()) {
        // Arguments 1, 2 and 3 are the column, the row and the new state. They are read only when
        // an event is expected, since `first()` needs a non-empty list.
        QCOMPARE(spy.first().at(1).toInt(), clickCol);
        QCOMPARE(spy.first().at(2).toInt(), 2);
        QCOMPARE(spy.first().at(3).toBool(), reported == "true");
    }
    // A second click undoes the first.
    if (!reported.isEmpty()) {
        // For "yes unticks" the first click writes "no" and reports false, so this one must report
        // true.
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(clickCol, 2));
        QCOMPARE(spy.last().at(3).toBool(), reported != "true");
    }
    QCOMPARE(w.grid->selectionMode(), QAbstractItemView::ContiguousSelection);
}

// Odd rows are white and even rows use `EvenRowColour`, unless the cell is selected. A dot needs
// the exact text, three leading blanks and nothing after the word, so " Alert" and "   Normal "
// both draw none.
void TestCheckStringGrid::draw_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("dot");       // "red", "green" or "" for none
    QTest::addColumn<QColor>("background"); // near the cell's right edge
    QTest::addColumn<bool>("selected");

    const QColor white(Qt::white);
    const QColor blue = TCheckStringGrid::EvenRowColour;
    QTest::newRow("row 1 white") << "" << 1 << "" << white << false;
    QTest::newRow("row 2 light blue") << "" << 2 << "" << blue << false;
    QTest::newRow("row 3 white") << "" << 3 << "" << white << false;
    QTest::newRow("alert dot") << "   Alert" << 1 << "red" << white << false;
    QTest::newRow("normal dot") << "   Normal" << 2 << "green" << blue << false;
    QTest::newRow("one blank: no dot") << " Alert" << 1 << "" << white << false;
    // Read from the running application's palette, so the expected colour follows whatever style
    // the tests run under.
    const QColor highlight = QApplication::palette().highlight().color();
    QTest::newRow("selected keeps the highlight") << "" << 2 << "" << highlight << true;
    QTest::newRow("selected alert keeps its dot") << "   Alert" << 1 << "red" << highlight << true;
    QTest::newRow("trailing blank: no dot") << "   Normal " << 2 << "" << blue << false;
}

void TestCheckStringGrid::draw()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QString, dot);
    QFETCH(bool, selected);
    GridWindow w;
    w.owner.show();
    w.grid->setCellText(2, row, text);
    // Moves the current cell away from column 2, so that no current-cell marking falls on the cell
    // under test. `clearSelection()` then removes the highlight but leaves the current cell at 5,
    // 5. `setCurrentCell()` takes the row first, unlike `setCellText()`.
    w.grid->setCurrentCell(5, 5);
    w.grid->clearSelection();
    if (selected)
        w.grid->setCurrentCell(row, 2);
    // A picture of the viewport shares its origin with `visualRect()`, so cell coordinates can
    // index it directly as long as one widget pixel is one image pixel.
    const QImage image = w.grid->viewport()->grab().toImage();
    const QRect cell = w.grid->visualRect(w.grid->model()->index(row, 2));
    // Counts exact matches only, so a pixel blended with the background at the dot's edge is left
    // out. That is why the checks below ask for more than 80 of the 169 pixels and not for a full
    // disc.
    auto count = [&](const QColor &colour) {
        int n = 0;
        const QRect box = TCheckStringGrid::dotRect(cell);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    // Most of the 13 x 13 box is the dot's colour, none of it without a dot.
    const int red = count(QColor(Qt::red));
    const int green = count(TCheckStringGrid::NormalDotColour);
    QCOMPARE(red > 80, dot == "red");
    QCOMPARE(green > 80, dot == "green");
    if (dot.isEmpty())
        QCOMPARE(red + green, 0);
    // In a column 50 pixels wide, x 46 lies close to the right edge, clear of the dot and of any
    // text at the left.
    QTEST(image.pixelColor(cell.topLeft() + QPoint(46, 17)), "background");
}

// Compares the drawn cells with one another instead of with stored pictures, so the test does not
// depend on how the boxes look in a given style.
void TestCheckStringGrid::checkColumnDraw()
{
    GridWindow w;
    w.owner.show();
    w.grid->setCheckCol(3);
    w.grid->setCellText(3, 1, "yes");
    w.grid->setCellText(3, 2, "no");
    w.grid->setCellText(3, 3, "   Alert");
    // Row 4 stays empty.
    w.grid->setCurrentCell(5, 5);
    w.grid->clearSelection();
    const QImage image = w.grid->viewport()->grab().toImage();
    // Cuts out the area where the box is drawn. The extra 1 makes up for `QRect::center()`
    // rounding down: in a cell from 0 to 49 the centre is 24, and a box 16 wide then starts at 24
    // - 7 = 17, which leaves 17 pixels on both sides.
    auto centre = [&](int row) {
        const QRect cell = w.grid->visualRect(w.grid->model()->index(row, 3));
        const QSize size = w.grid->FCheck.deviceIndependentSize().toSize();
        return image.copy(QRect(cell.center() - QPoint(size.width() / 2 - 1, size.height() / 2 - 1), size));
    };
    QVERIFY(centre(2) != centre(1));
    // The box is drawn: the unticked image is not just the background.
    QImage plain(centre(2).size(), centre(2).format());
    // Without this comparison the equality checks that follow would also pass if unticked cells
    // drew nothing at all.
    plain.fill(w.grid->palette().base().color());
    QVERIFY(centre(2) != plain);
    QCOMPARE(centre(4), centre(2));
    // Any text but "yes" is unticked, a state text included.
    QCOMPARE(centre(3), centre(2));
    // The window colour, not the row shading, behind the boxes.
    const QRect even = w.grid->visualRect(w.grid->model()->index(2, 3));
    // Row 2 is used because an even row would show `EvenRowColour` in an ordinary column, as
    // `draw_data()` expects. In an odd row the two cases could look the same.
    QCOMPARE(image.pixelColor(even.topLeft() + QPoint(2, 17)), w.grid->palette().base().color());
}

void TestCheckStringGrid::selectingACell_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("raised");
    QTest::newRow("listed column") << "5" << 5 << true;
    QTest::newRow("column not listed") << "5" << 4 << false;
    // The column's number is looked for inside the text: "15" also takes columns 1 and 5.
    QTest::newRow("5 inside 15") << "15" << 5 << true;
    QTest::newRow("1 inside 15") << "15" << 1 << true;
    // The search runs one way only: the text "5" does not contain "15", so column 15 raises
    // nothing.
    QTest::newRow("15 not inside 5") << "5" << 15 << false;
    QTest::newRow("one of several") << "3,7" << 7 << true;
    QTest::newRow("none listed") << "" << 5 << false;
}

void TestCheckStringGrid::selectingACell()
{
    QFETCH(QString, columns);
    QFETCH(int, col);
    QFETCH(bool, raised);
    GridWindow w;
    w.owner.show();
    // Set by name to cover the property as well. The other tests call `setComboBoxColStr()`.
    w.grid->setProperty("ComboBoxColStr", columns);
    QSignalSpy spy(w.grid, &TCheckStringGrid::SetCompontShow);
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(col, 3));
    // Selected in any case.
    QCOMPARE(w.grid->currentColumn(), col);
    QCOMPARE(w.grid->currentRow(), 3);
    QCOMPARE(spy.size(), raised ? 1 : 0);
    if (!raised)
        return;
    QCOMPARE(spy.first().at(1).toInt(), col);
    QCOMPARE(spy.first().at(2).toInt(), 3);
    QCOMPARE(spy.first().at(3).value<QComboBox *>(), w.grid->FComboBox);
    // The grid remembers this cell for later events. `mouseDownReportsTheEditorCell()` depends on
    // it.
    QCOMPARE(w.grid->FComboBoxCol, col);
    QCOMPARE(w.grid->FComboBoxRow, 3);
    // Each editor covers the cell, one pixel in, in the owner's coordinates.
    const QRect cell = w.grid->visualRect(w.grid->model()->index(3, col));
    // For column 5 the cell's left edge is at 4 x 50 = 200 in the viewport. The grid stands at x
    // 10 in the owner, so the editor's left edge is expected at 200 + 10 + 1 = 211.
    const QRect expected(w.grid->viewport()->mapTo(&w.owner, cell.topLeft()) + QPoint(1, 1),
                         cell.size() + QSize(1, 1));
    QCOMPARE(w.grid->FComboBox->geometry(), expected);
    QCOMPARE(w.grid->FSpinEdit->geometry(), expected);
    QCOMPARE(w.grid->FMaskEdit->geometry(), expected);
}

void TestCheckStringGrid::listEditorEvents()
{
    GridWindow w;
    w.grid->setComboBoxColStr("4");
    // The handler decides which editor shows, as a page's handler would.
    connect(w.grid, &TCheckStringGrid::SetCompontShow, w.grid,
            [](TCheckStringGrid *, int, int, QComboBox *list, QLineEdit *, QSpinBox *) {
                // Filling the emptied list makes its first entry current, so the later switch to
                // index 1 is a real change.
                list->clear();
                list->addItems({"1 hour", "2 hours"});
                // Shown before it is given focus, because a hidden widget cannot take focus, and
                // the enter event depends on it.
                list->show();
                list->setFocus();
            });
    QSignalSpy enter(w.grid, &TCheckStringGrid::ComboBoxEnter);
    QSignalSpy change(w.grid, &TCheckStringGrid::ComboBoxChange);
    QSignalSpy exit(w.grid, &TCheckStringGrid::ComboBoxExit);
    w.owner.show();
    // Focus events reach a widget only in the active window, so without this wait the enter and
    // exit events might not come.
    QVERIFY(QTest::qWaitForWindowActive(&w.owner));
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(4, 2));
    QTRY_COMPARE(enter.size(), 1);
    QCOMPARE(enter.first().at(1).toInt(), 4);
    QCOMPARE(enter.first().at(2).toInt(), 2);
    // Filling the list may already have raised change events, so the test counts from here and
    // expects exactly one more.
    const int changesBefore = change.size();
    w.grid->FComboBox->setCurrentIndex(1);
    QCOMPARE(change.size(), changesBefore + 1);
    QCOMPARE(change.last().at(1).toInt(), 4);
    QCOMPARE(exit.size(), 0);
    // Moving the focus away is what ends the edit: the exit event must still carry row 2, and the
    // list must be hidden afterwards.
    w.elsewhere.setFocus();
    QTRY_COMPARE(exit.size(), 1);
    QCOMPARE(exit.first().at(2).toInt(), 2);
    QVERIFY(w.grid->FComboBox->isHidden());
}

// Each case starts from "2 hours" with the cursor at the end. With tag 1, typing has no effect and
// backspace clears the whole text; with tag 0 the keys act as in a plain edit field.
void TestCheckStringGrid::listKeys_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("backspace");
    QTest::addColumn<QString>("text");
    QTest::newRow("tag 1 discards typing") << 1 << "x" << false << "2 hours";
    QTest::newRow("tag 1 backspace empties") << 1 << "" << true << "";
    QTest::newRow("other tag lets keys pass") << 0 << "x" << false << "2 hoursx";
    QTest::newRow("other tag backspace deletes one") << 0 << "" << true << "2 hour";
}

void TestCheckStringGrid::listKeys()
{
    QFETCH(int, tag);
    QFETCH(QString, keys);
    QFETCH(bool, backspace);
    GridWindow w;
    QComboBox *list = w.grid->FComboBox;
    setControlTag(list, tag);
    list->addItems({"1 hour", "2 hours"});
    list->setCurrentIndex(1);
    list->show();
    w.owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.owner));
    list->setFocus();
    // Puts the cursor at the end with nothing selected. With the text selected, "x" would replace
    // all of it and backspace would delete all of it, and the tag 0 cases would fail.
    list->lineEdit()->end(false);
    if (!keys.isEmpty())
        QTest::keyClicks(list, keys);
    if (backspace)
        QTest::keyClick(list, Qt::Key_Backspace);
    QTEST(list->currentText(), "text");
}

void TestCheckStringGrid::spinnerAndMaskEvents()
{
    GridWindow w;
    w.grid->setComboBoxColStr("6");
    // Captured by reference, so changing it later switches the handler already connected from the
    // spinner to the mask editor.
    bool useSpinner = true;
    connect(w.grid, &TCheckStringGrid::SetCompontShow, w.grid,
            [&useSpinner](TCheckStringGrid *, int, int, QComboBox *, QLineEdit *mask, QSpinBox *spin) {
                QWidget *editor = useSpinner ? static_cast<QWidget *>(spin) : mask;
                editor->show();
                editor->setFocus();
            });
    QSignalSpy spinEnter(w.grid, &TCheckStringGrid::SpinEditEnter);
    QSignalSpy spinChange(w.grid, &TCheckStringGrid::SpinEditChange);
    QSignalSpy spinExit(w.grid, &TCheckStringGrid::SpinEditExit);
    QSignalSpy maskEnter(w.grid, &TCheckStringGrid::MaskEditEnter);
    QSignalSpy maskExit(w.grid, &TCheckStringGrid::MaskEditExit);
    w.owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.owner));

    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(6, 1));
    QTRY_COMPARE(spinEnter.size(), 1);
    // One press is one step, so exactly one change event is expected, carrying row 1 of the
    // clicked cell.
    QTest::keyClick(w.grid->FSpinEdit, Qt::Key_Up);
    QCOMPARE(spinChange.size(), 1);
    QCOMPARE(spinChange.first().at(2).toInt(), 1);
    w.elsewhere.setFocus();
    QTRY_COMPARE(spinExit.size(), 1);
    QVERIFY(w.grid->FSpinEdit->isHidden());

    useSpinner = false;
    w.grid->FMaskEdit->setInputMask("99:99");
    // A different row from the first click, so the selection really changes and the row in the
    // event can be told from the earlier one.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(6, 4));
    QTRY_COMPARE(maskEnter.size(), 1);
    QCOMPARE(maskEnter.first().at(2).toInt(), 4);
    w.elsewhere.setFocus();
    QTRY_COMPARE(maskExit.size(), 1);
    QCOMPARE(maskExit.first().at(1).toInt(), 6);
    QVERIFY(w.grid->FMaskEdit->isHidden());
    // Still 1: the second selection gave focus to the mask editor without entering the spinner
    // again.
    QCOMPARE(spinEnter.size(), 1);
}

void TestCheckStringGrid::mouseDownReportsTheEditorCell()
{
    GridWindow w;
    w.grid->setComboBoxColStr("2");
    w.owner.show();
    // This click makes column 2, row 3 the remembered editor cell. The spy is created afterwards
    // so that it does not record this press.
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(2, 3));
    QSignalSpy down(w.grid, &TCheckStringGrid::GridMouseDown);
    // Column 8 is not in the list "2", so pressing there leaves the remembered cell alone, and the
    // reported cell differs from the one under the pointer in both column and row.
    const QPoint at = w.cellCentre(8, 1);
    QTest::mousePress(w.grid->viewport(), Qt::RightButton, Qt::ShiftModifier, at);
    QTRY_COMPARE(down.size(), 1);
    // The remembered editor cell, not the one under the pointer.
    QCOMPARE(down.first().at(1).toInt(), 2);
    QCOMPARE(down.first().at(2).toInt(), 3);
    QCOMPARE(down.first().at(4).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(down.first().at(5).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    // In the cell area's coordinates, which are the grid's own: it has no frame and no headers.
    QCOMPARE(QPoint(down.first().at(6).toInt(), down.first().at(7).toInt()), at);
}

// Row 0 is fixed: a click there selects nothing and leaves its text alone.
void TestCheckStringGrid::fixedCellsTakeNoSelection()
{
    GridWindow w;
    w.owner.show();
    w.grid->setCellText(3, 0, "Time");
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(3, 0));
    QVERIFY(w.grid->selectionModel()->selectedIndexes().isEmpty());
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, w.cellCentre(3, 1));
    // Shows that the empty selection above came from the fixed row and not from clicks failing to
    // select at all.
    QCOMPARE(w.grid->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(w.grid->cellText(3, 0), QStringLiteral("Time"));
}

// The moc output is included after the class because a `Q_OBJECT` class defined in a source file
// needs its generated code compiled in that same file.
TALVEX_TEST_CLASS(TestCheckStringGrid)
#include "tst_checkstringgrid.moc"
