/*
 * Holds accounts, folders and boosters as a Qt item tree whose nodes are numbers into flat arrays,
 * with node 0 as the root that no index stands for. What is known of a booster code sits once per
 * code in a table, and the nodes showing that code hang on a chain from its entry; alarm texts and
 * acknowledgements go into records made on demand. The builders turn lists into a detached Tree,
 * which reload or reloadAccount takes over while known codes keep their state. Changes go to the
 * entry or record first, then signals tell the rows.
 */
#include "FleetModel.h"

#include <QMetaMethod>

#include <algorithm>
#include <utility>

namespace
{
using Kind = FleetModel::Kind;
// One mark for no node, no child list and no code entry.
constexpr uint32_t kNone = FleetModel::kNone;

// A chain of list rows in list order.
struct Chain {
    qsizetype head = -1;
    qsizetype tail = -1;
};

// Links a row to the chain's end in constant time. All chains of one build share next, indexed by
// list row, which works because a row joins at most one chain. Appending rows 2, 5 and 9 gives
// head 2, next[2] = 5, next[5] = 9 and tail 9; next[9] stays -1 and ends the walk.
void chainAppend(Chain &c, std::vector<qsizetype> &next, qsizetype row)
{
    if (c.tail < 0)
        c.head = row;
    else
        next[size_t(c.tail)] = row;
    c.tail = row;
}

uint32_t boosterFrom(FleetModel::Store &s, uint32_t parent, const FleetList &rows, qsizetype r)
{
    return s.addBooster(parent, rows.field(r, FleetList::Name), rows.field(r, FleetList::Code),
                        rows.field(r, FleetList::Type), rows.field(r, FleetList::Address));
}

// The extra node is the root. The characters per row are only an estimate: longer texts make the
// block grow.
void reserveFor(FleetModel::Store &s, qsizetype rows)
{
    s.nodes.reserve(size_t(rows) + 1);
    s.codes.reserve(rows);
    s.chars.reserve(size_t(rows) * 24);
}
} // namespace

// ---- Store ----

FleetModel::Text FleetModel::Store::keep(QStringView text)
{
    // An empty text takes no characters and is known by its size of 0, which takeOver relies on
    // when it shifts offsets.
    if (text.isEmpty())
        return {};
    // The offset is read before the insert moves the end. Characters are only ever added, so a
    // renamed node's old text stays in the block until the store is replaced. The text passed in
    // must not be a view into this same block, which may move as it grows.
    const Text t{uint32_t(chars.size()), uint32_t(text.size())};
    chars.insert(chars.end(), text.utf16(), text.utf16() + text.size());
    return t;
}

uint16_t FleetModel::Store::typeId(QStringView type)
{
    // Few distinct types, and a list names them in runs.
    for (qsizetype i = 0; i < types.size(); ++i)
        if (types[i] == type)
            return uint16_t(i);
    types.append(type.toString());
    return uint16_t(types.size() - 1);
}

// A node without a child list gets one here, which a booster needs only once something is moved
// below it. The returned reference points into children and dangles as soon as another list is
// added.
std::vector<uint32_t> &FleetModel::Store::childrenMade(uint32_t node)
{
    if (nodes[node].children == kNone) {
        nodes[node].children = uint32_t(children.size());
        children.emplace_back();
    }
    return children[nodes[node].children];
}

uint32_t FleetModel::Store::addNode(uint32_t parent, Kind kind, QStringView name, int row)
{
    Node n;
    n.parent = parent;
    n.kind = kind;
    n.name = keep(name);
    if (kind != Kind::Booster) {
        n.children = uint32_t(children.size());
        children.emplace_back();
    }
    // Fetched only after the new node's own list was added: that emplace_back may move the lists
    // and would leave this reference dangling.
    std::vector<uint32_t> &kids = childrenMade(parent);
    const uint32_t id = uint32_t(nodes.size());
    // A negative row, or one at or past the end, appends without renumbering, so building from a
    // list stays linear. An insert in the middle shifts the later siblings: a new node at row 1
    // among three children renumbers rows 1 to 3.
    if (row < 0 || row >= int(kids.size())) {
        n.row = uint32_t(kids.size());
        nodes.push_back(n);
        kids.push_back(id);
        return id;
    }
    nodes.push_back(n);
    kids.insert(kids.begin() + row, id);
    for (size_t i = size_t(row); i < kids.size(); ++i)
        nodes[kids[i]].row = uint32_t(i);
    return id;
}

uint32_t FleetModel::Store::addBooster(uint32_t parent, QStringView name, QStringView code, QStringView type,
                                       QStringView address)
{
    const uint32_t n = addNode(parent, Kind::Booster, name);
    nodes[n].address = keep(address);
    // A booster without a code still shows in the tree, but it joins no chain and is not counted
    // in boosters.
    if (code.isEmpty())
        return n;
    // A code listed twice gets the same entry both times, so its two nodes share type, on-line
    // state and alarms.
    const qsizetype e = codes.entryMade(code, CodeMap<Code>::hashOf(code));
    // A row that names no type leaves the one the entry already has.
    if (!type.isEmpty()) {
        const uint16_t t = typeId(type);
        codes.valueAt(e).type = t;
    }
    // Must be set before link, which finds the entry through the node's code.
    nodes[n].code = uint32_t(e);
    link(n);
    return n;
}

// Puts the node at the front of its code's chain, so the chain runs from the last linked to the
// first and not in tree order. boosters counts codes with at least one node, hence it rises only
// when the chain was empty.
void FleetModel::Store::link(uint32_t node)
{
    Node &n = nodes[node];
    Code &c = codes.valueAt(n.code);
    if (c.firstNode == kNone)
        ++boosters;
    n.nextSame = c.firstNode;
    c.firstNode = node;
}

