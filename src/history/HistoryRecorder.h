#pragma once
// Takes every answer the client decodes and records the report's values and the booster's
// alarm state. Answers are collected and handed to a writer thread of their own in batches, one
// transaction per batch: a transaction per answer cost four times as much as its rows. A batch
// goes when its first answer is kFlushMs old or when it holds kBatchAnswers, so a crash loses at
// most the last kFlushMs; quitting and destruction write everything.

#include "HistoryStore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <atomic>

class Catalog;
class DeviceDispatch;
class HistoryWriter;
class QThread;

class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFlushMs = 250;
    static constexpr int kBatchAnswers = 500;

    explicit HistoryRecorder(const Catalog &catalog, QObject *parent = nullptr);
    ~HistoryRecorder() override;

    // Opens the file on the writer thread, which then prunes it before any write; false when it
    // cannot be opened (logged; nothing is recorded then). Answers still collected go to the
    // file that was open before.
    bool open(const QString &path);
    QString path() const { return m_path; }
    void attach(DeviceDispatch &dispatch);

    // The alarm parameters (type "Normal/Alert") of the catalog, and which of them report an
    // oscillation; read again after every catalog load.
    void loadAlarmCodes();

    // What an answer's object list leaves in the history (booster empty: nothing to keep); also
    // keeps the booster's alarm levels. Values are read from the raw objects, so the answer of
    // a booster of another type than the selected one is recorded as well.
    HistoryAnswer extract(const QString &equipmentCode, QStringView objects, qint64 time);
    // Extracts the answer and adds it to the batch being collected.
    void record(const QString &equipmentCode, const QString &objects);
    // Writes the collected batch and waits until every answer recorded so far is in the file;
    // anything that reads the history calls it first. Returns at once when nothing is pending.
    void flush();
    // Answers collected and not yet handed to the writer.
    int pending() const { return int(m_batch.size()); }

signals:
    void writeFailed(const QString &message);

private:
    struct AlarmCode {
        bool oscillation = false;
    };
    const Catalog &m_catalog;
    QHash<quint16, AlarmCode> m_alarmCodes;
    // Per booster: its alarm parameters currently in alarm (1) or not (0).
    QHash<QString, QHash<quint16, int>> m_levels;
    // Hands the collected batch to the writer without waiting.
    void handOver();

    QList<HistoryAnswer> m_batch;
    QTimer m_flushTimer;
    // Batches handed over and not yet written.
    std::atomic<int> m_inFlight{0};
    QString m_path;
    QThread *m_thread = nullptr;
    HistoryWriter *m_writer = nullptr;
};
