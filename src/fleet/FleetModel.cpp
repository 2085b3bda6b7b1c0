#include "FleetModel.h"

#include <algorithm>
#include <utility>

namespace
{
using Node = FleetModel::Node;

std::unique_ptr<Node> makeNode(FleetModel::Kind kind, const QString &name, const QString &code = {},
                               const QString &address = {})
{
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->name = name;
    n->code = code;
    n->address = address;
    return n;
}

void adopt(Node *parent, std::unique_ptr<Node> child)
{
    child->parent = parent;
    child->row = int(parent->children.size());
    parent->children.push_back(std::move(child));
}

std::unique_ptr<Node> boosterNode(FleetModel::Tree &tree, const FleetRow &r)
{
    auto n = makeNode(FleetModel::Kind::Booster, r.name, r.code, r.address);
    tree.index.insert(r.code, n.get());
    FleetBooster &b = tree.states[r.code];
    b.code = r.code;
    if (!r.type.isEmpty())
        b.type = r.type;
    ++tree.boosters;
    return n;
}

template <typename F> void forEachNode(Node *n, const F &f)
{
    for (auto &c : n->children) {
        f(c.get());
        forEachNode(c.get(), f);
    }
}
} // namespace

FleetModel::Tree FleetModel::buildAccount(const QList<FleetRow> &rows)
{
    QHash<QString, QList<const FleetRow *>> filed;
    for (const FleetRow &r : rows)
        if (!r.folder.isEmpty() && !r.code.isEmpty())
            filed[r.folder].append(&r);
    Tree tree;
    tree.index.reserve(rows.size());
    tree.states.reserve(rows.size());
    for (const FleetRow &r : rows) {
        if (r.folder.isEmpty()) {
            if (!r.code.isEmpty())
                tree.top.push_back(boosterNode(tree, r));
            continue;
        }
        if (!r.code.isEmpty())
            continue; // under its folder
        auto folder = makeNode(Kind::Folder, r.folder);
        for (const FleetRow *b : filed.value(r.folder))
            adopt(folder.get(), boosterNode(tree, *b));
        tree.top.push_back(std::move(folder));
    }
    for (int i = 0; i < int(tree.top.size()); ++i)
        tree.top[size_t(i)]->row = i;
    return tree;
}

FleetModel::Tree FleetModel::buildAll(const QList<FleetRow> &accounts, const QList<FleetRow> &boosters)
{
    // Boosters by account and folder, in list order.
    QHash<QString, QHash<QString, QList<const FleetRow *>>> byAccount;
    for (const FleetRow &b : boosters)
        if (!b.code.isEmpty())
            byAccount[b.account][b.folder].append(&b);
    static const QHash<QString, QList<const FleetRow *>> noFolders;

    Tree tree;
    tree.index.reserve(boosters.size() + accounts.size());
    tree.states.reserve(boosters.size() + accounts.size());
    Node *account = nullptr;
    const QHash<QString, QList<const FleetRow *>> *folders = &noFolders;
    for (const FleetRow &r : accounts) {
        if (!account || r.account != account->name) {
            tree.top.push_back(makeNode(Kind::Account, r.account));
            account = tree.top.back().get();
            account->suspended = r.suspended;
            account->row = int(tree.top.size()) - 1;
            const auto found = byAccount.constFind(r.account);
            folders = found == byAccount.constEnd() ? &noFolders : &found.value();
        }
        if (!r.folder.isEmpty()) {
            auto folder = makeNode(Kind::Folder, r.folder);
            for (const FleetRow *b : folders->value(r.folder))
                adopt(folder.get(), boosterNode(tree, *b));
            adopt(account, std::move(folder));
        } else if (!r.code.isEmpty()) {
            adopt(account, boosterNode(tree, r));
        }
    }
    return tree;
}

FleetModel::FleetModel(QObject *parent) : QAbstractItemModel(parent) {}

FleetModel::~FleetModel() = default;

void FleetModel::setScope(const QString &server, const QString &account)
{
    if (server == m_server && account == m_account)
        return;
    beginResetModel();
    m_root.children.clear();
    m_nodes.clear();
    m_state.clear();
    m_server = server;
    m_account = account;
    endResetModel();
    emit reloaded();
    emit countsChanged();
}

void FleetModel::adoptTypes(Tree &tree)
{
    // What is known of a code stays; the list gives its type.
    if (m_state.isEmpty()) {
        m_state = std::move(tree.states);
    } else {
        for (auto it = tree.states.cbegin(); it != tree.states.cend(); ++it) {
            FleetBooster &b = stateOf(it.key());
            b.type = it->type;
        }
    }
    tree.states.clear();
    for (auto it = tree.types.cbegin(); it != tree.types.cend(); ++it)
        if (!it.value().isEmpty())
            stateOf(it.key()).type = it.value();
}