void FleetModel::Store::unlink(uint32_t node)
{
    Node &n = nodes[node];
    if (n.code == kNone)
        return;
    Code &c = codes.valueAt(n.code);
    // at points to the link itself, firstNode or some node's nextSame, so taking out the head
    // needs no case of its own. With a chain 7, 4, 2, removing 4 writes 2 into node 7's nextSame.
    for (uint32_t *at = &c.firstNode; *at != kNone; at = &nodes[*at].nextSame)
        if (*at == node) {
            *at = n.nextSame;
            break;
        }
    n.nextSame = kNone;
    // Only the last node of a code lowers the count. A node must be unlinked just once: on an
    // empty chain a second call would count down again.
    if (c.firstNode == kNone)
        --boosters;
}

// ---- building ----

FleetModel::Tree FleetModel::buildAccount(const FleetList &rows)
{
    // Filed boosters by folder, in list order.
    QHash<QStringView, Chain> filed;
    std::vector<qsizetype> next(size_t(rows.size()), -1);
    // Boosters are gathered before the tree is built because a folder's own row may come after the
    // rows filed in it. The hash keys are views into rows, which must not change meanwhile.
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (!rows.field(r, FleetList::Folder).isEmpty() && !rows.field(r, FleetList::Code).isEmpty())
            chainAppend(filed[rows.field(r, FleetList::Folder)], next, r);
    Tree tree;
    Store &s = tree.store;
    reserveFor(s, rows.size());
    // A row with a folder but no code is the folder itself, one with a code but no folder is a
    // top-level booster, and one with both is filed. Rows (F, no code), (no folder, B1), (F, B2)
    // give folder F holding B2, then B1 beside it. A filed booster whose folder has no row of its
    // own gets no node.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringView folder = rows.field(r, FleetList::Folder);
        const bool booster = !rows.field(r, FleetList::Code).isEmpty();
        if (folder.isEmpty()) {
            if (booster)
                boosterFrom(s, 0, rows, r);
            continue;
        }
        if (booster)
            continue; // under its folder
        const uint32_t f = s.addNode(0, Kind::Folder, folder);
        // A folder with no boosters yields a default chain whose head is -1, so the loop ends at
        // once and the folder stays empty.
        for (qsizetype b = filed.value(folder).head; b >= 0; b = next[size_t(b)])
            boosterFrom(s, f, rows, b);
    }
    return tree;
}

FleetModel::Tree FleetModel::buildAll(const FleetList &accounts, const FleetList &boosters)
{
    // Boosters by account and folder, in list order.
    QHash<std::pair<QStringView, QStringView>, Chain> filed;
    filed.reserve(boosters.size() / 8 + 1);
    std::vector<qsizetype> next(size_t(boosters.size()), -1);
    // Only boosters filed in folders are taken from this list. Those with an empty folder land
    // under a key that is not looked up below; unfiled boosters come from the accounts list.
    for (qsizetype r = 0; r < boosters.size(); ++r)
        if (!boosters.field(r, FleetList::Code).isEmpty())
            chainAppend(filed[{boosters.field(r, FleetList::Account), boosters.field(r, FleetList::Folder)}], next, r);

    Tree tree;
    Store &s = tree.store;
    reserveFor(s, boosters.size() + accounts.size());
    uint32_t account = kNone;
    QStringView accountName;
    for (qsizetype r = 0; r < accounts.size(); ++r) {
        const QStringView name = accounts.field(r, FleetList::Account);
        // A new account starts when the name differs from the row before, so the rows of one
        // account must stand together; a name coming back later makes a second node. The kNone
        // test covers a first row with an empty name, which would equal the initial accountName.
        // The suspended mark is taken from the first row of each run.
        if (account == kNone || name != accountName) {
            account = s.addNode(0, Kind::Account, name);
            s.nodes[account].suspended = accounts.suspended(r);
            accountName = name;
        }
        const QStringView folder = accounts.field(r, FleetList::Folder);
        // A row of the accounts list names a folder, or else a booster directly under the account.
        // A row with neither adds nothing beyond the account itself.
        if (!folder.isEmpty()) {
            const uint32_t f = s.addNode(account, Kind::Folder, folder);
            for (qsizetype b = filed.value({name, folder}).head; b >= 0; b = next[size_t(b)])
                boosterFrom(s, f, boosters, b);
        } else if (!accounts.field(r, FleetList::Code).isEmpty()) {
            boosterFrom(s, account, accounts, r);
        }
    }
    return tree;
}

// ---- the model ----

FleetModel::FleetModel(QObject *parent) : QAbstractItemModel(parent) {}

FleetModel::~FleetModel() = default;

void FleetModel::setScope(const QString &server, const QString &account)
{
    if (server == m_server && account == m_account)
        return;
    beginResetModel();
    // Unlike reload, a change of scope forgets what was known of the codes. Entries hold positions
    // in m_records, so the store and the records must be emptied together.
    m_store = Store();
    m_records.clear();
    m_server = server;
    m_account = account;
    endResetModel();
    emit reloaded();
    emit countsChanged();
}

