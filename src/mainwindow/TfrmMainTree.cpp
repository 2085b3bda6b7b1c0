// The equipment tree of the main window: loading, selection, site states and alarm icons, and
// the timers that act on the shown page.
#include "AlarmHub.h"
#include "Catalog.h"
#include "Controls.h"
#include "EquipmentLists.h"
#include "HexDigit.h"
#include "MainHosts.h"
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
#include <QThread>
#include <QTimer>

#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
// Work on the GUI thread before the event loop gets a turn, in a large site-state reply.
constexpr qint64 kSiteStateSliceMs = 8;
// Site states the fleet takes at a time within a slice.
constexpr qsizetype kFleetChunk = 1024;
// Site-state replies from this many characters on are read on several threads.
constexpr qsizetype kSiteStatePartChars = 1024 * 1024;

// One booster of a site-state reply as read.
struct SiteItem {
    QStringView code; // into the reply, which the run keeps
    size_t hash;      // of the code, for the register and the fleet
    const QString *type;
    bool online;
};

// The register's part of a site-state reply from item next on, in the reply's order; stop(done)
// is asked every 256 items and ends the call with true. statusOfType: the catalog's
// type -> parameter string table; online: the reply's on-line items.
template <typename Stop>
bool RegisterSiteStates(AlertImageList &reg, const QHash<QString, QString> &statusOfType,
                        const QList<SiteItem> &items, qsizetype online, qsizetype &next, Stop stop)
{
    // A reply lists each booster once, mostly those already registered.
    if (next == 0)
        reg.reserve(std::max<qsizetype>(reg.count(), online));
    // The slots a few items on are fetched meanwhile: at a million boosters each is a miss.
    constexpr qsizetype kAhead = 16;
    const QString *lastType = nullptr;
    const QString *lastStatus = nullptr;
    for (const qsizetype n = items.size(); next < n; ++next) {
        if ((((next + 1) & 255) == 0) && stop())
            return true;
        if (next + kAhead < n)
            reg.prefetch(items.at(next + kAhead).hash);
        const SiteItem &i = items.at(next);
        const QString *status = nullptr;
        if (i.online) {
            // Types are shared texts and a reply names few of them, in runs.
            if (i.type != lastType) {
                const auto it = statusOfType.constFind(*i.type);
                lastType = i.type;
                lastStatus = it == statusOfType.constEnd() ? nullptr : &it.value();
            }
            status = lastStatus;
        }
        reg.noteSiteState(i.code, i.hash, i.online, status);
    }
    return false;
}

void SendComposed(TfrmMain *w, const ServerMessages::Message &m)
{
    if (m.ok())
        w->SendServerText(m.text);
}

