/*
 * Shows accounts, folders and boosters as a tree whose nodes hold their own text, pictures and
 * data, and keeps an index from booster code to node. Nodes with data are indexed; the model's row
 * signals, TreeNode::setNodeData() and ~TreeNode() keep the index in step, and each of its changes
 * raises m_indexGeneration. For a full load the make functions build loose nodes with a finished
 * index, and adoptTree() swaps both in while m_indexByCaller mutes the row handlers. A node's
 * picture is also its kind and state: IsBoosterNode() and the Delete key go by it.
 */
#include "EquipmentTree.h"

#include "TreeIcons.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <memory>

namespace
{
constexpr int kSelectedImageRole = Qt::UserRole + 40;
constexpr int kItemHeight = 20;

// Checks the item type before the cast, so null and items that aren't TreeNodes give null and
// callers have one test for both.
TreeNode *asNode(QTreeWidgetItem *item)
{
    return item && item->type() == TreeNode::NodeType ? static_cast<TreeNode *>(item) : nullptr;
}
const TreeNode *asNode(const QTreeWidgetItem *item)
{
    return item && item->type() == TreeNode::NodeType ? static_cast<const TreeNode *>(item) : nullptr;
}

// Draws the selected-state picture for the selected row and keeps rows 20 pixels high.
class TreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kItemHeight);
        return s;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            const QVariant sel = index.data(kSelectedImageRole);
            const QList<QIcon> &icons = EquipmentTree::images();
            if (sel.isValid() && sel.toInt() >= 0 && sel.toInt() < icons.size())
                option->icon = icons[sel.toInt()];
        }
    }
};
} // namespace

namespace
{
QString CodeOf(const QString &data)
{
    if (data.isEmpty())
        return {};
    const qsizetype at = data.indexOf(QLatin1Char('@'));
    return at < 0 ? data : data.left(at);
}
} // namespace

TreeNode::TreeNode(const QString &text, int image, int selectedImage, const QString &data)
    : QTreeWidgetItem(NodeType), m_text(text), m_data(data), m_code(CodeOf(data)), m_image(image),
      m_selected(selectedImage)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    takeType();
}

// The code comes from the caller instead of being cut out of data, so its string is shared. It has
// to match the part of data before the first "@", as setNodeData() derives it that way later.
TreeNode::TreeNode(const QString &text, int image, int selectedImage, const QString &data,
                   const QString &code)
    : QTreeWidgetItem(NodeType), m_text(text), m_data(data), m_code(code), m_image(image),
      m_selected(selectedImage)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    takeType();
}

// For "A1@02Rd 5*" the "@" is at 2 and the type is "02". Without an "@" the length is 0, and data
// ending right after it gives fewer than two characters.
void TreeNode::takeType()
{
    const qsizetype at = m_data.indexOf(QLatin1Char('@'));
    const QStringView type = at < 0 ? QStringView() : QStringView(m_data).mid(at + 1, 2);
    m_typeLength = quint8(type.size());
    for (qsizetype i = 0; i < type.size(); ++i)
        m_type[i] = type[i].unicode();
}

TreeNode::~TreeNode()
{
    // The base destructor announces the removal after this part is gone; unindex now.
    if (auto *tree = qobject_cast<EquipmentTree *>(treeWidget())) {
        tree->unindexSubtree(this);
        // onRowsAboutToBeRemoved() takes the mark away again and skips this item, whose TreeNode
        // part can no longer be read by then.
        tree->m_dying.insert(this);
    }
}

// With notify false the view isn't told, so a caller changing many nodes can repaint once with
// refreshView().
void TreeNode::setImages(int image, int selectedImage, bool notify)
{
    if (m_image == image && m_selected == selectedImage)
        return;
    m_image = image;
    m_selected = selectedImage;
    if (notify)
        emitDataChanged();
}

void TreeNode::setNodeData(const QString &data)
{
    if (m_data == data)
        return;
    const bool wasIndexed = !m_data.isEmpty();
    const QString oldCode = m_code;
    m_data = data;
    m_code = CodeOf(data);
    takeType();
    // An address or type change leaves the code alone, and with it the index. Nothing is
    // repainted, since data() doesn't show the node data.
    if (wasIndexed == !m_data.isEmpty() && oldCode == m_code)
        return;
    if (auto *tree = qobject_cast<EquipmentTree *>(treeWidget())) {
        // m_code is already the new one here, so the entry has to be found by the old code.
        if (wasIndexed)
            tree->unindex(this, oldCode);
        if (!m_data.isEmpty())
            tree->m_byCode.insert(m_code, this);
        ++tree->m_indexGeneration;
    }
}

