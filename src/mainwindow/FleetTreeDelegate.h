#pragma once
// Paints the fleet model's nodes in a tree view: the image number (the selected one on a
// selected row) through the tree's icon list, off-line boosters and suspended accounts greyed,
// rows 20 pixels high, the name as tool tip. The model stays free of widgets; only the view knows the pictures.

#include <QStyledItemDelegate>

class FleetTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int itemHeight = 20;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Public so a test can read what a row would be painted with.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    // The model's tool tip, else the whole name for a text cut off by the narrow tree panel.
    static QString toolTip(const QModelIndex &index);
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