// The top-level ancestor of the node: the operated account in the all-accounts view.
void TakeAccountOf(SessionState &session, const QModelIndex &node)
{
    if (session.SuperUser && node.isValid())
        session.OperateUserName = NodeText(TopLevelAncestor(node));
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
    QPersistentModelIndex parent;
    if (m_session.SuperUser) {
        // Refreshing one account: its node is the selected one (or holds it).
        parent = TopLevelAncestor(TreeView->currentNode());
        if (!parent.isValid())
            return;
    }
    const auto shown = [this, parent](FleetList rows, FleetModel::Tree fleet) {
        lstUserEquipmentTable = std::move(rows);
        if (parent.isValid()) {
            m_fleet->reloadAccount(parent, std::move(fleet));
            QStringList codes;
            const auto walk = [&](const auto &self, const QModelIndex &p) -> void {
                for (int r = 0, n = m_fleet->rowCount(p); r < n; ++r) {
                    const QModelIndex i = m_fleet->index(r, 0, p);
                    if (IsBoosterNode(i))
                        codes << NodeCode(i);
                    else
                        self(self, i);
                }
            };
            walk(walk, parent);
            showFleetOffline(codes);
        } else {
            m_fleet->reload(std::move(fleet));
            showFleetOffline(m_fleet->onlineCodes());
        }
        lstAlertImage.clear();
        pnSite->hide();
        if (TreeView->hasNodes()) {
            const QModelIndex first = m_fleet->index(0, 0);
            if (TreeView->currentNode() == first)
                TreeViewChange(first);
            else
                TreeView->setCurrentNode(first);
        }
        SendComposed(this, ServerMessages::StatusRequest(m_session.OperateUserName, false));
    };
    if (body.size() < EquipmentTree::offThreadChars || parent.isValid()) {
        FleetList rows = ReadEquipmentList(body);
        FleetModel::Tree fleet = FleetModel::buildAccount(rows);
        shown(std::move(rows), std::move(fleet));
        return;
    }
    // A very large list is read, and the tree made, on another thread; the window then takes
    // it over in one step, and later replies wait for it.
    struct Made {
        FleetList rows;
        FleetModel::Tree fleet;
    };
    m_link->holdReplies();
    RunOffThread(
        this,
        [body] {
            Made m;
            m.rows = ReadEquipmentList(body);
            m.fleet = FleetModel::buildAccount(m.rows);
            return m;
        },
        [this, shown](Made m) {
            shown(std::move(m.rows), std::move(m.fleet));
            m_link->releaseReplies();
        });
}

void TfrmMain::ServerCdsLoadAllUserEquipment1(const QString &body)
{
    if (body.size() < EquipmentTree::offThreadChars) {
        lstAllUserEquipmentTable = ReadEquipmentList(body);
        SendComposed(this, ServerMessages::AllAccountsList(2));
        return;
    }
    // A large list is read on another thread while the server prepares the second part, which
    // waits for it like every later reply.
    m_link->holdReplies();
    SendComposed(this, ServerMessages::AllAccountsList(2));
    RunOffThread(
        this, [body] { return ReadEquipmentList(body); },
        [this](FleetList rows) {
            lstAllUserEquipmentTable = std::move(rows);
            m_link->releaseReplies();
        });
}

void TfrmMain::ServerCdsLoadAllUserEquipment2(const QString &body)
{
    const auto treeShown = [this] {
        // Diagnostics for measuring the client from outside (see ServerLink's reply timings).
        if (qEnvironmentVariableIntValue("TALVEX_TRACE_TIMING") != 0)
            qCInfo(lcMainWindow, "tree holds %lld boosters", qint64(m_fleet->boosterCount()));
        lstAlertImage.clear();
        pnSite->hide();
        if (TreeView->hasNodes())
            TreeView->setCurrentNode(m_fleet->index(0, 0));
        SendComposed(this, ServerMessages::StatusRequest(m_session.SuperOperateUserName, true));
    };
    if (body.size() < EquipmentTree::offThreadChars) {
        lstAllEquipmentRegisterTable = ReadAccountList(body);
        m_fleet->reload(FleetModel::buildAll(lstAllEquipmentRegisterTable, lstAllUserEquipmentTable));
        showFleetOffline(m_fleet->onlineCodes());
        treeShown();
        return;
    }
    // The tree of a large fleet is made on another thread and shown in one step; later
    // replies wait for it. The booster list goes along and comes back, not copied.
    struct Made {
        FleetList rows;
        FleetModel::Tree fleet;
    };
    m_link->holdReplies();
    const auto boosters = std::make_shared<FleetList>(std::move(lstAllUserEquipmentTable));
    RunOffThread(
        this,
        [body, boosters] {
            Made m;
            m.rows = ReadAccountList(body);
            m.fleet = FleetModel::buildAll(m.rows, *boosters);
            return m;
        },
        [this, treeShown, boosters](Made m) {
            lstAllUserEquipmentTable = std::move(*boosters);
            lstAllEquipmentRegisterTable = std::move(m.rows);
            m_fleet->reload(std::move(m.fleet));
            showFleetOffline(m_fleet->onlineCodes());
            treeShown();
            m_link->releaseReplies();
            ReturnFreedMemory();
        });
}

