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
    explicit HistoryHub(TfrmMain &main) : QObject(&main), m_main(main), sampler(main.deviceDispatch(), *this)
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

    QList<SampleTarget> onlineBoosters() const override
    {
        QList<SampleTarget> out;
        QList<QTreeWidgetItem *> stack;
        for (int i = 0; i < m_main.TreeView->topLevelItemCount(); ++i)
            stack.append(m_main.TreeView->topLevelItem(i));
        while (!stack.isEmpty()) {
            QTreeWidgetItem *node = stack.takeLast();
            for (int i = node->childCount() - 1; i >= 0; --i)
                stack.append(node->child(i));
            const int image = NodeImage(node);
            if (!IsBoosterNode(node) || (image != imgOnline && image != imgAlarm))
                continue;
            const QString data = NodeData(node);
            const QString code = data.section(QLatin1Char('@'), 0, 0);
            if (!code.isEmpty())
                out.prepend({code, node->text(0), data.section(QLatin1Char('@'), 1).left(2)});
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
    frmReport = new TfrmReport(this);
    frmReport->setModal(true);
    connect(miReport, &QAction::triggered, this, &TfrmMain::miReportClick);
    // Queued: runs once the login window has closed and the mode is arranged.
    connect(this, &TfrmMain::showLoginRequested, this, &TfrmMain::historySessionStarted,
            Qt::QueuedConnection);
}

bool TfrmMain::reportOffered() const
{
    // A booster with recorded values offers its report outside diagnostic mode too.
    QTreeWidgetItem *node = TreeView->currentItem();
    return m_history && RemoteMode && IsBoosterNode(node) &&
           m_history->hasSamples(NodeData(node).section(QLatin1Char('@'), 0, 0));
}

void TfrmMain::historySessionStarted()
{
    auto setting = [this](const char *key, int def) {
        const QString text = m_host ? m_host->readSetting(QString::fromLatin1(key), QString::number(def))
                                    : QString::number(def);
        return parseSettingsInteger(text).value_or(def);
    };
    if (!m_history)
        m_history = new HistoryHub(*this);
    QString path = m_host ? m_host->readSetting(QStringLiteral("HistoryFile"), QString()) : QString();
    if (path.trimmed().isEmpty())
        path = HistoryStore::defaultPath();
    m_history->openFile(path);
    // The catalog was loaded again by the login.
    m_history->recorder.loadAlarmCodes();
    m_history->sampler.configure(setting("HistorySampleMinutes", HistorySampler::kDefaultMinutes),
                                 setting("HistorySampleRate", HistorySampler::kDefaultRate));
    m_history->sampler.sessionStarted(RemoteMode, SuperUser, setting("HistorySampleAllAccounts", 0) != 0);
}

void TfrmMain::miReportClick()
{
    if (m_history) {
        frmReport->setHistory(&m_history->reader);
        HistoryRecorder *recorder = &m_history->recorder;
        frmReport->beforeRead = [recorder] { recorder->flush(); };
    }
    frmReport->setBooster(OperateEquipmentCode);
    frmReport->exec();
}
