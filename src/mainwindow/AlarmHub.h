#pragma once
// The main window's alarm side for the run: the alarm list and its window, the status-bar
// counters, the tray icon with its rate limiter and the events' store.

#include "AlarmBook.h"
#include "AlarmsWindow.h"
#include "Catalog.h"
#include "FrameModel.h"
#include "HistoryStore.h"
#include "NotifyLimiter.h"
#include "PublicU.h"
#include "ServerMessages.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcMainAlarms)

// Everything of the alarm side for the run, owned by the main window as its child.
class AlarmHub : public QObject
{
    TfrmMain &m_main;
    const Catalog &m_catalog;
    QElapsedTimer m_clock;

public:
    AlarmHub(TfrmMain &main, const Catalog &catalog)
        : QObject(&main), m_main(main), m_catalog(catalog), window(book, &main)
    {
        // The parameter's name for the type, as the page's lamp is labelled.
        book.alarmName = [this](const QString &code, const QString &type) {
            // Without its type a name could be another type's: the code is shown until it is known.
            if (type.isEmpty() || type == QLatin1String("00"))
                return QString();
            const auto it = m_catalog.lstParamProperty.constFind(code);
            return it == m_catalog.lstParamProperty.constEnd() ? QString()
                                                               : ParamNameForType(it->ParamName, type);
        };
        book.eventSink = [this](const AlarmEvent &e) {
            writeEvent(e);
            if (e.kind == AlarmEvent::Acknowledged)
                m_main.fleet().acknowledge(e.booster, e.operatorName, book.clock(), e.note);
            persist(e.booster);
        };
        window.operatorName = [this] {
            const SessionState &s = m_main.session();
            if (!s.RemoteMode)
                return QStringLiteral("local");
            return s.LoginName();
        };
        m_clock.start();
        notifyTimer.setSingleShot(true);
        connect(&notifyTimer, &QTimer::timeout, this, [this] { showDue(); });
    }

    // The history file the recorder writes, for the events beside the samples.
    void openStore(const QString &path)
    {
        if (store.isOpen() && store.path() == path)
            return;
        try {
            store.open(path);
        } catch (const ESqliteError &e) {
            qCWarning(lcMainAlarms).noquote() << "alarm events not kept:" << e.text();
        }
    }

    // The history file named by the settings, else the per-user one.
    QString storePath() const
    {
        const IMainHost *host = m_main.host();
        const QString path = host ? host->readSetting(QStringLiteral("HistoryFile"), QString()) : QString();
        return path.trimmed().isEmpty() ? HistoryStore::defaultPath() : path;
    }

    // A session starts (login, Change User, automatic re-login). Another server or account
    // brings its own book from the history file; the same one keeps the list with its
    // acknowledgements. Either way the alarms are unconfirmed until the boosters answer again.
    void sessionStarted(const QString &server, const QString &account)
    {
        if (!m_bookScope || m_bookScope->first != server || m_bookScope->second != account) {
            book.clear();
            m_bookScope = std::make_pair(server, account);
            openStore(storePath());
            restoreBook();
        }
        book.markUnconfirmed();
        m_main.fleet().markUnconfirmed();
        updateCounters();
    }

    void restoreBook()
    {
        if (!store.isOpen() || !m_bookScope)
            return;
        QList<StandingAlarm> standing;
        try {
            standing = store.standing(m_bookScope->first, m_bookScope->second);
        } catch (const ESqliteError &e) {
            qCWarning(lcMainAlarms).noquote() << "alarm book not read:" << e.text();
            return;
        }
        const auto time = [](qint64 t) { return t ? QDateTime::fromSecsSinceEpoch(t) : QDateTime(); };
        for (const StandingAlarm &a : standing) {
            FleetBooster b;
            b.code = a.booster;
            b.alarms = a.alarms;
            b.ackBy = a.ackBy;
            b.ackAt = time(a.ackAt);
            b.ackNote = a.ackNote;
            m_main.fleet().restoreStanding(b);
            AlarmBooster who = boosterOf(a.booster, knownType(a.booster));
            AlarmRow row;
            row.code = a.booster;
            row.name = a.name.isEmpty() ? who.name : a.name;
            row.account = m_bookScope->second.isEmpty() ? who.account : m_bookScope->second;
            row.type = who.typeName;
            row.alarms = a.alarms;
            row.firstSeen = time(a.firstSeen);
            row.lastSeen = time(a.lastSeen);
            row.ackBy = a.ackBy;
            row.ackAt = time(a.ackAt);
            row.ackNote = a.ackNote;
            book.restore(row, who.type);
        }
    }