void FleetModel::takeOver(const Store &from, uint32_t into)
{
    // The nodes of from below its root go below into, their texts and codes made the model's.
    const uint32_t base = uint32_t(m_store.nodes.size()) - 1;
    const uint32_t charBase = uint32_t(m_store.chars.size());
    // Node 1 of from lands at the present end of nodes, hence the minus one in base: with 10 nodes
    // here base is 9, and node 3 becomes 12. The root of from is not copied; references to it
    // become into.
    const auto mapped = [&](uint32_t n) { return n == 0 ? into : base + n; };
    // The characters are copied as one block, so each text needs only its offset moved by
    // charBase.
    m_store.chars.insert(m_store.chars.end(), from.chars.begin(), from.chars.end());
    // Translates entry numbers of from into the model's; entries that are not live keep kNone.
    std::vector<uint32_t> entries(size_t(from.codes.entryCount()), kNone);
    std::vector<uint16_t> types(size_t(from.types.size()));
    for (qsizetype t = 0; t < from.types.size(); ++t)
        types[size_t(t)] = m_store.typeId(from.types[t]);
    for (qsizetype e = 0; e < from.codes.entryCount(); ++e) {
        if (!from.codes.liveAt(e))
            continue;
        // The hash kept with the entry is used again, so the code is not hashed a second time.
        const qsizetype me = m_store.codes.entryMade(from.codes.keyAt(e), from.codes.hashAt(e));
        // The list gives the type; everything else known of the code stays.
        m_store.codes.valueAt(me).type = types[from.codes.valueAt(e).type];
        entries[size_t(e)] = uint32_t(me);
    }
    m_store.nodes.reserve(m_store.nodes.size() + from.nodes.size());
    const auto shift = [charBase](Text t) { return t.size ? Text{t.at + charBase, t.size} : Text{}; };
    // Top nodes continue after the children into already has. into must own a child list already;
    // addNode gives one to accounts and folders.
    const uint32_t rowBase = uint32_t(m_store.children[m_store.nodes[into].children].size());
    // Nodes are appended strictly in order and none is skipped, as mapped depends on each keeping
    // its distance from base.
    for (size_t i = 1; i < from.nodes.size(); ++i) {
        Node n = from.nodes[i];
        if (n.parent == 0)
            n.row += rowBase;
        n.parent = mapped(n.parent);
        n.name = shift(n.name);
        n.address = shift(n.address);
        n.suffix = shift(n.suffix);
        // The chain links of from hold its own node numbers. They are dropped, and link below
        // builds the chain anew in the model's table.
        n.nextSame = kNone;
        if (n.code != kNone)
            n.code = entries[n.code];
        if (n.children != kNone) {
            std::vector<uint32_t> kids = from.children[n.children];
            for (uint32_t &k : kids)
                k = mapped(k);
            n.children = uint32_t(m_store.children.size());
            m_store.children.push_back(std::move(kids));
        }
        m_store.nodes.push_back(n);
        if (n.code != kNone)
            m_store.link(uint32_t(m_store.nodes.size()) - 1);
    }
    // Taken only now, because the push_backs in the loop may have moved the child lists.
    std::vector<uint32_t> &top = m_store.children[m_store.nodes[into].children];
    for (uint32_t k : from.children[0])
        top.push_back(mapped(k));
}

void FleetModel::reload(Tree tree)
{
    beginResetModel();
    // With no codes known there is nothing to merge, so the new store is moved in whole.
    if (m_store.codes.isEmpty()) {
        m_store = std::move(tree.store);
        m_records.clear();
    } else {
        // What is known of each code stays: the tree's codes go into the model's table.
        Store kept;
        // Only codes and types survive; nodes, child lists and characters start afresh, so texts
        // do not pile up over repeated reloads. m_records stays as well, since the entries point
        // into it.
        std::swap(kept.codes, m_store.codes);
        std::swap(kept.types, m_store.types);
        m_store = std::move(kept);
        // The old nodes are gone, so each chain must be emptied before takeOver links the new
        // ones. Codes missing from the new tree keep their entry and state with no node, and
        // counts and codes pass over them.
        for (qsizetype e = 0; e < m_store.codes.entryCount(); ++e)
            m_store.codes.valueAt(e).firstNode = kNone;
        takeOver(tree.store, 0);
    }
    endResetModel();
    emit reloaded();
    emit countsChanged();
}

void FleetModel::reloadAccount(const QModelIndex &account, Tree tree)
{
    const uint32_t acc = nodeOf(account);
    // An index that is not an account of this model makes the tree replace everything instead.
    if (acc == kNone || m_store.nodes[acc].kind != Kind::Account) {
        reload(std::move(tree));
        return;
    }
    std::vector<uint32_t> &kids = m_store.children[m_store.nodes[acc].children];
    if (!kids.empty()) {
        beginRemoveRows(account, 0, int(kids.size()) - 1);
        // Chains must let go of the nodes before the list is emptied, as the list is the way to
        // find them. The nodes stay in the array, unreachable, so the numbers of all others hold.
        for (uint32_t k : kids)
            unlinkTree(k);
        m_store.children[m_store.nodes[acc].children].clear();
        endRemoveRows();
    }
    const Store &from = tree.store;
    // An empty range cannot be announced to views: the last row would be -1. The account was
    // emptied just above, so the new rows are exactly 0 to size - 1.
    if (!from.children[0].empty()) {
        beginInsertRows(account, 0, int(from.children[0].size()) - 1);
        takeOver(from, acc);
        endInsertRows();
    }
    emit reloaded();
    emit countsChanged();
}

// Takes away all rows, but through reload, so what is known of the codes outlives it; setScope is
// what forgets them.
void FleetModel::clear()
{
    reload({});
}

qsizetype FleetModel::entryOf(QStringView code) const
{
    return m_store.codes.entryOf(code, CodeMap<Code>::hashOf(code));
}

// Unlike entryOf, which gives a negative number for an unknown code, this adds the code, so state
// can be kept before a row shows it.
qsizetype FleetModel::entryMade(QStringView code)
{
    return m_store.codes.entryMade(code, CodeMap<Code>::hashOf(code));
}