void FleetModel::reload(Tree tree)
{
    beginResetModel();
    m_root.children = std::move(tree.top);
    for (auto &c : m_root.children)
        c->parent = &m_root;
    renumber(&m_root, 0);
    if (tree.index.size() == tree.boosters && tree.boosters > 0) {
        m_nodes = std::move(tree.index);
    } else {
        m_nodes.clear();
        forEachNode(&m_root, [this](Node *n) { indexNode(n); });
    }
    adoptTypes(tree);
    endResetModel();
    emit reloaded();
    emit countsChanged();
}

void FleetModel::reloadAccount(const QModelIndex &account, Tree tree)
{
    Node *acc = nodeAt(account);
    if (!acc || acc->kind != Kind::Account) {
        reload(std::move(tree));
        return;
    }
    if (!acc->children.empty()) {
        beginRemoveRows(account, 0, int(acc->children.size()) - 1);
        forEachNode(acc, [this](Node *n) { unindexNode(n); });
        acc->children.clear();
        endRemoveRows();
    }
    if (!tree.top.empty()) {
        beginInsertRows(account, 0, int(tree.top.size()) - 1);
        for (auto &c : tree.top)
            adopt(acc, std::move(c));
        forEachNode(acc, [this](Node *n) { indexNode(n); });
        adoptTypes(tree);
        endInsertRows();
    }
    emit reloaded();
    emit countsChanged();
}

void FleetModel::clear()
{
    reload({});
}

FleetBooster &FleetModel::stateOf(const QString &code)
{
    auto it = m_state.find(code);
    if (it == m_state.end()) {
        // A copy of its own: the code may be raw data of a reply.
        const QString kept(code.constData(), code.size());
        it = m_state.insert(kept, FleetBooster{});
        it->code = kept;
    }
    return *it;
}

void FleetModel::indexNode(Node *n)
{
    if (n->kind == Kind::Booster && !n->code.isEmpty())
        m_nodes.insert(n->code, n);
}

void FleetModel::unindexNode(Node *n)
{
    if (n->kind == Kind::Booster)
        m_nodes.remove(n->code, n);
}

void FleetModel::renumber(Node *parent, int from)
{
    for (int i = from; i < int(parent->children.size()); ++i)
        parent->children[size_t(i)]->row = i;
}

void FleetModel::nodesChanged(const QString &code)
{
    for (auto it = m_nodes.constFind(code); it != m_nodes.cend() && it.key() == code; ++it) {
        const QModelIndex i = indexOf(it.value());
        emit dataChanged(i, i);
    }
}

void FleetModel::setAlarms(FleetBooster &b, const QStringList &alarms)
{
    const bool was = b.inAlarm();
    const bool changed = b.alarms != alarms;
    b.alarms = alarms;
    b.alarmsKnown = true;
    if (!b.inAlarm()) {
        b.ackBy.clear();
        b.ackAt = {};
        b.ackNote.clear();
    }
    if (!was && b.inAlarm())
        emit alarmRaised(b.code);
    else if (was && !b.inAlarm())
        emit alarmCleared(b.code);
    if (changed)
        emit alarmChanged(b.code);
}

void FleetModel::applySiteStates(const QList<SiteState> &states)
{
    // Changed rows per parent, so a large reply gives one change range per folder. A reply
    // lists a folder's boosters together, so the last parent's range is kept at hand.
    QHash<Node *, std::pair<int, int>> ranges;
    Node *lastParent = nullptr;
    std::pair<int, int> *lastRange = nullptr;
    QStringList wentOnline, wentOffline, cleared;
    for (const SiteState &s : states) {
        FleetBooster &b = stateOf(s.code);
        const bool newType = !s.type.isEmpty() && b.type != s.type;
        if (newType)
            b.type = s.type;
        const bool newState = b.online != s.online;
        if (newState) {
            b.online = s.online;
            // The code the model keeps: the item's may be raw data of the reply.
            (s.online ? wentOnline : wentOffline) << b.code;
            if (!s.online && b.inAlarm())
                cleared << b.code;
        }
        if (!newType && !newState)
            continue;
        for (auto it = m_nodes.find(s.code); it != m_nodes.end() && it.key() == s.code; ++it) {
            Node *n = it.value();
            if (newType)
                n->suffix.clear(); // a new type drops the class suffix
            if (n->parent != lastParent) {
                lastParent = n->parent;
                auto r = ranges.find(n->parent);
                if (r == ranges.end())
                    r = ranges.insert(n->parent, {n->row, n->row});
                lastRange = &*r;
            }
            *lastRange = {std::min(lastRange->first, n->row), std::max(lastRange->second, n->row)};
        }
    }
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        const QModelIndex p = it.key() == &m_root ? QModelIndex() : indexOf(it.key());
        emit dataChanged(index(it->first, 0, p), index(it->second, 0, p));
    }
    for (const QString &c : std::as_const(wentOnline))
        emit onlineChanged(c, true);
    for (const QString &c : std::as_const(wentOffline))
        emit onlineChanged(c, false);
    for (const QString &c : std::as_const(cleared))
        setAlarms(stateOf(c), {});
    if (!ranges.isEmpty() || !cleared.isEmpty())
        emit countsChanged();
}

