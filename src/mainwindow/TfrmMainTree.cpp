// The equipment tree of the main window: loading, selection, site states and alarm icons, and
// the timers that act on the shown page.
#include "Catalog.h"
#include "Controls.h"
#include "EquipmentLists.h"
#include "HexDigit.h"
#include "MainWindowLog.h"
#include "OffThread.h"
#include "PublicU.h"
#include "RoundLamp.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "TfrmMain.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <future>

namespace
{
// Work on the GUI thread before the event loop gets a turn, in a large site-state reply.
constexpr qint64 kSiteStateSliceMs = 8;

struct NodeFields {
    QString code, type, address, suffix;
};

// code "@" type(2) address "*" suffix(2)
NodeFields SplitNodeData(const QString &data)
{
    NodeFields f;
    const qsizetype at = data.indexOf(QLatin1Char('@'));
    if (at < 0) {
        f.code = data;
        return f;
    }
    f.code = data.left(at);
    f.type = data.mid(at + 1, 2);
    const qsizetype star = data.indexOf(QLatin1Char('*'), at + 1);
    const qsizetype from = at + 3;
    if (star < 0) {
        f.address = data.mid(from);
    } else {
        f.address = star > from ? data.mid(from, star - from) : QString();
        f.suffix = data.mid(star + 1, 2);
    }
    return f;
}

void SendComposed(TfrmMain *w, const ServerMessages::Message &m)
{
    if (m.ok())
        w->SendServerText(m.text);
}

// The top-level ancestor of the node: the operated account in the all-accounts view.
void TakeAccountOf(QTreeWidgetItem *node)
{
    if (SuperUser)
        if (QTreeWidgetItem *top = TopLevelAncestor(node))
            OperateUserName = top->text(0);
}
} // namespace

void TfrmMain::LoadUserTreeView(const QString &userName)
{
    SendComposed(this, ServerMessages::EquipmentList(userName));
}

void TfrmMain::LoadAllTreeView()
{
    SendComposed(this, ServerMessages::AllAccountsList(1));
}

void TfrmMain::ServerCdsLoadUserEquipment(const QString &body)
{
    QTreeWidgetItem *parent = nullptr;
    if (SuperUser) {
        // Refreshing one account: its node is the selected one (or holds it).
        parent = TopLevelAncestor(TreeView->currentItem());
        if (!parent)
            return;
    }
    const auto shown = [this, parent](QList<TUserEquipmentField> rows, BuiltTree *built, FleetModel::Tree fleet) {
        lstUserEquipmentTable = std::move(rows);
        if (built)
            TreeView->adoptTree(std::move(*built));
        else
            TreeView->buildUserTree(lstUserEquipmentTable, parent);
        QModelIndex account;
        if (parent)
            for (int r = 0; r < m_fleet->rowCount() && !account.isValid(); ++r)
                if (m_fleet->index(r, 0).data().toString() == parent->text(0))
                    account = m_fleet->index(r, 0);
        if (account.isValid())
            m_fleet->reloadAccount(account, std::move(fleet));
        else if (!parent)
            m_fleet->reload(std::move(fleet));
        lstAlertImage.clear();
        pnSite->hide();
        if (TreeView->hasNodes()) {
            QTreeWidgetItem *first = TreeView->topLevelItem(0);
            if (TreeView->currentItem() == first)
                TreeViewChange(first);
            else
                TreeView->setCurrentItem(first);
        }
        SendComposed(this, ServerMessages::StatusRequest(OperateUserName, false));
    };
    if (body.size() < EquipmentTree::offThreadChars || parent) {
        QList<TUserEquipmentField> rows = ReadEquipmentRows(body);
        FleetModel::Tree fleet = FleetModel::buildAccount(ToFleetRows(rows));
        shown(std::move(rows), nullptr, std::move(fleet));
        return;
    }
    // A very large list is read, and both trees made, on another thread; the window then takes
    // them over in one step, and later replies wait for it.
    struct Made {
        QList<TUserEquipmentField> rows;
        BuiltTree tree;
        FleetModel::Tree fleet;
    };
    m_link->holdReplies();
    RunOffThread(
        this,
        [body] {
            Made m;
            m.rows = ReadEquipmentRows(body);
            m.tree = EquipmentTree::makeUserTree(m.rows);
            m.fleet = FleetModel::buildAccount(ToFleetRows(m.rows));
            return m;
        },
        [this, shown](Made m) {
            shown(std::move(m.rows), &m.tree, std::move(m.fleet));
            m_link->releaseReplies();
        });
}