FleetBooster &FleetModel::recordOf(qsizetype entry) const
{
    // Records are made as they are asked for; the flags they mirror live in the code's entry.
    auto &codes = const_cast<CodeMap<Code> &>(m_store.codes);
    Code &c = codes.valueAt(entry);
    if (c.record < 0) {
        c.record = int32_t(m_records.size());
        m_records.emplace_back();
        m_records.back().code = codes.keyAt(entry).toString();
    }
    // Type and on-line state are copied from the entry at each call, so a record held from before
    // may lag until it is asked for again.
    FleetBooster &b = m_records[size_t(c.record)];
    b.type = m_store.types[c.type];
    b.online = c.online;
    return b;
}

// The way back from recordOf: copies the alarm flags from the record to the entry. It must follow
// each change of alarms or acknowledgement, because image, counts and the flag roles read only the
// entry.
void FleetModel::refreshFlags(qsizetype entry)
{
    Code &c = m_store.codes.valueAt(entry);
    if (c.record < 0)
        return;
    const FleetBooster &b = m_records[size_t(c.record)];
    c.inAlarm = b.inAlarm();
    c.acknowledged = b.acknowledged();
}

// Takes the node and everything below it off the chains of their codes. The node slots and child
// lists themselves stay.
void FleetModel::unlinkTree(uint32_t node)
{
    const Node &n = m_store.nodes[node];
    if (n.children != kNone)
        for (uint32_t k : m_store.children[n.children])
            unlinkTree(k);
    m_store.unlink(node);
}

// A node stores its own row and indexOfNode trusts it, so it must match the node's place in the
// parent's list after each insert or removal.
void FleetModel::renumber(uint32_t parent, int from)
{
    const std::vector<uint32_t> &kids = childrenOf(parent);
    for (size_t i = size_t(from); i < kids.size(); ++i)
        m_store.nodes[kids[i]].row = uint32_t(i);
}

// A booster filed in two folders has two nodes and so gets two dataChanged signals.
void FleetModel::nodesChanged(qsizetype entry)
{
    for (uint32_t n = m_store.codes.valueAt(entry).firstNode; n != kNone; n = m_store.nodes[n].nextSame) {
        const QModelIndex i = indexOfNode(n);
        emit dataChanged(i, i);
    }
}

void FleetModel::setAlarms(FleetBooster &b, const QStringList &alarms)
{
    const bool was = b.inAlarm();
    const bool changed = b.alarms != alarms;
    b.alarms = alarms;
    b.alarmsKnown = true;
    // An acknowledgement belongs to the alarm it was given for, so the next alarm starts
    // unacknowledged.
    if (!b.inAlarm()) {
        b.ackBy.clear();
        b.ackAt = {};
        b.ackNote.clear();
    }
    // The entry is brought up to date before the signals, so handlers that read the model see the
    // new state.
    if (const qsizetype e = entryOf(b.code); e >= 0)
        refreshFlags(e);
    // alarmRaised and alarmCleared mark only the step into or out of alarm. If the booster stays
    // in alarm with a different list, only alarmChanged goes out. Rows and counts are not told
    // here; that is left to the callers.
    if (!was && b.inAlarm())
        emit alarmRaised(b.code);
    else if (was && !b.inAlarm())
        emit alarmCleared(b.code);
    if (changed)
        emit alarmChanged(b.code);
}

