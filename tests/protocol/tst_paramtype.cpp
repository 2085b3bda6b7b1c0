#include "Catalog.h"
#include "ParamType.h"
#include "ProtocolTests.h"
#include "ValueConvert.h"

#include <QTest>

class TestParamType : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void catalogTypesHaveRows();
    void pickListRoundTrips_data();
    void pickListRoundTrips();
};

void TestParamType::initTestCase()
{
    QString error;
    QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
}

// A catalog type without a row would show its values as raw hex; a length that disagrees with
// the row's size would convert the wrong bytes.
void TestParamType::catalogTypesHaveRows()
{
    QVERIFY(!m_catalog.lstParamProperty.isEmpty());
    for (auto it = m_catalog.lstParamProperty.constBegin(); it != m_catalog.lstParamProperty.constEnd();
         ++it) {
        const QString where = it.key() + QStringLiteral(" type ") + it->ParamType;
        bool ok = false;
        const int code = it->ParamType.toInt(&ok, 16);
        QVERIFY2(ok, qPrintable(where));
        const ParamTypeInfo &type = paramTypeInfo(code);
        QVERIFY2(type.known, qPrintable(where));
        QCOMPARE(int(type.type), code);
        if (type.bytes != 0)
            QVERIFY2(it->Len.toInt(nullptr, 16) - 3 == type.bytes,
                     qPrintable(where + QStringLiteral(" len ") + it->Len));
    }
}

void TestParamType::pickListRoundTrips_data()
{
    QTest::addColumn<int>("type");
    int stateTypes = 0;
    for (int code = 0; code < 256; ++code) {
        if (!TypedValueNames(code).isEmpty()) {
            QTest::newRow(qPrintable(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')))) << code;
            ++stateTypes;
        }
    }
    QCOMPARE(stateTypes, 9); // 01 to 09
}

// Each name the operator picks gives its own value, and that value shows as the same name.
void TestParamType::pickListRoundTrips()
{
    QFETCH(int, type);
    const QStringList names = TypedValueNames(type);
    const QString code = QStringLiteral("0000");
    for (int i = 0; i < names.size(); ++i) {
        const QString value = FromNormalToASC(m_catalog, code, names[i], type, QStringLiteral("00"), 1);
        QCOMPARE(value, QStringLiteral("0%1").arg(i));
        uint8_t alert = 0xFF;
        QCOMPARE(FromAscToNormal(m_catalog, code, value, type, alert, QStringLiteral("00")).trimmed(),
                 names[i]);
        QCOMPARE(alert, paramTypeInfo(type).states[size_t(i)].alert);
    }
}

TALVEX_TEST_CLASS(TestParamType)

#include "tst_paramtype.moc"
