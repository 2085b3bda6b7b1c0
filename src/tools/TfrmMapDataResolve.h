#pragma once
// Data body window: the objects of one object list as a grid, decoded with the catalog.

#include "EscDialog.h"

class Catalog;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct SessionState;

class TfrmMapDataResolve : public EscDialog
{
    Q_OBJECT
public:
    // session: the selected booster's type the table decodes with; it and catalog outlive the
    // window.
    explicit TfrmMapDataResolve(const SessionState &session, const Catalog &catalog, QWidget *parent = nullptr);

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
    const SessionState &m_session;
    void setCell(int row, int column, const QString &text);
    void clearRows();
    // Widens a column whose bold heading would be cut.
    void fitHeadings();

    const Catalog &m_catalog;
};
