/*
 * Shows a table whose cell texts also carry its state: the delegate turns certain texts into check
 * boxes and coloured dots, and a click on a check cell rewrites the text. When the current cell
 * moves to a column listed in FComboBoxColStr, selectCell remembers that cell and lays three
 * hidden editors over it, and the receiver of SetCompontShow decides what to do with them. The
 * event filter then reports focus entering and leaving the editors, and hides an editor once it is
 * left. The editor signals carry the remembered cell, so selectCell has to run before they mean
 * anything.
 */
#include "TCheckStringGrid.h"

#include "Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace
{

// Paints in layers: background and text first, then the state dot, then the check box, which
// covers whatever lies below it.
class CheckGridDelegate : public QStyledItemDelegate
{
public:
    explicit CheckGridDelegate(TCheckStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int col = index.column();
        const QString text = index.data().toString();
        if (row == 0 || col == 0) {
            // The fixed cells look like headers.
            p->fillRect(option.rect, option.palette.button());
            p->setPen(option.palette.buttonText().color());
            p->drawText(option.rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) {
            QStyledItemDelegate::paint(p, option, index);
        } else {
            // Shading goes by row number, captions included: row 1 is white, row 2 is shaded.
            p->fillRect(option.rect, row % 2 ? QColor(Qt::white) : TCheckStringGrid::EvenRowColour);
            p->setPen(option.palette.text().color());
            p->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // The match is exact, so the leading blanks in these texts count.
        if (text == TCheckStringGrid::AlertText || text == TCheckStringGrid::NormalText) {
            // The painter is shared with the cells drawn next, so the smoothing, pen and brush are
            // put back afterwards.
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QColor dot =
                text == TCheckStringGrid::AlertText ? QColor(Qt::red) : TCheckStringGrid::NormalDotColour;
            p->setPen(dot.darker(130));
            p->setBrush(dot);
            p->drawEllipse(TCheckStringGrid::dotRect(option.rect));
            p->restore();
        }
        // Column 0 is a fixed column, so FCheckCol == 0 can stand for no check column. The fill
        // hides the yes or no text and the selection colour; a text other than Ticked, even an
        // empty one, shows the empty box.
        if (m_grid->FCheckCol != 0 && col == m_grid->FCheckCol) {
            p->fillRect(option.rect, option.palette.base());
            const QPixmap &image = text == TCheckStringGrid::Ticked ? m_grid->FCheck : m_grid->FNoCheck;
            const QSize size = image.deviceIndependentSize().toSize();
            // The + 1 makes up for QRect::center() rounding down: in a cell 20 pixels high the
            // centre is 9, so a 16 pixel image starts at 9 - 8 + 1 = 2 and leaves 2 pixels above
            // and below.
            p->drawPixmap(QRect(QPoint(option.rect.center().x() - size.width() / 2 + 1,
                                       option.rect.center().y() - size.height() / 2 + 1),
                                size),
                          image);
        }
    }

private:
    TCheckStringGrid *m_grid;
};

} // namespace

TCheckStringGrid::TCheckStringGrid(QWidget *owner) : QTableWidget(owner)
{
    setObjectName(QStringLiteral("CheckStringGrid"));
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    // Permits the zero width that setGridSize gives column 0.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(true);
    setWordWrap(false);
    setItemDelegate(new CheckGridDelegate(this));
    applyGridOptions();
    setGridSize(5, 5);
    makeCheckImages();

    // The editors are children of owner, not of the grid, so selectCell has to convert positions
    // into owner's coordinates.
    FComboBox = new QComboBox(owner);
    FComboBox->setObjectName(QStringLiteral("FComboBox"));
    // Only an editable list has a line edit; without this call lineEdit() would be null here and
    // in eventFilter.
    FComboBox->setEditable(true);
    FComboBox->setMaxVisibleItems(2);
    FMaskEdit = new QLineEdit(owner);
    FMaskEdit->setObjectName(QStringLiteral("FMaskEdit"));
    FSpinEdit = new QSpinBox(owner);
    FSpinEdit->setObjectName(QStringLiteral("FSpinEdit"));
    for (QWidget *editor : {static_cast<QWidget *>(FComboBox), static_cast<QWidget *>(FMaskEdit),
                            static_cast<QWidget *>(FSpinEdit)}) {
        editor->hide();
        editor->installEventFilter(this);
    }
    // The list's own line edit gets the keys and the focus changes.
    FComboBox->lineEdit()->installEventFilter(this);

    // Also fires when code changes the text, not just when the user does.
    connect(FComboBox, &QComboBox::currentTextChanged, this,
            [this] { emit ComboBoxChange(this, FComboBoxCol, FComboBoxRow, FComboBox); });
    connect(FSpinEdit, &QSpinBox::valueChanged, this,
            [this] { emit SpinEditChange(this, FComboBoxCol, FComboBoxRow, FSpinEdit); });
    connect(this, &QTableWidget::cellClicked, this, [this] { gridClick(); });
    // Qt reports the row first, while the grid's own methods take the column first. The connection
    // is made after the editors exist, because selectCell moves them.
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { selectCell(col, row); });
}

// Cells are never edited in place. gridClick calls this again after its signal, so changes a
// receiver made to these options do not outlast the click.
void TCheckStringGrid::applyGridOptions()
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
}

