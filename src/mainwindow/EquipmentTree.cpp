#include "EquipmentTree.h"

#include "FleetTreeDelegate.h"
#include "TreeIcons.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

int NodeImage(const QModelIndex &node)
{
    return node.isValid() ? node.data(FleetModel::ImageRole).toInt() : -1;
}

QString NodeText(const QModelIndex &node)
{
    return node.data(Qt::DisplayRole).toString();
}

QString NodeCode(const QModelIndex &node)
{
    return node.data(FleetModel::CodeRole).toString();
}

bool IsBoosterNode(const QModelIndex &node)
{
    return node.isValid() && node.data(FleetModel::KindRole).toInt() == int(FleetModel::Kind::Booster);
}

bool IsFolderNode(const QModelIndex &node)
{
    return node.isValid() && node.data(FleetModel::KindRole).toInt() == int(FleetModel::Kind::Folder);
}

QModelIndex SiblingAt(const QModelIndex &node, int offset)
{
    if (!node.isValid())
        return {};
    const int row = node.row() + offset;
    if (row < 0 || row >= node.model()->rowCount(node.parent()))
        return {};
    return node.siblingAtRow(row);
}

QModelIndex TopLevelAncestor(QModelIndex node)
{
    while (node.parent().isValid())
        node = node.parent();
    return node;
}

EquipmentTree::EquipmentTree(FleetModel &fleet, QWidget *parent)
    : QTreeView(parent), m_fleet(fleet), m_filter(new FleetFilter(this))
{
    setObjectName(QStringLiteral("TreeView"));
    m_filter->setSourceModel(&m_fleet);
    setModel(m_filter);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new FleetTreeDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit currentNodeChanged(m_filter->mapToSource(current)); });
}

EquipmentTree::~EquipmentTree() = default;

const QList<QIcon> &EquipmentTree::images()
{
    static const QList<QIcon> icons = DrawTreeIcons();
    return icons;
}

QModelIndex EquipmentTree::currentNode() const
{
    return m_filter->mapToSource(currentIndex());
}

void EquipmentTree::setCurrentNode(const QModelIndex &node)
{
    const QModelIndex v = viewIndex(node);
    if (!v.isValid()) {
        selectionModel()->clear();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
        return;
    }
    selectionModel()->setCurrentIndex(v, QItemSelectionModel::ClearAndSelect);
}

QModelIndex EquipmentTree::viewIndex(const QModelIndex &node) const
{
    return node.model() == &m_fleet ? m_filter->mapFromSource(node) : QModelIndex();
}

QModelIndex EquipmentTree::nodeAt(const QPoint &viewportPos) const
{
    return m_filter->mapToSource(indexAt(viewportPos));
}

QRect EquipmentTree::nodeRect(const QModelIndex &node) const
{
    return visualRect(viewIndex(node));
}

bool EquipmentTree::isNodeExpanded(const QModelIndex &node) const
{
    const QModelIndex v = viewIndex(node);
    return v.isValid() && isExpanded(v);
}

void EquipmentTree::setNodeExpanded(const QModelIndex &node, bool expanded)
{
    if (const QModelIndex v = viewIndex(node); v.isValid() && isExpanded(v) != expanded)
        setExpanded(v, expanded);
}

void EquipmentTree::reveal(const QModelIndex &node)
{
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        setNodeExpanded(p, true);
    if (const QModelIndex v = viewIndex(node); v.isValid())
        scrollTo(v);
}

int EquipmentTree::applyFilter(const QString &text)
{
    setUpdatesEnabled(false);
    m_filter->setText(text);
    // The folders and accounts holding the first matches opened.
    int matched = 0;
    QList<QModelIndex> first;
    // Rows shown only: the walk ends once there are more than the limit (a full walk would map
    // every folder of a large fleet into the proxy at each keystroke).
    const auto walk = [&](const auto &self, const QModelIndex &parent) -> void {
        const int n = m_filter->rowCount(parent);
        for (int r = 0; r < n && matched <= kExpandLimit; ++r) {
            const QModelIndex i = m_filter->index(r, 0, parent);
            if (i.data(FleetModel::KindRole).toInt() == int(FleetModel::Kind::Booster)) {
                if (++matched <= kExpandLimit)
                    first.append(i);
            } else {
                self(self, i);
            }
        }
    };
    walk(walk, {});
    if (m_filter->active() && matched <= kExpandLimit)
        for (const QModelIndex &i : std::as_const(first))
            for (QModelIndex p = i.parent(); p.isValid() && !isExpanded(p); p = p.parent())
                setExpanded(p, true);
    setUpdatesEnabled(true);
    return matched;
}

void EquipmentTree::mousePressEvent(QMouseEvent *event)
{
    // The pop-up menu acts on the node under the pointer.
    if (event->button() == Qt::RightButton)
        setCurrentNode(nodeAt(event->position().toPoint()));
    QTreeView::mousePressEvent(event);
}

void EquipmentTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        emit searchRequested();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void EquipmentTree::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        const QModelIndex node = currentNode();
        if (IsBoosterNode(node) || IsFolderNode(node)) {
            emit deleteRequested(node);
            return;
        }
    }
    QTreeView::keyReleaseEvent(event);
}
