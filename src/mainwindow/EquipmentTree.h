#pragma once
// The equipment tree: folders, accounts and boosters with state icons, indexed by equipment
// code. The index follows every insertion and removal made through the widget, so other
// windows may add, move and delete nodes with the ordinary QTreeWidget calls; node data must
// change through TreeNode::setNodeData.

#include "CodeIndex.h"
#include "EquipmentLists.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <utility>

class EquipmentTree;

// Image indices of the icon list.
enum TreeImage {
    imgOffline = 0,
    imgOfflineSel = 1,
    imgOnline = 2,
    imgOnlineSel = 3,
    imgAlarm = 4,
    imgAlarmSel = 5,
    imgUser = 6,
    imgUserSuspended = 7,
    imgFolder = 8,
};

class TreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    explicit TreeNode(const QString &text, int image, int selectedImage, const QString &data = {});
    // code: the text before "@" in data, when the caller has it at hand.
    TreeNode(const QString &text, int image, int selectedImage, const QString &data, const QString &code);
    ~TreeNode() override;
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;

    int imageIndex() const { return m_image; }
    int selectedIndex() const { return m_selected; }
    // notify false: the caller repaints once after a bulk change.
    void setImages(int image, int selectedImage, bool notify = true);
    const QString &nodeData() const { return m_data; }
    void setNodeData(const QString &data);
    // Equipment code: node data before "@" (empty for folders and accounts).
    const QString &code() const { return m_code; }
    // The (up to) two characters after the "@" of the node data: the booster type; kept apart
    // so a site-state reply need not read every node's data text.
    QStringView dataType() const { return QStringView(m_type, m_typeLength); }

    // The text of column 0 lives in the node itself (large trees build faster).
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;
    QTreeWidgetItem *clone() const override;

    // Scratch of one site-state reply, numbered by the caller: a flag kept from the node's first
    // visit in the reply; false when the node has not been visited in it yet.
    bool siteVisited(quint32 reply) const { return m_siteReply == reply; }
    bool siteFlag() const { return m_siteFlag; }
    void setSiteVisit(quint32 reply, bool flag)
    {
        m_siteReply = reply;
        m_siteFlag = flag;
    }

private:
    friend class EquipmentTree;
    void takeType();
    QString m_text;
    QString m_data;
    QString m_code;
    // What a site-state reply reads and writes, side by side.
    int m_image;
    int m_selected;
    quint32 m_siteReply = 0;
    bool m_siteFlag = false;
    quint8 m_typeLength = 0;
    char16_t m_type[2] = {};
};

// Accessors that accept any item (nullptr and foreign items read as "no data", image -1).
int NodeImage(const QTreeWidgetItem *item);
QString NodeData(const QTreeWidgetItem *item);
void SetNodeImages(QTreeWidgetItem *item, int image, int selectedImage);
bool IsBoosterNode(const QTreeWidgetItem *item); // icon 0, 2 or 4
// The node's sibling offset places away; nullptr past either end or for no node.
QTreeWidgetItem *SiblingAt(QTreeWidgetItem *node, int offset);
// The node's ancestor at level 0 (the node itself at the top).
QTreeWidgetItem *TopLevelAncestor(QTreeWidgetItem *item);

// A tree made away from any widget, on any thread: its top-level nodes and the index of their
// boosters by code. Nodes not handed to a widget are deleted with it.
struct BuiltTree {
    QList<QTreeWidgetItem *> top;
    CodeIndex index;

    BuiltTree() = default;
    BuiltTree(BuiltTree &&other) noexcept
        : top(std::exchange(other.top, {})), index(std::exchange(other.index, {}))
    {
    }
    BuiltTree &operator=(BuiltTree &&other) noexcept
    {
        std::swap(top, other.top);
        std::swap(index, other.index);
        return *this;
    }
    BuiltTree(const BuiltTree &) = delete;
    BuiltTree &operator=(const BuiltTree &) = delete;
    ~BuiltTree() { qDeleteAll(top); }
};

class EquipmentTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit EquipmentTree(QWidget *parent = nullptr);
    ~EquipmentTree() override;

    // The nine 16x16 pictures, drawn once.
    static const QList<QIcon> &images();

    static TreeNode *newBooster(const QString &name, const QString &data);
    // The same from a list row (shares the row's code text).
    static TreeNode *newBooster(const QString &name, const QString &code, const QString &type,
                                const QString &address);
    static TreeNode *newFolder(const QString &name);
    static TreeNode *newAccount(const QString &name, bool suspended);

    // One account's tree (reply 10). parent nullptr: replaces the whole tree; otherwise
    // replaces the children of parent (an account node).
    void buildUserTree(const QList<TUserEquipmentField> &rows, QTreeWidgetItem *parent);
    // The all-accounts tree (reply 15): register records with the booster list.
    void buildAllTree(const QList<TEquipmentRegisterField> &accounts,
                      const QList<TUserEquipmentField> &boosters);
    // The same in two steps: the nodes made on any thread, then shown here in place of the
    // whole tree (GUI thread).
    static BuiltTree makeUserTree(const QList<TUserEquipmentField> &rows);
    static BuiltTree makeAllTree(const QList<TEquipmentRegisterField> &accounts,
                                 const QList<TUserEquipmentField> &boosters);
    void adoptTree(BuiltTree built);
    // Lists of at least this many characters are read and made into nodes on another thread
    // (tests lower it); smaller ones take less than a few milliseconds here.
    static inline qsizetype offThreadChars = 256 * 1024;

    // Booster nodes whose node data code is the code, in no particular order.
    QList<TreeNode *> nodesOfCode(const QString &code) const { return m_byCode.values(code); }
    // Every booster node by its code.
    const CodeIndex &codeIndex() const { return m_byCode; }
    // Changes with every change of the index (a node added, removed or given another code).
    quint64 indexGeneration() const { return m_indexGeneration; }
    bool hasNodes() const { return topLevelItemCount() > 0; }
    // Repaints after bulk icon changes made with notify false.
    void refreshView();

signals:
    void searchRequested();                      // Ctrl+F
    void deleteRequested(QTreeWidgetItem *node); // Delete released on a booster or folder

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class TreeNode;
    void indexSubtree(QTreeWidgetItem *item);
    void unindexSubtree(QTreeWidgetItem *item);
    void unindex(TreeNode *node, const QString &code);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);

    // Drops every node; a large tree is deleted on another thread once it is out of the widget.
    void dropAllNodes();

    CodeIndex m_byCode;
    quint64 m_indexGeneration = 0;
    // Rows being inserted or removed whose index is handled by the caller.
    bool m_indexByCaller = false;
    // Nodes in their destructor: unindexed already, skipped by the removal signal.
    QSet<const QTreeWidgetItem *> m_dying;
};
