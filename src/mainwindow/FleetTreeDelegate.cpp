/*
 * Turns the image numbers and texts held by the fleet model into what a tree row shows. The view
 * asks for the size, style and tool tip of an index separately, and each answer is read afresh
 * from the model's roles, so the delegate keeps no state of its own.
 */
#include "FleetTreeDelegate.h"

#include "EquipmentTree.h"
#include "FleetModel.h"

#include <QAbstractItemView>
#include <QBrush>
#include <QHelpEvent>
#include <QToolTip>
#include <QColor>
#include <QPalette>

QSize FleetTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(itemHeight);
    return s;
}

void FleetTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class fills icon, text and palette from the model first; run later, it would
    // overwrite the changes below.
    QStyledItemDelegate::initStyleOption(option, index);
    const int image = index.data(FleetModel::ImageRole).toInt();
    const int shown = option->state & QStyle::State_Selected ? index.data(FleetModel::SelectedImageRole).toInt() : image;
    const QList<QIcon> &icons = EquipmentTree::images();
    // A number outside the icon list leaves the base class's icon as it was.
    if (shown >= 0 && shown < icons.size()) {
        option->icon = icons[shown];
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
    // The test uses the plain image, not the selected one, so selecting a row does not change
    // whether it counts as off line.
    if (image == FleetModel::ImgOffline || image == FleetModel::ImgUserSuspended)
        option->palette.setBrush(QPalette::Text, QBrush(QColor(128, 128, 128)));
}

QString FleetTreeDelegate::toolTip(const QModelIndex &index)
{
    const QString tip = index.data(Qt::ToolTipRole).toString();
    return tip.isEmpty() ? index.data(Qt::DisplayRole).toString() : tip;
}

bool FleetTreeDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event && view && index.isValid() && event->type() == QEvent::ToolTip) {
        QToolTip::showText(event->globalPos(), toolTip(index), view->viewport(), view->visualRect(index));
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