void FleetModel::applySiteStates(const QList<SiteState> &states)
{
    // Changed rows per parent. A reply lists a folder's boosters together, so the last parent's
    // range is kept at hand.
    struct Range {
        uint32_t parent;
        uint32_t first, last;
    };
    std::vector<Range> ranges;
    QHash<uint32_t, size_t> rangeOf;
    uint32_t lastParent = kNone;
    size_t lastRange = 0;
    // Nobody in the client listens to single on-line changes; a million codes need no texts then.
    static const QMetaMethod onlineSignal = QMetaMethod::fromSignal(&FleetModel::onlineChanged);
    const bool tellOnline = isSignalConnected(onlineSignal);
    std::vector<std::pair<qsizetype, bool>> wentOnOrOff;
    std::vector<qsizetype> cleared;
    // Slots, then entries, are fetched some items ahead: at a million codes nearly every one
    // is a cache miss.
    constexpr qsizetype kSlotAhead = 16, kEntryAhead = 8;
    // A hash of 0 means the caller did not work it out, so it is made here; the prefetches below
    // skip such items.
    const auto hashOf = [](const SiteState &s) { return s.hash ? s.hash : CodeMap<Code>::hashOf(s.code); };
    for (qsizetype k = 0, n = states.size(); k < n; ++k) {
        if (k + kSlotAhead < n && states[k + kSlotAhead].hash)
            m_store.codes.prefetch(states[k + kSlotAhead].hash);
        if (k + kEntryAhead < n && states[k + kEntryAhead].hash)
            m_store.codes.prefetchEntry(states[k + kEntryAhead].hash);
        const SiteState &s = states[k];
        // A code no row shows still gets an entry, so its state is there when a row for it is
        // added later.
        const qsizetype e = m_store.codes.entryMade(s.code, hashOf(s));
        // An empty type in a state means it says nothing of the type, and the known one stays.
        const bool newType = !s.type.isEmpty() && m_store.types[m_store.codes.valueAt(e).type] != s.type;
        if (newType) {
            const uint16_t t = m_store.typeId(s.type);
            m_store.codes.valueAt(e).type = t;
        }
        Code &c = m_store.codes.valueAt(e);
        const bool newState = c.online != s.online;
        if (newState) {
            c.online = s.online;
            if (tellOnline)
                wentOnOrOff.emplace_back(e, s.online);
            // An alarm does not outlast going off line. The codes are only noted here and cleared
            // after the loop, as setAlarms emits signals whose handlers could change the tables
            // being walked.
            if (!s.online && c.inAlarm)
                cleared.push_back(e);
        }
        if (!newType && !newState)
            continue;
        // Only a pure state change can skip the nodes during a hold. A new type must still visit
        // them to drop their suffixes.
        if (m_held > 0 && !newType) {
            // The release tells every row at once: the nodes need not be read.
            m_heldRows = m_heldRows || c.firstNode != kNone;
            continue;
        }
        for (uint32_t id = c.firstNode; id != kNone; id = m_store.nodes[id].nextSame) {
            Node &n = m_store.nodes[id];
            if (newType)
                n.suffix = {}; // a new type drops the class suffix
            if (n.parent != lastParent) {
                lastParent = n.parent;
                const auto r = rangeOf.constFind(n.parent);
                if (r == rangeOf.cend()) {
                    lastRange = ranges.size();
                    rangeOf.insert(n.parent, lastRange);
                    ranges.push_back({n.parent, n.row, n.row});
                } else {
                    lastRange = *r;
                }
            }
            // The range only widens, so unchanged rows between may be told too: changes at rows 3
            // and 90 of one folder become a single dataChanged for 3 to 90.
            Range &r = ranges[lastRange];
            r.first = std::min(r.first, n.row);
            r.last = std::max(r.last, n.row);
        }
    }
    // Outside a hold m_heldRows is false, as the release takes it, so this then rests on ranges
    // alone. Within a hold it carries over what earlier replies changed.
    const bool rowsChanged = m_heldRows || !ranges.empty();
    if (m_held > 0) {
        m_heldRows = rowsChanged;
    } else if (ranges.size() <= size_t(kChangedRangesTold)) {
        for (const Range &r : ranges) {
            const QModelIndex p = indexOfNode(r.parent);
            emit dataChanged(index(int(r.first), 0, p), index(int(r.last), 0, p));
        }
    } else {
        // Nothing moves: no persistent index changes.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    }
    // Sent after the rows were told and the tables are settled, one signal per code that changed
    // state.
    for (const auto &[e, online] : wentOnOrOff)
        emit onlineChanged(m_store.codes.keyAt(e).toString(), online);
    for (const qsizetype e : cleared)
        setAlarms(recordOf(e), {});
    if (rowsChanged || !ranges.empty() || !cleared.empty()) {
        if (m_held > 0)
            m_heldCounts = true;
        else
            emit countsChanged();
    }
}

// Holds nest: each needs its own release, and only the last one sends the signals.
void FleetModel::holdSiteStateChanges()
{
    ++m_held;
}

void FleetModel::releaseSiteStateChanges()
{
    // A release without a hold does nothing, which keeps m_held from going negative.
    if (m_held == 0 || --m_held > 0)
        return;
    // The flag is lowered before the signals, so a handler that starts a new hold does not find
    // the old one's mark.
    if (std::exchange(m_heldRows, false)) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    }
    if (std::exchange(m_heldCounts, false))
        emit countsChanged();
}

// Goes through applySiteStates so that switching off line clears a standing alarm here too; the
// empty type leaves the known type alone.
void FleetModel::setOnline(const QString &code, bool online)
{
    applySiteStates({SiteState{code, {}, online}});
}

void FleetModel::setType(const QString &code, const QString &type)
{
    // The entry is made even when the type is empty or the same, so the code is known from then
    // on.
    const qsizetype e = entryMade(code);
    if (type.isEmpty() || m_store.types[m_store.codes.valueAt(e).type] == type)
        return;
    const uint16_t t = m_store.typeId(type);
    m_store.codes.valueAt(e).type = t;
    nodesChanged(e);
}

// A null alarms means the booster answered without telling its alarms: the time is noted, but
// alarms and confirmation stay as they were.
void FleetModel::noteAnswer(const QString &code, const QDateTime &at, const QStringList *alarms)
{
    const qsizetype e = entryMade(code);
    FleetBooster &b = recordOf(e);
    b.lastAnswer = at;
    // Both are read before the record changes, as they decide below whether a signal is still due.
    const bool wasConfirmed = b.confirmed;
    const bool wasAlarm = b.inAlarm();
    if (alarms) {
        b.confirmed = true;
        setAlarms(b, *alarms);
        // setAlarms keeps silent when the list is the same, yet an alarm from the last session
        // that is now confirmed has changed for those who show it.
        if (!wasConfirmed && b.alarms == *alarms && wasAlarm == b.inAlarm())
            emit alarmChanged(code);
    }
    nodesChanged(entryOf(code));
    emit answered(code);
    if (alarms)
        emit countsChanged();
}

void FleetModel::restoreStanding(const FleetBooster &standing)
{
    if (standing.code.isEmpty() || !standing.inAlarm())
        return;
    const FleetBooster copy = standing; // it may be one of the model's own records
    const qsizetype e = entryMade(copy.code);
    FleetBooster &b = recordOf(e);
    if (b.alarmsKnown && b.confirmed)
        return; // this session's answers know better
    const bool was = b.inAlarm();
    b.alarms = copy.alarms;
    b.alarmsKnown = true;
    // Marks the alarm as remembered, not reported; the tooltip says so until noteAnswer brings
    // alarms from the booster itself.
    b.confirmed = false;
    b.ackBy = copy.ackBy;
    b.ackAt = copy.ackAt;
    b.ackNote = copy.ackNote;
    refreshFlags(e);
    // A booster already in alarm is not raised again; its new details go out through alarmChanged
    // alone.
    if (!was)
        emit alarmRaised(b.code);
    emit alarmChanged(b.code);
    nodesChanged(entryOf(copy.code));
    emit countsChanged();
}

