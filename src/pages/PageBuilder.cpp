/*
 * Turns the table description of a device page into widgets. Column positions are worked out
 * first, then the uplink and downlink lines of a row are resolved into cells, and a cell becomes
 * one or two controls whose names join a kind prefix with a hexadecimal code, which is how the
 * binding finds them later. A flat page places everything by hand with one shared offset panel;
 * the other layouts dock a grid and a button bar and give the rows their own offset panels. Offset
 * panels start hidden.
 */
#include "PageBuilder.h"

#include "AccessibleNames.h"
#include "Controls.h"
#include "DevicePage.h"
#include "DockPanel.h"
#include "PickList.h"
#include "RoundLamp.h"
#include "ValueDisplay.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace PageBuilder
{

namespace
{

constexpr int kUnitWidth = 28;
constexpr int kButtonWidth = 84;
const QStringList kOnOff{"ON", "OFF"};

// x of every column: main columns across the row, offset columns inside the offset panel.
struct Geometry {
    std::vector<int> x;
    int mainEnd = 0;
    int offsetWidth = 0;
};

// Keeps two running sums, one for the row and one for the offset panel. If S is the band plus
// channel width, columns of 80 (main), 60 (offset) and 70 (main) get x values S, 0 and S + 80,
// with mainEnd S + 150 and offsetWidth 60.
Geometry layoutColumns(const ColumnSet &cols)
{
    Geometry g;
    int x = kBandWidth + kChannelWidth;
    int ox = 0;
    for (const ColumnDef &c : cols) {
        if (c.offsetPanel) {
            g.x.push_back(ox);
            ox += c.width;
        } else {
            g.x.push_back(x);
            x += c.width;
        }
    }
    g.mainEnd = x;
    g.offsetWidth = ox;
    return g;
}

// One cell to create. The column indexes both the ColumnSet and Geometry::x, a non-empty suffix
// makes edits read-only and lists simple, and locked matters to lists alone.
struct Cell {
    int column;
    int code;
    QString suffix;
    bool locked;
};

// The cells of one line, in column order, as its mode says.
std::vector<Cell> lineCells(const RowDef &row, const LineDef &line, bool uplink, const ColumnSet &cols)
{
    std::vector<Cell> out;
    switch (line.mode) {
    case LineDef::Own:
    case LineDef::Copy: {
        // An Own line resolves its codes with the row's slot, a Copy line with a slot of its own.
        // The Copy line's suffix keeps its control names apart from those of the line that owns
        // the same codes.
        const int slot = line.mode == LineDef::Own ? row.slot : line.slot;
        for (int i = 0; i < int(cols.size()); ++i) {
            const CodeRef &ref = uplink ? cols[i].ul : cols[i].dl;
            const int code = resolveCode(ref, slot);
            // A negative code means the column has nothing on this line. The result can therefore
            // be shorter than the column set, which is why cells carry their column index.
            if (code < 0)
                continue;
            const QString suffix = line.mode == LineDef::Copy ? line.suffix : QString::fromLatin1(ref.suffix);
            out.push_back({i, code, suffix, line.lockedLists});
        }
        break;
    }
    case LineDef::Cells:
        // Explicit cells are taken as they stand; their column must be a valid index, since the
        // row builders use it unchecked.
        for (const CellDef &c : line.cells)
            out.push_back({c.column, c.code, c.suffix, c.locked});
        break;
    case LineDef::Empty:
        break;
    }
    return out;
}

QFont smallFont(const QWidget *w)
{
    QFont f = w->font();
    // Never below 6 points: 9 becomes 8, and 6.5 becomes 6. A font sized in pixels reports -1 here
    // and also ends at 6.
    f.setPointSizeF(qMax(6.0, f.pointSizeF() - 1));
    return f;
}

void buildCell(QWidget *parent, const ColumnDef &col, const Cell &cell, int x, int y)
{
    const QString code = codeText(cell.code);
    const bool copy = !cell.suffix.isEmpty();
    const int w = col.width;
    switch (col.kind) {
    case CellKind::E:
    case CellKind::R: {
        const int unitW = col.unit.isEmpty() ? 0 : kUnitWidth;
        // In a column 90 wide with a unit, the box starts at x + 2 and is 90 - 6 - 28 = 56 wide,
        // and the unit starts at x + 60, two pixels after it.
        edit(parent, "edt" + code + cell.suffix, QRect(x + 2, y, w - 6 - unitW, kLineHeight),
             col.kind == CellKind::R || copy);
        if (unitW)
            caption(parent, col.unit, QRect(x + w - 2 - unitW, y, unitW, kLineHeight));
        break;
    }
    case CellKind::L:
        // A list column without items of its own offers ON and OFF.
        list(parent, "cbo" + code + cell.suffix, QRect(x + 2, y, w - 6, kLineHeight),
             col.items.isEmpty() ? kOnOff : col.items, copy || cell.locked);
        break;
    case CellKind::S:
        // Lamp and label carry the same code, so one answer can drive both. The lamp is 16 wide
        // and ends at x + 18, leaving a gap before the label at x + 22.
        lamp(parent, "shp" + code + cell.suffix, QPoint(x + 2, y + 4));
        valueLabel(parent, "lbl" + code + cell.suffix, QRect(x + 22, y, w - 24, kLineHeight));
        break;
    }
}

void rowCaptions(QWidget *parent, const RowDef &row, int y)
{
    QString band = row.band;
    if (!row.bandNumber.isEmpty())
        band += "\n" + row.bandNumber;
    QLabel *b = caption(parent, band, QRect(4, y + 4, kBandWidth - 8, kRowHeight - 8), Qt::AlignCenter);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    AccessibleNames::markRowHeading(b);
    const int x = kBandWidth + 2;
    constexpr int kWordWidth = 62;
    const int rangeW = kChannelWidth - kWordWidth - 4;
    // A row without ranges for a direction leaves out the word as well as the numbers.
    if (!row.ulRange.isEmpty()) {
        AccessibleNames::markRowHeading(
            caption(parent, "Uplink", QRect(x, y + kUplinkY, kWordWidth, kLineHeight)));
        caption(parent, row.ulRange.join("\n"), QRect(x + kWordWidth, y + kUplinkY, rangeW, kLineHeight));
    }
    if (!row.dlRange.isEmpty()) {
        AccessibleNames::markRowHeading(
            caption(parent, "Downlink", QRect(x, y + kDownlinkY, kWordWidth, kLineHeight)));
        if (row.dlRange.size() == 1) {
            caption(parent, row.dlRange.first(), QRect(x + kWordWidth, y + kDownlinkY, rangeW, kLineHeight));
        } else {
            // Several ranges do not fit the single downlink line, so they share a taller label
            // that starts at y + 22 and uses the smaller font.
            QLabel *r =
                caption(parent, row.dlRange.join("\n"), QRect(x + kWordWidth, y + 22, rangeW + 4, 52));
            r->setFont(smallFont(r));
        }
    }
}

// Captions and main cells of a row; its offset cells go to offsetParent (offsetY: where the row
// starts inside it).
void buildRowMain(QWidget *parent, const TableDef &table, const Geometry &g, const RowDef &row, int y)
{
    rowCaptions(parent, row, y);
    const ColumnSet &cols = *table.columns;
    // Uplink controls are created before downlink ones, and childControls later returns them in
    // that creation order.
    for (bool uplink : {true, false})
        for (const Cell &c : lineCells(row, uplink ? row.ul : row.dl, uplink, cols))
            if (!cols[c.column].offsetPanel)
                buildCell(parent, cols[c.column], c, g.x[c.column], y + (uplink ? kUplinkY : kDownlinkY));
}

void buildRowOffset(QWidget *parent, const TableDef &table, const Geometry &g, const RowDef &row, int y)
{
    const ColumnSet &cols = *table.columns;
    // The same cells are resolved again and the other half is kept. Their x values count from the
    // left edge of the offset panel, so the parent has to be that panel.
    for (bool uplink : {true, false})
        for (const Cell &c : lineCells(row, uplink ? row.ul : row.dl, uplink, cols))
            if (cols[c.column].offsetPanel)
                buildCell(parent, cols[c.column], c, g.x[c.column], y + (uplink ? kUplinkY : kDownlinkY));
}

QLabel *heading(QWidget *parent, const QStringList &lines, int x, int w, int top, const QString &hint = {})
{
    QLabel *l = caption(parent, lines.join("\n"), QRect(x, top + 2, w, kHeadHeight - 4), Qt::AlignCenter);
    l->setFont(smallFont(l));
    l->setToolTip(hint);
    AccessibleNames::markColumnHeading(l);
    return l;
}

void mainHeadings(QWidget *parent, const ColumnSet &cols, const Geometry &g, int top)
{
    heading(parent, {"Band"}, 0, kBandWidth, top);
    heading(parent, {"Channel"}, kBandWidth, kChannelWidth, top);
    for (int i = 0; i < int(cols.size()); ++i)
        if (!cols[i].offsetPanel)
            heading(parent, cols[i].heading, g.x[i], cols[i].width, top, cols[i].hint);
}

void offsetHeadings(QWidget *parent, const ColumnSet &cols, const Geometry &g, int top)
{
    for (int i = 0; i < int(cols.size()); ++i)
        if (cols[i].offsetPanel)
            heading(parent, cols[i].heading, g.x[i], cols[i].width, top, cols[i].hint);
}

QLabel *offsetTarget(QWidget *parent, int x, int top)
{
    // Gets no text and no control tag here. On flat pages its x is provisional, as
    // placeOffsetTarget moves it afterwards.
    auto *l = new QLabel(parent);
    l->setObjectName("Label74");
    l->setGeometry(x, top + 16, 18, 18);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// A thin rule between rows (tag 0: no part of the binding).
void separator(QWidget *parent, const QRect &r)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(r);
}

int textWidth(const QWidget *w, const QString &text)
{
    // The 10 extra pixels separate a caption from the control placed right after it.
    return QFontMetrics(w->font()).horizontalAdvance(text) + 10;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, int tag)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    setControlTag(b, tag);
    // Starts disabled, so a new page can neither refresh nor apply until other code enables its
    // buttons.
    b->setEnabled(false);
    return b;
}

} // namespace