void TCheckStringGrid::makeCheckImages()
{
    // The platform style's own check boxes, so they look like every other check box.
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    for (const bool on : {true, false}) {
        QPixmap image(side, side);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = QRect(0, 0, side, side);
        option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
        // Painting has to end before the pixmap is copied to its field.
        p.end();
        (on ? FCheck : FNoCheck) = image;
    }
}

void TCheckStringGrid::setCheckCol(int column)
{
    FCheckCol = column;
    // The old and the new check column both change their look, so the whole view is redrawn.
    viewport()->update();
}

void TCheckStringGrid::setGridSize(int colCount, int rowCount)
{
    setColumnCount(colCount);
    setRowCount(rowCount);
    // Column 0 still holds cells and counts in every column number; it just takes no room.
    if (colCount > 0)
        setColumnWidth(0, 0);
    // The fixed cells take no selection, as a grid's captions do not.
    for (int c = 0; c < colCount; ++c)
        for (int r = 0; r < rowCount; r += (c == 0 ? 1 : rowCount))
            itemAt(c, r, true)->setFlags(Qt::ItemIsEnabled);
}

// Takes the column first, unlike item() and setItem(). The range check comes before the allocation
// because the table takes ownership only of an item it can place; outside the grid the result is
// null even with create set.
QTableWidgetItem *TCheckStringGrid::itemAt(int col, int row, bool create)
{
    QTableWidgetItem *cell = item(row, col);
    if (!cell && create && row >= 0 && row < rowCount() && col >= 0 && col < columnCount()) {
        cell = new QTableWidgetItem;
        setItem(row, col, cell);
    }
    return cell;
}