QVariant TreeNode::data(int column, int role) const
{
    if (column == 0) {
        // The whole name for a text cut off by the narrow tree panel; asked only on hover.
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return m_text;
        if (role == Qt::DecorationRole) {
            const QList<QIcon> &icons = EquipmentTree::images();
            return m_image >= 0 && m_image < icons.size() ? QVariant(icons[m_image]) : QVariant();
        }
        if (role == kSelectedImageRole)
            return m_selected;
        // The icon's meaning for screen readers.
        if (role == Qt::AccessibleDescriptionRole) {
            switch (m_image) {
            case imgOffline:
                return QStringLiteral("off line");
            case imgOnline:
                return QStringLiteral("on line");
            case imgAlarm:
                return QStringLiteral("in alarm");
            case imgUserSuspended:
                return QStringLiteral("suspended account");
            case imgUser:
                return QStringLiteral("account");
            case imgFolder:
                return QStringLiteral("folder");
            default:
                return {};
            }
        }
        if (role == Qt::ForegroundRole && (m_image == imgOffline || m_image == imgUserSuspended))
            return QBrush(QColor(128, 128, 128));
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNode::setData(int column, int role, const QVariant &value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const QString text = value.toString();
        if (text != m_text) {
            m_text = text;
            emitDataChanged();
        }
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

QTreeWidgetItem *TreeNode::clone() const
{
    // The base copy constructor resets the item type; build a node and copy the values over.
    auto *copy = new TreeNode(text(0), m_image, m_selected, m_data);
    // Brings over the flags and the values the base keeps; children aren't part of the assignment
    // and are cloned one by one below.
    static_cast<QTreeWidgetItem &>(*copy) = *this;
    for (int i = 0; i < childCount(); ++i)
        copy->addChild(child(i)->clone());
    return copy;
}

// Null and foreign items give -1, outside the picture list, so IsBoosterNode() is false for them.
int NodeImage(const QTreeWidgetItem *item)
{
    const TreeNode *n = asNode(item);
    return n ? n->imageIndex() : -1;
}

QString NodeData(const QTreeWidgetItem *item)
{
    const TreeNode *n = asNode(item);
    return n ? n->nodeData() : QString();
}

void SetNodeImages(QTreeWidgetItem *item, int image, int selectedImage)
{
    if (TreeNode *n = asNode(item))
        n->setImages(image, selectedImage);
}

bool IsBoosterNode(const QTreeWidgetItem *item)
{
    const int i = NodeImage(item);
    return i == imgOffline || i == imgOnline || i == imgAlarm;
}

QTreeWidgetItem *TopLevelAncestor(QTreeWidgetItem *item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

EquipmentTree::EquipmentTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView"));
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new TreeDelegate(this));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &EquipmentTree::onRowsInserted);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &EquipmentTree::onRowsAboutToBeRemoved);
    // clear() announces a reset instead of row removals, so the index is emptied here.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_byCode.clear();
        ++m_indexGeneration;
    });
}

EquipmentTree::~EquipmentTree()
{
    // The base destructor deletes the nodes after the index is gone; without this the model's
    // signals could still reach the handlers that use it.
    disconnect(model(), nullptr, this, nullptr);
}

const QList<QIcon> &EquipmentTree::images()
{
    static const QList<QIcon> icons = DrawTreeIcons();
    return icons;
}

TreeNode *EquipmentTree::newBooster(const QString &name, const QString &data)
{
    return new TreeNode(name, imgOffline, imgOfflineSel, data);
}

TreeNode *EquipmentTree::newBooster(const QString &name, const QString &code, const QString &type,
                                    const QString &address)
{
    return new TreeNode(name, imgOffline, imgOfflineSel, BoosterNodeData(code, type, address), code);
}

TreeNode *EquipmentTree::newFolder(const QString &name)
{
    return new TreeNode(name, imgFolder, imgFolder);
}

TreeNode *EquipmentTree::newAccount(const QString &name, bool suspended)
{
    const int image = suspended ? imgUserSuspended : imgUser;
    return new TreeNode(name, image, image);
}

void EquipmentTree::buildUserTree(const QList<TUserEquipmentField> &rows, QTreeWidgetItem *parent)
{
    if (!parent) {
        adoptTree(makeUserTree(rows));
        return;
    }
    const QSignalBlocker blocker(this);
    setUpdatesEnabled(false);
    BuiltTree built = makeUserTree(rows);
    // takeChildren() makes the removal handler unindex the old nodes, and addChildren() makes the
    // insertion handler index the new ones, so built.index isn't taken over on this path.
    qDeleteAll(parent->takeChildren());
    parent->addChildren(std::exchange(built.top, {}));
    setUpdatesEnabled(true);
}