void FleetModel::setOnline(const QString &code, bool online)
{
    applySiteStates({SiteState{code, {}, online}});
}

void FleetModel::setType(const QString &code, const QString &type)
{
    FleetBooster &b = stateOf(code);
    if (type.isEmpty() || b.type == type)
        return;
    b.type = type;
    nodesChanged(code);
}

void FleetModel::noteAnswer(const QString &code, const QDateTime &at, const QStringList *alarms)
{
    FleetBooster &b = stateOf(code);
    b.lastAnswer = at;
    const bool wasConfirmed = b.confirmed;
    const bool wasAlarm = b.inAlarm();
    if (alarms) {
        b.confirmed = true;
        setAlarms(b, *alarms);
        if (!wasConfirmed && b.alarms == *alarms && wasAlarm == b.inAlarm())
            emit alarmChanged(code);
    }
    nodesChanged(code);
    emit answered(code);
    if (alarms)
        emit countsChanged();
}

void FleetModel::restoreStanding(const FleetBooster &standing)
{
    if (standing.code.isEmpty() || !standing.inAlarm())
        return;
    FleetBooster &b = stateOf(standing.code);
    if (b.alarmsKnown && b.confirmed)
        return; // this session's answers know better
    const bool was = b.inAlarm();
    b.alarms = standing.alarms;
    b.alarmsKnown = true;
    b.confirmed = false;
    b.ackBy = standing.ackBy;
    b.ackAt = standing.ackAt;
    b.ackNote = standing.ackNote;
    if (!was)
        emit alarmRaised(b.code);
    emit alarmChanged(b.code);
    nodesChanged(b.code);
    emit countsChanged();
}

bool FleetModel::acknowledge(const QString &code, const QString &by, const QDateTime &at, const QString &note)
{
    const auto it = m_state.find(code);
    if (it == m_state.end() || !it->inAlarm() || by.isEmpty())
        return false;
    it->ackBy = by;
    it->ackAt = at;
    it->ackNote = note;
    emit acknowledged(code);
    emit alarmChanged(code);
    nodesChanged(code);
    emit countsChanged();
    return true;
}

void FleetModel::markUnconfirmed()
{
    for (FleetBooster &b : m_state)
        if (b.inAlarm() && b.confirmed) {
            b.confirmed = false;
            emit alarmChanged(b.code);
            nodesChanged(b.code);
        }
}

QStringList FleetModel::alarmedCodes() const
{
    QStringList out;
    for (const FleetBooster &b : m_state)
        if (b.inAlarm())
            out << b.code;
    return out;
}

QModelIndex FleetModel::addBooster(const QModelIndex &parent, int row, const QString &name,
                                   const QString &code, const QString &type, const QString &address)
{
    Node *p = parent.isValid() ? nodeAt(parent) : &m_root;
    if (!p)
        return {};
    row = std::clamp(row < 0 ? int(p->children.size()) : row, 0, int(p->children.size()));
    auto n = makeNode(Kind::Booster, name, code, address);
    Node *raw = n.get();
    FleetBooster &b = stateOf(code);
    if (!type.isEmpty())
        b.type = type;
    beginInsertRows(parent, row, row);
    n->parent = p;
    p->children.insert(p->children.begin() + row, std::move(n));
    renumber(p, row);
    indexNode(raw);
    endInsertRows();
    emit countsChanged();
    return indexOf(raw);
}

QModelIndex FleetModel::addFolder(const QModelIndex &parent, int row, const QString &name)
{
    Node *p = parent.isValid() ? nodeAt(parent) : &m_root;
    if (!p)
        return {};
    row = std::clamp(row < 0 ? int(p->children.size()) : row, 0, int(p->children.size()));
    auto n = makeNode(Kind::Folder, name);
    Node *raw = n.get();
    beginInsertRows(parent, row, row);
    n->parent = p;
    p->children.insert(p->children.begin() + row, std::move(n));
    renumber(p, row);
    endInsertRows();
    return indexOf(raw);
}

