#include "Catalog.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

// Number texts a damaged or hostile store can hold, through each number parse of the catalog
// load and its lookups. The sanitizer build turns undefined behaviour on any row into a failure.
class TestCatalogNumbers : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    QTemporaryDir m_dir;

    void loadWith(const QString &sql)
    {
        const QString path = m_dir.filePath(QStringLiteral("numbers.db"));
        QFile::remove(path);
        CreateLocalDataFile(path, LocalDataSeedSql() + QLatin1Char('\n') + sql);
        m_catalog = LoadCatalogFile(path);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_catalog.clear();
    }

    // key: what the lookup by name finds; INT_MIN and below stand for "no entry".
    void entryKeys_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<qint64>("key");
        QTest::newRow("largest int") << "2147483647" << qint64(2147483647);
        QTest::newRow("lowest int") << "-2147483648" << qint64(-2147483647 - 1);
        QTest::newRow("just beyond int") << "2147483648" << qint64(-1);
        QTest::newRow("just below int") << "-2147483649" << qint64(-1);
        QTest::newRow("twenty nines") << "99999999999999999999" << qint64(-1);
        QTest::newRow("hex") << "0x10" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << qint64(-1);
    }

    void entryKeys()
    {
        QFETCH(QString, keyText);
        QFETCH(qint64, key);
        loadWith(QStringLiteral("INSERT INTO CodeName VALUES ('7777', '%1', '&Hostile');"
                                "INSERT INTO EquipmentType VALUES ('%1', '&Hostile');")
                     .arg(keyText));
        QCOMPARE(qint64(m_catalog.ParamNameToCode(QStringLiteral("7777"), QStringLiteral("Hostile"))), key);
        // Equipment types answer 0 for a name they do not hold.
        QCOMPARE(qint64(m_catalog.NameToEquipmentType(QStringLiteral("Hostile"))), key == -1 ? 0 : key);
        if (key != -1) {
            QCOMPARE(m_catalog.CodeToParamName(QStringLiteral("7777"), int(key)), QStringLiteral("Hostile"));
            QCOMPARE(m_catalog.EquipmentTypeToName(int(key)), QStringLiteral("Hostile"));
        }
    }

    // accepted: the rule loads with this type; -1: the load refuses the row.
    void hintEquipmentType_data()
    {
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<int>("accepted");
        QTest::newRow("255") << "255" << 255;
        QTest::newRow("256") << "256" << -1;
        QTest::newRow("2^32 wraps to nothing") << "4294967296" << -1;
        QTest::newRow("2^32 + 1") << "4294967297" << -1;
        QTest::newRow("twenty nines") << "99999999999999999999" << -1;
        QTest::newRow("minus one") << "-1" << -1;
    }

    void hintEquipmentType()
    {
        QFETCH(QString, typeText);
        QFETCH(int, accepted);
        try {
            loadWith(QStringLiteral("DELETE FROM ParameterHint;"
                                    "INSERT INTO ParameterHint VALUES (1, '0101;', '%1', 'r', 'h');")
                         .arg(typeText));
            QVERIFY2(accepted >= 0, "the row loaded");
            QCOMPARE(m_catalog.lstParameterHint1.size(), size_t(1));
            QCOMPARE(int(m_catalog.lstParameterHint1.at(0)->EquipmentType), accepted);
        } catch (const ECatalogError &e) {
            QVERIFY2(accepted == -1, qPrintable(e.text()));
        }
    }

    // A range from the last code never meets its end: the insertion stops at its bound.
    void codeRangeBounds_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("count");
        QTest::newRow("from FFFF") << "FFFF-0000;" << 1002;
        QTest::newRow("from ffff lower case") << "ffff-FFFF;" << 1002;
        QTest::newRow("end cut off") << "0100-01" << 1002;
        QTest::newRow("empty end") << "0100-" << 1001;
    }

    void codeRangeBounds()
    {
        QFETCH(QString, codes);
        QFETCH(int, count);
        const QString expanded = ExpandCodeRanges(codes);
        const QStringList parts = expanded.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QCOMPARE(parts.size(), count);
    }
};

TALVEX_TEST_CLASS(TestCatalogNumbers)
#include "tst_catalognumbers.moc"