// A row with folder and code is a filed booster, with a folder alone a folder record, with a code
// alone a top-level booster. Rows (F, B1), (F, empty), (empty, B2) give folder F holding B1, then
// B2. A filed booster gets a node only through its folder's record.
BuiltTree EquipmentTree::makeUserTree(const QList<TUserEquipmentField> &rows)
{
    // Filed boosters are collected first, so a folder record may come after its boosters.
    QHash<QString, QList<const TUserEquipmentField *>> filed;
    for (const TUserEquipmentField &r : rows)
        if (!r.FolderClassify.isEmpty() && !r.EquipmentCode.isEmpty())
            filed[r.FolderClassify].append(&r);
    BuiltTree built;
    built.index.reserve(rows.size());
    const auto booster = [&built](const TUserEquipmentField &r) {
        TreeNode *node = newBooster(r.EquipmentName, r.EquipmentCode, r.EquipmentType, r.InstallAddress);
        built.index.insert(node->code(), node);
        return node;
    };
    for (const TUserEquipmentField &r : rows) {
        if (r.FolderClassify.isEmpty()) {
            if (!r.EquipmentCode.isEmpty())
                built.top.append(booster(r));
            continue;
        }
        if (!r.EquipmentCode.isEmpty())
            continue; // filed booster: placed under its folder
        TreeNode *folder = newFolder(r.FolderClassify);
        for (const TUserEquipmentField *b : filed.value(r.FolderClassify))
            folder->addChild(booster(*b));
        built.top.append(folder);
    }
    return built;
}

void EquipmentTree::buildAllTree(const QList<TEquipmentRegisterField> &accounts,
                                 const QList<TUserEquipmentField> &boosters)
{
    adoptTree(makeAllTree(accounts, boosters));
}

// Account rows decide the structure: a new account node starts when the user name changes, so an
// account's rows have to be consecutive, and its first row sets the suspended state. The booster
// list only fills the folders that these rows name.
BuiltTree EquipmentTree::makeAllTree(const QList<TEquipmentRegisterField> &accounts,
                                     const QList<TUserEquipmentField> &boosters)
{
    // Boosters by account and folder, in list order. The list mostly keeps an account's and a
    // folder's boosters together, so the last group found is tried first.
    using Folders = QHash<QString, QList<const TUserEquipmentField *>>;
    QHash<QString, Folders> byAccount;
    const QString *lastUser = nullptr;
    const QString *lastFolder = nullptr;
    Folders *folders = nullptr;
    QList<const TUserEquipmentField *> *group = nullptr;
    // Inserting into a QHash can move its values, so folders and group are fetched anew at every
    // lookup that may insert and reused only between.
    for (const TUserEquipmentField &b : boosters) {
        if (b.EquipmentCode.isEmpty())
            continue;
        if (!lastUser || b.UserName != *lastUser) {
            folders = &byAccount[b.UserName];
            lastUser = &b.UserName;
            // Without this, account B's folder "X" right after account A's folder "X" would count
            // as the same group, and its boosters would land under A.
            lastFolder = nullptr;
        }
        if (!lastFolder || b.FolderClassify != *lastFolder) {
            group = &(*folders)[b.FolderClassify];
            lastFolder = &b.FolderClassify;
        }
        group->append(&b);
    }
    // Empty results for names not found, lasting long enough to be pointed at; they spare a copy
    // of the group in the loop below.
    static const Folders noFolders;
    static const QList<const TUserEquipmentField *> noBoosters;

    BuiltTree built;
    built.index.reserve(boosters.size() + accounts.size());
    const auto booster = [&built](const QString &name, const QString &code, const QString &type,
                                  const QString &address) {
        TreeNode *node = newBooster(name, code, type, address);
        built.index.insert(node->code(), node);
        return node;
    };
    TreeNode *account = nullptr;
    QString accountName;
    const Folders *accountFolders = &noFolders;
    for (const TEquipmentRegisterField &r : accounts) {
        if (!account || r.UserName != accountName) {
            accountName = r.UserName;
            account = newAccount(r.UserName, r.UseState != 0);
            built.top.append(account);
            const auto found = byAccount.constFind(accountName);
            accountFolders = found == byAccount.constEnd() ? &noFolders : &found.value();
        }
        if (!r.FolderClassify.isEmpty()) {
            TreeNode *folder = newFolder(r.FolderClassify);
            const auto found = accountFolders->constFind(r.FolderClassify);
            for (const TUserEquipmentField *b :
                 found == accountFolders->constEnd() ? noBoosters : found.value())
                folder->addChild(
                    booster(b->EquipmentName, b->EquipmentCode, b->EquipmentType, b->InstallAddress));
            account->addChild(folder);
        } else if (!r.EquipmentCode.isEmpty()) {
            account->addChild(booster(r.EquipmentName, r.EquipmentCode, r.EquipmentType, r.InstallAddress));
        }
    }
    return built;
}

