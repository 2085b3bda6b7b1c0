// The metrics text: escaping, read back sample by sample, the fleet's series with their labels,
// and the checker of the monitoring server accepting it.
#include "AgentFleet.h"
#include "AgentMetrics.h"
#include "Exposition.h"
#include "ExpositionParse.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using namespace ServerMessages;

class TestExposition : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase() { m_catalog = ShippedCatalog(); }

    void escapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("help");
        QTest::newRow("plain") << "North mast"
                               << "North mast"
                               << "North mast";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "say \\\"hi\\\""
                                      << "say \"hi\"";
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\\\b"
                                   << "a\\\\b";
        QTest::newRow("line feed") << "one\ntwo"
                                   << "one\\ntwo"
                                   << "one\\ntwo";
        QTest::newRow("backslash before n") << "\\n"
                                            << "\\\\n"
                                            << "\\\\n";
        QTest::newRow("non-ASCII") << "Mâst 北"
                                   << "Mâst 北"
                                   << "Mâst 北";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void escapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, help);
        QCOMPARE(Exposition::escapeLabelValue(value), label);
        QCOMPARE(Exposition::escapeHelp(value), help);
    }

    void values_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative integer") << -45.0 << "-45";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("seconds with milliseconds") << 1798848000.25 << "1798848000.25";
        QTest::newRow("infinity") << qInf() << "+Inf";
        QTest::newRow("minus infinity") << -qInf() << "-Inf";
        QTest::newRow("not a number") << qQNaN() << "NaN";
    }
    void values()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Exposition::formatValue(value), text);
    }

    // Hostile label values come back unchanged through the writer and a strict reader.
    void readsBack()
    {
        const QStringList nasty{"plain", "quote \" inside", "back\\slash", "new\nline", "\\\"\n", "} , = {"};
        ExpositionWriter w;
        w.family("talvex_test_value", "A value\nover two lines \\ with a backslash.",
                 ExpositionWriter::Type::Gauge);
        for (int i = 0; i < nasty.size(); ++i)
            w.sample({{"name", nasty[i]}, {"n", QString::number(i)}}, i * 1.5);
        w.family("talvex_test_total", "A counter.", ExpositionWriter::Type::Counter);
        w.sample(7);
        const ParsedExposition p = parseExposition(w.text());
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.families.size(), 2);
        QCOMPARE(p.families[0].type, QString("gauge"));
        QCOMPARE(p.families[1].type, QString("counter"));
        QCOMPARE(p.families[0].help, QString("A value\\nover two lines \\\\ with a backslash."));
        QCOMPARE(p.families[0].samples.size(), nasty.size());
        for (int i = 0; i < nasty.size(); ++i) {
            QCOMPARE(p.families[0].samples[i].labels.value("name"), nasty[i]);
            QCOMPARE(p.families[0].samples[i].value, i * 1.5);
        }
        QCOMPARE(p.value("talvex_test_total"), std::optional<double>(7));
        const auto complaint = promtoolComplaint(w.text());
        if (complaint)
            QVERIFY2(complaint->isEmpty(), qPrintable(*complaint));
    }

    // The fleet's series: the four labels, the counts by state, alarms and values of answers.
    void fleetSeries()
    {
        AgentFleet fleet(m_catalog);
        fleet.setScope("sim:5212", "demo");
        QList<EquipmentRow> rows{
            {"demo", "", "A1", "Alpha \"roof\"", "Main street", "", "01"},
            {"demo", "North", "", "", "", "", ""},
            {"demo", "North", "B2", "Beta\\2", "", "", "03"},
            {"demo", "Gone", "C3", "Filed without its folder", "", "", "01"},
        };
        fleet.loadAccount(rows);
        QCOMPARE(fleet.count(), 2);
        fleet.applySiteStates({{"A1", "81", true}, {"B2", "03", false}});
        // 0541 uplink output power 10 dBm, 0542 signal strength -100, 0354 "Uplink Over Power" in alarm.
        fleet.noteAnswer("A1", "0441050A0442059C04540301",
                         QDateTime::fromSecsSinceEpoch(1798848000, Qt::UTC));

        const QByteArray text = agentMetrics(fleet, AgentCounters{true, true, 2});
        const ParsedExposition p = parseExposition(text);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        const QString alpha = "Alpha \"roof\"";
        QCOMPARE(p.value("talvex_server_connected"), std::optional<double>(1));
        QCOMPARE(p.value("talvex_login_failures_total"), std::optional<double>(2));
        QCOMPARE(
            p.value("talvex_booster_online",
                    {{"code", "A1"}, {"name", alpha}, {"account", "demo"}, {"type", fleet.typeName("01")}}),
            std::optional<double>(1));
        QCOMPARE(p.value("talvex_booster_online", {{"code", "B2"}, {"name", "Beta\\2"}}),
                 std::optional<double>(0));
        QVERIFY(p.find("talvex_booster_online", {{"code", "C3"}}).isEmpty());
        QCOMPARE(p.value("talvex_booster_alarm", {{"code", "A1"}}), std::optional<double>(1));
        QCOMPARE(p.value("talvex_booster_alarm", {{"code", "B2"}}), std::optional<double>(0));
        QCOMPARE(p.find("talvex_booster_alarm_active", {{"code", "A1"}}).size(), 1);
        QCOMPARE(p.find("talvex_booster_alarm_active").first().labels.value("parameter"),
                 fleet.parameterName("0354", "01"));
        QCOMPARE(p.value("talvex_booster_value",
                         {{"code", "A1"}, {"parameter", fleet.parameterName("0541", "01")}, {"unit", "dBm"}}),
                 std::optional<double>(10));
        QCOMPARE(p.value("talvex_booster_value",
                         {{"code", "A1"}, {"parameter", fleet.parameterName("0542", "01")}}),
                 std::optional<double>(-100));
        QCOMPARE(p.find("talvex_booster_value").size(), 2); // the alarm parameter is no measured value
        QCOMPARE(p.value("talvex_booster_last_answer_timestamp_seconds", {{"code", "A1"}}),
                 std::optional<double>(1798848000));
        QVERIFY(p.find("talvex_booster_last_answer_timestamp_seconds", {{"code", "B2"}}).isEmpty());
        QCOMPARE(p.value("talvex_boosters", {{"state", "online"}}), std::optional<double>(1));
        QCOMPARE(p.value("talvex_boosters", {{"state", "offline"}}), std::optional<double>(1));
        QCOMPARE(p.value("talvex_boosters", {{"state", "alarm"}}), std::optional<double>(1));
        for (const ParsedFamily &f : p.families) {
            QVERIFY2(!f.help.isEmpty(), qPrintable(f.name));
            QVERIFY2(f.type != "counter" || f.name.endsWith("_total"), qPrintable(f.name));
        }
        const auto complaint = promtoolComplaint(text);
        if (!complaint)
            qInfo("promtool is not installed: the monitoring server's checker was not run");
        else
            QVERIFY2(complaint->isEmpty(), qPrintable(*complaint));
    }

    // Off line ends what was known of the alarms; the next answer tells them again.
    void alarmsFollowAnswers()
    {
        AgentFleet fleet(m_catalog);
        fleet.setScope("s", "demo");
        fleet.loadAccount({{"demo", "", "A1", "Alpha", "", "", "01"}});
        fleet.applySiteStates({{"A1", "01", true}});
        QList<QStringList> raised, cleared;
        QList<bool> online;
        connect(&fleet, &AgentFleet::alarmsChanged, this,
                [&](const QString &, const QStringList &r, const QStringList &c) {
                    raised << r;
                    cleared << c;
                });
        connect(&fleet, &AgentFleet::onlineChanged, this, [&](const QString &, bool on) { online << on; });
        fleet.noteAnswer("A1", "04540301", QDateTime::currentDateTimeUtc());
        QCOMPARE(raised, (QList<QStringList>{{"0354"}}));
        fleet.noteAnswer("A1", "04540301", QDateTime::currentDateTimeUtc());
        QCOMPARE(raised.size(), 1); // no change, no signal
        fleet.noteAnswer("A1", "04540300", QDateTime::currentDateTimeUtc());
        QCOMPARE(cleared.last(), QStringList{"0354"});
        QVERIFY(fleet.booster("A1")->alarms.isEmpty());
        fleet.noteAnswer("A1", "04540301", QDateTime::currentDateTimeUtc());
        fleet.applySiteStates({{"A1", "01", false}});
        QCOMPARE(online, QList<bool>{false});
        QVERIFY(fleet.booster("A1")->alarms.isEmpty());
        // A reload of the same scope keeps the state; another account starts empty.
        fleet.applySiteStates({{"A1", "01", true}});
        fleet.loadAccount({{"demo", "", "A1", "Alpha renamed", "", "", "01"}});
        QVERIFY(fleet.booster("A1")->online);
        QCOMPARE(fleet.booster("A1")->name, QString("Alpha renamed"));
        fleet.setScope("s", "field");
        QCOMPARE(fleet.count(), 0);
    }
};

TALVEX_TEST_CLASS(TestExposition)
#include "tst_Exposition.moc"