QString TCheckStringGrid::cellText(int col, int row) const
{
    // A cell that was never written has no item and reads as empty text.
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TCheckStringGrid::setCellText(int col, int row, const QString &text)
{
    // A position outside the grid is ignored without notice.
    if (QTableWidgetItem *cell = itemAt(col, row, true))
        cell->setText(text);
}

QRect TCheckStringGrid::dotRect(const QRect &cell)
{
    // From (left + 5, top + 2) to (left + 18, top + 15), the right and bottom edges outside.
    return QRect(cell.left() + 5, cell.top() + 2, 13, 13);
}

void TCheckStringGrid::gridClick()
{
    const int col = currentColumn();
    const int row = currentRow();
    // The caption in row 0 never toggles. A cell that is still empty counts as unticked, so its
    // first click ticks it.
    if (FCheckCol != 0 && col == FCheckCol && row > 0) {
        const bool checked = cellText(col, row) != Ticked;
        // Receivers run before the text changes: checked is the new state while the cell still
        // reads the old one, and a text they write to this cell is overwritten by the next line.
        emit CheckSelect(this, col, row, checked);
        setCellText(col, row, checked ? Ticked : Unticked);
        viewport()->update(visualRect(model()->index(row, col)));
    }
    applyGridOptions();
}

void TCheckStringGrid::selectCell(int col, int row)
{
    // Negative numbers mean that there is no current cell.
    if (col < 0 || row < 0 || !FComboBoxColStr.contains(QString::number(col)))
        return;
    // Stored before the signal below, so editor signals set off by its receiver already name the
    // new cell.
    FComboBoxCol = col;
    FComboBoxRow = row;
    const QRect cell = visualRect(model()->index(row, col));
    QWidget *owner = parentWidget();
    const QPoint at = viewport()->mapTo(owner, cell.topLeft()) + QPoint(1, 1);
    for (QWidget *editor : {static_cast<QWidget *>(FComboBox), static_cast<QWidget *>(FMaskEdit),
                            static_cast<QWidget *>(FSpinEdit)}) {
        // One pixel in from the cell's corner and one pixel larger each way: a 60 by 20 cell gives
        // a 61 by 21 editor.
        editor->setGeometry(QRect(at, QSize(cell.width() + 1, cell.height() + 1)));
        editor->raise();
    }
    emit SetCompontShow(this, col, row, FComboBox, FMaskEdit, FSpinEdit);
}

bool TCheckStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool inList = watched == FComboBox || watched == FComboBox->lineEdit();
    if (inList && event->type() == QEvent::KeyPress && controlTag(FComboBox) == 1) {
        // A list with tag 1 only takes picked values: backspace empties it, other keys go nowhere.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace)
            FComboBox->setEditText(QString());
        return true;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut)
        return QTableWidget::eventFilter(watched, event);
    const bool in = type == QEvent::FocusIn;
    // A pop-up (the list's drop-down, a context menu) takes the focus only for a moment.
    if (!in && static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
        return QTableWidget::eventFilter(watched, event);
    // The list and its line edit pass the focus between them: only a change from outside counts.
    auto focusStaysIn = [](QWidget *w) {
        // No focus widget at all, as when the application loses the focus, counts as leaving.
        QWidget *f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    };
    if (inList) {
        // The list reports the entry itself; reporting its line edit too would announce one entry
        // twice.
        if (in && watched == FComboBox->lineEdit())
            return false;
        if (!in && focusStaysIn(FComboBox))
            return false;
        if (in) {
            emit ComboBoxEnter(this, FComboBoxCol, FComboBoxRow, FComboBox);
        } else {
            // The exit signal goes out before the hiding, so its receiver still finds the editor
            // in place. The other two editors keep the same order.
            emit ComboBoxExit(this, FComboBoxCol, FComboBoxRow, FComboBox);
            FComboBox->hide();
        }
    } else if (watched == FMaskEdit) {
        if (in) {
            emit MaskEditEnter(this, FComboBoxCol, FComboBoxRow, FMaskEdit);
        } else {
            emit MaskEditExit(this, FComboBoxCol, FComboBoxRow, FMaskEdit);
            FMaskEdit->hide();
        }
    } else if (watched == FSpinEdit) {
        if (in) {
            emit SpinEditEnter(this, FComboBoxCol, FComboBoxRow, FSpinEdit);
        } else if (!focusStaysIn(FSpinEdit)) {
            emit SpinEditExit(this, FComboBoxCol, FComboBoxRow, FSpinEdit);
            FSpinEdit->hide();
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void TCheckStringGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Sent before the base class handles the press, so col and row are the cell selectCell
    // remembered last, while x and y are the pointer's position in the viewport.
    emit GridMouseDown(this, FComboBoxCol, FComboBoxRow, this, event->button(), event->modifiers(), pos.x(),
                       pos.y());
    QTableWidget::mousePressEvent(event);
}