bool FleetModel::acknowledge(const QString &code, const QString &by, const QDateTime &at, const QString &note)
{
    const qsizetype e = entryOf(code);
    // Refuses an unknown code, a booster not in alarm and an empty name, without changing or
    // telling anything. The entry is tested first, as valueAt needs an existing one.
    if (e < 0 || !m_store.codes.valueAt(e).inAlarm || by.isEmpty())
        return false;
    FleetBooster &b = recordOf(e);
    b.ackBy = by;
    b.ackAt = at;
    b.ackNote = note;
    refreshFlags(e);
    emit acknowledged(code);
    emit alarmChanged(code);
    nodesChanged(entryOf(code));
    emit countsChanged();
    return true;
}

// The alarms and acknowledgements stay; only their confirmation lapses, until a noteAnswer with
// alarms restores it.
void FleetModel::markUnconfirmed()
{
    // Alarms live in records only; the deque keeps them in place while handlers make more.
    for (size_t i = 0; i < m_records.size(); ++i) {
        FleetBooster &b = m_records[i];
        if (b.inAlarm() && b.confirmed) {
            b.confirmed = false;
            const QString code = b.code;
            emit alarmChanged(code);
            nodesChanged(entryOf(code));
        }
    }
}

// Runs over the records and not the tree, so a code in alarm is listed even when no row shows it.
// The order is that in which the records were made.
QStringList FleetModel::alarmedCodes() const
{
    QStringList out;
    for (const FleetBooster &b : m_records)
        if (b.inAlarm())
            out << b.code;
    return out;
}

QModelIndex FleetModel::addBooster(const QModelIndex &parent, int row, const QString &name,
                                   const QString &code, const QString &type, const QString &address)
{
    // An invalid parent means the top level. A valid index that belongs to another model gives
    // kNone, and nothing is added.
    const uint32_t p = parent.isValid() ? nodeOf(parent) : 0;
    if (p == kNone)
        return {};
    const int count = int(childrenOf(p).size());
    // Fixed before beginInsertRows, because the announced row must be the one where the node
    // lands. With 3 children, -1 and 10 both become 3.
    row = std::clamp(row < 0 ? count : row, 0, count);
    const qsizetype e = code.isEmpty() ? -1 : entryMade(code);
    if (e >= 0 && !type.isEmpty()) {
        const uint16_t t = m_store.typeId(type);
        m_store.codes.valueAt(e).type = t;
    }
    beginInsertRows(parent, row, row);
    const uint32_t id = m_store.addNode(p, Kind::Booster, name, row);
    m_store.nodes[id].address = m_store.keep(address);
    // Linked before endInsertRows, so views that read the new row at once find its code, type and
    // state.
    if (e >= 0) {
        m_store.nodes[id].code = uint32_t(e);
        m_store.link(id);
    }
    endInsertRows();
    emit countsChanged();
    return indexOfNode(id);
}

QModelIndex FleetModel::addFolder(const QModelIndex &parent, int row, const QString &name)
{
    const uint32_t p = parent.isValid() ? nodeOf(parent) : 0;
    if (p == kNone)
        return {};
    const int count = int(childrenOf(p).size());
    row = std::clamp(row < 0 ? count : row, 0, count);
    beginInsertRows(parent, row, row);
    const uint32_t id = m_store.addNode(p, Kind::Folder, name, row);
    endInsertRows();
    return indexOfNode(id);
}

QModelIndex FleetModel::addAccount(int row, const QString &name, bool suspended)
{
    const int count = int(childrenOf(0).size());
    row = std::clamp(row < 0 ? count : row, 0, count);
    beginInsertRows({}, row, row);
    const uint32_t id = m_store.addNode(0, Kind::Account, name, row);
    // Set before endInsertRows, so the new row is first drawn with the right icon.
    m_store.nodes[id].suspended = suspended;
    endInsertRows();
    return indexOfNode(id);
}

void FleetModel::removeNode(const QModelIndex &index)
{
    const uint32_t n = nodeOf(index);
    if (n == kNone)
        return;
    // Parent and row are read first, as they are needed for the announcement and the erase.
    const uint32_t p = m_store.nodes[n].parent;
    const int row = int(m_store.nodes[n].row);
    beginRemoveRows(index.parent(), row, row);
    unlinkTree(n);
    std::vector<uint32_t> &kids = m_store.children[m_store.nodes[p].children];
    kids.erase(kids.begin() + row);
    // Later siblings move up by one: removing row 1 of four renumbers the two that now stand at
    // rows 1 and 2.
    renumber(p, row);
    endRemoveRows();
    emit countsChanged();
}

bool FleetModel::moveNode(const QModelIndex &index, const QModelIndex &newParent, int row)
{
    const uint32_t n = nodeOf(index);
    const uint32_t to = newParent.isValid() ? nodeOf(newParent) : 0;
    if (n == kNone || to == kNone)
        return false;
    // Climbs from the target to the root. Meeting the moved node on the way means the target is
    // that node or lies below it, and the move would cut the branch off the tree.
    for (uint32_t a = to; a != 0; a = m_store.nodes[a].parent)
        if (a == n)
            return false; // into itself
    const uint32_t from = m_store.nodes[n].parent;
    const int at0 = int(m_store.nodes[n].row);
    const int count = int(childrenOf(to).size());
    row = std::clamp(row < 0 ? count : row, 0, count);
    // row counts places before the move, so both its own row and the one after it leave the node
    // where it is. That is a success with nothing to do; beginMoveRows would refuse it.
    if (from == to && (row == at0 || row == at0 + 1))
        return true;
    if (!beginMoveRows(index.parent(), at0, at0, newParent, row))
        return false;
    std::vector<uint32_t> &out = m_store.children[m_store.nodes[from].children];
    out.erase(out.begin() + at0);
    // Taking the node out shifts later siblings up by one. Moving row 1 to before row 4 under the
    // same parent therefore inserts at 3; under another parent the row stands.
    const int at = (from == to && row > at0) ? row - 1 : row;
    renumber(from, 0);
    // Fetched after the removal, since making a list for the target may move the others and leave
    // out dangling.
    std::vector<uint32_t> &in = m_store.childrenMade(to);
    in.insert(in.begin() + at, n);
    m_store.nodes[n].parent = to;
    renumber(to, 0);
    endMoveRows();
    return true;
}

