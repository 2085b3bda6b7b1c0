/*
 * Checks the analysis of captured frames, from hex text to what the user reads. AnalyseFrame
 * splits a text into a tree of nodes for three layers and hands out the object part as a string,
 * which ObjectTable then turns into rows closed by a count; DescribeParameter explains a single
 * catalog code. The frames are written out by hand or built with frameOf, which adds the flags and
 * the CRC, so a case can be wrong in one chosen place only. Positions in them count hex
 * characters, two to a byte. The catalog is loaded once and shared by the tests.
 */
#include "Catalog.h"
#include "FrameAnalysis.h"
#include "FrameCodec.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"

#include <QtTest>

namespace
{

// After the flag 7E come 13 bytes of header, so the objects start at character 28; the CRC and the
// end flag take the last 6. Numbers stand low byte first: 78563412 is site 12345678, and 4880 is
// check unit 8048. An object is its total length, a two-byte code and the value: 04 0300 00 is
// code 0003 with one value byte.
const QString kIdentFrame = QStringLiteral("7E030178563412FF0100800102FF040300001B220000000000000000000000000"
                                           "0000000000000000000000000070101000000000402"
                                           "010048807E");

// Wraps a frame's inside (bytes 1 .. n-4) with flags and its CRC, low byte first.
QString frameOf(const QString &inside)
{
    // GetCRC16 gives the high byte first while the frame wants the low one first, so the halves
    // are swapped: 8048 goes in as 4880.
    const QString crc = GetCRC16(inside);
    return QStringLiteral("7E") + inside + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// The identification frame's inside with bytes 0x5E and 0x7E in the value of 0022, which the
// line carries escaped.
const QString kFlagBytesObjects = QStringLiteral("04030000"
                                                 "1B2200"
                                                 "4E5E7E41"
                                                 "0000000000000000000000000000000000000000"
                                                 "07010100000000"
                                                 "04020100");
// The same header as in kIdentFrame but without the start flag, so the objects begin at character
// 26 here and not at 28.
const QString kFlagBytesInside = QStringLiteral("030178563412FF0100800102FF") + kFlagBytesObjects;

QString escaped(const QString &trueFrame)
{
    return BytesToHex(SendTransFormatBytes(trueFrame));
}

// Searches depth first, a node before its children, and returns the first one whose text is
// exactly equal. The pointer leads into the caller's vector, so the FrameAnalysis must be kept in
// a variable for as long as the node is used.
const AnalysisNode *findNode(const std::vector<AnalysisNode> &nodes, const QString &text)
{
    for (const AnalysisNode &n : nodes) {
        if (n.Text == text)
            return &n;
        if (const AnalysisNode *c = findNode(n.Children, text))
            return c;
    }
    return nullptr;
}

// A null node gives an empty list, so a failed search shows up as a mismatch and not as a crash.
QStringList childTexts(const AnalysisNode *n)
{
    QStringList out;
    if (n)
        for (const AnalysisNode &c : n->Children)
            out << c.Text;
    return out;
}

} // namespace

class TestAnalysis : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase() { m_catalog = ShippedCatalog(); }