QString codeText(int code)
{
    // Padding to four digits is what lets nameCode cut the code back out of a name: 0x31F becomes
    // "031F". A value above 0xFFFF would give five digits and lose the last one there.
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

QLabel *caption(QWidget *parent, const QString &text, const QRect &r, Qt::Alignment align)
{
    // Without a name or control tag, unlike valueLabel, since a caption shows fixed text.
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    l->setAlignment(align);
    return l;
}

QLineEdit *edit(QWidget *parent, const QString &name, const QRect &r, bool readOnly, int tag)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    setControlTag(e, tag);
    e->setGeometry(r);
    e->setReadOnly(readOnly);
    if (readOnly) {
        QPalette pal = e->palette();
        // The base colour is taken from the window colour, slightly lightened, so a read-only box
        // looks different from one that takes typing.
        pal.setColor(QPalette::Base, pal.color(QPalette::Window).lighter(104));
        e->setPalette(pal);
    }
    return e;
}

PickList *list(QWidget *parent, const QString &name, const QRect &r, const QStringList &items, bool simple,
               int tag)
{
    auto *c = new PickList(parent);
    c->setObjectName(name);
    setControlTag(c, tag);
    c->setGeometry(r);
    c->addItems(items);
    // Filling an empty combo box selects its first item; this takes the selection away again, so
    // no value shows before one is known. It has to follow addItems.
    c->setText(QString());
    c->setSimpleStyle(simple);
    return c;
}