void FleetModel::setNodeName(const QModelIndex &index, const QString &name)
{
    if (const uint32_t n = nodeOf(index); n != kNone) {
        m_store.nodes[n].name = m_store.keep(name);
        emit dataChanged(index, index);
    }
}

void FleetModel::setBoosterInfo(const QModelIndex &index, const QString &name, const QString &address)
{
    if (const uint32_t n = nodeOf(index); n != kNone && m_store.nodes[n].kind == Kind::Booster) {
        m_store.nodes[n].name = m_store.keep(name);
        m_store.nodes[n].address = m_store.keep(address);
        emit dataChanged(index, index);
    }
}

void FleetModel::setClassSuffix(const QModelIndex &index, const QString &suffix)
{
    if (const uint32_t n = nodeOf(index); n != kNone && m_store.nodes[n].kind == Kind::Booster) {
        m_store.nodes[n].suffix = m_store.keep(suffix);
        emit dataChanged(index, index);
    }
}

void FleetModel::setSuspended(const QModelIndex &account, bool suspended)
{
    if (const uint32_t n = nodeOf(account); n != kNone && m_store.nodes[n].kind == Kind::Account) {
        m_store.nodes[n].suspended = suspended;
        emit dataChanged(account, account);
    }
}

// Gives null for an unknown code; for a known one it makes the record if there is none yet. The
// pointer holds while other records are added, but not past a setScope that changes the scope.
const FleetBooster *FleetModel::booster(const QString &code) const
{
    const qsizetype e = entryOf(code);
    return e < 0 ? nullptr : &recordOf(e);
}

// Lists each code that has a node once, however many rows show it, in table order and not tree
// order.
QStringList FleetModel::codes() const
{
    QStringList out;
    out.reserve(m_store.boosters);
    for (qsizetype e = 0; e < m_store.codes.entryCount(); ++e)
        if (m_store.codes.valueAt(e).firstNode != kNone)
            out << m_store.codes.keyAt(e).toString();
    return out;
}

QStringList FleetModel::onlineCodes() const
{
    QStringList out;
    for (qsizetype e = 0; e < m_store.codes.entryCount(); ++e)
        if (const Code &c = m_store.codes.valueAt(e); c.firstNode != kNone && c.online)
            out << m_store.codes.keyAt(e).toString();
    return out;
}

QModelIndex FleetModel::indexOfCode(const QString &code) const
{
    // The first node in tree order, so a booster filed twice always answers the same.
    const QModelIndexList all = indexesOfCode(code);
    return all.isEmpty() ? QModelIndex() : all.first();
}

QModelIndexList FleetModel::indexesOfCode(const QString &code) const
{
    const qsizetype e = entryOf(code);
    if (e < 0)
        return {};
    QList<uint32_t> nodes;
    for (uint32_t n = m_store.codes.valueAt(e).firstNode; n != kNone; n = m_store.nodes[n].nextSame)
        nodes << n;
    // The rows from the top level down to the node. Comparing these lists gives tree order: (0, 2)
    // comes before (1), and (1) before (1, 0). The sort is needed because the chain runs from the
    // last linked node back.
    const auto path = [this](uint32_t n) {
        QList<uint32_t> p;
        for (; n != 0; n = m_store.nodes[n].parent)
            p.prepend(m_store.nodes[n].row);
        return p;
    };
    std::sort(nodes.begin(), nodes.end(), [&](uint32_t a, uint32_t b) { return path(a) < path(b); });
    QModelIndexList out;
    for (const uint32_t n : nodes)
        out << indexOfNode(n);
    return out;
}

QString FleetModel::boosterName(const QString &code) const
{
    const QModelIndex i = indexOfCode(code);
    return i.isValid() ? textOf(m_store.nodes[nodeOf(i)].name) : QString();
}

QString FleetModel::boosterAccount(const QString &code) const
{
    const QModelIndex i = indexOfCode(code);
    return i.isValid() ? data(i, AccountRole).toString() : QString();
}

// An index that is invalid or belongs to another model answers Folder.
FleetModel::Kind FleetModel::kind(const QModelIndex &index) const
{
    const uint32_t n = nodeOf(index);
    return n == kNone ? Kind::Folder : m_store.nodes[n].kind;
}

// The views point into the store's own characters and codes, so they should be used at once and
// not kept across a change to the model.
FleetModel::NodeTexts FleetModel::texts(const QModelIndex &index) const
{
    const uint32_t id = nodeOf(index);
    if (id == kNone)
        return {};
    const Node &n = m_store.nodes[id];
    return {n.kind, m_store.text(n.name), n.code == kNone ? QStringView() : m_store.codes.keyAt(n.code),
            m_store.text(n.address)};
}

// Type and address follow each other with no separator: code A1, type 02, address 5 and suffix x
// give A1@025*x.
QString FleetModel::nodeData(const QString &code, const QString &type, const QString &address,
                             const QString &suffix)
{
    return code + QLatin1Char('@') + type + address + QLatin1Char('*') + suffix;
}

