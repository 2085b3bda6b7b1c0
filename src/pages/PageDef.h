#pragma once
// The declarative description of the device-type pages: band slots, column sets (the row
// template and its variants), band rows with their lines, the items below the table and the
// page layouts. PageTables.cpp holds the tables; PageBuilder turns one into widgets.

#include <QString>
#include <QStringList>
#include <vector>

// Kind of a bound cell: E editable edit box, R read-only edit box, L on/off list,
// S lamp with a label beside it.
enum class CellKind { E, R, L, S };

// Where a cell's code comes from, given the slot of the line it sits on.
enum class CodeBase {
    None,
    Alarm, // alarm block start + offset
    Value, // value block start + offset
    OnOffUl,
    OnOffDl,
    AttUl,
    AttDl,
    OffsetUl,
    OffsetDl,
    PsOperation, // 05C0 + 2s + offset (s: position among PS700, PS800, SMR900)
    PsAttOffset, // 0460 + 2s + offset
    PsBias,      // 0320 + 2s + offset
    Fixed,       // offset is the code itself
};

struct CodeRef {
    CodeBase base = CodeBase::None;
    int offset = 0;
    const char *suffix = ""; // a copy of the code: the rest of the name after the code
};

// One band slot: codes of the band rows built on it; -1 where the slot has no such code.
struct BandSlot {
    int alarm;
    int value;
    int onOffUl, onOffDl;
    int attUl, attDl;
    int offsetUl, offsetDl;
};

// One table column: heading lines, cell kind, unit caption after the cell, the codes of the
// uplink and downlink cells, and whether it lives in the hidden offset column.
struct ColumnDef {
    QStringList heading;
    CellKind kind = CellKind::R;
    QString unit;
    CodeRef ul;
    CodeRef dl;
    bool offsetPanel = false;
    int width = 66;
    QStringList items = {}; // L cells; empty: "ON", "OFF"
    QString hint = {};
};
using ColumnSet = std::vector<ColumnDef>;

// An explicit cell of a line that does not follow the template.
struct CellDef {
    int column; // index into the page's column set
    int code;
    QString suffix = {};
    bool locked = false; // a list that shows values but cannot be changed
};

// One line (uplink or downlink) of a band row.
struct LineDef {
    enum Mode { Own, Copy, Cells, Empty } mode = Own;
    int slot = -1;       // Copy: the slot whose codes are shown
    QString suffix = {}; // Copy: "ff" display-only, "b" queried again
    std::vector<CellDef> cells = {};
    bool lockedLists = false; // Own: lists on this line show values but cannot be changed
};

LineDef own(bool lockedLists = false);
LineDef copyOf(int slot, const QString &suffix);
LineDef cells(std::vector<CellDef> cells);
LineDef empty();

// One band row: two lines, uplink above, downlink below.
struct RowDef {
    QString band;
    QString bandNumber;  // second caption line of the Band column ("Band71"), may be empty
    QStringList ulRange; // empty: no uplink caption
    QStringList dlRange;
    int slot;
    LineDef ul;
    LineDef dl;
    int tag = 0;               // row order number; 0: position in the table + 1
    QString checkCaption = {}; // band-select caption; empty: the band name
};

// The general items below the table (in the query/set bar of grid pages).
struct ItemDef {
    enum Kind { Edit, LampLabel, HideCheck, List, RfType } kind;
    QString caption;
    int code;
    QString unit = {};
    QStringList items = {};
};

// A control whose tag departs from the convention.
struct TagOverride {
    QString name;
    int tag;
};

enum class PageLayout {
    GridScroll, // pnGrid with heading and scroll box, band selection, offset per row
    GridFixed,  // pnGrid with the rows directly in it
    Flat,       // everything in pnParam1, offset column in pnPowerOffset
};

struct TableDef {
    const ColumnSet *columns = nullptr;
    std::vector<RowDef> rows;
    bool psTable = false; // public-safety page: the offset column has its own headings
};

struct PageDef {
    QString className;
    int entry = 0; // registry entry, the tag of btnQuery2 / btnSet2
    PageLayout layout = PageLayout::Flat;
    TableDef table;
    std::vector<ItemDef> items;
    std::vector<TagOverride> tagOverrides = {};
    bool clearOffsetOnToggle = false; // the offset panel is cleared whenever it is toggled
};

// One registry entry: the booster type N at entry N - 1, the page object that serves it and
// what the type asks of that page beyond its layout.
struct TypeEntryDef {
    const char *page; // class name of the page object; several entries may share one
    // The page carries the "RF Type" caption and list (lbl031FCaption, cbo031F), which this type
    // has not: they are hidden whenever the type is shown.
    bool hidesRfType = false;
    // A type answered by two pages by its RF type 031F: its own entry's page for ClassA ("00")
    // and this entry's page for ClassB ("01"). -1: one page.
    int classBEntry = -1;
    bool hasClassPages() const { return classBEntry >= 0; }
};

// Tables (PageTables.cpp).
const PageDef &pageDef(const QString &className);
const std::vector<TypeEntryDef> &typeEntries(); // registry order
const TableDef &rfStateTable();
const std::vector<ItemDef> &rfStateItems();

// Resolves a code reference for a line on the given slot; -1 when the slot has none.
int resolveCode(const CodeRef &ref, int slot);