    // The book's entry of the booster as it stands now, kept in the history file.
    void persist(const QString &code)
    {
        if (!store.isOpen() || !m_bookScope)
            return;
        try {
            if (const AlarmRow *r = book.find(code)) {
                const auto secs = [](const QDateTime &t) { return t.isValid() ? t.toSecsSinceEpoch() : 0; };
                store.putStanding(m_bookScope->first, m_bookScope->second,
                                  {r->code, r->name, r->alarms, secs(r->firstSeen), secs(r->lastSeen), r->ackBy,
                                   secs(r->ackAt), r->ackNote});
            } else {
                store.dropStanding(m_bookScope->first, m_bookScope->second, code);
            }
        } catch (const ESqliteError &e) {
            qCWarning(lcMainAlarms).noquote() << "alarm book not kept:" << e.text();
        }
    }

    void writeEvent(const AlarmEvent &e)
    {
        if (!store.isOpen())
            return;
        try {
            store.writeEvent(e);
        } catch (const ESqliteError &err) {
            qCWarning(lcMainAlarms).noquote() << "alarm event not kept:" << err.text();
        }
    }

    AlarmBooster boosterOf(const QString &code, const QString &type) const
    {
        AlarmBooster b;
        b.type = type;
        const FleetModel &fleet = m_main.fleet();
        if (const QModelIndex node = fleet.indexOfCode(code); node.isValid()) {
            b.name = NodeText(node);
            if (b.type.isEmpty())
                b.type = node.data(FleetModel::TypeRole).toString();
            const QModelIndex top = TopLevelAncestor(node);
            b.account = m_main.session().SuperUser && top != node && NodeImage(top) != imgFolder
                            ? NodeText(top)
                            : m_main.session().OperateUserName;
        } else {
            b.name = code;
            b.account = m_main.session().OperateUserName;
        }
        bool ok = false;
        const int t = b.type.toInt(&ok, 16);
        b.typeName = ok ? m_catalog.EquipmentTypeToName(t) : QString();
        // "00" is no type: the list shows none until a site state tells it.
        if (b.typeName.isEmpty() && !(ok && t == 0))
            b.typeName = b.type;
        return b;
    }

    // The register's alarm digits of one booster, as they stand now.
    void observe(const QString &code, const QString &type = {})
    {
        const QStringList alarms = AlarmBook::codesInAlarm(m_main.alertImages().status(code));
        if (alarms.isEmpty() && !book.find(code))
            return;
        book.observe(code, alarms, boosterOf(code, type));
        persist(code);
    }

    // An answer of the booster: its alarms as the register holds them after it. Without a
    // register entry (not on line yet since the tree was built) the answer tells nothing new.
    void answered(const QString &code)
    {
        if (!m_main.alertImages().contains(code)) {
            m_main.fleet().noteAnswer(code, book.clock());
            return;
        }
        observe(code);
        const QStringList alarms = AlarmBook::codesInAlarm(m_main.alertImages().status(code));
        m_main.fleet().noteAnswer(code, book.clock(), &alarms);
    }

