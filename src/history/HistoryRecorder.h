#pragma once
// Takes every answer the client decodes and records the report's values and the booster's
// alarm state. The SQLite writes run on a thread of their own, one transaction per answer, so
// the answer path only copies a few numbers.

#include "HistoryStore.h"

#include <QHash>
#include <QObject>
#include <QSet>

class DeviceDispatch;
class HistoryWriter;
class QThread;

class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    explicit HistoryRecorder(QObject *parent = nullptr);
    ~HistoryRecorder() override;

    // Opens the file on the writer thread, which then prunes it before any write; false when it
    // cannot be opened (logged; nothing is recorded then).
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
    // Extracts and hands the answer to the writer.
    void record(const QString &equipmentCode, const QString &objects);
    // Waits until every answer handed over so far is written.
    void flush();

signals:
    void writeFailed(const QString &message);

private:
    struct AlarmCode {
        bool oscillation = false;
    };
    QHash<quint16, AlarmCode> m_alarmCodes;
    // Per booster: its alarm parameters currently in alarm (1) or not (0).
    QHash<QString, QHash<quint16, int>> m_levels;
    QString m_path;
    QThread *m_thread = nullptr;
    HistoryWriter *m_writer = nullptr;
};