QModelIndex FleetModel::addAccount(int row, const QString &name, bool suspended)
{
    row = std::clamp(row < 0 ? int(m_root.children.size()) : row, 0, int(m_root.children.size()));
    auto n = makeNode(Kind::Account, name);
    n->suspended = suspended;
    Node *raw = n.get();
    beginInsertRows({}, row, row);
    n->parent = &m_root;
    m_root.children.insert(m_root.children.begin() + row, std::move(n));
    renumber(&m_root, row);
    endInsertRows();
    return indexOf(raw);
}

void FleetModel::removeNode(const QModelIndex &index)
{
    Node *n = nodeAt(index);
    if (!n)
        return;
    Node *p = n->parent;
    const int row = n->row;
    beginRemoveRows(index.parent(), row, row);
    unindexNode(n);
    forEachNode(n, [this](Node *c) { unindexNode(c); });
    p->children.erase(p->children.begin() + row);
    renumber(p, row);
    endRemoveRows();
    emit countsChanged();
}

bool FleetModel::moveNode(const QModelIndex &index, const QModelIndex &newParent, int row)
{
    Node *n = nodeAt(index);
    Node *to = newParent.isValid() ? nodeAt(newParent) : &m_root;
    if (!n || !to)
        return false;
    for (Node *a = to; a; a = a->parent)
        if (a == n)
            return false; // into itself
    Node *from = n->parent;
    row = std::clamp(row < 0 ? int(to->children.size()) : row, 0, int(to->children.size()));
    if (from == to && (row == n->row || row == n->row + 1))
        return true;
    if (!beginMoveRows(index.parent(), n->row, n->row, newParent, row))
        return false;
    std::unique_ptr<Node> taken = std::move(from->children[size_t(n->row)]);
    from->children.erase(from->children.begin() + n->row);
    const int at = (from == to && row > n->row) ? row - 1 : row;
    renumber(from, 0);
    taken->parent = to;
    to->children.insert(to->children.begin() + at, std::move(taken));
    renumber(to, 0);
    endMoveRows();
    return true;
}

void FleetModel::setNodeName(const QModelIndex &index, const QString &name)
{
    if (Node *n = nodeAt(index)) {
        n->name = name;
        emit dataChanged(index, index);
    }
}

void FleetModel::setBoosterInfo(const QModelIndex &index, const QString &name, const QString &address)
{
    if (Node *n = nodeAt(index); n && n->kind == Kind::Booster) {
        n->name = name;
        n->address = address;
        emit dataChanged(index, index);
    }
}

void FleetModel::setClassSuffix(const QModelIndex &index, const QString &suffix)
{
    if (Node *n = nodeAt(index); n && n->kind == Kind::Booster) {
        n->suffix = suffix;
        emit dataChanged(index, index);
    }
}

void FleetModel::setSuspended(const QModelIndex &account, bool suspended)
{
    if (Node *n = nodeAt(account); n && n->kind == Kind::Account) {
        n->suspended = suspended;
        emit dataChanged(account, account);
    }
}

const FleetBooster *FleetModel::booster(const QString &code) const
{
    const auto it = m_state.constFind(code);
    return it == m_state.constEnd() ? nullptr : &*it;
}

qsizetype FleetModel::boosterCount() const
{
    return m_nodes.uniqueKeys().size();
}

QModelIndex FleetModel::indexOfCode(const QString &code) const
{
    // The first node in tree order, so a booster filed twice always answers the same.
    const QModelIndexList all = indexesOfCode(code);
    return all.isEmpty() ? QModelIndex() : all.first();
}

QModelIndexList FleetModel::indexesOfCode(const QString &code) const
{
    QList<const Node *> nodes;
    for (auto it = m_nodes.constFind(code); it != m_nodes.cend() && it.key() == code; ++it)
        nodes << it.value();
    const auto path = [](const Node *n) {
        QList<int> p;
        for (; n && n->parent; n = n->parent)
            p.prepend(n->row);
        return p;
    };
    std::sort(nodes.begin(), nodes.end(), [&](const Node *a, const Node *b) { return path(a) < path(b); });
    QModelIndexList out;
    for (const Node *n : nodes)
        out << indexOf(n);
    return out;
}

QString FleetModel::boosterName(const QString &code) const
{
    const QModelIndex i = indexOfCode(code);
    return i.isValid() ? nodeAt(i)->name : QString();
}

QString FleetModel::boosterAccount(const QString &code) const
{
    const QModelIndex i = indexOfCode(code);
    return i.isValid() ? data(i, AccountRole).toString() : QString();
}