void TfrmMain::TreeViewChange(const QModelIndex &node)
{
    if (!node.isValid()) {
        pnSite->hide();
        return;
    }
    if (!IsBoosterNode(node)) {
        pnSite->hide();
        TakeAccountOf(m_session, node);
        m_session.OperateEquipmentCode.clear();
        return;
    }
    const QString code = NodeCode(node);
    try {
        TakeAccountOf(m_session, node);
        pnSite->show();
        m_session.OperateEquipmentName = NodeText(node);
        m_session.OperateEquipmentCode = code;
        m_session.OperateEquipmentType = node.data(FleetModel::TypeRole).toString();
        m_session.OperateInstallAddress = node.data(FleetModel::AddressRole).toString();
        const int image = NodeImage(node);
        BoosterSelection sel;
        sel.Node = node;
        sel.Code = code;
        sel.Name = m_session.OperateEquipmentName;
        sel.Type = m_session.OperateEquipmentType;
        sel.Address = m_session.OperateInstallAddress;
        sel.ClassSuffix = node.data(FleetModel::ClassSuffixRole).toString();
        sel.Online = image == imgOnline || image == imgAlarm;
        emit m_pageWindow->boosterSelected(sel);
    } catch (const EConvertError &e) {
        // The page steps end here; the operator is not told.
        qCWarning(lcMainWindow).noquote() << "booster selection of" << code << "stopped:" << e.text();
    }
}