int FleetModel::image(const QModelIndex &index) const
{
    const uint32_t id = nodeOf(index);
    if (id == kNone)
        return -1;
    const Node &n = m_store.nodes[id];
    switch (n.kind) {
    case Kind::Account:
        return n.suspended ? ImgUserSuspended : ImgUser;
    case Kind::Folder:
        return ImgFolder;
    case Kind::Booster:
        break;
    }
    if (n.code == kNone)
        return ImgOffline;
    const Code &c = m_store.codes.valueAt(n.code);
    // Off line comes before alarm: a booster that is both shows the off-line icon.
    if (!c.online)
        return ImgOffline;
    return c.inAlarm ? ImgAlarm : ImgOnline;
}

// Counts codes, not rows, so a booster filed in two folders counts once. Codes without a node are
// left out although the table still knows them.
FleetModel::Counts FleetModel::counts() const
{
    Counts n;
    for (qsizetype e = 0; e < m_store.codes.entryCount(); ++e) {
        const Code &c = m_store.codes.valueAt(e);
        if (c.firstNode == kNone)
            continue;
        if (c.online)
            ++n.online;
        else
            ++n.offline;
        if (c.inAlarm) {
            ++n.inAlarm;
            if (!c.acknowledged)
                ++n.unacknowledged;
        }
    }
    return n;
}

// The root has no index of its own, so an id of 0 gives kNone like an invalid or foreign index.
// Callers that accept an invalid parent as the top level must turn it into 0 themselves.
uint32_t FleetModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return kNone;
    const quintptr id = index.internalId();
    return id == 0 || id >= m_store.nodes.size() ? kNone : uint32_t(id);
}

// A child of the root gets an invalid parent index this way, which is how Qt marks the top level.
QModelIndex FleetModel::indexOfNode(uint32_t node) const
{
    if (node == 0 || node == kNone)
        return {};
    return createIndex(int(m_store.nodes[node].row), 0, quintptr(node));
}

// Nodes without a list share one empty list, so reading never has to create one.
const std::vector<uint32_t> &FleetModel::childrenOf(uint32_t node) const
{
    static const std::vector<uint32_t> none;
    const uint32_t list = m_store.nodes[node].children;
    return list == kNone ? none : m_store.children[list];
}

QModelIndex FleetModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const uint32_t p = parent.isValid() ? nodeOf(parent) : 0;
    if (p == kNone)
        return {};
    const std::vector<uint32_t> &kids = childrenOf(p);
    if (row >= int(kids.size()))
        return {};
    return createIndex(row, 0, quintptr(kids[size_t(row)]));
}

QModelIndex FleetModel::parent(const QModelIndex &child) const
{
    const uint32_t n = nodeOf(child);
    return n == kNone ? QModelIndex() : indexOfNode(m_store.nodes[n].parent);
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const uint32_t p = parent.isValid() ? nodeOf(parent) : 0;
    return p == kNone ? 0 : int(childrenOf(p).size());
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
    const uint32_t id = nodeOf(index);
    if (id == kNone)
        return {};
    const Node &n = m_store.nodes[id];
    // Null for accounts, folders and boosters without a code, so the roles below must allow for
    // it.
    const Code *c = n.kind == Kind::Booster && n.code != kNone ? &m_store.codes.valueAt(n.code) : nullptr;
    // Looks at an existing record but makes none, so drawing a large tree does not create a record
    // per row.
    const FleetBooster *b = c && c->record >= 0 ? &m_records[size_t(c->record)] : nullptr;
    const auto type = [&] { return c ? m_store.types[c->type] : QString(); };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return textOf(n.name);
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
            return c && c->acknowledged ? QStringLiteral("in alarm, acknowledged") : QStringLiteral("in alarm");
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
        return int(n.kind);
    case CodeRole:
        return n.code == kNone ? QString() : m_store.codes.keyAt(n.code).toString();
    case TypeRole:
        return type();
    case AddressRole:
        return textOf(n.address);
    case ClassSuffixRole:
        return textOf(n.suffix);
    case NodeDataRole:
        if (n.kind != Kind::Booster)
            return QString();
        // A booster without a code has no entry to take a type from and gets 00 in its place.
        return nodeData(n.code == kNone ? QString() : m_store.codes.keyAt(n.code).toString(),
                        c ? type() : QStringLiteral("00"), textOf(n.address), textOf(n.suffix));
    case ImageRole:
        return image(index);
    case SelectedImageRole: {
        const int i = image(index);
        // Each booster icon is followed by its selected form, so the enumerators must keep that
        // order. Account and folder icons have no such form here.
        return i == ImgOffline || i == ImgOnline || i == ImgAlarm ? i + 1 : i;
    }
    case OnlineRole:
        return c && c->online;
    case InAlarmRole:
        return c && c->inAlarm;
    case AlarmsRole:
        return b ? b->alarms : QStringList();
    case AcknowledgedRole:
        return c && c->acknowledged;
    case ConfirmedRole:
        // Without a record there is no remembered alarm to doubt, so this answers true.
        return !b || b->confirmed;
    case LastAnswerRole:
        // A booster with a code but no record gives an invalid date; a node without a code gives
        // an empty variant.
        return c ? QVariant(b ? b->lastAnswer : QDateTime()) : QVariant();
    case AccountRole: {
        uint32_t top = id;
        // Climbs to the top-level node. If that is not an account, the tree shows a single
        // account's content and the name given to setScope applies.
        while (m_store.nodes[top].parent != 0)
            top = m_store.nodes[top].parent;
        return m_store.nodes[top].kind == Kind::Account ? textOf(m_store.nodes[top].name) : m_account;
    }
    case FolderRole: {
        const uint32_t p = n.parent;
        // Only a booster directly under a folder has one; for other nodes the answer is empty.
        return n.kind == Kind::Booster && p != 0 && m_store.nodes[p].kind == Kind::Folder
                   ? textOf(m_store.nodes[p].name)
                   : QString();
    }
    default:
        return {};
    }
}
