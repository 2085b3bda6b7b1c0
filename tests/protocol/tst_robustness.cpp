// Malformed input of every kind reaches the parsers from the line and the server: none of them
// may crash, hang or throw anything but a conversion error, and what they return stays usable.

#include "Catalog.h"
#include "FrameAnalysis.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "ProtocolTests.h"
#include "ValueConvert.h"

#include <QRandomGenerator>
#include <QTest>
#include <typeinfo>

namespace
{
// Text biased towards what frames look like: hex pairs, flags, escapes, and now and then
// lower-case digits, blanks or characters that are not hex at all.
QString noisyHex(QRandomGenerator &rng, int maxChars)
{
    // The draw below uses a literal 10 for this table, so the two have to change together.
    static const char *const pieces[] = {"7E", "5E", "5D", "7D", "00", "FF", "01", "03", "80", "31"};
    static const char stray[] = "0123456789ABCDEFabcdefxZ *#@\t-";
    QString out;
    const int n = int(rng.bounded(maxChars + 1));
    // Most pieces add two characters, so the text can end one longer than n. A stray adds only
    // one, which shifts the hex pairs after it out of step. n may be 0 and give an empty text.
    while (out.size() < n) {
        const quint32 pick = rng.bounded(10);
        if (pick < 6)
            out += QString::fromLatin1(pieces[rng.bounded(10)]);
        else if (pick < 9)
            out += QStringLiteral("%1").arg(rng.bounded(256), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1Char(stray[rng.bounded(int(sizeof stray) - 1)]);
    }
    return out;
}

// An object list whose length bytes mostly fit, with codes the catalog knows.
QString objectList(const Catalog &catalog, QRandomGenerator &rng, const QStringList &codes)
{
    QString out;
    const int count = int(rng.bounded(12));
    for (int i = 0; i < count; ++i) {
        // Needs a non-empty code list, since an index is drawn from it.
        const QString code = codes[int(rng.bounded(codes.size()))];
        int len = catalog.lstParamProperty.value(code).Len.toInt(nullptr, 16);
        if (rng.bounded(8) == 0)
            len = int(rng.bounded(256)); // a wrong length byte
        QString obj = QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper();
        const QString errorDigit =
            rng.bounded(6) == 0 ? QString::number(rng.bounded(10)) : QStringLiteral("0");
        // The code is stored low byte first, with the error digit in place of its leading digit:
        // code 0123 without an error becomes 2301.
        obj += code.mid(2, 2) + errorDigit + code.mid(1, 1);
        // The length covers itself and the two code bytes, so value bytes start at 3. The cap of
        // 40 leaves at most 37 of them, so a length byte of 200 promises far more data than
        // follows. A length below 3 still gets its three header bytes.
        for (int b = 3; b < len && b < 40; ++b)
            obj += QStringLiteral("%1").arg(rng.bounded(256), 2, 16, QLatin1Char('0')).toUpper();
        out += obj;
    }
    return out;
}
} // namespace

// Each slot wraps a body in a catch so that an escaped exception is reported with its type and
// text. The bodies sit outside the slots section, which keeps Qt Test from running them as tests
// of their own.
class TestRobustness : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    QStringList codes;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(loadShippedCatalog(m_catalog, &error), qPrintable(error));
        codes = m_catalog.lstParamProperty.keys();
        // Sorted so that a given random index picks the same code on each run, whatever order the
        // map returns its keys in.
        codes.sort();
    }

    void framesAndObjectLists()
    {
        try {
            framesAndObjectListsBody();
        } catch (const std::exception &e) {
            // typeid on the caught reference yields the class actually thrown, not std::exception.
            QFAIL(qPrintable(QStringLiteral("escaped: %1 %2").arg(typeid(e).name(), e.what())));
        }
    }
    void valuesOfEveryType()
    {
        try {
            valuesOfEveryTypeBody();
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("escaped: %1 %2").arg(typeid(e).name(), e.what())));
        }
    }

