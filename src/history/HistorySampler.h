#pragma once
// Once per interval asks every on-line booster of the logged-in account for the report's codes,
// behind the operator's own queries and at most a set number of boosters per minute.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class Catalog;
class DeviceDispatch;

struct SampleTarget {
    QString code;
    QString name;
    QString type; // two hex digits; its alarm parameters are asked as well
};

// Who is on line now (the equipment tree answers).
class ISampleTargets
{
public:
    virtual ~ISampleTargets() = default;
    virtual QList<SampleTarget> onlineBoosters() const = 0;
};

class HistorySampler : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMinutes = 60; // setting "HistorySampleMinutes", 0 = off
    static constexpr int kDefaultRate = 60;    // setting "HistorySampleRate", boosters per minute

    HistorySampler(const Catalog &catalog, DeviceDispatch &dispatch, ISampleTargets &targets,
                   QObject *parent = nullptr);

    // Interval in minutes (0 stops sampling) and boosters per minute. Tests shorten the minute.
    void configure(int minutes, int ratePerMinute, int minuteMs = 60000);
    // Starts the interval timer when sampling may run for this session: remote mode, and the
    // all-accounts view only when allowSuperUser.
    void sessionStarted(bool remote, bool superUser, bool allowSuperUser);
    void sessionEnded();

    // The object list asking for every mapped code and the type's alarm parameters, so the
    // history also knows the booster's state.
    static QString sampleDictate(const Catalog &catalog, const QString &type = QString());
    // One round now: every on-line booster queued behind the operator.
    void sampleRound();

    QTimer timSample;

private:
    const Catalog &m_catalog;
    DeviceDispatch &m_dispatch;
    ISampleTargets &m_targets;
    int m_minutes = kDefaultMinutes;
    int m_rate = kDefaultRate;
    int m_minuteMs = 60000;
};
