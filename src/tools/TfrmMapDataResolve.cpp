/*
 * Decodes an object list, given as text in a box, into a grid with one row per object. The button
 * and both sort items run ShowCommPackage, which has ObjectTable decode the box text again each
 * time, so the grid is the only place where a result is kept. A double click reads the code back
 * from the grid and shows its description. Row 0 holds the headings and column 0 is hidden, so
 * data starts at row 1, column 1. Showing the window resets the grid but not the box, and hiding
 * it empties the box, so a caller fills the box before each opening.
 */
#include "TfrmMapDataResolve.h"

#include "Dialogs.h"
#include "FrameAnalysis.h"
#include "PublicU.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// Counts the hidden column 0, so kWidths and kHeadings are indexed directly by grid column. Their
// entries at 0 are placeholders.
constexpr int kColumns = 6;
const int kWidths[kColumns] = {0, 200, 52, 55, 160, 150};
const QString kHeadings[kColumns] = {QString(),
                                     QStringLiteral("        Monitor Object"),
                                     QStringLiteral("Length"),
                                     QStringLiteral(" Code"),
                                     QStringLiteral("    Parameter Name"),
                                     QStringLiteral("      Content")};
} // namespace

TfrmMapDataResolve::TfrmMapDataResolve(const SessionState &session, const Catalog &catalog, QWidget *parent)
    : EscDialog(parent), m_session(session), m_catalog(catalog)
{
    setObjectName(QStringLiteral("frmMapDataResolve"));
    // This title and the button's text last only until the first showing, when showEvent replaces
    // them.
    setWindowTitle(QStringLiteral("解析Map层数据"));
    setModal(true);
    resize(660, 480);

    mmoMapPack = new QPlainTextEdit(this);
    mmoMapPack->setObjectName(QStringLiteral("mmoMapPack"));
    mmoMapPack->setAccessibleName(QStringLiteral("Map layer data"));
    mmoMapPack->setMaximumHeight(80);
    // Otherwise Tab would type a tab character into the box instead of moving on.
    mmoMapPack->setTabChangesFocus(true);
    TeThemeButton1 = new QPushButton(QStringLiteral("解析"), this);
    TeThemeButton1->setObjectName(QStringLiteral("TeThemeButton1"));
    StringGrid = new QTableWidget(2, kColumns, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setAccessibleName(QStringLiteral("Resolved map layer"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setTabKeyNavigation(false); // arrows move in the grid, Tab leaves it
    for (int c = 0; c < kColumns; ++c)
        StringGrid->setColumnWidth(c, kWidths[c]);
    StringGrid->setColumnHidden(0, true);
    StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    miSort = PopupMenu1->addMenu(QStringLiteral("Sort"));
    miSort->setObjectName(QStringLiteral("miSort"));
    // The entry that opens a submenu is a QAction apart from the QMenu, so both get the name.
    miSort->menuAction()->setObjectName(QStringLiteral("miSort"));
    miDefault = miSort->addAction(QStringLiteral("Default"));
    miDefault->setObjectName(QStringLiteral("miDefault"));
    miParameterCode = miSort->addAction(QStringLiteral("Parameter Code"));
    miParameterCode->setObjectName(QStringLiteral("miParameterCode"));

    auto *top = new QHBoxLayout;
    top->addWidget(mmoMapPack, 1);
    top->addWidget(TeThemeButton1, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid, 1);

    connect(TeThemeButton1, &QPushButton::clicked, this, [this] { ShowCommPackage(0); });
    connect(miDefault, &QAction::triggered, this, [this] { ShowCommPackage(0); });
    connect(miParameterCode, &QAction::triggered, this, [this] { ShowCommPackage(1); });
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, [this] { StringGridDblClick(); });
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would be off by its frame.
    connect(StringGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(StringGrid->viewport()->mapToGlobal(pos)); });
    watchEsc({mmoMapPack, TeThemeButton1, StringGrid});
}

QString TfrmMapDataResolve::cell(int row, int column) const
{
    const QTableWidgetItem *item = StringGrid->item(row, column);
    return item ? item->text() : QString();
}

// Creates the item on first use and hands it to the table, which then owns it. Later calls change
// only the text, so the font and flags of a heading survive.
void TfrmMapDataResolve::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = StringGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid->setItem(row, column, item);
    }
    item->setText(text);
}

