/*
 * Checks the two protocol analysis windows: TfrmResolve, which splits a pasted hex frame into a
 * tree of layers, and TfrmMapDataResolve, which lists the objects of a data body in a grid. The
 * tests type text into the windows' edits, click their buttons and read back tree items, grid
 * cells and recorded message boxes. The object part of an analysed frame stays in MapPackageStr,
 * and the DataBody button hands it to the second window. Catalog, session and dialog recorder are
 * shared by the whole class and set up once, while each test builds its own windows and starts
 * with no recorded calls.
 */
#include "FrameCodec.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"
#include "TfrmMapDataResolve.h"
#include "TfrmResolve.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace
{

// The identification query of the serial link.
const QString kIdentFrame = QStringLiteral("7E030178563412FF0100800102FF040300001B220000000000000000000000000"
                                           "0000000000000000000000000070101000000000402"
                                           "010048807E");

// Builds a frame from the hex text between the marks. The check unit covers just that text and
// goes out low byte first: a check value of 8048 is written as 4880. Nothing is escaped here.
QString frameOf(const QString &inside)
{
    const QString crc = GetCRC16(inside);
    return QStringLiteral("7E") + inside + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// The text must match in full, blanks included, at any depth of the tree; the first match is
// taken, or null when there is none.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A null item gives an empty list, so a comparison fails instead of crashing.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

} // namespace

// The private slots are the tests. A slot whose name ends in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestTools : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    RecordingDialogs dialogs;
    SessionState session;

    // Runs a modal window's exec and closes it from the event loop once it is up.
    void closeWhenShown(QDialog *d)
    {
        QTimer::singleShot(0, d, [d] { d->close(); });
    }

private slots:
    void initTestCase()
    {
        // The windows only read it: the booster type the object table decodes with.
        session.OperateEquipmentType = QStringLiteral("01");
        m_catalog = ShippedCatalog();
        Dialogs::setInstance(&dialogs);
    }
    void cleanupTestCase() { Dialogs::setInstance(nullptr); }
    // Runs before each data row too, so a check for no calls or for exactly one message sees that
    // row alone.
    void init() { dialogs.calls.clear(); }

    void captionsOnShow()
    {
        TfrmResolve w(session, m_catalog);
        QCOMPARE(w.windowTitle(), QStringLiteral("解析协议包"));
        // An item and an enabled button are planted before show() to prove that showing the window
        // empties the tree and disables the button, besides replacing the captions.
        w.TreeView->addTopLevelItem(new QTreeWidgetItem(QStringList{"left over"}));
        w.btnMapPack->setEnabled(true);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Agreements Analyzing"));
        QCOMPARE(w.btnResolvePack->text(), QStringLiteral("Analysis"));
        QCOMPARE(w.btnMapPack->text(), QStringLiteral("DataBody"));
        QCOMPARE(w.TreeView->topLevelItemCount(), 0);
        QVERIFY(!w.btnMapPack->isEnabled());
    }

    void identificationFrame_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("children");
        // Two-byte numbers are sent low byte first and shown high byte first: the frame ends with
        // 4880, the node says 8048, and 8048 in hex is 32840.
        QTest::newRow("check unit") << "Check unit: 8048"
                                    << QStringList{"Value: 32840", "Length: 2", "Results: OK"};
        // The four bytes 78563412 are reversed in the same way to 12345678, which is 305419896 in
        // decimal.
        QTest::newRow("site") << "Site No.: 12345678" << QStringList{"Value: 305419896", "Length: 4"};
        // The leading blank is part of the node's text, and findItem would miss the node without
        // it.
        QTest::newRow("serial") << " Package serial number:0001"
                                << QStringList{"Value: 1", "Length: 2", "Results: OK"};
        QTest::newRow("np flag") << "NP signs of interaction: 80"
                                 << QStringList{"Length: 1", "Results: Normal Command Request"};
        QTest::newRow("command") << "Command logo: 02" << QStringList{"Length: 1", "Results: Query"};
        QTest::newRow("response") << "Responses signs: FF" << QStringList{"Length: 1", "Results: Command"};
    }

    void identificationFrame()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, children);
        TfrmResolve w(session, m_catalog);
        w.show();
        // Blanks in front and a line end behind must not keep the frame's marks from being found.
        w.mmoResolvePack->setPlainText(QStringLiteral("  ") + kIdentFrame + QStringLiteral("\n"));
        w.btnResolvePack->click();
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(w.TreeView->topLevelItemCount(), 3);
        QStringList layers;
        for (int i = 0; i < 3; ++i) {
            layers << w.TreeView->topLevelItem(i)->text(0);
            QVERIFY(w.TreeView->topLevelItem(i)->isExpanded());
        }
        QCOMPARE(layers, (QStringList{"Access layer(AP)", "Network layer(NP)", "Application Layer(MAP)"}));
        QTreeWidgetItem *item = findItem(w.TreeView, node);
        QVERIFY2(item, qPrintable(node));
        QCOMPARE(childTexts(item), children);
        // The layers open by themselves, but a field without an error stays closed;
        // crcErrorExpandsCheckUnit covers the other case.
        QVERIFY(!item->isExpanded());
        QVERIFY(w.btnMapPack->isEnabled());
        // The object part begins after the response byte FF, so the marks and the header are no
        // longer in it.
        QVERIFY(w.MapPackageStr.startsWith(QStringLiteral("040300001B22")));
    }

    void crcErrorExpandsCheckUnit()
    {
        QString bad = kIdentFrame;
        // The last ten characters are 01 00 48 80 7E. Changing the 01 to 05 damages the data while
        // the check unit 4880 stays as it was.
        bad.replace(bad.size() - 10, 2, QStringLiteral("05"));
        // Leaves out the start mark (2 characters) in front and the check unit and end mark (4 +
        // 2) behind, eight in all, to get the check value the damaged data should have.
        const QString reference = GetCRC16(bad.mid(2, bad.size() - 8));
        TfrmResolve w(session, m_catalog);
        w.show();
        w.mmoResolvePack->setPlainText(bad);
        w.btnResolvePack->click();
        // The node shows the value the frame carries, not the calculated one, which appears only
        // in the result line.
        QTreeWidgetItem *check = findItem(w.TreeView, QStringLiteral("Check unit: 8048"));
        QVERIFY(check);
        QCOMPARE(check->child(check->childCount() - 1)->text(0),
                 QStringLiteral("Results: Error(Reference value ") + reference + ")");
        QVERIFY(check->isExpanded());
    }

    void serialNumberVerdict_data()
    {
        QTest::addColumn<QString>("serial"); // low byte first
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("ok");
        // Both rows are reports, command 01. The bytes 0001 read as 0x0100, which is refused for a
        // report, and 0180 read as 0x8001, which is accepted.
        QTest::newRow("report 0x0100") << "0001"
                                       << " Package serial number:0100" << false;
        QTest::newRow("report 0x8001") << "0180"
                                       << " Package serial number:8001" << true;
    }

    void serialNumberVerdict()
    {
        QFETCH(QString, serial);
        QFETCH(QString, node);
        QFETCH(bool, ok);
        TfrmResolve w(session, m_catalog);
        w.show();
        // The header has the field order of kIdentFrame: site 12345678, equipment 01, the serial
        // number, then 00, 01, command 01 and response 00, with no objects after it. frameOf adds
        // a matching check unit.
        w.mmoResolvePack->setPlainText(frameOf(QStringLiteral("01017856341201") + serial + "000101" + "00"));
        w.btnResolvePack->click();
        QTreeWidgetItem *item = findItem(w.TreeView, node);
        QVERIFY(item);
        // The verdict is the last child of the node.
        QCOMPARE(item->child(item->childCount() - 1)->text(0),
                 ok ? QStringLiteral("Results: OK") : QStringLiteral("Results: Error"));
        QCOMPARE(item->isExpanded(), !ok);
    }

    void logLineForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("objects"); // data body of the frame analysed
        QTest::addColumn<QString>("error");   // the message instead, when nothing is analysed
        // Values 7E and 5E make the wire form differ from the true frame.
        const QString objects = QStringLiteral("0402017E0403005E");
        // The header names site 12345678, equipment 5 and serial number 1, the same as the log
        // header lines below.
        const QString frame = frameOf(QStringLiteral("030178563412050100800102FF") + objects);
        const QString escaped = BytesToHex(SendTransFormatBytes(frame));
        // If both forms were equal, the rows with escaped text would prove nothing.
        QVERIFY(escaped != frame);
        // The log form of a frame: the escaped bytes as sent, then the true frame in brackets.
        const QString shown = escaped + QStringLiteral("(Truly ") + frame + QStringLiteral(")");
        const QString sent =
            QStringLiteral("Client->Equipment (StationNo.:0x12345678  EquipmentNo.:5  SerialId:1)");
        const QString start = QStringLiteral(
            "Error command string,resolve fail,please check command string start and end mark.");

        QTest::newRow("plain frame") << frame << objects << QString();
        QTest::newRow("escaped frame with its true frame") << shown << objects << QString();
        QTest::newRow("true frame in its brackets only")
            << QStringLiteral("(Truly ") + frame + ")" << objects << QString();
        // A double click in the log selects the escaped word alone.
        QTest::newRow("escaped frame alone") << escaped << objects << QString();
        QTest::newRow("frame line with blanks around") << "  " + shown + "  \n" << objects << QString();
        QTest::newRow("header and frame as the log pane hands them over")
            << "12:00:01->" + sent + "\n" + shown << objects << QString();
        QTest::newRow("header and frame as the link writes them")
            << sent + "\r" + shown << objects << QString();
        QTest::newRow("header and plain frame") << sent + "\n" + frame << objects << QString();
        // Here text also follows the frame, and it must not end up in the data body.
        QTest::newRow("received frame with an error text")
            << "Equipment->Client (StationNo.:0x12345678  EquipmentNo.:5  SerialId:1)\n" + shown +
                   "  Answer symbol error:Command"
            << objects << QString();
        // The equipment name B7E puts the characters 7E in front of the frame, where they must not
        // be taken for its start mark.
        QTest::newRow("relayed plain frame with a check code error")
            << "Receive (Equipment:B7E  EquipmentIP:10.0.0.7  EquipmentPort:5000)\r\n" + frame +
                   "  Check code error"
            << objects << QString();
        QTest::newRow("not a frame") << "0103017856" << QString() << start;
        // The 7E inside the station number is no start mark either, so a header without a frame is
        // refused.
        QTest::newRow("header line only")
            << "Client->Equipment (StationNo.:0x7E345678  EquipmentNo.:5  SerialId:1)" << QString() << start;
    }

    void logLineForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, objects);
        QFETCH(QString, error);
        TfrmResolve w(session, m_catalog);
        w.show();
        w.mmoResolvePack->setPlainText(text);
        w.btnResolvePack->click();
        if (!error.isEmpty()) {
            QCOMPARE(dialogs.texts("error"), QStringList{error});
            QCOMPARE(w.TreeView->topLevelItemCount(), 0);
            return;
        }
        QVERIFY(dialogs.calls.isEmpty());
        QCOMPARE(w.MapPackageStr, objects);
        // A single check unit shows that the frame was analysed once, though a log line can hold
        // it in two forms.
        const QList<QTreeWidgetItem *> check =
            w.TreeView->findItems(QStringLiteral("Check unit: "), Qt::MatchStartsWith | Qt::MatchRecursive);
        QCOMPARE(check.size(), 1);
        const QStringList verdict = childTexts(check.first());
        QCOMPARE(verdict.at(2), QStringLiteral("Results: OK"));
        // Only the escaped text itself needs unescaping; the other forms carry the true frame.
        QCOMPARE(verdict.size() == 4 && verdict.at(3) == QLatin1String("escaped frame, analysed unescaped"),
                 QByteArray(QTest::currentDataTag()) == "escaped frame alone");
        QVERIFY(findItem(w.TreeView, QStringLiteral("Equipment No.: 5")));
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("layers");
        QTest::newRow("not a frame")
            << "0103017856"
            << "Error command string,resolve fail,please check command string start and end mark." << 0;
        // The start mark is there, so the analysis begins and has added two layers by the time it
        // fails; text without marks is refused before any layer is added.
        QTest::newRow("too short") << "7E0301"
                                   << "Resolution protocol packet failure." << 2;
    }

    void refusedInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(int, layers);
        TfrmResolve w(session, m_catalog);
        w.show();
        // A good frame goes first, so that there is a tree to clear and an enabled button to
        // disable when the refused text follows.
        w.mmoResolvePack->setPlainText(kIdentFrame);
        w.btnResolvePack->click();
        QVERIFY(w.btnMapPack->isEnabled());
        w.mmoResolvePack->setPlainText(text);
        w.btnResolvePack->click();
        QCOMPARE(dialogs.texts("error"), QStringList{error});
        QCOMPARE(w.TreeView->topLevelItemCount(), layers);
        QVERIFY(!w.btnMapPack->isEnabled());
    }

    void dataBodyOpensWithObjects()
    {
        TfrmResolve w(session, m_catalog);
        w.show();
        w.mmoResolvePack->setPlainText(kIdentFrame);
        w.btnResolvePack->click();
        QString seen;
        // Queued before the click, because the click does not return while the data body window is
        // open. The timer fires inside that window's event loop, reads it and closes it.
        QTimer::singleShot(0, w.frmMapDataResolve, [&] {
            seen = w.frmMapDataResolve->mmoMapPack->toPlainText();
            QCOMPARE(w.frmMapDataResolve->windowTitle(), QStringLiteral("Analysis DataBody"));
            // A list of n objects takes n + 2 rows, so two rows mean that nothing has been listed
            // yet.
            QCOMPARE(w.frmMapDataResolve->StringGrid->rowCount(), 2);
            w.frmMapDataResolve->close();
        });
        w.btnMapPack->click();
        // The text had to be copied while the window was open, since closing it empties the edit.
        QCOMPARE(seen, w.MapPackageStr);
        QVERIFY(w.frmMapDataResolve->mmoMapPack->toPlainText().isEmpty()); // emptied on close
    }

    void gridRows_data()
    {
        QTest::addColumn<QString>("objects");
        // 1 sorts by code through the menu item; 0 uses the analysis button, which keeps the order
        // of the frame.
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("objectColumn");
        // An object is a length byte that counts itself, the code with its low byte first, and the
        // value: 04 0300 03 is four bytes with code 0x0003 and value 03.
        const QString o0003 = QStringLiteral("04030003");
        // Length 1B is 27 bytes: the six written out here and 21 zero bytes from the 42 digits.
        const QString o0022 = QStringLiteral("1B2200413130") + QString(42, QLatin1Char('0'));
        const QString o0101 = QStringLiteral("07010178563412");
        const QString o0102 = QStringLiteral("04020105");
        QTest::newRow("frame order") << o0102 + o0101 + o0022 + o0003 << 0
                                     << QStringList{"0x0102", "0x0101", "0x0022", "0x0003"}
                                     << QStringList{o0102, o0101, o0022, o0003};
        QTest::newRow("by code") << o0102 + o0101 + o0022 + o0003 << 1
                                 << QStringList{"0x0003", "0x0022", "0x0101", "0x0102"}
                                 << QStringList{o0003, o0022, o0101, o0102};
        QTest::newRow("one code twice") << o0102 + QStringLiteral("04020107") << 1
                                        << QStringList{"0x0102", "0x0102"} << QStringList{o0102, o0102};
    }

    void gridRows()
    {
        QFETCH(QString, objects);
        QFETCH(int, keyValue);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, objectColumn);
        TfrmMapDataResolve w(session, m_catalog);
        w.show();
        // Row 0 of the grid holds the headings, and their leading blanks belong to the text.
        QCOMPARE(w.cell(0, 1), QStringLiteral("        Monitor Object"));
        QCOMPARE(w.cell(0, 5), QStringLiteral("      Content"));
        QCOMPARE(w.StringGrid->columnWidth(1), 200);
        QVERIFY(w.StringGrid->isColumnHidden(0));
        w.mmoMapPack->setPlainText(objects);
        if (keyValue == 1)
            w.miParameterCode->trigger();
        else
            w.TeThemeButton1->click();
        // The heading row and the count row come on top of the objects, so four objects make six
        // rows.
        QCOMPARE(w.StringGrid->rowCount(), codes.size() + 2);
        QStringList gotCodes, gotObjects;
        for (int r = 1; r <= codes.size(); ++r) {
            gotCodes << w.cell(r, 3);
            gotObjects << w.cell(r, 1);
        }
        QCOMPARE(gotCodes, codes);
        QCOMPARE(gotObjects, objectColumn);
        QCOMPARE(w.cell(codes.size() + 1, 1), QStringLiteral("Count:") + QString::number(codes.size()));
        // A shorter list afterwards leaves no old rows behind.
        w.mmoMapPack->setPlainText(QStringLiteral("04030003"));
        w.miDefault->trigger();
        QCOMPARE(w.StringGrid->rowCount(), 3);
        QCOMPARE(w.cell(1, 3), QStringLiteral("0x0003"));
        QCOMPARE(w.cell(2, 1), QStringLiteral("Count:1"));
        // The count row has no code, so an old code left in this cell would show here.
        QCOMPARE(w.cell(2, 3), QString());
    }

    void headingsFit_data()
    {
        QTest::addColumn<int>("column");
        // The width the column has by design; a larger font may widen the column but not push it
        // below this.
        QTest::addColumn<int>("designed");
        QTest::addColumn<int>("pointSize"); // 0: the default font
        QTest::newRow("Length") << 2 << 52 << 0;
        QTest::newRow("Length, large font") << 2 << 52 << 16;
        QTest::newRow("Code, large font") << 3 << 55 << 16;
        QTest::newRow("Monitor Object, large font") << 1 << 200 << 16;
        QTest::newRow("Content, large font") << 5 << 150 << 16;
    }

    void headingsFit()
    {
        QFETCH(int, column);
        QFETCH(int, designed);
        QFETCH(int, pointSize);
        TfrmMapDataResolve w(session, m_catalog);
        if (pointSize > 0) {
            // The larger font is set before the window is shown, and the widths are read
            // afterwards.
            QFont f = w.StringGrid->font();
            f.setPointSize(pointSize);
            w.StringGrid->setFont(f);
        }
        w.show();
        const QTableWidgetItem *heading = w.StringGrid->item(0, column);
        QVERIFY(heading && heading->font().bold());
        // Qt's common style leaves this margin on both sides of an item's text, so a heading needs
        // its bold text width plus twice the margin to appear uncut.
        const int textMargin =
            w.StringGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.StringGrid) + 1;
        const int needed = QFontMetrics(heading->font()).horizontalAdvance(heading->text()) + 2 * textMargin;
        QVERIFY2(w.StringGrid->columnWidth(column) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(w.StringGrid->columnWidth(column)).arg(needed)));
        QVERIFY(w.StringGrid->columnWidth(column) >= designed);
    }

    void describeParameter()
    {
        TfrmMapDataResolve w(session, m_catalog);
        w.show();
        // The second object is nine bytes long: 09, the code 0137 as 3701, and the six address
        // bytes 0A to 0F.
        w.mmoMapPack->setPlainText(QStringLiteral("04030003") + QStringLiteral("0937010A0B0C0D0E0F"));
        w.TeThemeButton1->click();
        QCOMPARE(w.cell(2, 3), QStringLiteral("0x0137"));
        // Row 0 is the heading, so the second object is in row 2 and the count in row 3.
        w.StringGrid->setCurrentCell(2, 1);
        w.StringGridDblClick();
        const QStringList shown = dialogs.texts("information");
        QCOMPARE(shown.size(), 1);
        // Blank lines separate the five parts of the message: code, type, unit, set and name.
        const QStringList parts = shown.first().split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[0], QStringLiteral("Code String: 0137"));
        QCOMPARE(parts[1], QStringLiteral("Type(24): MAC Address"));
        QCOMPARE(parts[2], QStringLiteral("Unit(00): "));
        QCOMPARE(parts[3], QStringLiteral("Set(01): Yes"));
        QVERIFY(parts[4].startsWith(QStringLiteral("Name: ")));
        // The count row carries no code: nothing is shown.
        w.StringGrid->setCurrentCell(3, 1);
        w.StringGridDblClick();
        // Still the one message from the first double click.
        QCOMPARE(dialogs.texts("information").size(), 1);
    }

    void escReleaseCloses()
    {
        TfrmResolve w(session, m_catalog);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The key goes to the edit, and below to the grid, so the windows must notice Esc while a
        // control inside them receives it.
        QTest::keyPress(w.mmoResolvePack, Qt::Key_Escape);
        QVERIFY(!w.isHidden()); // not on the press
        QTest::keyRelease(w.mmoResolvePack, Qt::Key_Escape);
        QVERIFY(w.isHidden());

        TfrmMapDataResolve m(session, m_catalog);
        m.show();
        QTest::keyPress(m.StringGrid, Qt::Key_Escape);
        QVERIFY(!m.isHidden());
        QTest::keyRelease(m.StringGrid, Qt::Key_Escape);
        QVERIFY(m.isHidden());
    }
};

// Has to follow the class, because the registered function creates a TestTools. The moc output is
// included here since the Q_OBJECT class is defined in a source file.
TALVEX_TEST_CLASS(TestTools)
#include "tst_tools.moc"
