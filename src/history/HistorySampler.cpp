/*
 * Turns an interval timer into rounds of background queries for the boosters on line. configure
 * sets the interval and the dispatcher's spacing, sessionStarted arms the timer, and each timeout
 * has sampleRound queue one object list per booster. Call configure before sessionStarted, because
 * configure does not start a stopped timer.
 */
#include "HistorySampler.h"

#include "Catalog.h"
#include "DeviceDispatch.h"
#include "ReportMapping.h"

HistorySampler::HistorySampler(const Catalog &catalog, DeviceDispatch &dispatch, ISampleTargets &targets,
                               QObject *parent)
    : QObject(parent), m_catalog(catalog), m_dispatch(dispatch), m_targets(targets)
{
    timSample.setObjectName(QStringLiteral("timSample"));
    connect(&timSample, &QTimer::timeout, this, &HistorySampler::sampleRound);
}

void HistorySampler::configure(int minutes, int ratePerMinute, int minuteMs)
{
    m_minutes = std::max(0, minutes);
    m_rate = std::max(1, ratePerMinute);
    m_minuteMs = std::max(1, minuteMs);
    // With 60 boosters in a minute of 60000 ms the spacing is 1000 ms. The lower bound keeps a
    // rate above m_minuteMs from dividing down to 0.
    m_dispatch.setBackgroundSpacing(std::max(1, m_minuteMs / m_rate));
    if (m_minutes == 0)
        timSample.stop();
    else
        timSample.setInterval(m_minutes * m_minuteMs);
}

void HistorySampler::sessionStarted(bool remote, bool superUser, bool allowSuperUser)
{
    // Drops what the previous session left queued, even when the new session is not sampled.
    sessionEnded();
    if (!remote || m_minutes == 0 || (superUser && !allowSuperUser))
        return;
    timSample.start();
}

void HistorySampler::sessionEnded()
{
    timSample.stop();
    m_dispatch.clearBackgroundQueue();
}

QString HistorySampler::sampleDictate(const Catalog &catalog, const QString &type)
{
    QList<quint16> codes = reportCodes();
    // "054A:0354:0358:;000": the type's alarm codes before the ";".
    const QString alarms = catalog.lstTypeParameterString.value(type).section(QLatin1Char(';'), 0, 0);
    for (const QString &cell : alarms.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const auto code = quint16(cell.toUInt(&ok, 16));
        // Cells that are not hex are skipped, and an alarm code the report also charts is asked
        // once.
        if (ok && !codes.contains(code))
            codes.append(code);
    }
    QString dictate;
    // Each code is written low byte first between "04" and "00": 0x0542 becomes "04420500".
    for (quint16 code : codes)
        dictate += QStringLiteral("04") +
                   QStringLiteral("%1%2")
                       .arg(code & 0xFF, 2, 16, QLatin1Char('0'))
                       .arg(code >> 8, 2, 16, QLatin1Char('0'))
                       .toUpper() +
                   QStringLiteral("00");
    return dictate;
}

void HistorySampler::sampleRound()
{
    // A round still queued from the last interval is not doubled.
    if (m_dispatch.backgroundPending() > 0)
        return;
    for (const SampleTarget &t : m_targets.onlineBoosters())
        m_dispatch.queueBehindOperator(t.code, t.name, sampleDictate(m_catalog, t.type));
}
