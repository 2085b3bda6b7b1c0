#pragma once
// What the operator sees about the fleet, owned once: accounts, folders and boosters (keyed by
// equipment code) with each booster's type, on-line state, alarms, acknowledgement and the time
// of its last answer. Views render it; the counters, the alarm list, the sampler and the agent
// read it and follow its signals.
//
// The per-code state outlives the tree: a reload within the same scope (server and account)
// keeps what is known of every booster until newer facts replace it; a new scope starts empty.
//
// Storage is compact, as a fleet may hold a million boosters: nodes are small records in one
// array (an index's internal id is the node's number), their texts runs in one block of
// characters, and each code one entry of a CodeMap that holds its type, on-line and alarm flags
// and its first node. A FleetBooster record is made for a code only when an answer, an alarm or
// a reader asks for it. No QString exists per node until a role asks for one.

#include "CodeMap.h"
#include "FleetList.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <vector>

// One booster's state as readers see it, shared by all its nodes (a code filed twice is one
// booster).
struct FleetBooster {
    QString code;
    QString type = QStringLiteral("00"); // two hexadecimal digits, "00" while unknown
    bool online = false;
    QStringList alarms;       // parameter codes in alarm, in the order the answers name them
    bool alarmsKnown = false; // an answer (or the alarm book) told which parameters are in alarm
    // False while the alarms come from an earlier session and no answer has confirmed them.
    bool confirmed = true;
    QDateTime lastAnswer; // invalid: no answer yet
    QString ackBy;        // empty: not acknowledged
    QDateTime ackAt;
    QString ackNote;
    bool inAlarm() const { return !alarms.isEmpty(); }
    bool acknowledged() const { return !ackBy.isEmpty(); }
};

// One row of an equipment list as the model takes it.
struct FleetRow {
    QString account;
    QString folder;
    QString code; // empty: a folder record (or, in the accounts list, an account's own record)
    QString name;
    QString type;
    QString address;
    bool suspended = false; // accounts list only
};

class FleetModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class Kind : uint8_t { Account, Folder, Booster };
    // Image numbers of the tree's icon list.
    enum Image {
        ImgOffline = 0,
        ImgOfflineSel = 1,
        ImgOnline = 2,
        ImgOnlineSel = 3,
        ImgAlarm = 4,
        ImgAlarmSel = 5,
        ImgUser = 6,
        ImgUserSuspended = 7,
        ImgFolder = 8,
    };
    enum Role {
        KindRole = Qt::UserRole + 1, // int(Kind)
        CodeRole,
        TypeRole,
        AddressRole,
        ClassSuffixRole,
        NodeDataRole,      // code "@" type address "*" suffix; empty for folders and accounts
        ImageRole,         // image number
        SelectedImageRole, // image number when selected
        OnlineRole,
        InAlarmRole,
        AlarmsRole, // QStringList of parameter codes
        AcknowledgedRole,
        ConfirmedRole,
        LastAnswerRole,
        AccountRole, // the account the node belongs to (its top-level account node, if any)
        FolderRole,  // the folder a booster is filed in; empty at the top
    };

    static constexpr uint32_t kNone = ~uint32_t(0);
    // A run of characters in a store's block.
    using Text = FleetList::Text;
    // What the model keeps per code.
    struct Code {
        uint16_t type = 0; // into the store's types; 0 is "00"
        bool online = false;
        bool inAlarm = false;
        bool acknowledged = false;
        int32_t record = -1;        // its FleetBooster, -1: none made yet
        uint32_t firstNode = kNone; // its nodes, chained through Node::nextSame
    };
    struct Node {
        uint32_t parent = 0; // node 0 is the root
        uint32_t row = 0;
        Text name;
        Text address;
        Text suffix;
        uint32_t code = kNone;     // boosters: the code's entry
        uint32_t nextSame = kNone; // the next node of the same code
        uint32_t children = kNone; // accounts, folders and the root: their list of children
        Kind kind = Kind::Booster;
        bool suspended = false;
    };
    // Nodes, texts and codes, of the model or of a tree made away from it.
    struct Store {
        std::vector<Node> nodes{Node{0, 0, {}, {}, {}, kNone, kNone, 0, Kind::Folder, false}};
        std::vector<std::vector<uint32_t>> children{{}};
        std::vector<char16_t> chars;
        CodeMap<Code> codes;
        QList<QString> types{QStringLiteral("00")};
        qsizetype boosters = 0; // codes with a node

        QStringView text(Text t) const { return QStringView(chars.data() + t.at, qsizetype(t.size)); }
        Text keep(QStringView text);
        uint16_t typeId(QStringView type);
        // The node's list of children, made when it has none yet.
        std::vector<uint32_t> &childrenMade(uint32_t node);
        // A node at row of parent (-1: after the last).
        uint32_t addNode(uint32_t parent, Kind kind, QStringView name, int row = -1);
        uint32_t addBooster(uint32_t parent, QStringView name, QStringView code, QStringView type,
                            QStringView address);
        void link(uint32_t node);
        void unlink(uint32_t node);
    };
    // A tree made away from the model, on any thread; the model takes it over in one reset.
    struct Tree {
        Store store;
    };
    // Reply 10: boosters at the top and folders with their filed boosters (filed boosters are
    // gathered first, so a folder record may come after them; a filed booster whose folder has
    // no record is left out).
    static Tree buildAccount(const FleetList &rows);
    static Tree buildAccount(const QList<FleetRow> &rows) { return buildAccount(FleetList(rows)); }
    // Reply 15: accounts with their folders and unfiled boosters from the accounts list, the
    // folders' boosters from the booster list.
    static Tree buildAll(const FleetList &accounts, const FleetList &boosters);
    static Tree buildAll(const QList<FleetRow> &accounts, const QList<FleetRow> &boosters)
    {
        return buildAll(FleetList(accounts), FleetList(boosters));
    }

    explicit FleetModel(QObject *parent = nullptr);
    ~FleetModel() override;

    // The server and account the state belongs to. Another scope drops every booster's state
    // (and the tree); the same scope keeps it.
    void setScope(const QString &server, const QString &account);
    QString scopeServer() const { return m_server; }
    QString scopeAccount() const { return m_account; }

    // Replaces the whole tree in one reset; what is known of each code stays.
    void reload(Tree tree);
    // Replaces the children of an account node (refreshing one account in the all-accounts view).
    void reloadAccount(const QModelIndex &account, Tree tree);
    void clear();

    // ---- facts ----
    // A site state: type (normalized, empty: unchanged) and on-line flag. Going off line ends the
    // booster's alarm. Codes not in the tree keep their state too.
    struct SiteState {
        QString code; // may be raw data (QString::fromRawData) for the length of the call
        QString type;
        bool online = false;
        size_t hash = 0; // CodeMap's hash of the code when worked out already, else 0
    };
    // Up to this many changed ranges (rows of one parent) are told one by one, more with one
    // layout signal: the view finds each range among its rows, which at this size costs more
    // than laying out the rows it shows.
    static constexpr int kChangedRangesTold = 64;
    void applySiteStates(const QList<SiteState> &states);
    // While held, the rows site states change are told once, at the release, with one layout
    // signal (a large reply applied in slices: every slice a signal would have the view lay out
    // its rows again each time).
    void holdSiteStateChanges();
    void releaseSiteStateChanges();
    void setOnline(const QString &code, bool online);
    void setType(const QString &code, const QString &type);
    // An answer of the booster at a time; alarms: the parameters in alarm now, when the answer
    // carried alarm levels (nullptr: only the freshness changes).
    void noteAnswer(const QString &code, const QDateTime &at, const QStringList *alarms = nullptr);
    // Alarms known from an earlier session: shown unconfirmed until the next answer.
    void restoreStanding(const FleetBooster &standing);
    bool acknowledge(const QString &code, const QString &by, const QDateTime &at, const QString &note);
    // Every alarm unconfirmed (a new login): the next answer of each booster confirms or clears it.
    void markUnconfirmed();

    // ---- tree operations ----
    QModelIndex addBooster(const QModelIndex &parent, int row, const QString &name, const QString &code,
                           const QString &type, const QString &address);
    QModelIndex addFolder(const QModelIndex &parent, int row, const QString &name);
    QModelIndex addAccount(int row, const QString &name, bool suspended);
    void removeNode(const QModelIndex &index);
    // Moves the node to row of newParent (row counted before the move).
    bool moveNode(const QModelIndex &index, const QModelIndex &newParent, int row);
    void setNodeName(const QModelIndex &index, const QString &name);
    void setBoosterInfo(const QModelIndex &index, const QString &name, const QString &address);
    void setClassSuffix(const QModelIndex &index, const QString &suffix);
    void setSuspended(const QModelIndex &account, bool suspended);

    // ---- reading ----
    // The code's state; the record lasts as long as the model's scope.
    const FleetBooster *booster(const QString &code) const;
    // Codes of the boosters in the tree, each once, in the order they were first listed.
    QStringList codes() const;
    // Of those, the ones on line.
    QStringList onlineCodes() const;
    qsizetype boosterCount() const { return m_store.boosters; }
    // Codes whose alarms are known and not empty (in or out of the tree).
    QStringList alarmedCodes() const;
    QModelIndex indexOfCode(const QString &code) const;
    QModelIndexList indexesOfCode(const QString &code) const;
    // The booster's (first) node name and account; empty when not in the tree.
    QString boosterName(const QString &code) const;
    QString boosterAccount(const QString &code) const;
    Kind kind(const QModelIndex &index) const;
    // The node's own texts as views into the model, valid until the next change.
    struct NodeTexts {
        Kind kind = Kind::Folder;
        QStringView name;
        QStringView code;
        QStringView address;
    };
    NodeTexts texts(const QModelIndex &index) const;
    static QString nodeData(const QString &code, const QString &type, const QString &address,
                            const QString &suffix = {});
    int image(const QModelIndex &index) const;

    // Boosters in the tree: on line, off line, in alarm, in alarm and not acknowledged.
    struct Counts {
        int online = 0, offline = 0, inAlarm = 0, unacknowledged = 0;
        bool operator==(const Counts &) const = default;
    };
    Counts counts() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void onlineChanged(const QString &code, bool online);
    void alarmRaised(const QString &code);
    void alarmCleared(const QString &code);
    // Which parameters are in alarm, the confirmation or the acknowledgement changed.
    void alarmChanged(const QString &code);
    void acknowledged(const QString &code);
    void answered(const QString &code);
    void reloaded();
    // Any change the counters may follow (coalesce in the reader when it matters).
    void countsChanged();

private:
    uint32_t nodeOf(const QModelIndex &index) const; // kNone: not a node of this model
    QModelIndex indexOfNode(uint32_t node) const;
    const std::vector<uint32_t> &childrenOf(uint32_t node) const;
    QString textOf(Text t) const { return m_store.text(t).toString(); }
    qsizetype entryOf(QStringView code) const;
    qsizetype entryMade(QStringView code);
    FleetBooster &recordOf(qsizetype entry) const;
    void refreshFlags(qsizetype entry);
    void unlinkTree(uint32_t node);
    void renumber(uint32_t parent, int from);
    void takeOver(const Store &from, uint32_t into);
    void nodesChanged(qsizetype entry);
    void setAlarms(FleetBooster &b, const QStringList &alarms);

    Store m_store;
    int m_held = 0;
    bool m_heldRows = false;   // rows changed while held
    bool m_heldCounts = false; // counters changed while held
    // The records made so far, one per code that has one; a deque keeps them in place.
    mutable std::deque<FleetBooster> m_records;
    QString m_server;
    QString m_account;
};
