/*
 * Turns decoded equipment answers into history entries and stores them through a writer object on
 * a low-priority thread. Answers arrive in record, extract picks out report values and alarm
 * state, and the result waits in a batch until it is full or the flush timer fires. handOver then
 * queues the batch to the writer, whose event queue keeps opening, pruning and writing in the
 * order they were posted. The batch and the remembered alarm levels are unguarded and belong to
 * the recorder's thread; the store belongs to the writer's.
 */
#include "HistoryRecorder.h"

#include "Catalog.h"
#include "DeviceDispatch.h"
#include "HexDigit.h"
#include "ParamType.h"
#include "ReportMapping.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcHistory, "talvex.history")

// Lives on the writer thread and owns that thread's connection.
class HistoryWriter : public QObject
{
public:
    HistoryStore store;
    QString error;

    void openFile(const QString &path)
    {
        try {
            // Only this thread uses the connection.
            store.open(path, SqliteDb::Threads::OneThread);
        } catch (const ESqliteError &e) {
            error = e.text();
            // Leaves isOpen false after a failed open, which is how HistoryRecorder::open learns
            // of the failure and why later writes return early.
            store.close();
        }
    }
    void prune()
    {
        if (!store.isOpen())
            return;
        try {
            const int removed = store.prune();
            if (removed > 0)
                qCInfo(lcHistory) << "pruned" << removed << "answers and alarm events older than"
                                  << HistoryStore::kRetentionMonths << "months";
        } catch (const ESqliteError &e) {
            qCWarning(lcHistory).noquote() << "history not pruned:" << e.text();
        }
    }
    void write(const QList<HistoryAnswer> &answers, HistoryRecorder *recorder)
    {
        if (!store.isOpen())
            return;
        try {
            store.writeAll(answers);
        } catch (const ESqliteError &e) {
            qCWarning(lcHistory).noquote() << "history write failed:" << e.text();
            // Emitted on the writer thread, so a receiver living in another thread gets it queued
            // under an automatic connection.
            emit recorder->writeFailed(e.text());
        }
    }
};

HistoryRecorder::HistoryRecorder(const Catalog &catalog, QObject *parent)
    : QObject(parent), m_catalog(catalog)
{
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("history-writer"));
    // Made without a parent because moveToThread refuses an object that has one; the finished
    // connection below deletes it instead.
    m_writer = new HistoryWriter;
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &HistoryRecorder::handOver);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &HistoryRecorder::flush);
    loadAlarmCodes();
}

HistoryRecorder::~HistoryRecorder()
{
    // Events still queued for the writer are dropped when its thread ends: write them first.
    flush();
    m_thread->quit();
    m_thread->wait();
}

bool HistoryRecorder::open(const QString &path)
{
    // Queued ahead of openFile, so answers gathered so far go to the store as it was before the
    // switch to the new path.
    handOver();
    m_path = path;
    HistoryWriter *w = m_writer;
    // Blocking makes it sound to read store and error from this thread right after: the writer has
    // finished openFile by then and has no later work queued yet.
    QMetaObject::invokeMethod(
        w, [w, path] { w->openFile(path); }, Qt::BlockingQueuedConnection);
    if (!w->store.isOpen()) {
        qCWarning(lcHistory).noquote() << "history file" << path << "not opened:" << w->error;
        return false;
    }
    // Pruning a large file takes a while: the writer does it before the first answer.
    ++m_inFlight;
    QMetaObject::invokeMethod(
        w,
        [w, this] {
            w->prune();
            --m_inFlight;
        },
        Qt::QueuedConnection);
    return true;
}

void HistoryRecorder::attach(DeviceDispatch &dispatch)
{
    connect(&dispatch, &DeviceDispatch::answerDecoded, this, &HistoryRecorder::record);
}

void HistoryRecorder::loadAlarmCodes()
{
    m_alarmCodes.clear();
    for (auto it = m_catalog.lstParamProperty.cbegin(); it != m_catalog.lstParamProperty.cend(); ++it) {
        bool ok = false;
        const auto code = quint16(it.key().toUInt(nullptr, 16));
        if (it->ParamType.toInt(&ok, 16) == int(ParamType::NormalAlert) && ok)
            m_alarmCodes.insert(code, {it->ParamName.contains(QLatin1String("Oscillation"))});
    }
}