void TfrmMain::ServerCdsLoadAllUserEquipment1(const QString &body)
{
    if (body.size() < EquipmentTree::offThreadChars) {
        lstAllUserEquipmentTable = ReadEquipmentRows(body);
        SendComposed(this, ServerMessages::AllAccountsList(2));
        return;
    }
    // A large list is read on another thread while the server prepares the second part, which
    // waits for it like every later reply.
    m_link->holdReplies();
    SendComposed(this, ServerMessages::AllAccountsList(2));
    RunOffThread(
        this, [body] { return ReadEquipmentRows(body); },
        [this](QList<TUserEquipmentField> rows) {
            lstAllUserEquipmentTable = std::move(rows);
            m_link->releaseReplies();
        });
}

void TfrmMain::ServerCdsLoadAllUserEquipment2(const QString &body)
{
    const auto treeShown = [this] {
        // Diagnostics for measuring the client from outside (see ServerLink's reply timings).
        if (qEnvironmentVariableIntValue("TALVEX_TRACE_TIMING") != 0)
            qCInfo(lcMainWindow, "tree holds %lld boosters", qint64(TreeView->codeIndex().size()));
        lstAlertImage.clear();
        pnSite->hide();
        if (TreeView->hasNodes())
            TreeView->setCurrentItem(TreeView->topLevelItem(0));
        SendComposed(this, ServerMessages::StatusRequest(SuperOperateUserName, true));
    };
    if (body.size() < EquipmentTree::offThreadChars) {
        lstAllEquipmentRegisterTable = ReadAccountRows(body);
        TreeView->buildAllTree(lstAllEquipmentRegisterTable, lstAllUserEquipmentTable);
        m_fleet->reload(FleetModel::buildAll(ToFleetRows(lstAllEquipmentRegisterTable),
                                             ToFleetRows(lstAllUserEquipmentTable)));
        treeShown();
        return;
    }
    // The nodes of a large fleet are made on another thread and shown in one step; later
    // replies wait for them.
    struct Made {
        QList<TEquipmentRegisterField> rows;
        BuiltTree tree;
        FleetModel::Tree fleet;
    };
    m_link->holdReplies();
    const QList<TUserEquipmentField> boosters = lstAllUserEquipmentTable;
    RunOffThread(
        this,
        [body, boosters] {
            Made m;
            m.rows = ReadAccountRows(body);
            // The tree's nodes and the fleet's are made side by side from the same rows, which
            // neither changes.
            auto fleet = std::async(std::launch::async, [&m, &boosters] {
                return FleetModel::buildAll(ToFleetRows(m.rows), ToFleetRows(boosters));
            });
            m.tree = EquipmentTree::makeAllTree(m.rows, boosters);
            m.fleet = fleet.get();
            return m;
        },
        [this, treeShown](Made m) {
            lstAllEquipmentRegisterTable = std::move(m.rows);
            TreeView->adoptTree(std::move(m.tree));
            m_fleet->reload(std::move(m.fleet));
            treeShown();
            m_link->releaseReplies();
            ReturnFreedMemory();
        });
}

void TfrmMain::TreeViewChange(QTreeWidgetItem *node)
{
    if (!node) {
        pnSite->hide();
        return;
    }
    const QString data = NodeData(node);
    if (data.isEmpty()) {
        pnSite->hide();
        TakeAccountOf(node);
        OperateEquipmentCode.clear();
        return;
    }
    try {
        TakeAccountOf(node);
        pnSite->show();
        const NodeFields f = SplitNodeData(data);
        OperateEquipmentName = node->text(0);
        OperateEquipmentCode = f.code;
        OperateEquipmentType = f.type;
        OperateInstallAddress = f.address;
        const int image = NodeImage(node);
        BoosterSelection sel;
        sel.Node = node;
        sel.Code = f.code;
        sel.Name = OperateEquipmentName;
        sel.Type = f.type;
        sel.Address = f.address;
        sel.ClassSuffix = f.suffix;
        sel.Online = image == imgOnline || image == imgAlarm;
        emit boosterSelected(sel);
    } catch (const EConvertError &e) {
        // The page steps end here; the operator is not told.
        qCWarning(lcMainWindow).noquote() << "booster selection of" << data << "stopped:" << e.text();
    }
}