// built.index has to cover every node with data in built.top, as the insertion handler is muted
// and nothing else indexes them. It is installed last, since dropAllNodes() empties m_byCode.
void EquipmentTree::adoptTree(BuiltTree built)
{
    const QSignalBlocker blocker(this);
    setUpdatesEnabled(false);
    dropAllNodes();
    {
        const QScopedValueRollback<bool> byCaller(m_indexByCaller, true);
        addTopLevelItems(std::exchange(built.top, {}));
    }
    m_byCode = std::exchange(built.index, {});
    ++m_indexGeneration;
    setUpdatesEnabled(true);
}

void EquipmentTree::dropAllNodes()
{
    // Up to 64 top-level nodes and 9,999 index entries are cleared on the spot; one more of either
    // takes the other path, where the deleting is done on a pool thread.
    constexpr int kFewTopLevel = 64;
    if (topLevelItemCount() <= kFewTopLevel && m_byCode.size() < 10000) {
        clear();
        return;
    }
    QList<QTreeWidgetItem *> old;
    {
        // The index is moved out whole below, so unindexing node by node is switched off.
        const QScopedValueRollback<bool> byCaller(m_indexByCaller, true);
        old = invisibleRootItem()->takeChildren();
    }
    // Out of the widget the nodes are plain memory: deleting 100,000 of them, and their index,
    // takes a while.
    auto index = std::make_shared<CodeIndex>(std::exchange(m_byCode, {}));
    ++m_indexGeneration;
    // Nodes out of the tree have no treeWidget(), so ~TreeNode() touches no widget from the pool
    // thread. The index only holds their addresses and can go first.
    QThreadPool::globalInstance()->start([old, index]() mutable {
        index.reset();
        qDeleteAll(old);
    });
}

void EquipmentTree::refreshView()
{
    viewport()->update();
}

// An insertion is announced for the topmost nodes alone, so the children are walked here. A node
// without data is passed over, but its children are not.
void EquipmentTree::indexSubtree(QTreeWidgetItem *item)
{
    if (TreeNode *n = asNode(item); n && !n->nodeData().isEmpty()) {
        m_byCode.insert(n->code(), n);
        ++m_indexGeneration;
    }
    for (int i = 0; i < item->childCount(); ++i)
        indexSubtree(item->child(i));
}

// Removes this pair alone, so another node with the same code stays in the index.
void EquipmentTree::unindex(TreeNode *node, const QString &code)
{
    m_byCode.remove(code, node);
    ++m_indexGeneration;
}

void EquipmentTree::unindexSubtree(QTreeWidgetItem *item)
{
    if (TreeNode *n = asNode(item); n && !n->nodeData().isEmpty())
        unindex(n, n->code());
    for (int i = 0; i < item->childCount(); ++i)
        unindexSubtree(item->child(i));
}

void EquipmentTree::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (m_indexByCaller)
        return;
    for (int row = first; row <= last; ++row)
        if (QTreeWidgetItem *item = itemFromIndex(model()->index(row, 0, parent)))
            indexSubtree(item);
}

void EquipmentTree::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (m_indexByCaller)
        return;
    for (int row = first; row <= last; ++row) {
        QTreeWidgetItem *item = itemFromIndex(model()->index(row, 0, parent));
        // remove() also drops the mark, so a later node at the same address isn't taken for a
        // dying one.
        if (!item || m_dying.remove(item))
            continue;
        unindexSubtree(item);
    }
}

void EquipmentTree::mousePressEvent(QMouseEvent *event)
{
    // The pop-up menu acts on the node under the pointer.
    if (event->button() == Qt::RightButton)
        setCurrentItem(itemAt(event->position().toPoint()));
    QTreeWidget::mousePressEvent(event);
}

void EquipmentTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        emit searchRequested();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void EquipmentTree::keyReleaseEvent(QKeyEvent *event)
{
    // Holding the key sends repeated releases; only the last, real one asks for the deletion. The
    // node itself isn't deleted here, and accounts go to the base class.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        QTreeWidgetItem *node = currentItem();
        if (IsBoosterNode(node) || NodeImage(node) == imgFolder) {
            emit deleteRequested(node);
            return;
        }
    }
    QTreeWidget::keyReleaseEvent(event);
}

// An offset of -1 gives the node before, 1 the one after, among the children of the same parent or
// the top-level nodes; past either end, and for a null node, the result is null. A node without a
// parent has to be in a tree.
QTreeWidgetItem *SiblingAt(QTreeWidgetItem *node, int offset)
{
    if (!node)
        return nullptr;
    QTreeWidgetItem *parent = node->parent();
    QTreeWidget *tree = node->treeWidget();
    const int i = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
    const int j = i + offset;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (j < 0 || j >= count)
        return nullptr;
    return parent ? parent->child(j) : tree->topLevelItem(j);
}