RoundLamp *lamp(QWidget *parent, const QString &name, const QPoint &at, int tag)
{
    auto *s = new RoundLamp(parent);
    s->setObjectName(name);
    setControlTag(s, tag);
    s->setGeometry(at.x(), at.y(), 16, 16);
    // Stays hidden until showLamp shows it with a value.
    s->hide();
    return s;
}

QLabel *valueLabel(QWidget *parent, const QString &name, const QRect &r, int tag)
{
    QLabel *l = caption(parent, QString(), r);
    l->setObjectName(name);
    setControlTag(l, tag);
    return l;
}

FlatTable buildFlatTable(QWidget *parent, const TableDef &table, int top)
{
    const ColumnSet &cols = *table.columns;
    const Geometry g = layoutColumns(cols);
    FlatTable t;
    mainHeadings(parent, cols, g, top);
    // The target is 18 wide and starts 2 after the offset columns, which is where the 20 in
    // t.width comes from.
    t.label74 = offsetTarget(parent, g.mainEnd + g.offsetWidth + 2, top);
    const int rowsTop = top + kHeadHeight;
    for (int i = 0; i < int(table.rows.size()); ++i) {
        separator(parent, QRect(0, rowsTop + i * kRowHeight, g.mainEnd, 1));
        buildRowMain(parent, table, g, table.rows[i], rowsTop + i * kRowHeight);
    }
    // Closes the last row, so a table of four rows has five rules. They span the main columns
    // only.
    separator(parent, QRect(0, rowsTop + int(table.rows.size()) * kRowHeight, g.mainEnd, 1));
    const int rowsHeight = int(table.rows.size()) * kRowHeight;
    t.pnPowerOffset = new DockPanel(parent, "pnPowerOffset", 1);
    t.pnPowerOffset->setGeometry(g.mainEnd, top, g.offsetWidth, kHeadHeight + rowsHeight);
    t.pnPowerOffset->setFrameShape(QFrame::StyledPanel);
    // The panel starts at the same top as the main headings, so inside it headings begin at 0 and
    // rows at kHeadHeight, level with the main rows.
    offsetHeadings(t.pnPowerOffset, cols, g, 0);
    for (int i = 0; i < int(table.rows.size()); ++i)
        buildRowOffset(t.pnPowerOffset, table, g, table.rows[i], kHeadHeight + i * kRowHeight);
    t.pnPowerOffset->hide();
    t.bottom = rowsTop + rowsHeight;
    t.width = g.mainEnd + g.offsetWidth + 20;
    t.mainWidth = g.mainEnd;
    return t;
}