    // After a site-state reply has been applied to the tree.
    void siteStates()
    {
        // Site states carry no alarm levels: an off-line booster's alarm ends with its register
        // entry; an on-line one keeps what its answers last said (a register entry made afresh
        // after a tree reload says nothing yet). Only boosters in alarm can change, so the
        // reply (100,000 items on a large server) is not read a second time.
        const FleetModel &fleet = m_main.fleet();
        for (const QString &code : book.codes()) {
            const FleetBooster *b = fleet.booster(code);
            if (!b)
                continue;
            if (!b->online && fleet.indexOfCode(code).isValid()) {
                observe(code);
                continue;
            }
            // A row kept from before the restart names its type and alarms once, when the type
            // is known; its confirmation does the rest.
            const AlarmRow *row = book.find(code);
            if (row && !row->confirmed && row->type.isEmpty() && b->type != QLatin1String("00"))
                book.describe(code, boosterOf(code, b->type));
        }
    }

    // The booster's type as the site states gave it; empty while unknown.
    QString knownType(const QString &code) const
    {
        const FleetBooster *b = m_main.fleet().booster(code);
        return b && b->type != QLatin1String("00") ? b->type : QString();
    }

    void updateCounters()
    {
        if (!m_main.session().RemoteMode) {
            // Local mode: the one booster on the serial port, never the remote session's tree.
            setCounters(m_main.session().OperateEquipmentCode.isEmpty() ? 0 : 1, 0);
            return;
        }
        // The fleet counts a booster filed twice once.
        const FleetModel::Counts c = m_main.fleet().counts();
        setCounters(c.online, c.offline);
    }

    void setCounters(int online, int offline)
    {
        counts = {online, offline, book.inAlarmCount(), book.unacknowledgedCount()};
        btnOnline->setText(QStringLiteral("On line: %1").arg(online));
        btnOffline->setText(QStringLiteral("Off line: %1").arg(offline));
        btnInAlarm->setText(QStringLiteral("In alarm: %1").arg(counts[2]));
        btnUnacknowledged->setText(QStringLiteral("Not acknowledged: %1").arg(counts[3]));
        btnUnacknowledged->setStyleSheet(
            counts[3] ? QStringLiteral("QToolButton { color: red; font-weight: bold; }") : QString());
        if (tray)
            tray->setToolTip(QStringLiteral("On line: %1\nOff line: %2\nIn alarm: %3\nNot acknowledged: %4")
                                 .arg(online)
                                 .arg(offline)
                                 .arg(counts[2])
                                 .arg(counts[3]));
    }

    bool setting(const char *key, bool def) const
    {
        const IMainHost *host = m_main.host();
        const QString v = host ? host->readSetting(QString::fromLatin1(key),
                                                   def ? QStringLiteral("1") : QStringLiteral("0"))
                               : QString();
        if (v.isEmpty())
            return def;
        return v != QLatin1String("0") && v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }

    void raised(const QString &name)
    {
        if (!setting("AlarmNotify", true))
            return;
        if (std::optional<QString> text = limiter.offer(name, m_clock.elapsed()))
            show(*text);
        schedule();
    }

    void showDue()
    {
        if (std::optional<QString> text = limiter.poll(m_clock.elapsed()))
            show(*text);
        schedule();
    }

    void schedule()
    {
        if (const std::optional<qint64> due = limiter.dueAt())
            notifyTimer.start(int(std::max<qint64>(0, *due - m_clock.elapsed())));
    }

    void show(const QString &text)
    {
        notifications << text;
        if (tray && tray->isVisible())
            tray->showMessage(QStringLiteral("Alarms"), text, QSystemTrayIcon::Warning);
        if (setting("AlarmSound", false))
            QApplication::beep();
    }

    AlarmBook book;
    AlarmsWindow window;
    NotifyLimiter limiter;
    QTimer notifyTimer;
    HistoryStore store;
    QSystemTrayIcon *tray = nullptr;
    QToolButton *btnAlarms = nullptr;
    QToolButton *btnOnline = nullptr;
    QToolButton *btnOffline = nullptr;
    QToolButton *btnInAlarm = nullptr;
    QToolButton *btnUnacknowledged = nullptr;
    std::array<int, 4> counts{}; // on line, off line, in alarm, not acknowledged
    // The server and account the book belongs to; none before the first session.
    std::optional<std::pair<QString, QString>> m_bookScope;
    QStringList notifications;   // every notification shown, in order
};