void TfrmMain::SiteLineState(const QString &body)
{
    struct Item {
        QStringView code; // into the reply, which the run keeps
        size_t hash;      // of the code, for the register and the index
        const QString *type;
        bool online;
        bool alarm = false; // the register holds an alarm for the code after this item
    };
    struct Read {
        bool ok = false;
        std::optional<int> maxPackageLen;
        bool typesOk = true; // false: a type that is not hexadecimal ends the handler
        QList<Item> items;
        qsizetype online = 0;
        QString text;
    };
    const auto read = [](const QString &text) {
        Read r;
        r.text = text;
        const SiteStateItems states = ScanSiteStates(r.text);
        r.ok = states.ok;
        r.maxPackageLen = states.maxPackageLen;
        r.items.reserve(states.items.size());
        for (const SiteStateItem &s : states.items) {
            const QString &type = NormalizedType(s.type);
            if (type.isEmpty()) {
                r.typesOk = false;
                break;
            }
            r.items.append({s.code, CodeIndex::hashOf(s.code), &type, s.online});
            r.online += s.online;
        }
        return r;
    };

    // The register, the selected page, then the nodes, each worked off in slices of about
    // kSliceMs when a slice is given (later replies wait meanwhile); false when it stopped.
    struct Run {
        QList<Item> items;
        QString text;
        qsizetype online = 0;
        int phase = 0;
        // The register when the items' alarm flags were taken, the index when the nodes' pass
        // began: a change to either between slices makes the pass ask the register again.
        quint64 registerGeneration = 0;
        quint64 indexGeneration = 0;
        quint32 number = 0; // marks the nodes visited by this reply
        QList<FleetModel::SiteState> fleet; // of the slice under way
        qsizetype next = 0;
        // For the timing trace: when the reply came, and the work and slices spent on it.
        QElapsedTimer since;
        qint64 readMs = 0;
        qint64 workNs = 0;
        qint64 registerNs = 0; // of workNs, slices that began in the register
        int slices = 0;
    };
    const auto work = [this](Run &run, qint64 sliceMs) {
        QElapsedTimer slice;
        slice.start();
        const auto sliceUsed = [&](qsizetype done) {
            return sliceMs >= 0 && (done & 255) == 0 && slice.elapsed() >= sliceMs;
        };
        QList<Item> &items = run.items;
        if (run.phase == 0) {
            // The alarm register first, noting for each item whether its code is then in alarm.
            // A reply lists each booster once, mostly those already registered.
            if (run.next == 0)
                lstAlertImage.reserve(std::max<qsizetype>(lstAlertImage.count(), run.online));
            for (; run.next < items.size(); ++run.next) {
                if (sliceUsed(run.next + 1))
                    return true;
                Item &i = items[run.next];
                const QString *status = nullptr;
                if (i.online) {
                    const auto it = lstTypeParameterString.constFind(*i.type);
                    if (it != lstTypeParameterString.constEnd())
                        status = &it.value();
                }
                i.alarm = lstAlertImage.applySiteState(i.code, i.hash, i.online, status);
            }
            run.registerGeneration = lstAlertImage.generation();
            // Seeding changes the generation, so the nodes then ask the register again.
            seedRegisterFromFleet();
            run.phase = 1;
        }
        if (run.phase == 1) {
            // Then the selected booster's page, while its node still shows the state before this
            // reply.
            QTreeWidgetItem *selected = TreeView->currentItem();
            if (selected && !OperateEquipmentCode.isEmpty() && !NodeData(selected).isEmpty()) {
                const NodeFields f = SplitNodeData(NodeData(selected));
                const size_t hash = CodeIndex::hashOf(f.code);
                for (const Item &i : std::as_const(items)) {
                    if (i.hash != hash || i.code != f.code)
                        continue;
                    SelectedSiteItem s;
                    s.Node = selected;
                    s.Code = f.code;
                    s.Type = *i.type;
                    s.Online = i.online;
                    s.NodeType = f.type;
                    // The alarm icon stays for as long as the register holds the alarm, so it tells
                    // the page nothing new: only a booster coming on line (or changing type) calls
                    // for a refresh, not every site state of a booster in alarm.
                    const int image = NodeImage(selected);
                    s.NodeImage = image == imgAlarm ? int(imgOnline) : image;
                    try {
                        emit selectedSiteState(s);
                    } catch (const EConvertError &e) {
                        qCWarning(lcMainWindow).noquote()
                            << "site state of" << i.code << "stopped:" << e.text();
                        return false;
                    }
                    break;
                }
            }
            run.phase = 2;
            run.next = items.size() - 1;
            run.indexGeneration = TreeView->indexGeneration();
            static quint32 replies = 0;
            run.number = ++replies;
        }
        // Last, every booster node listed: node data type and icon. Walking the items from the last
        // one leaves every node with the state of the first item of its code. An on-line booster
        // keeps the alarm icon while its register entry holds an alarm: site states carry no
        // alarm levels, only the booster's answers change them.
        // The register's state of a code after the reply is the alarm flag of the code's last
        // item, the first one met here; each node keeps it from its first visit. Should the
        // register or the index change between slices, the register is asked again.
        const CodeIndex &index = TreeView->codeIndex();
        const bool flagsHold = run.registerGeneration == lstAlertImage.generation() &&
                               run.indexGeneration == TreeView->indexGeneration();
        // The fleet hears the items in groups, within the slice's time: it costs more per item
        // than the nodes do.
        const auto tellFleet = [this, &run] {
            m_fleet->applySiteStates(run.fleet);
            run.fleet.clear();
        };
        for (; run.next >= 0; --run.next) {
            if (run.fleet.size() >= 256)
                tellFleet();
            if (sliceUsed(items.size() - run.next)) {
                tellFleet();
                return true;
            }
            const Item &i = items[run.next];
            const QString code = QString::fromRawData(i.code.data(), i.code.size());
            run.fleet.append({code, *i.type, i.online});
            const auto show = [&](TreeNode *node) {
                if (node->dataType() != *i.type) {
                    const NodeFields f = SplitNodeData(node->nodeData());
                    node->setNodeData(BoosterNodeData(f.code, *i.type, f.address));
                }
                bool alarm = false;
                if (!flagsHold) {
                    alarm = lstAlertImage.inAlarm(code);
                } else if (node->siteVisited(run.number)) {
                    alarm = node->siteFlag();
                } else {
                    alarm = i.alarm;
                    node->setSiteVisit(run.number, alarm);
                }
                if (i.online && alarm)
                    node->setImages(imgAlarm, imgAlarmSel, false);
                else if (i.online)
                    node->setImages(imgOnline, imgOnlineSel, false);
                else
                    node->setImages(imgOffline, imgOfflineSel, false);
            };
            if (const CodeNodes *nodes = index.find(i.code, i.hash))
                nodes->forEach(show);
        }
        run.phase = 3;
        TreeView->refreshView();
        tellFleet();
        return false;
    };

    QElapsedTimer since;
    since.start();
    const auto apply = [this, work, since](Read r, bool sliced) {
        if (!r.ok) {
            qCWarning(lcMainWindow).noquote() << "reply 12 dropped: site states without '#'";
            return false;
        }
        if (r.maxPackageLen)
            MaxPackageLen = *r.maxPackageLen;
        if (!r.typesOk)
            return false;
        auto run = std::make_shared<Run>();
        run->items = std::move(r.items);
        run->online = r.online;
        run->text = std::move(r.text);
        run->since = since;
        run->readMs = since.elapsed();
        if (!sliced) {
            work(*run, -1);
            return false;
        }
        // A zero-time timer continues the run until it is complete.
        auto step = std::make_shared<std::function<void()>>();
        *step = [this, run, work, step] {
            QElapsedTimer slice;
            slice.start();
            const bool inRegister = run->phase == 0;
            const bool more = work(*run, kSiteStateSliceMs);
            run->workNs += slice.nsecsElapsed();
            if (inRegister)
                run->registerNs += slice.nsecsElapsed();
            ++run->slices;
            if (more) {
                QTimer::singleShot(0, this, *step);
                return;
            }
            // Diagnostics for measuring the client from outside (see ServerLink's reply timings).
            if (qEnvironmentVariableIntValue("TALVEX_TRACE_TIMING") != 0)
                qCInfo(
                    lcMainWindow,
                    "%lld site states: read in %lld ms, applied in %lld ms over %d slices (%lld ms from the "
                    "register on), %lld ms in all",
                    qint64(run->items.size()), run->readMs, run->workNs / 1000000, run->slices,
                    run->registerNs / 1000000, run->since.elapsed());
            *step = nullptr; // ends the cycle of references
            m_link->releaseReplies();
            ReturnFreedMemory();
        };
        QTimer::singleShot(0, this, *step);
        return true;
    };

    if (body.size() < EquipmentTree::offThreadChars) {
        apply(read(body), false);
        return;
    }
    // A reply for a large fleet is read on another thread and applied in slices; later replies
    // wait for it.
    m_link->holdReplies();
    RunOffThread(
        this, [read, body] { return read(body); },
        [this, apply](Read r) {
            if (!apply(std::move(r), true))
                m_link->releaseReplies();
        });
}

