// The main window's part of the history: the recorder of every decoded answer, the sampler of
// the on-line boosters, and the monthly report opened from the tree's menu.

#include "TfrmMain.h"

#include "DeviceDispatch.h"
#include "HistoryRecorder.h"
#include "HistorySampler.h"
#include "HistoryStore.h"
#include "PublicU.h"
#include "SettingsInteger.h"
#include "TfrmReport.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenu>

Q_LOGGING_CATEGORY(lcMainHistory, "talvex.mainwindow.history")

// Everything the history needs for the run, owned by the main window as its child.
class HistoryHub : public QObject, public ISampleTargets
{
public:
    HistoryHub(TfrmMain &main, const Catalog &catalog)
        : QObject(&main), m_main(main), recorder(catalog), sampler(catalog, main.deviceDispatch(), *this)
    {
        recorder.attach(main.deviceDispatch());
    }

    // The file named by "HistoryFile", else History.db in the per-user data folder; opened once.
    void openFile(const QString &path)
    {
        if (recorder.path() == path)
            return;
        if (!recorder.open(path))
            return;
        try {
            reader.open(path);
        } catch (const ESqliteError &e) {
            qCWarning(lcMainHistory).noquote() << "history not readable:" << e.text();
        }
    }

    bool hasSamples(const QString &code)
    {
        if (!reader.isOpen() || code.isEmpty())
            return false;
        recorder.flush();
        try {
            return reader.hasSamples(code);
        } catch (const ESqliteError &e) {
            qCWarning(lcMainHistory).noquote() << "history not readable:" << e.text();
            return false;
        }
    }

    // The fleet's on-line boosters in tree order.
    QList<SampleTarget> onlineBoosters() const override
    {
        QList<SampleTarget> out;
        const FleetModel &fleet = m_main.fleet();
        QList<QModelIndex> stack;
        for (int i = fleet.rowCount() - 1; i >= 0; --i)
            stack.append(fleet.index(i, 0));
        while (!stack.isEmpty()) {
            const QModelIndex node = stack.takeLast();
            for (int i = fleet.rowCount(node) - 1; i >= 0; --i)
                stack.append(fleet.index(i, 0, node));
            if (fleet.kind(node) != FleetModel::Kind::Booster || !node.data(FleetModel::OnlineRole).toBool())
                continue;
            const QString code = node.data(FleetModel::CodeRole).toString();
            if (!code.isEmpty())
                out.append({code, node.data().toString(), node.data(FleetModel::TypeRole).toString()});
        }
        return out;
    }

private:
    TfrmMain &m_main;

public:
    HistoryRecorder recorder;
    HistorySampler sampler;
    HistoryStore reader; // the report's own connection beside the writer's
};

void TfrmMain::setupHistory()
{
    frmReport = new TfrmReport(m_session, this);
    frmReport->setModal(true);
    connect(miReport, &QAction::triggered, this, &TfrmMain::miReportClick);
    // Queued: runs once the login window has closed and the mode is arranged.
    connect(this, &TfrmMain::showLoginRequested, this, &TfrmMain::historySessionStarted,
            Qt::QueuedConnection);
}

bool TfrmMain::reportOffered() const
{
    // A booster with recorded values offers its report outside diagnostic mode too.
    const QModelIndex node = TreeView->currentNode();
    return m_history && m_session.RemoteMode && IsBoosterNode(node) && m_history->hasSamples(NodeCode(node));
}

void TfrmMain::historySessionStarted()
{
    auto setting = [this](const char *key, int def) {
        const QString text = m_host ? m_host->readSetting(QString::fromLatin1(key), QString::number(def))
                                    : QString::number(def);
        return parseSettingsInteger(text).value_or(def);
    };
    if (!m_history)
        m_history = new HistoryHub(*this, m_catalog);
    QString path = m_host ? m_host->readSetting(QStringLiteral("HistoryFile"), QString()) : QString();
    if (path.trimmed().isEmpty())
        path = HistoryStore::defaultPath();
    m_history->openFile(path);
    // The catalog was loaded again by the login.
    m_history->recorder.loadAlarmCodes();
    m_history->sampler.configure(setting("HistorySampleMinutes", HistorySampler::kDefaultMinutes),
                                 setting("HistorySampleRate", HistorySampler::kDefaultRate));
    m_history->sampler.sessionStarted(m_session.RemoteMode, m_session.SuperUser,
                                      setting("HistorySampleAllAccounts", 0) != 0);
}

void TfrmMain::miReportClick()
{
    if (m_history) {
        frmReport->setHistory(&m_history->reader);
        HistoryRecorder *recorder = &m_history->recorder;
        frmReport->beforeRead = [recorder] { recorder->flush(); };
    }
    frmReport->setBooster(m_session.OperateEquipmentCode);
    frmReport->exec();
}
