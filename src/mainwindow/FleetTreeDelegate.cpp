#include "FleetTreeDelegate.h"

#include "EquipmentTree.h"
#include "FleetModel.h"

#include <QBrush>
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
    QStyledItemDelegate::initStyleOption(option, index);
    const int image = index.data(FleetModel::ImageRole).toInt();
    const int shown = option->state & QStyle::State_Selected ? index.data(FleetModel::SelectedImageRole).toInt() : image;
    const QList<QIcon> &icons = EquipmentTree::images();
    if (shown >= 0 && shown < icons.size()) {
        option->icon = icons[shown];
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
    if (image == FleetModel::ImgOffline || image == FleetModel::ImgUserSuspended)
        option->palette.setBrush(QPalette::Text, QBrush(QColor(128, 128, 128)));
}

// The model's image numbers index the widget tree's icon list.
static_assert(int(FleetModel::ImgOffline) == imgOffline && int(FleetModel::ImgAlarmSel) == imgAlarmSel &&
              int(FleetModel::ImgUserSuspended) == imgUserSuspended && int(FleetModel::ImgFolder) == imgFolder);
