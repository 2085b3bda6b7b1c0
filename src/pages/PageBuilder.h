#pragma once
// The one builder of the device-type pages: turns a PageDef into the page's panels and bound
// controls, in the control order its PageDef gives (rows top to bottom, uplink line before
// downlink line, cells left to right, offset cells last).

#include "PageDef.h"

#include <QRect>

class QLabel;
class QLineEdit;
class QWidget;
class DevicePage;
class DockPanel;
class PickList;
class RoundLamp;

namespace PageBuilder
{

// Builds the whole page into page.pnParam1.
void buildPage(DevicePage &page, const PageDef &def);

// Room a page placed by hand needs for what it shows now (hidden parts and the action buttons,
// which leave for the main window's bar, take none); kept in the root's "neededSize".
void updateNeededSize(QWidget *root);

// A table laid out directly in parent (flat pages, the frequency page's RF State tab).
struct FlatTable {
    QLabel *label74 = nullptr; // the double-click target at the right end of the heading
    DockPanel *pnPowerOffset = nullptr;
    int bottom = 0;    // y below the last row
    int width = 0;     // width including the offset column
    int mainWidth = 0; // width without it
};
FlatTable buildFlatTable(QWidget *parent, const TableDef &table, int top);

// The general items and (when withButtons) the Refresh/Apply buttons, flowing from origin and
// wrapping at maxWidth. Returns the y below them.
int buildItems(DevicePage &page, QWidget *parent, const std::vector<ItemDef> &items, QPoint origin,
               int maxWidth, bool withButtons);

// Single controls, named and tagged as the binding convention needs.
QLabel *caption(QWidget *parent, const QString &text, const QRect &r,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
QLineEdit *edit(QWidget *parent, const QString &name, const QRect &r, bool readOnly, int tag = 1);
PickList *list(QWidget *parent, const QString &name, const QRect &r, const QStringList &items, bool simple,
               int tag = 1);
RoundLamp *lamp(QWidget *parent, const QString &name, const QPoint &at, int tag = 1);
QLabel *valueLabel(QWidget *parent, const QString &name, const QRect &r, int tag = 4);

// Four upper-case hex digits.
QString codeText(int code);

// Layout metrics shared by the tables.
inline constexpr int kBandWidth = 70;
inline constexpr int kChannelWidth = 140;
inline constexpr int kLineHeight = 24;
inline constexpr int kUplinkY = 8;
inline constexpr int kDownlinkY = 42;

} // namespace PageBuilder