FleetModel::Kind FleetModel::kind(const QModelIndex &index) const
{
    const Node *n = nodeAt(index);
    return n ? n->kind : Kind::Folder;
}

const FleetModel::Node *FleetModel::node(const QModelIndex &index) const
{
    return nodeAt(index);
}

QModelIndex FleetModel::indexOf(const Node *node) const
{
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

QString FleetModel::nodeData(const QString &code, const QString &type, const QString &address,
                             const QString &suffix)
{
    return code + QLatin1Char('@') + type + address + QLatin1Char('*') + suffix;
}

int FleetModel::image(const QModelIndex &index) const
{
    const Node *n = nodeAt(index);
    if (!n)
        return -1;
    switch (n->kind) {
    case Kind::Account:
        return n->suspended ? ImgUserSuspended : ImgUser;
    case Kind::Folder:
        return ImgFolder;
    case Kind::Booster:
        break;
    }
    const FleetBooster *b = booster(n->code);
    if (!b || !b->online)
        return ImgOffline;
    return b->inAlarm() ? ImgAlarm : ImgOnline;
}

FleetModel::Counts FleetModel::counts() const
{
    Counts c;
    for (auto it = m_nodes.keyBegin(); it != m_nodes.keyEnd();) {
        const QString &code = *it;
        const FleetBooster *b = booster(code);
        if (b && b->online)
            ++c.online;
        else
            ++c.offline;
        if (b && b->inAlarm()) {
            ++c.inAlarm;
            if (!b->acknowledged())
                ++c.unacknowledged;
        }
        while (it != m_nodes.keyEnd() && *it == code)
            ++it;
    }
    return c;
}

FleetModel::Node *FleetModel::nodeAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex FleetModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = parent.isValid() ? nodeAt(parent) : &m_root;
    if (!p || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FleetModel::parent(const QModelIndex &child) const
{
    const Node *n = nodeAt(child);
    if (!n || n->parent == &m_root)
        return {};
    return indexOf(n->parent);
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? nodeAt(parent) : &m_root;
    return p ? int(p->children.size()) : 0;
}

int FleetModel::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags FleetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant FleetModel::data(const QModelIndex &index, int role) const
{
    const Node *n = nodeAt(index);
    if (!n)
        return {};
    const FleetBooster *b = n->kind == Kind::Booster ? booster(n->code) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->name;
    case Qt::ToolTipRole:
        if (b && b->inAlarm() && !b->confirmed)
            return QStringLiteral("Alarm from the last session, not yet confirmed");
        return {};
    // The icon's meaning for screen readers; an acknowledged alarm says so.
    case Qt::AccessibleDescriptionRole:
        switch (image(index)) {
        case ImgOffline:
            return QStringLiteral("off line");
        case ImgOnline:
            return QStringLiteral("on line");
        case ImgAlarm:
            return b && b->acknowledged() ? QStringLiteral("in alarm, acknowledged") : QStringLiteral("in alarm");
        case ImgUserSuspended:
            return QStringLiteral("suspended account");
        case ImgUser:
            return QStringLiteral("account");
        case ImgFolder:
            return QStringLiteral("folder");
        default:
            return {};
        }
    case KindRole:
        return int(n->kind);
    case CodeRole:
        return n->code;
    case TypeRole:
        return b ? b->type : QString();
    case AddressRole:
        return n->address;
    case ClassSuffixRole:
        return n->suffix;
    case NodeDataRole:
        return n->kind == Kind::Booster ? nodeData(n->code, b ? b->type : QStringLiteral("00"), n->address, n->suffix)
                                        : QString();
    case ImageRole:
        return image(index);
    case SelectedImageRole: {
        const int i = image(index);
        return i == ImgOffline || i == ImgOnline || i == ImgAlarm ? i + 1 : i;
    }
    case OnlineRole:
        return b && b->online;
    case InAlarmRole:
        return b && b->inAlarm();
    case AlarmsRole:
        return b ? b->alarms : QStringList();
    case AcknowledgedRole:
        return b && b->acknowledged();
    case ConfirmedRole:
        return !b || b->confirmed;
    case LastAnswerRole:
        return b ? QVariant(b->lastAnswer) : QVariant();
    case AccountRole: {
        const Node *top = n;
        while (top->parent && top->parent != &m_root)
            top = top->parent;
        return top->kind == Kind::Account ? top->name : m_account;
    }
    case FolderRole:
        return n->kind == Kind::Booster && n->parent && n->parent->kind == Kind::Folder ? n->parent->name
                                                                                         : QString();
    default:
        return {};
    }
}
