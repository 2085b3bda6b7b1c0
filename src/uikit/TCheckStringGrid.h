#pragma once
// The check grid: a string grid with one column of check boxes, alternate row shading, state
// dots, and a drop-down list, masked edit and spinner that float over the cells of chosen
// columns. Row 0 and column 0 are the fixed cells (column 0 is hidden); cells are addressed
// column first, as the grid's events report them.

#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTableWidget>

class TCheckStringGrid : public QTableWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ComboBoxColStr READ comboBoxColStr WRITE setComboBoxColStr)
    Q_PROPERTY(int CheckCol READ checkCol WRITE setCheckCol)
public:
    // The grid and its floating editors are children of owner.
    explicit TCheckStringGrid(QWidget *owner);

    static inline const QString Ticked = QStringLiteral("yes");
    static inline const QString Unticked = QStringLiteral("no");
    static inline const QString AlertText = QStringLiteral("   Alert");
    static inline const QString NormalText = QStringLiteral("   Normal");
    static inline const QColor EvenRowColour = QColor(219, 228, 248);
    static inline const QColor NormalDotColour = QColor(0, 128, 0);
    static constexpr int DefaultRowHeight = 20;

    QString comboBoxColStr() const { return FComboBoxColStr; }
    void setComboBoxColStr(const QString &columns) { FComboBoxColStr = columns; }
    int checkCol() const { return FCheckCol; }
    void setCheckCol(int column);

    QString cellText(int col, int row) const;
    void setCellText(int col, int row, const QString &text);
    // Columns and rows including the fixed ones.
    void setGridSize(int colCount, int rowCount);

    // The dot box of a state cell, relative to the cell's top left corner.
    static QRect dotRect(const QRect &cell);

    QPixmap FCheck;
    QPixmap FNoCheck;
    QComboBox *FComboBox = nullptr;
    QLineEdit *FMaskEdit = nullptr;
    QSpinBox *FSpinEdit = nullptr;
    QString FComboBoxColStr;
    int FComboBoxCol = 0;
    int FCheckCol = 0;
    int FComboBoxRow = 0;

    // Toggles the current cell when it is a check cell.
    void gridClick();
    // The current cell moved: places the editors over it when its column has them.
    void selectCell(int col, int row);

signals:
    void CheckSelect(TCheckStringGrid *grid, int col, int row, bool checked);
    void ComboBoxEnter(TCheckStringGrid *grid, int col, int row, QComboBox *list);
    void ComboBoxExit(TCheckStringGrid *grid, int col, int row, QComboBox *list);
    void ComboBoxChange(TCheckStringGrid *grid, int col, int row, QComboBox *list);
    void MaskEditEnter(TCheckStringGrid *grid, int col, int row, QLineEdit *edit);
    void MaskEditExit(TCheckStringGrid *grid, int col, int row, QLineEdit *edit);
    void SpinEditEnter(TCheckStringGrid *grid, int col, int row, QSpinBox *spinner);
    void SpinEditExit(TCheckStringGrid *grid, int col, int row, QSpinBox *spinner);
    void SpinEditChange(TCheckStringGrid *grid, int col, int row, QSpinBox *spinner);
    void SetCompontShow(TCheckStringGrid *grid, int col, int row, QComboBox *list, QLineEdit *maskEdit,
                        QSpinBox *spinner);
    void GridMouseDown(TCheckStringGrid *grid, int col, int row, QObject *sender, Qt::MouseButton button,
                       Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyGridOptions();
    void makeCheckImages();
    QTableWidgetItem *itemAt(int col, int row, bool create);
};