void TfrmMain::SiteLineStates(const QList<QString> &bodies)
{
    if (bodies.size() == 1) {
        SiteLineState(bodies.first());
        return;
    }
    const MergedSiteStates merged = MergeSiteStates(bodies);
    if (merged.dropped > 0)
        qCWarning(lcMainWindow).noquote()
            << merged.dropped << "of" << bodies.size()
            << "site-state replies dropped: without '#' or with a type that is not hexadecimal";
    if (merged.payload.isEmpty())
        return;
    if (!merged.wentOffline.isEmpty()) {
        // Going off line ends an alarm even when the booster is back on line by the burst's end.
        QList<FleetModel::SiteState> off;
        off.reserve(merged.wentOffline.size());
        for (const QString &code : merged.wentOffline) {
            lstAlertImage.applySiteState(code, CodeIndex::hashOf(code), false, nullptr);
            off.append({code, QString(), false});
        }
        m_fleet->applySiteStates(off);
    }
    SiteLineState(merged.payload);
}

bool TfrmMain::seedRegisterFromFleet()
{
    bool seeded = false;
    for (const QString &code : m_fleet->alarmedCodes())
        if (const FleetBooster *b = m_fleet->booster(code))
            seeded = lstAlertImage.seedAlarms(code, b->alarms) || seeded;
    return seeded;
}