int buildItems(DevicePage &page, QWidget *parent, const std::vector<ItemDef> &items, QPoint origin,
               int maxWidth, bool withButtons)
{
    int x = origin.x();
    int y = origin.y();
    constexpr int kGap = 18;
    constexpr int kLine = 32;
    // Reserves w pixels on the current line and returns their x, wrapping first if they would pass
    // maxWidth. From origin 8 with a limit of 300, an item of 150 goes to 8 and the next x is 176;
    // an item of 130 would reach 306, so it wraps to 8. The first item of a line never wraps, so
    // an overlong one leaves no empty line.
    auto place = [&](int w) {
        if (x > origin.x() && x + w > maxWidth) {
            x = origin.x();
            y += kLine;
        }
        const int at = x;
        x += w + kGap;
        return at;
    };
    for (const ItemDef &item : items) {
        const QString code = codeText(item.code);
        // A HideCheck draws its caption as part of the check box, so it needs no caption width.
        const int capW = item.kind == ItemDef::HideCheck ? 0 : textWidth(parent, item.caption);
        switch (item.kind) {
        case ItemDef::Edit: {
            const int unitW = item.unit.isEmpty() ? 0 : kUnitWidth;
            // place must run before y is used, because wrapping changes y. The 110 is the box of
            // 106 plus a gap of 4.
            const int at = place(capW + 110 + unitW);
            caption(parent, item.caption, QRect(at, y, capW, kLineHeight));
            edit(parent, "edt" + code, QRect(at + capW, y, 106, kLineHeight), true);
            if (unitW)
                caption(parent, item.unit, QRect(at + capW + 110, y, unitW, kLineHeight));
            break;
        }
        case ItemDef::LampLabel: {
            const int at = place(capW + 104);
            caption(parent, item.caption, QRect(at, y, capW, kLineHeight));
            lamp(parent, "shp" + code, QPoint(at + capW, y + 4));
            valueLabel(parent, "lbl" + code, QRect(at + capW + 20, y, 84, kLineHeight));
            break;
        }
        case ItemDef::HideCheck: {
            const int w = textWidth(parent, item.caption) + 30;
            const int at = place(w);
            // The check box gets a panel of its own whose name carries the same code, such as
            // pn031F around chk031F.
            auto *pn = new DockPanel(parent, "pn" + code, 1);
            pn->setGeometry(at, y, w, kLineHeight);
            auto *chk = new QCheckBox(item.caption, pn);
            chk->setObjectName("chk" + code);
            setControlTag(chk, 1);
            chk->setGeometry(2, 0, w - 4, kLineHeight);
            break;
        }
        case ItemDef::List: {
            const int at = place(capW + 112);
            caption(parent, item.caption, QRect(at, y, capW, kLineHeight));
            list(parent, "cbo" + code, QRect(at + capW, y, 108, kLineHeight), item.items, false);
            break;
        }
        case ItemDef::RfType: {
            const int at = place(capW + 96);
            // Kept in the page because caption and list start hidden and are shown later; their
            // room on the line stays reserved. The page has one pointer for each, so a second item
            // of this kind would replace the first.
            page.lbl031FCaption = caption(parent, item.caption, QRect(at, y, capW, kLineHeight));
            page.lbl031FCaption->setObjectName("lbl" + code + "Caption");
            page.cbo031F =
                list(parent, "cbo" + code, QRect(at + capW, y, 92, kLineHeight), item.items, false);
            page.lbl031FCaption->hide();
            page.cbo031F->hide();
            break;
        }
        }
    }
    if (withButtons) {
        // Both buttons are reserved as one block of 2 * 84 + 8 = 176, so wrapping cannot separate
        // them.
        const int at = place(2 * kButtonWidth + 8);
        // The tag is the page's registry entry, or 0 for a page that has no definition.
        page.btnQuery2 = button(parent, "btnQuery2", "Refresh", page.def() ? page.def()->entry : 0);
        page.btnQuery2->setGeometry(at, y - 2, kButtonWidth, 28);
        page.btnSet2 = button(parent, "btnSet2", "Apply", page.def() ? page.def()->entry : 0);
        page.btnSet2->setGeometry(at + kButtonWidth + 8, y - 2, kButtonWidth, 28);
        // The flag makes updateNeededSize leave the buttons out of the room it measures.
        setPageBarButton(page.btnQuery2);
        setPageBarButton(page.btnSet2);
    }
    return y + kLine;
}

