#pragma once
// Data body window: the objects of one object list as a grid, decoded with the catalog.

#include "EscDialog.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TfrmMapDataResolve : public EscDialog
{
    Q_OBJECT
public:
    explicit TfrmMapDataResolve(QWidget *parent = nullptr);

    QPlainTextEdit *mmoMapPack = nullptr;
    QPushButton *TeThemeButton1 = nullptr;
    QTableWidget *StringGrid = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *miSort = nullptr;
    QAction *miDefault = nullptr;
    QAction *miParameterCode = nullptr;

    // 0: frame order; 1: sorted by parameter code.
    void ShowCommPackage(int keyValue);
    // Describes the parameter of the current row.
    void StringGridDblClick();
    // Text of a grid cell ("" for an empty cell).
    QString cell(int row, int column) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setCell(int row, int column, const QString &text);
    void clearRows();
    // Widens a column whose bold heading would be cut.
    void fitHeadings();
};