void TfrmMain::TreeIconCheckShow(const QString &equipmentCode, const QString &summary)
{
    if (!lstAlertImage.contains(equipmentCode))
        return;
    const QString status = lstAlertImage.status(equipmentCode);
    const qsizetype semi = status.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return;
    const QString cells = status.left(semi);
    QString digits = status.mid(semi + 1);
    bool changed = false;
    for (const QString &group : summary.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = group.indexOf(QLatin1Char(':'));
        if (colon < 0 || colon + 1 >= group.size())
            continue;
        const qsizetype p = cells.indexOf(group.left(colon + 1)) + 1;
        if (p <= 0)
            continue;
        const qsizetype cell = (p + 4) / 5;
        if (cell < 1 || cell > digits.size())
            continue;
        const QChar level = group.at(colon + 1);
        if (digits.at(cell - 1) != level) {
            digits[cell - 1] = level;
            changed = true;
        }
    }
    if (changed)
        lstAlertImage.setStatus(equipmentCode, status.left(semi + 1) + digits);
    // The icon follows the register on every answer, not only on a change of digits, so an icon
    // put out of step by anything else comes back with the next answer.
    const bool alarm = digits.contains(QLatin1Char('1'));
    for (TreeNode *node : TreeView->nodesOfCode(equipmentCode)) {
        const int image = node->imageIndex();
        if (image != imgOnline && image != imgAlarm)
            continue; // off-line boosters never show the alarm
        if (alarm && image != imgAlarm)
            node->setImages(imgAlarm, imgAlarmSel);
        else if (!alarm && image != imgOnline)
            node->setImages(imgOnline, imgOnlineSel);
    }
}

void TfrmMain::timRepeatQueryTimer()
{
    if (miOpenQuery->isChecked() && pageAreaShowing())
        emit refreshShowingPageRequested();
}

void TfrmMain::timAlarmFlashTimer()
{
    bool ok = false;
    const int type = OperateEquipmentType.toInt(&ok, 16);
    if (!ok || !pageAreaShowing() || type < 1 || type > m_typeFormCount)
        return;
    m_flashPhase = !m_flashPhase;
    emit alarmFlash(m_flashPhase);
}

void TfrmMain::timIntervalClickTimer()
{
    timIntervalClick->stop();
}

void TfrmMain::AlarmFlashSum(QWidget *container, bool visible)
{
    if (!container)
        return;
    const QObjectList children = container->children();
    for (QObject *o : children) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || controlTag(w) == 0)
            continue;
        if (auto *lamp = qobject_cast<RoundLamp *>(w)) {
            const QColor c = lamp->brushColor();
            if (c == QColor(255, 0, 0) || c == QColor(255, 255, 0))
                lamp->setVisible(visible);
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Skinned page controls are walked on every page, standard ones on the active page.
            if (tabs->property("skinned").toBool()) {
                for (int i = 0; i < tabs->count(); ++i)
                    AlarmFlashSum(tabs->widget(i), visible);
            } else {
                AlarmFlashSum(tabs->currentWidget(), visible);
            }
        } else if (auto *box = qobject_cast<QScrollArea *>(w)) {
            AlarmFlashSum(box->widget(), visible);
        } else {
            AlarmFlashSum(w, visible);
        }
    }
}