void updateNeededSize(QWidget *root)
{
    QRect used;
    for (QObject *o : root->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isHidden() && !isPageBarButton(w))
            used |= w->geometry();
    // right() is one less than the edge: content 400 wide from 0 gives 399 + 8 = 407. With nothing
    // visible the empty rectangle gives 7 by 7.
    root->setProperty("neededSize", QSize(used.right() + 8, used.bottom() + 8));
}

void buildPage(DevicePage &page, const PageDef &def)
{
    const ColumnSet &cols = *def.table.columns;
    const Geometry g = layoutColumns(cols);
    const int width = g.mainEnd + g.offsetWidth + 24;
    auto *root = new DockPanel(&page, "pnParam1", 1);
    // Hidden explicitly, so it does not appear by itself when it is moved under a visible parent.
    root->hide();
    page.pnParam1 = root;

    if (def.layout == PageLayout::Flat) {
        const FlatTable t = buildFlatTable(root, def.table, 4);
        page.Label74 = t.label74;
        page.pnPowerOffset = t.pnPowerOffset;
        // Items wrap at the main columns' width, so they do not widen the page into the offset
        // area.
        buildItems(page, root, def.items, QPoint(8, t.bottom + 14), t.mainWidth, true);
        // Placed by hand, so the page says how much room it needs; the page area scrolls the rest.
        page.placeOffsetTarget();
        // Comes last because it measures finished geometry, including the spot the offset target
        // has just moved to.
        updateNeededSize(root);
    } else {
        auto *grid = new DockPanel(root, "pnGrid", 1);
        page.pnGrid = grid;
        auto *head = new DockPanel(grid, "pnHead", 0);
        page.pnHead = head;
        head->setGeometry(0, 0, width, kHeadHeight);
        head->setFrameShape(QFrame::StyledPanel);
        // Docked after its geometry is set, since realign takes a top child's height as it finds
        // it.
        setChildAlign(head, DockAlign::Top);
        mainHeadings(head, cols, g, 0);
        page.sbCheck = new QToolButton(head);
        page.sbCheck->setObjectName("sbCheck");
        page.sbCheck->setArrowType(Qt::DownArrow);
        page.sbCheck->setToolTip("Bands shown");
        page.sbCheck->setGeometry(2, 2, 18, 18);
        page.pnHead2 = new DockPanel(head, "pnHead2", 1);
        // Has the same x as the offset panels of the rows, so headings and cells line up when they
        // open.
        page.pnHead2->setGeometry(g.mainEnd, 0, g.offsetWidth, kHeadHeight);
        offsetHeadings(page.pnHead2, cols, g, 0);
        page.pnHead2->hide();
        page.Label74 = offsetTarget(head, g.mainEnd + g.offsetWidth + 2, 0);

        QWidget *rowParent = grid;
        if (def.layout == PageLayout::GridScroll) {
            // The heading stays outside the scroll box, so it remains in place while the rows
            // scroll vertically.
            page.sbGrid = new ScrollBox(grid, "sbGrid", 1);
            page.sbGrid->setContentWidth(width);
            setChildAlign(page.sbGrid, DockAlign::Client);
            rowParent = page.sbGrid->box();
        }
        for (int i = 0; i < int(def.table.rows.size()); ++i) {
            const RowDef &row = def.table.rows[i];
            // A tag of 0 means the row's position: the third untagged row gets 3, its panel the
            // name pn3 and its offset panel pn32.
            const int tag = row.tag ? row.tag : i + 1;
            auto *pn = new DockPanel(rowParent, "pn" + QString::number(tag), tag);
            // This y is provisional: the docking sorts by it and then stacks the rows without
            // gaps.
            pn->setGeometry(0, kRowPitch * tag, width, kRowHeight);
            pn->setFrameShape(QFrame::StyledPanel);
            buildRowMain(pn, def.table, g, row, 0);
            auto *off = new DockPanel(pn, pn->objectName() + "2", 1);
            off->setGeometry(g.mainEnd, 0, g.offsetWidth, kRowHeight);
            buildRowOffset(off, def.table, g, row, 0);
            off->hide();
            setChildAlign(pn, DockAlign::Top);
        }
        // Room for the heading and all rows, set before docking because a top-docked child keeps
        // its height.
        grid->setGeometry(0, 0, width, kHeadHeight + int(def.table.rows.size()) * kRowHeight);
        setChildAlign(grid, DockAlign::Top);

        page.pnQuerySet = new DockPanel(root, "pnQuerySet", 3);
        page.pnQuerySet->setGeometry(0, grid->height(), width, kQuerySetHeight);
        // Takes whatever the grid leaves below it, so the geometry given above holds only until
        // the first layout pass.
        setChildAlign(page.pnQuerySet, DockAlign::Client);
        buildItems(page, page.pnQuerySet, def.items, QPoint(8, 10), g.mainEnd, true);

        // Not docked, so it floats over the grid without taking room; being created last puts it
        // on top of its siblings, and the filled background keeps the rows from showing through.
        page.pnBandSelect = new DockPanel(root, "pnBandSelect", 0);
        page.pnBandSelect->setFrameShape(QFrame::Box);
        page.pnBandSelect->setAutoFillBackground(true);
        page.SpeedButton2 = new QToolButton(page.pnBandSelect);
        page.SpeedButton2->setObjectName("SpeedButton2");
        page.SpeedButton2->setText("X");
        page.SpeedButton2->setGeometry(104, 2, 20, 20);
        int y = 24;
        for (int i = 0; i < int(def.table.rows.size()); ++i) {
            const RowDef &row = def.table.rows[i];
            const int tag = row.tag ? row.tag : i + 1;
            auto *chk =
                new QCheckBox(row.checkCaption.isEmpty() ? row.band : row.checkCaption, page.pnBandSelect);
            chk->setObjectName("chk" + QString::number(tag));
            // The same tag as the row's panel, which ties the box to its row. It starts ticked
            // because the rows start visible.
            setControlTag(chk, tag);
            chk->setChecked(true);
            chk->setGeometry(8, y, 116, 22);
            y += 22;
        }
        // Three rows bring y to 24 + 66 = 90, so the box is 96 high. Its top at 22 lies just below
        // the sbCheck button.
        page.pnBandSelect->setGeometry(2, 22, 128, y + 6);
        page.pnBandSelect->hide();
    }

    // Runs after everything is built, so overrides win over the tags given above. The search
    // covers what is inside the root but not the root itself, and a name that is not found is
    // skipped.
    for (const TagOverride &o : def.tagOverrides)
        if (QWidget *w = root->findChild<QWidget *>(o.name))
            setControlTag(w, o.tag);
}

} // namespace PageBuilder