namespace
{

int hexByte(QStringView s, qsizetype pos)
{
    const int hi = hexDigit(s[pos]);
    const int lo = hexDigit(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

// Walks the hex text object by object and stops at the first malformed header. For example,
// 053402FEFF is 5 bytes long with code 0x234 and value FEFF; for a report code this gives the
// sample -2. The booster field stays empty when nothing worth storing was found, which record
// tests.
HistoryAnswer HistoryRecorder::extract(const QString &equipmentCode, QStringView objects, qint64 time)
{
    HistoryAnswer answer;
    answer.time = time;
    bool sawAlarm = false;
    // Levels persist between answers, so an answer naming only some alarm parameters, or none,
    // still gets its state from the last known level of the others.
    QHash<quint16, int> &levels = m_levels[equipmentCode];
    const qsizetype size = objects.size();
    qsizetype pos = 0;
    // Objects: length byte (whole object), code low byte first with the error digit in the top
    // nibble of its second byte, value.
    while (size - pos >= 6) {
        const int len = hexByte(objects, pos);
        // Three bytes are the header alone; refusing less also covers an unreadable length (-1)
        // and keeps pos moving forward.
        if (len < 3 || size - pos < qsizetype(len) * 2)
            break;
        const int low = hexByte(objects, pos + 2);
        const int high = hexByte(objects, pos + 4);
        if (low < 0 || high < 0)
            break;
        const bool error = (high >> 4) != 0;
        const auto code = quint16(((high & 0x0F) << 8) | low);
        const QStringView raw = objects.mid(pos + 6, qsizetype(len - 3) * 2);
        pos += qsizetype(len) * 2;
        if (error || raw.isEmpty())
            continue;
        if (isReportCode(code)) {
            // Little-endian, sign-extended from the value's own width.
            const int bytes = int(std::min<qsizetype>(raw.size() / 2, 8));
            quint64 v = 0;
            bool ok = true;
            for (int b = bytes - 1; b >= 0 && ok; --b) {
                const int byte = hexByte(raw, b * 2);
                ok = byte >= 0;
                v = (v << 8) | quint64(byte);
            }
            if (!ok)
                continue;
            const int shift = 64 - 8 * bytes;
            // Shifting the value up to bit 63 and back copies its sign bit: FEFF is 0xFFFE, shift
            // is 48, and the result is -2.
            answer.samples.append({code, qint64(v << shift) >> shift});
            continue;
        }
        if (m_alarmCodes.contains(code)) {
            levels.insert(code, hexByte(raw, 0) == 0 ? 0 : 1);
            sawAlarm = true;
        }
    }
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        if (it.value() != 1)
            continue;
        // Oscillation outranks a plain alert and ends the search; an alert does not, since the
        // hash has no fixed order and an oscillation may still follow.
        if (m_alarmCodes.value(it.key()).oscillation) {
            answer.state = AlarmState::Oscillation;
            break;
        }
        answer.state = AlarmState::Alert;
    }
    if (!answer.samples.isEmpty() || sawAlarm)
        answer.booster = equipmentCode;
    return answer;
}

void HistoryRecorder::record(const QString &equipmentCode, const QString &objects)
{
    HistoryAnswer answer = extract(equipmentCode, objects, QDateTime::currentSecsSinceEpoch());
    if (answer.booster.isEmpty())
        return;
    m_batch.append(std::move(answer));
    if (m_batch.size() >= kBatchAnswers)
        handOver();
    else if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void HistoryRecorder::handOver()
{
    m_flushTimer.stop();
    if (m_batch.isEmpty())
        return;
    HistoryWriter *w = m_writer;
    // Raised before posting, so flush never sees zero while work is still queued.
    ++m_inFlight;
    QMetaObject::invokeMethod(
        w,
        [w, batch = std::exchange(m_batch, {}), this] {
            w->write(batch, this);
            --m_inFlight;
        },
        Qt::QueuedConnection);
}

void HistoryRecorder::flush()
{
    handOver();
    if (m_inFlight.load() == 0)
        return;
    // An empty call queued behind all earlier work: when it returns, that work has run. Calling
    // flush from the writer thread would deadlock here.
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
}