    void identificationFrame_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("children");
        // Texts are compared exactly, so the leading space of the serial number node and the
        // spelling "Lenght" belong to what is expected. The value is the number in decimal: 0x8048
        // is 32840.
        QTest::newRow("check unit") << "Check unit: 8048"
                                    << QStringList{"Value: 32840", "Length: 2", "Results: OK"};
        QTest::newRow("site") << "Site No.: 12345678" << QStringList{"Value: 305419896", "Length: 4"};
        QTest::newRow("equipment") << "Equipment No.: 255" << QStringList{"Value: 255", "Length: 1"};
        QTest::newRow("serial") << " Package serial number:0001"
                                << QStringList{"Value: 1", "Length: 2", "Results: OK"};
        QTest::newRow("np flag") << "NP signs of interaction: 80"
                                 << QStringList{"Length: 1", "Results: Normal Command Request"};
        QTest::newRow("command") << "Command logo: 02" << QStringList{"Length: 1", "Results: Query"};
        QTest::newRow("response") << "Responses signs: FF" << QStringList{"Length: 1", "Results: Command"};
        QTest::newRow("start") << "Start signs: 7E" << QStringList{"Lenght: 1"};
        QTest::newRow("end") << "End signs: 7E" << QStringList{"Length: 1"};
    }

    void identificationFrame()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, children);
        // The blanks and the line break around the frame stand for text pasted from elsewhere;
        // they must neither cause an error nor shift the byte positions.
        const FrameAnalysis a =
            AnalyseFrame(m_catalog, QStringLiteral("  ") + kIdentFrame + QStringLiteral(" \n"));
        QVERIFY(a.Error.isEmpty());
        QCOMPARE(a.Roots.size(), size_t(3));
        for (const AnalysisNode &root : a.Roots)
            QVERIFY(root.Expanded);
        const AnalysisNode *n = findNode(a.Roots, node);
        QVERIFY2(n, qPrintable(node));
        QCOMPARE(childTexts(n), children);
        // Of a sound frame only the three layer roots are open. An open node further down marks
        // something worth looking at, as crcError() and escapedFrame() check.
        QVERIFY(!n->Expanded);
        // The objects as they stand in the frame, without the 28 characters before them and the 6
        // after them.
        QCOMPARE(a.MapPackageStr,
                 QStringLiteral("040300001B22000000000000000000000000000000000000000000000000000701"
                                "010000000004020100"));
    }

    void layerOrder()
    {
        const QStringList lines = AnalysisLines(AnalyseFrame(m_catalog, kIdentFrame).Roots);
        QCOMPARE(lines.first(), QStringLiteral("Access layer(AP)"));
        // Each level is indented by two blanks: the root has none, its node two, and the node's
        // child four.
        QCOMPARE(lines.at(1), QStringLiteral("  Start signs: 7E"));
        QCOMPARE(lines.at(2), QStringLiteral("    Lenght: 1"));
        QVERIFY(lines.contains(QStringLiteral("Network layer(NP)")));
        QVERIFY(lines.contains(QStringLiteral("Application Layer(MAP)")));
        QVERIFY(lines.indexOf(QStringLiteral("Network layer(NP)")) <
                lines.indexOf(QStringLiteral("Application Layer(MAP)")));
        QCOMPARE(lines.last(), QStringLiteral("    Results: Wait for Deal..."));
    }

    void crcError()
    {
        QString bad = kIdentFrame;
        // Counted from the end, the flag takes 2 characters, the CRC 4 and the value 2, so this
        // hits the high byte of the last object's code. 0102 becomes 0502, while the frame still
        // carries check unit 8048.
        bad.replace(bad.size() - 10, 2, QStringLiteral("05")); // one byte of the last object
        // The CRC covers what lies between the flags except the CRC itself: 2 characters are
        // dropped in front and 6 at the end, 8 in all.
        const QString expected = GetCRC16(bad.mid(2, bad.size() - 8));
        const FrameAnalysis a = AnalyseFrame(m_catalog, bad);
        const AnalysisNode *n = findNode(a.Roots, QStringLiteral("Check unit: 8048"));
        QVERIFY(n);
        QCOMPARE(n->Children.back().Text, QStringLiteral("Results: Error(Reference value ") + expected + ")");
        // A failed check opens its node, so the error can be seen without a click.
        QVERIFY(n->Expanded);
    }

    // Text copied from a log line is the escaped frame; its check unit covers the true frame.
    void escapedFrame_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("checkNode");
        QTest::addColumn<QString>("result"); // "" for the frame's own check unit
        QTest::addColumn<bool>("unescaped");
        QTest::addColumn<QString>("objects");
        QTest::addColumn<int>("rows"); // objects in the table of its data body

        const QString trueFrame = frameOf(kFlagBytesInside);
        // Read back from the finished frame and swapped into reading order: the high byte stands 4
        // characters before the end, the low one 6.
        const QString crc = trueFrame.mid(trueFrame.size() - 4, 2) + trueFrame.mid(trueFrame.size() - 6, 2);
        // The expected objects are the true ones, before escaping, and the table must find all
        // four of them: 0003, 0022, 0101 and 0102.
        QTest::newRow("escaped valid frame")
            << escaped(trueFrame) << "Check unit: " + crc << "Results: OK" << true << kFlagBytesObjects << 4;
        QTest::newRow("plain valid frame")
            << kIdentFrame << "Check unit: 8048"
            << "Results: OK" << false << kIdentFrame.mid(28, kIdentFrame.size() - 34) << 4;

        QString bad = kIdentFrame;
        // The 0022 value starts at character 42, after 28 of header and flag, 8 of object 0003 and
        // 6 of length and code. Character 50 is thus its fifth byte, and the object lengths stay
        // intact: the table still has 4 objects although the CRC fails.
        bad.replace(50, 2, QStringLiteral("41")); // a byte of the 0022 value
        QTest::newRow("genuinely bad frame")
            << bad << "Check unit: 8048"
            << "Results: Error(Reference value " + GetCRC16(bad.mid(2, bad.size() - 8)) + ")" << false
            << bad.mid(28, bad.size() - 34) << 4;

        // One value byte changed after escaping: neither form holds, the text is shown as it is.
        QString escapedBad = escaped(trueFrame);
        escapedBad.replace(escapedBad.size() - 10, 2, QStringLiteral("05"));
        // As it stands the escape pairs lengthen the 0022 value, so the next object starts on
        // its zero bytes: a length below 3 voids the table.
        QTest::newRow("escaped but still bad")
            << escapedBad << "Check unit: " + crc
            << "Results: Error(Reference value " + GetCRC16(escapedBad.mid(2, escapedBad.size() - 8)) + ")"
            << false << escapedBad.mid(28, escapedBad.size() - 34) << 0;

        // A sound true frame that holds the pair 5E 5D is not taken for an escaped one.
        const QString pairInside = QStringLiteral("030178563412FF0100800102FF04030000"
                                                  "1B2200"
                                                  "5E5D"
                                                  "00000000000000000000000000000000000000000000"
                                                  "04020100");
        // The CRC fits this text as it stands, so it must be left alone. Turning 5E 5D into a
        // single byte would leave 23 value bytes where the length 1B calls for 24, and would move
        // every object after it.
        const QString pairFrame = frameOf(pairInside);
        QTest::newRow("true frame holding an escape pair")
            << pairFrame
            << "Check unit: " + pairFrame.mid(pairFrame.size() - 4, 2) +
                   pairFrame.mid(pairFrame.size() - 6, 2)
            << "Results: OK" << false << pairInside.mid(26) << 3;
    }

    void escapedFrame()
    {
        QFETCH(QString, text);
        QFETCH(QString, checkNode);
        QFETCH(QString, result);
        QFETCH(bool, unescaped);
        QFETCH(QString, objects);
        QFETCH(int, rows);

        const FrameAnalysis a = AnalyseFrame(m_catalog, text);
        QVERIFY(a.Error.isEmpty());
        QCOMPARE(a.Roots.size(), size_t(3));
        QCOMPARE(a.Unescaped, unescaped);
        const AnalysisNode *check = findNode(a.Roots, checkNode);
        QVERIFY2(check, qPrintable(checkNode));
        // "Check unit: " is 12 characters long, so mid(12) leaves the hex digits, and the decimal
        // value expected follows from them.
        QStringList expected{"Value: " + QString::number(checkNode.mid(12).toUInt(nullptr, 16)), "Length: 2",
                             result};
        // The note comes last, after the result, so a reader learns that the text shown is not the
        // text that was pasted in.
        if (unescaped)
            expected << QStringLiteral("escaped frame, analysed unescaped");
        QCOMPARE(childTexts(check), expected);
        // An unescaped frame opens the node even when its CRC is right, because the note in it
        // would otherwise go unseen.
        QCOMPARE(check->Expanded, unescaped || result != QLatin1String("Results: OK"));
        QCOMPARE(a.MapPackageStr, objects);
        // One row more than there are objects, for the closing count. A voided table thus still
        // has 1 row.
        QCOMPARE(ObjectTable(m_catalog, a.MapPackageStr, QStringLiteral("01"), false).size(),
                 size_t(rows + 1));
    }

    void serialNumberRule_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("serial"); // low byte first, as in the frame
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("ok");
        // The rows show that the range depends on the command. With 01, 0x8001 is accepted, while
        // 0x0100 lies below the range and 0x9000 above it. With 02, 0x7FFF passes and 0x8000 does
        // not. 0001 in the frame reads as 0100, low byte first.
        QTest::newRow("report 0x0100") << "01"
                                       << "0001"
                                       << " Package serial number:0100" << false;
        QTest::newRow("report 0x8001") << "01"
                                       << "0180"
                                       << " Package serial number:8001" << true;
        QTest::newRow("report 0x9000") << "01"
                                       << "0090"
                                       << " Package serial number:9000" << false;
        QTest::newRow("answer 0x7FFF") << "02"
                                       << "FF7F"
                                       << " Package serial number:7FFF" << true;
        QTest::newRow("answer 0x8000") << "02"
                                       << "0080"
                                       << " Package serial number:8000" << false;
    }

    void serialNumberRule()
    {
        QFETCH(QString, command);
        QFETCH(QString, serial);
        QFETCH(QString, node);
        QFETCH(bool, ok);
        // A frame with no objects at all. frameOf gives it a matching CRC, so the serial number is
        // the only thing that can be refused.
        const QString frame = frameOf(QStringLiteral("010178563412") + QStringLiteral("01") + serial +
                                      QStringLiteral("0001") + command + QStringLiteral("00"));
        const FrameAnalysis a = AnalyseFrame(m_catalog, frame);
        const AnalysisNode *n = findNode(a.Roots, node);
        QVERIFY(n);
        QCOMPARE(n->Children.back().Text,
                 ok ? QStringLiteral("Results: OK") : QStringLiteral("Results: Error"));
        QCOMPARE(n->Expanded, !ok);
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("hasNodes");
        const QString start = QStringLiteral(
            "Error command string,resolve fail,please check command string start and end mark.");
        QTest::newRow("empty") << "" << start << false;
        QTest::newRow("no start flag") << "01030178563412" << start << false;
        // This one has its start flag and so gets past the first check; it fails only when the
        // bytes run out. The nodes made up to then are kept, whereas the two cases above yield
        // none.
        QTest::newRow("too short") << "7E0301"
                                   << "Resolution protocol packet failure." << true;
    }

    void refusedInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(bool, hasNodes);
        const FrameAnalysis a = AnalyseFrame(m_catalog, text);
        QCOMPARE(a.Error, error);
        QCOMPARE(!a.Roots.empty(), hasNodes);
        // Holds even where nodes were kept: after an error there is no object string to build a
        // table from.
        QVERIFY(a.MapPackageStr.isEmpty());
    }

    void objectTable_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<bool>("byCode");
        QTest::addColumn<QStringList>("codes");
        const QString o0003 = QStringLiteral("04030001");
        // Length 1B is 27 bytes: 1 for the length, 2 for the code and 24 of value, here 3 bytes of
        // text and 21 zero bytes written as 42 characters.
        const QString o0022 = QStringLiteral("1B2200414243") + QString(42, QLatin1Char('0'));
        const QString o0102 = QStringLiteral("04020101");
        QTest::newRow("frame order") << o0102 + o0003 + o0022 << false
                                     << QStringList{"0x0102", "0x0003", "0x0022"};
        QTest::newRow("by code") << o0102 + o0003 + o0022 << true
                                 << QStringList{"0x0003", "0x0022", "0x0102"};
        // Sorting by code must not merge equal codes: both 0102 objects keep a row of their own.
        QTest::newRow("by code, duplicate") << o0102 + o0003 + QStringLiteral("04020102") << true
                                            << QStringList{"0x0003", "0x0102", "0x0102"};
        // The second object claims a length of 2, less than the 3 bytes that length and code take
        // by themselves. It drops the sound object 0003 before it as well, so no half-read table
        // is shown.
        QTest::newRow("bad length voids all") << o0003 + QStringLiteral("0203") << false << QStringList{};
    }

    void objectTable()
    {
        QFETCH(QString, objects);
        QFETCH(bool, byCode);
        QFETCH(QStringList, codes);
        const std::vector<ObjectRow> rows = ObjectTable(m_catalog, objects, QStringLiteral("01"), byCode);
        QCOMPARE(rows.size(), size_t(codes.size() + 1));
        QStringList got;
        // Leaves out the last row, the count. Written as i + 1 < size() because size() - 1 would
        // wrap round to a huge number on an empty vector.
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            got << rows[i].Code;
        QCOMPARE(got, codes);
        QCOMPARE(rows.back().Object, QStringLiteral("Count:") + QString::number(codes.size()));
    }

    void duplicateCodeShowsFirstObject()
    {
        // The two objects share code 0102 but hold the values 01 and 02. Sorted by code, both rows
        // show the first object, so the value 02 does not appear.
        const std::vector<ObjectRow> rows =
            ObjectTable(m_catalog, QStringLiteral("0402010104020102"), QStringLiteral("01"), true);
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].Object, QStringLiteral("04020101"));
        QCOMPARE(rows[1].Object, QStringLiteral("04020101"));
        QCOMPARE(rows[0].Content, QStringLiteral("1"));
        QCOMPARE(rows[0].Name, QStringLiteral("Equipment No."));
        // The length is that of the whole object, with its length byte and code, and not of the
        // one value byte.
        QCOMPARE(rows[0].Length, QStringLiteral("4"));
    }

    void describe()
    {
        // A blank line separates the parts and their order is fixed, so each can be checked by its
        // place. A unit with no text still keeps its part, which is why there are always five for
        // this code.
        const QStringList parts =
            DescribeParameter(m_catalog, QStringLiteral("0137")).split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0], QStringLiteral("Code String: 0137"));
        QCOMPARE(parts[1], QStringLiteral("Type(24): MAC Address"));
        QCOMPARE(parts[2], QStringLiteral("Unit(00): "));
        QCOMPARE(parts[3], QStringLiteral("Set(01): Yes"));
        QVERIFY(parts[4].startsWith(QStringLiteral("Name: ")));
        QVERIFY(parts[4].contains(QStringLiteral(":Equipment MAC Address;&")));
    }

    void describeEnumerationAndUnknown()
    {
        // An enumeration type puts its name after two blanks, unlike the single one in "Type(24):
        // MAC Address" above.
        QCOMPARE(DescribeParameter(m_catalog, QStringLiteral("0138")).split(QStringLiteral("\n\n")).at(1),
                 QStringLiteral("Type(31):  Auto Access Static IP"));
        // An unknown code and an empty one both give an empty text, not a description with blank
        // parts, so a caller can test the result with isEmpty().
        QVERIFY(DescribeParameter(m_catalog, QStringLiteral("FFFF")).isEmpty());
        QVERIFY(DescribeParameter(m_catalog, QString()).isEmpty());
    }
};

TALVEX_TEST_CLASS(TestAnalysis)
#include "tst_analysis.moc"