void TfrmMain::SiteLineState(const QString &body)
{
    using Item = SiteItem;
    // A large reply while the register is empty (the first after a login or a new tree) fills
    // it on a thread of its own, while the GUI thread gives the fleet its part; the register
    // takes the result over when nothing has touched it meanwhile.
    struct Fresh {
        QHash<QString, QString> statusOfType; // the catalog's table as the build read it
        quint64 generation = 0;               // the register's when the reply came
    };
    struct Read {
        bool ok = false;
        std::optional<int> maxPackageLen;
        bool typesOk = true; // false: a type that is not hexadecimal ends the handler
        QList<Item> items;
        qsizetype online = 0;
        QString text;
        std::optional<Fresh> fresh;
        std::future<AlertImageList> register_; // of fresh, when one is made
    };
    const auto read = [](const QString &text, std::optional<Fresh> fresh) {
        Read r;
        r.text = text;
        const SiteStateFrame frame = SiteStateFrameOf(r.text);
        r.ok = frame.ok;
        r.maxPackageLen = frame.maxPackageLen;
        if (!frame.ok)
            return r;
        struct Part {
            QList<Item> items;
            qsizetype online = 0;
            bool typesOk = true;
        };
        const auto readPart = [](QStringView text) {
            Part p;
            QList<SiteStateItem> scanned;
            ScanSiteStateItems(text, scanned);
            p.items.reserve(scanned.size());
            for (const SiteStateItem &s : std::as_const(scanned)) {
                const QString &type = ServerMessages::NormalizedSiteType(s.type);
                if (type.isEmpty()) {
                    p.typesOk = false;
                    break;
                }
                p.items.append({s.code, AlertImageList::hashOf(s.code), &type, s.online});
                p.online += s.online;
            }
            return p;
        };
        // A very large reply is read in parts of whole items on a few threads at once.
        const QStringView all = QStringView(r.text).left(frame.itemsEnd);
        const int parts = all.size() < kSiteStatePartChars ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
        const QList<QStringView> cut = SplitSiteStateItems(all, parts);
        std::vector<std::future<Part>> others;
        for (qsizetype i = 1; i < cut.size(); ++i)
            others.push_back(std::async(std::launch::async, readPart, cut[i]));
        std::vector<Part> read;
        read.push_back(readPart(cut.first()));
        for (std::future<Part> &f : others)
            read.push_back(f.get());
        qsizetype count = 0;
        for (const Part &p : read)
            count += p.items.size();
        r.items.reserve(count);
        for (const Part &p : read) {
            r.items.append(p.items);
            r.online += p.online;
            r.typesOk = r.typesOk && p.typesOk;
        }
        if (fresh && r.typesOk) {
            // The list is shared with the build, never changed while it runs. Without a thread
            // the GUI thread does the register's part as usual.
            try {
                r.register_ = std::async(std::launch::async, [items = r.items, online = r.online, fresh] {
                    AlertImageList reg;
                    qsizetype next = 0;
                    RegisterSiteStates(reg, fresh->statusOfType, items, online, next, [] { return false; });
                    return reg;
                });
                r.fresh = std::move(fresh);
            } catch (const std::system_error &) {
            }
        }
        return r;
    };

    // The register, the selected page, then the fleet, each worked off in slices of about
    // kSliceMs when a slice is given (later replies wait meanwhile); false when it stopped. A
    // register made on another thread is taken over after the fleet instead (phase 3), or, when
    // the register changed meanwhile, the register's part is done then as usual (phase 4).
    struct Run {
        QList<Item> items; // never changed: a register build may share it
        QString text;
        qsizetype online = 0;
        std::optional<Fresh> fresh;
        std::future<AlertImageList> register_;
        int phase = 0;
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
        const auto sliceUsed = [&] { return sliceMs >= 0 && slice.elapsed() >= sliceMs; };
        const QList<Item> &items = run.items;
        const auto registerPart = [this, &run](qsizetype &next, auto stop) {
            return RegisterSiteStates(lstAlertImage, m_catalog.lstTypeParameterString, run.items, run.online,
                                      next, stop);
        };
        // The register made on another thread, when nothing touched the register (nor the
        // catalog's table) meanwhile; else its part is done here as usual.
        const auto takeFreshRegister = [this, &run] {
            AlertImageList fresh = run.register_.get();
            if (lstAlertImage.generation() == run.fresh->generation && lstAlertImage.count() == 0 &&
                m_catalog.lstTypeParameterString == run.fresh->statusOfType) {
                lstAlertImage.takeOver(std::move(fresh));
                return true;
            }
            return false;
        };
        if (run.phase == 0) {
            // The alarm register first, unless it is being made on another thread.
            if (!run.register_.valid() && registerPart(run.next, sliceUsed))
                return true;
            run.phase = 1;
        }
        if (run.phase == 1) {
            // Then the selected booster's page, while its node still shows the state before this
            // reply.
            const QModelIndex selected = TreeView->currentNode();
            if (IsBoosterNode(selected) && !m_session.OperateEquipmentCode.isEmpty()) {
                const QString code = NodeCode(selected);
                const size_t hash = AlertImageList::hashOf(code);
                for (const Item &i : std::as_const(items)) {
                    if (i.hash != hash || i.code != code)
                        continue;
                    SelectedSiteItem s;
                    s.Node = selected;
                    s.Code = code;
                    s.Type = *i.type;
                    s.Online = i.online;
                    s.NodeType = selected.data(FleetModel::TypeRole).toString();
                    // The alarm icon stays for as long as the register holds the alarm, so it tells
                    // the page nothing new: only a booster coming on line (or changing type) calls
                    // for a refresh, not every site state of a booster in alarm.
                    const int image = NodeImage(selected);
                    s.NodeImage = image == imgAlarm ? int(imgOnline) : image;
                    try {
                        emit m_pageWindow->selectedSiteState(s);
                    } catch (const EConvertError &e) {
                        qCWarning(lcMainWindow).noquote()
                            << "site state of" << i.code << "stopped:" << e.text();
                        // The register's part stands, as when it came first.
                        if (run.register_.valid() && !takeFreshRegister()) {
                            qsizetype next = 0;
                            registerPart(next, [] { return false; });
                        }
                        return false;
                    }
                    break;
                }
            }
            run.phase = 2;
            run.next = items.size() - 1;
            if (sliceMs >= 0)
                m_fleet->holdSiteStateChanges();
        }
        // Last, the fleet, which gives every node its type and icon. Walking the items from the
        // last one leaves every booster with the state of the first item of its code.
        const auto tellFleet = [this, &run] {
            m_fleet->applySiteStates(run.fleet);
            run.fleet.clear();
        };
        // The fleet's work is most of a reply's: it hears the items in chunks, the slice's time
        // looked at after each.
        while (run.phase == 2 && run.next >= 0) {
            const Item &i = items.at(run.next--);
            // Raw data of the reply, which the run keeps past the chunk's call.
            run.fleet.append({QString::fromRawData(i.code.data(), i.code.size()), *i.type, i.online, i.hash});
            if (run.fleet.size() >= kFleetChunk) {
                tellFleet();
                if (sliceMs >= 0 && slice.elapsed() >= sliceMs)
                    return true;
            }
        }
        if (run.phase == 2) {
            tellFleet();
            if (sliceMs >= 0)
                m_fleet->releaseSiteStateChanges();
            run.phase = run.register_.valid() ? 3 : 5;
        }
        if (run.phase == 3) {
            // Waits a slice at most at a time for the build; the event loop turns meanwhile.
            if (sliceMs >= 0 && run.register_.wait_for(std::chrono::milliseconds(std::max<qint64>(
                                    0, sliceMs - slice.elapsed()))) != std::future_status::ready)
                return true;
            run.next = 0;
            run.phase = takeFreshRegister() ? 5 : 4;
        }
        if (run.phase == 4) {
            if (registerPart(run.next, sliceUsed))
                return true;
            run.phase = 5;
        }
        // Alarms the fleet holds from an earlier session go into entries made afresh; only once
        // the fleet has heard the reply, so a booster it lists as off line keeps none.
        seedRegisterFromFleet();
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
            m_session.MaxPackageLen = *r.maxPackageLen;
        if (!r.typesOk)
            return false;
        auto run = std::make_shared<Run>();
        run->items = std::move(r.items);
        run->online = r.online;
        run->text = std::move(r.text);
        run->fresh = std::move(r.fresh);
        run->register_ = std::move(r.register_);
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
            const bool inRegister = run->phase == 0 || run->phase == 3 || run->phase == 4;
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
        apply(read(body, std::nullopt), false);
        return;
    }
    // A reply for a large fleet is read on another thread and applied in slices; later replies
    // wait for it.
    std::optional<Fresh> fresh;
    if (lstAlertImage.count() == 0)
        fresh = Fresh{m_catalog.lstTypeParameterString, lstAlertImage.generation()};
    m_link->holdReplies();
    RunOffThread(
        this, [read, body, fresh] { return read(body, fresh); },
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
            lstAlertImage.applySiteState(code, AlertImageList::hashOf(code), false, nullptr);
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
    // The register's digits first; the alarm list and the fleet (with it the tree's icon) then
    // hear the answer.
    applyAlarmSummary(equipmentCode, summary);
    if (m_alarms)
        m_alarms->answered(equipmentCode);
}

void TfrmMain::applyAlarmSummary(const QString &equipmentCode, const QString &summary)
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
}

void TfrmMain::timRepeatQueryTimer()
{
    if (miOpenQuery->isChecked() && pageAreaShowing())
        emit m_pageWindow->refreshShowingPageRequested();
}

void TfrmMain::timAlarmFlashTimer()
{
    bool ok = false;
    const int type = m_session.OperateEquipmentType.toInt(&ok, 16);
    if (!ok || !pageAreaShowing() || type < 1 || type > m_typeFormCount)
        return;
    m_flashPhase = !m_flashPhase;
    emit m_pageWindow->alarmFlash(m_flashPhase);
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
