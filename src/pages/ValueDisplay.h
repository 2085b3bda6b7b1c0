#pragma once
// The routines that work on any page through the binding convention: showing a reply,
// clearing, and the layout of grid pages (grid/bar split, band rows, offset column).

#include "PublicU.h"

#include <QString>

class QWidget;
class QCheckBox;

// Puts the items into the bound controls under WinControl; containers whose name occurs in
// CodeHidePanel are hidden. The first item of a code wins.
void WindowValueShow(QWidget *WinControl, const CommPackList &lst, const QString &CodeHidePanel);

// Empties the bound controls under WinControl (tag 11 keeps its text); CurrentTab limits tab
// controls to their active page.
void UsualTextClear(QWidget *WinControl, bool CurrentTab);

// Puts every bound control under WinControl back to its start state, hidden ones and tag 11
// included: empty text without marks or hints, check boxes unchecked, lamps hidden and white.
// For a page that is to show another booster.
void ClearAllValues(QWidget *WinControl);

// Greys every coloured lamp under WinControl (and shows it, should blinking have hidden it) and
// the text of every bound control in the normal colour: the values shown are no longer current.
// Edited and error marks stay; the next display or clear puts the normal colour back.
void GreyValues(QWidget *WinControl);

// The hide list of a reply: "pn" + code for every item with an error text.
QString HidePanelList(const CommPackList &lst);

// Grid pages: split the root panel between pnGrid and pnQuerySet.
void pnAlignSize(QWidget *pn);
// Shows or hides the band row of chk's tag and restacks the rows in tag order.
void ChkToShowBand(QWidget *pn, QCheckBox *chk);
// Toggles each "<name>2" child of the grid's panels and scroll-box rows.
void ClickToShowOffset(QWidget *pn);

// Heights of the grid layout.
inline constexpr int kHeadHeight = 50;
inline constexpr int kRowHeight = 75;
inline constexpr int kRowPitch = 80;
inline constexpr int kQuerySetHeight = 70;