private:
    void framesAndObjectListsBody()
    {
        // A fixed seed makes a failure repeatable. Adding or removing a draw anywhere in the loop
        // changes all the input after it.
        QRandomGenerator rng(20261220);
        for (int i = 0; i < 4000; ++i) {
            const QString type =
                QStringLiteral("%1").arg(rng.bounded(0x16), 2, 16, QLatin1Char('0')).toUpper();
            const QString junk = noisyHex(rng, 120);
            const QString objects = objectList(m_catalog, rng, codes);
            const QString frame = QStringLiteral("7E0101785634120100008001") + QStringLiteral("0200") +
                                  objects + noisyHex(rng, 6) + QStringLiteral("7E");
            // Pure noise, a complete frame, and that frame cut at a random point, from nothing up
            // to its full length. No conversion error is swallowed in this body, unlike in
            // valuesOfEveryTypeBody().
            for (const QString &text : {junk, frame, frame.left(int(rng.bounded(frame.size() + 1)))}) {
                const TOnePackRecord r = ResolveOnePackRecord(m_catalog, text);
                Q_UNUSED(CheckFrame(m_catalog, r));
                const QString unescaped = ReceiveTransFormat(text);
                // Undoing the escapes may shorten a text but must not lengthen it.
                QVERIFY(unescaped.size() <= text.size());
                const FrameAnalysis a = AnalyseFrame(m_catalog, text);
                // An analysis may report an error or give a package map, but not both.
                QVERIFY(a.Error.isEmpty() || a.MapPackageStr.isEmpty());
                Q_UNUSED(AnalysisLines(a.Roots));
            }
            for (const QString &list : {objects, junk}) {
                const CommPackList items = ResolveCommPack(m_catalog, list, type);
                for (const auto &item : items) {
                    QVERIFY(!item.Name().isEmpty());
                    QCOMPARE(item.ParamCode().size(), 4);
                    // A value has to be a literal piece of the input, which shows up a parser
                    // reading past the end or making up digits.
                    QVERIFY(list.contains(item.Value()));
                }
                const std::vector<ObjectRow> rows = ObjectTable(m_catalog, list, type, rng.bounded(2) == 1);
                // The table holds one row more than the parsed items, so even an empty list yields
                // one row.
                QCOMPARE(rows.size(), items.size() + 1);
            }
        }
    }

    void valuesOfEveryTypeBody()
    {
        QRandomGenerator rng(7);
        static const int types[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                    0x10, 0x11, 0x12, 0x14, 0x16, 0x17, 0x18, 0x19, 0x21, 0x22,
                                    0x23, 0x24, 0x27, 0x30, 0x31, 0x41, 0x42, 0x71, 0x55};
        static const char *const units[] = {"00", "01", "61", "63", "64", "67", "A4", "A5", "ZZ", ""};
        for (int i = 0; i < 6000; ++i) {
            // The bounds here and on the next line come from the arrays themselves, so entries can
            // be added without touching the draws.
            const int type = types[rng.bounded(int(std::size(types)))];
            const QString unit = QString::fromLatin1(units[rng.bounded(int(std::size(units)))]);
            const QString code = codes[int(rng.bounded(codes.size()))];
            const QString value = noisyHex(rng, 20);
            // Each conversion has its own try, so a refusal by one does not skip the rest. Only
            // EConvertError is tolerated; other standard exceptions reach the wrapper and fail the
            // test.
            try {
                uint8_t alert = 0;
                Q_UNUSED(FromAscToNormal(m_catalog, code, value, type, alert, unit));
            } catch (const EConvertError &) {
            }
            // Half the texts are numbers between about -2147483.648 and 2147483.647.
            // QString::number keeps six significant digits, so those from a million up come out in
            // exponent form, such as 2.14748e+06.
            const QString typed =
                rng.bounded(2) ? QString::number(double(int(rng.generate())) / 1000.0) : noisyHex(rng, 24);
            try {
                const QString hex = FromNormalToASC(m_catalog, code, typed, type, unit, int(rng.bounded(10)));
                // A loose ceiling against runaway output: the requested 0 to 9 bytes would make at
                // most 18 digits.
                QVERIFY(hex.size() < 64);
            } catch (const EConvertError &) {
            }
            QString hint;
            try {
                Q_UNUSED(AnalysisParameterHint(m_catalog.lstParameterHint1, QStringLiteral("0200"), 0x13,
                                               hint, typed));
            } catch (const EConvertError &) {
            }
            try {
                Q_UNUSED(HexToFloat(value, int(rng.bounded(6))));
            } catch (const EConvertError &) {
            }
            // Outside any try on purpose of the check: this call gets arbitrary text and is not
            // allowed even a conversion error.
            Q_UNUSED(CheckIPAddress(typed));
        }
    }
};

TALVEX_TEST_CLASS(TestRobustness)

#include "tst_robustness.moc"
