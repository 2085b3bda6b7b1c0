#pragma once
// What the operator sees about the fleet, owned once: accounts, folders and boosters (keyed by
// equipment code) with each booster's type, on-line state, alarms, acknowledgement and the time
// of its last answer. Views render it; the counters, the alarm list, the sampler and the agent
// read it and follow its signals.
//
// The per-code state outlives the tree: a reload within the same scope (server and account)
// keeps what is known of every booster until newer facts replace it; a new scope starts empty.

#include <QAbstractItemModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// One booster's state, shared by all its nodes (a code filed twice is one booster).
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
    enum class Kind { Account, Folder, Booster };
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

    struct Node {
        Kind kind = Kind::Booster;
        QString name;
        QString code;
        QString address;
        QString suffix;
        bool suspended = false;
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };
    // A tree made away from the model, on any thread; the model takes it over in one reset.
    struct Tree {
        std::vector<std::unique_ptr<Node>> top;
        QHash<QString, QString> types; // code -> type, for a tree made by hand
        qsizetype boosters = 0;
        // Made by the builders beside the nodes, so taking a large tree over does little on the
        // model's thread: the boosters by code, and each code's state with the list's type.
        QMultiHash<QString, Node *> index;
        QHash<QString, FleetBooster> states;
    };
    // Reply 10: boosters at the top and folders with their filed boosters (filed boosters are
    // gathered first, so a folder record may come after them; a filed booster whose folder has
    // no record is left out).
    static Tree buildAccount(const QList<FleetRow> &rows);
    // Reply 15: accounts with their folders and unfiled boosters from the accounts list, the
    // folders' boosters from the booster list.
    static Tree buildAll(const QList<FleetRow> &accounts, const QList<FleetRow> &boosters);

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
    };
    void applySiteStates(const QList<SiteState> &states);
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
    const FleetBooster *booster(const QString &code) const;
    // Codes of the boosters in the tree, each once.
    QStringList codes() const { return m_nodes.uniqueKeys(); }
    qsizetype boosterCount() const;
    // Codes whose alarms are known and not empty (in or out of the tree).
    QStringList alarmedCodes() const;
    QModelIndex indexOfCode(const QString &code) const;
    QModelIndexList indexesOfCode(const QString &code) const;
    // The booster's (first) node name and account; empty when not in the tree.
    QString boosterName(const QString &code) const;
    QString boosterAccount(const QString &code) const;
    Kind kind(const QModelIndex &index) const;
    const Node *node(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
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
    Node *nodeAt(const QModelIndex &index) const;
    FleetBooster &stateOf(const QString &code);
    void indexNode(Node *node);
    void unindexNode(Node *node);
    void renumber(Node *parent, int from);
    void adoptTypes(Tree &tree);
    void nodesChanged(const QString &code);
    void setAlarms(FleetBooster &b, const QStringList &alarms);

    Node m_root;
    QHash<QString, FleetBooster> m_state;
    QMultiHash<QString, Node *> m_nodes;
    QString m_server;
    QString m_account;
};
