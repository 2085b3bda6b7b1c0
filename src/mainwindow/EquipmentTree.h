#pragma once
// The equipment tree: a view over the filter box's proxy over the main window's fleet model.
// Everything outside the view speaks of the fleet model's own indexes (source indexes); the
// view maps them through the filter. The pictures and their meaning stay in the view layer.

#include "FleetFilter.h"
#include "FleetModel.h"

#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>

// Image indices of the icon list (the fleet model's image numbers).
enum TreeImage {
    imgOffline = FleetModel::ImgOffline,
    imgOfflineSel = FleetModel::ImgOfflineSel,
    imgOnline = FleetModel::ImgOnline,
    imgOnlineSel = FleetModel::ImgOnlineSel,
    imgAlarm = FleetModel::ImgAlarm,
    imgAlarmSel = FleetModel::ImgAlarmSel,
    imgUser = FleetModel::ImgUser,
    imgUserSuspended = FleetModel::ImgUserSuspended,
    imgFolder = FleetModel::ImgFolder,
};

// Readers that accept any index of the fleet model (an invalid one reads as "no node", image -1).
int NodeImage(const QModelIndex &node);
QString NodeText(const QModelIndex &node);
QString NodeCode(const QModelIndex &node); // empty for folders and accounts
bool IsBoosterNode(const QModelIndex &node);
bool IsFolderNode(const QModelIndex &node);
// The node's sibling offset places away; invalid past either end or for no node.
QModelIndex SiblingAt(const QModelIndex &node, int offset);
// The node's ancestor at the top (the node itself at the top).
QModelIndex TopLevelAncestor(QModelIndex node);

class EquipmentTree : public QTreeView
{
    Q_OBJECT
public:
    EquipmentTree(FleetModel &fleet, QWidget *parent = nullptr);
    ~EquipmentTree() override;

    // The nine 16x16 pictures, drawn once.
    static const QList<QIcon> &images();
    // Lists of at least this many characters are read and made into a tree on another thread
    // (tests lower it); smaller ones take less than a few milliseconds here.
    static inline qsizetype offThreadChars = 256 * 1024;

    FleetModel &fleet() const { return m_fleet; }
    FleetFilter &filter() const { return *m_filter; }
    bool hasNodes() const { return m_fleet.rowCount() > 0; }

    // The current node as a fleet index (invalid: none).
    QModelIndex currentNode() const;
    // Makes the node current (invalid: none), as a click on it would.
    void setCurrentNode(const QModelIndex &node);
    // The node's row in the view; invalid when the filter hides it.
    QModelIndex viewIndex(const QModelIndex &node) const;
    QModelIndex nodeAt(const QPoint &viewportPos) const;
    QRect nodeRect(const QModelIndex &node) const;
    bool isNodeExpanded(const QModelIndex &node) const;
    void setNodeExpanded(const QModelIndex &node, bool expanded);
    // The node and every folder or account above it opened, the node scrolled into sight.
    void reveal(const QModelIndex &node);

    // Up to this many matches the folders and accounts holding them are opened.
    static constexpr int kExpandLimit = 200;
    // The filter box's text (trimmed; empty shows every row); gives the number of boosters shown,
    // counted up to kExpandLimit + 1.
    int applyFilter(const QString &text);

signals:
    void searchRequested();                       // Ctrl+F
    void deleteRequested(const QModelIndex &node); // Delete released on a booster or folder
    void currentNodeChanged(const QModelIndex &node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    FleetModel &m_fleet;
    FleetFilter *m_filter;
};
