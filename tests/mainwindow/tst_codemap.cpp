// The code table behind the alarm register, checked against a plain
// model through long runs of additions, look-ups and removals (slots growing, erased slots
// reused, erased entries squeezed out).
#include "AlertImageList.h"
#include "CodeMap.h"
#include "TestRegistry.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <vector>

// Runs CodeMap side by side with a QHash that holds the same codes, and AlertImageList through a
// fixed script of additions and removals. Each random step does one addition, removal or look-up
// on both containers and compares what they report; from time to time the whole walk is compared
// too, so order is checked as well as content. QHash has no order of its own, so the model stores
// the step at which a code was added and sorts by it. The register test then expects the same
// order of first addition from the entry list.
class TestCodeMap : public QObject
{
    Q_OBJECT

    // Codes the way servers write them, and some they might: long, empty, non-Latin.
    static QString codeOf(int kind, int n)
    {
        // Different n give different codes within a kind, which the final size check relies on.
        // Kind 0 splits the number: n = 73 gives 73 / 50 = 1 and 73 % 50 = 23, so "SC0001-0023".
        // In the last kind n = 0 is the empty code, which has to work as a key like the others.
        switch (kind) {
        case 0:
            return QStringLiteral("SC%1-%2").arg(n / 50, 4, 10, QLatin1Char('0')).arg(n % 50, 4, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("site-%1-with-a-rather-long-equipment-code").arg(n);
        default:
            return n == 0 ? QString() : QStringLiteral("Ω%1").arg(n);
        }
    }

private slots:
    void followsModel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("codes");
        QTest::addColumn<int>("steps");
        // Twenty codes over 20000 steps means each code is added and removed many times over,
        // while 5000 codes make the table grow.
        QTest::newRow("few codes, many steps") << 0 << 20 << 20000;
        QTest::newRow("many codes") << 0 << 5000 << 60000;
        QTest::newRow("long codes") << 1 << 300 << 20000;
        QTest::newRow("empty and other scripts") << 2 << 50 << 20000;
    }
    void followsModel()
    {
        QFETCH(int, kind);
        QFETCH(int, codes);
        QFETCH(int, steps);
        // The seed depends on the data row alone, so a failing run repeats with the same sequence
        // of codes and operations.
        QRandomGenerator random(uint(kind * 7919 + codes));
        CodeMap<int> map;
        QHash<QString, std::pair<int, int>> model; // code -> when added, value
        const auto inOrder = [&] {
            std::vector<std::pair<int, std::pair<QString, int>>> byAdded;
            for (auto it = model.cbegin(); it != model.cend(); ++it)
                byAdded.push_back({it->first, {it.key(), it->second}});
            // The step numbers are unique, because a step adds at most one code, so the sort has
            // no ties and the order is fully determined.
            std::sort(byAdded.begin(), byAdded.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
            std::vector<std::pair<QString, int>> out;
            for (auto &e : byAdded)
                out.push_back(std::move(e.second));
            return out;
        };
        for (int step = 0; step < steps; ++step) {
            const QString code = codeOf(kind, int(random.bounded(codes)));
            // Looked up before the map is touched: this is the state the map's answer is compared
            // with in each case below.
            const auto it = model.find(code);
            switch (random.bounded(3)) {
            case 0: {
                bool added = false;
                int &value = map.findOrInsert(code, CodeMap<int>::hashOf(code), &added);
                QCOMPARE(added, it == model.end());
                if (added) {
                    // A new entry must start at zero, even when it takes over a slot that an
                    // erased entry used.
                    QCOMPARE(value, 0);
                    model.insert(code, {step, step});
                } else {
                    // Only the value changes; the step of the first addition stays, so writing to
                    // a known code must not move it in the walk.
                    it->second = step;
                }
                value = step;
                break;
            }
            case 1:
                QCOMPARE(map.erase(code), it != model.end());
                if (it != model.end())
                    model.erase(it);
                break;
            default: {
                const int *value = map.find(code);
                QCOMPARE(value != nullptr, it != model.end());
                if (value)
                    QCOMPARE(*value, it->second);
            }
            }
            // The full walk is costly, so it runs at every 997th step and at the last: 22 times in
            // 20000 steps.
            if (step % 997 == 0 || step == steps - 1) {
                QCOMPARE(map.size(), model.size());
                std::vector<std::pair<QString, int>> walked;
                map.forEach([&](QStringView c, const int &v) { walked.emplace_back(c.toString(), v); });
                QVERIFY(walked == inOrder());
            }
        }
        // Emptied completely (erased entries then outnumber live ones) and filled again.
        for (const QString &code : model.keys())
            QVERIFY(map.erase(code));
        QVERIFY(map.isEmpty());
        // The values start at 1, so an entry left at its initial 0 cannot pass for a stored one.
        for (int n = 0; n < codes; ++n)
            map.findOrInsert(codeOf(kind, n)) = n + 1;
        QCOMPARE(map.size(), qsizetype(codes));
        for (int n = 0; n < codes; ++n)
            QCOMPARE(*map.find(codeOf(kind, n)), n + 1);
    }

    // The register lists its entries in the order they were first added; an entry dropped and
    // made again counts as new.
    void registerOrder()
    {
        AlertImageList reg;
        const QString status = QStringLiteral("054A:0354:;00");
        for (int n = 0; n < 200; ++n) {
            const QString code = QStringLiteral("C%1").arg(n);
            reg.applySiteState(code, AlertImageList::hashOf(code), true, &status);
        }
        // Drops the even codes C0 to C198, which leaves 100 entries, with C1 now the oldest.
        for (int n = 0; n < 200; n += 2) {
            const QString code = QStringLiteral("C%1").arg(n);
            reg.applySiteState(code, AlertImageList::hashOf(code), false, nullptr);
        }
        // C0 was dropped above, so this makes a new entry at the end and brings the count to 101.
        // C1 is still there and only changes its status, keeping the first place.
        reg.setStatus(QStringLiteral("C0"), QStringLiteral("054A:0354:;10"));
        reg.setStatus(QStringLiteral("C1"), QStringLiteral("054A:0354:;01"));
        const QStringList entries = reg.entries();
        QCOMPARE(entries.size(), 101);
        QCOMPARE(entries.first(), QStringLiteral("C1#054A:0354:;01"));
        QCOMPARE(entries.at(1), QStringLiteral("C3#054A:0354:;00"));
        QCOMPARE(entries.last(), QStringLiteral("C0#054A:0354:;10"));
        QVERIFY(reg.inAlarm(QStringLiteral("C0")));
        QVERIFY(!reg.inAlarm(QStringLiteral("C3")));
        QVERIFY(!reg.contains(QStringLiteral("C2")));
    }
};

TALVEX_TEST_CLASS(TestCodeMap)
#include "tst_codemap.moc"