// Blanks the texts below the heading row and keeps the items. Cells never written have no item and
// are skipped.
void TfrmMapDataResolve::clearRows()
{
    for (int r = 1; r < StringGrid->rowCount(); ++r)
        for (int c = 1; c < kColumns; ++c)
            if (QTableWidgetItem *item = StringGrid->item(r, c))
                item->setText(QString());
}

void TfrmMapDataResolve::showEvent(QShowEvent *event)
{
    setWindowTitle(QStringLiteral("Analysis DataBody"));
    TeThemeButton1->setText(QStringLiteral("Analysis"));
    for (int c = 1; c < kColumns; ++c) {
        // Comes first in the loop, as setCell creates the item that the font and flags below are
        // set on.
        setCell(0, c, kHeadings[c]);
        QFont f = StringGrid->font();
        f.setBold(true);
        StringGrid->item(0, c)->setFont(f);
        // Enabled but not selectable, so a heading cannot be picked like a data row.
        StringGrid->item(0, c)->setFlags(Qt::ItemIsEnabled);
    }
    // Needs the heading texts and bold font in place, since it measures them.
    fitHeadings();
    clearRows();
    // Drops the rows of an earlier table, leaving the headings and one blank row.
    StringGrid->setRowCount(2);
    QDialog::showEvent(event);
}

void TfrmMapDataResolve::fitHeadings()
{
    // The designed widths assume the designer's font; a bold heading in another font may need
    // more, and a cut heading ("Lengt") reads wrong.
    QStyleOptionViewItem option;
    option.initFrom(StringGrid);
    const int gridLine = StringGrid->showGrid() ? 1 : 0;
    for (int c = 1; c < kColumns; ++c) {
        const QModelIndex heading = StringGrid->model()->index(0, c);
        // The delegate takes text and bold font from the heading's index. The grid line is drawn
        // inside the column, so its pixel is added.
        const int needed = StringGrid->itemDelegate()->sizeHint(option, heading).width() + gridLine;
        // The designed width is the minimum: for Length, 52 stays when 40 is needed and becomes 61
        // when 61 is needed.
        StringGrid->setColumnWidth(c, std::max(kWidths[c], needed));
    }
}

void TfrmMapDataResolve::hideEvent(QHideEvent *event)
{
    mmoMapPack->clear();
    QDialog::hideEvent(event);
}

void TfrmMapDataResolve::ShowCommPackage(int keyValue)
{
    const std::vector<ObjectRow> rows =
        ObjectTable(m_catalog, mmoMapPack->toPlainText(), m_session.OperateEquipmentType, keyValue == 1);
    clearRows();
    // Headings, one row per object, then the count row.
    StringGrid->setRowCount(int(rows.size()) + 1);
    // The count row is the last entry of rows, not an extra one: three objects give four entries
    // and, with the headings, five grid rows. Entry i goes to grid row i + 1.
    for (size_t i = 0; i < rows.size(); ++i) {
        const ObjectRow &r = rows[i];
        const int row = int(i) + 1;
        setCell(row, 1, r.Object);
        setCell(row, 2, r.Length);
        setCell(row, 3, r.Code);
        setCell(row, 4, r.Name);
        setCell(row, 5, r.Content);
    }
}

void TfrmMapDataResolve::StringGridDblClick()
{
    const int row = StringGrid->currentRow();
    // The current row is -1 when no cell is current and 0 on the headings; neither has a
    // parameter.
    if (row < 1)
        return;
    // The catalog lookup takes the code without the cell's first two characters. A blank cell, or
    // one with no more than those two, gives an empty code and no message.
    const QString code = cell(row, 3).mid(2);
    if (code.isEmpty())
        return;
    const QString text = DescribeParameter(m_catalog, code);
    if (!text.isEmpty())
        Dialogs::instance().information(this, text);
}
