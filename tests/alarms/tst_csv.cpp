// CSV round trips: fields that need quoting, the alarm list's export read back, and the
// communication log's export with frame entries, notices and lines of a multi-line entry.
#include "AlarmBook.h"
#include "AlarmsWindow.h"
#include "Catalog.h"
#include "CommLogCsv.h"
#include "Csv.h"
#include "TLocalCom.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Most checks write text and parse it back, so the writer and the parser are tested against each
// other. The exact cells are compared as well where the column layout matters.
class TestAlarmCsv : public QObject
{
    Q_OBJECT
    const Catalog m_catalog; // empty: the export reads no names from it
private slots:
    void fieldRoundTrip_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringList{"a", "b", "c"};
        QTest::newRow("comma") << QStringList{"a,b", "c"};
        QTest::newRow("quotes") << QStringList{"say \"hi\"", "\""};
        // Breaks inside a field must come back unchanged: "\r\n" may not turn into "\n", and
        // neither may start a new line.
        QTest::newRow("line breaks") << QStringList{"one\ntwo", "three\r\nfour"};
        // Empty fields at the start and the end count too, so this line must come back with three
        // fields, not one.
        QTest::newRow("empty fields") << QStringList{"", "x", ""};
        QTest::newRow("non-ASCII") << QStringList{"网管", "Ünïcode"};
    }
    void fieldRoundTrip()
    {
        QFETCH(QStringList, fields);
        // The second line shows that the first one ended where it should. A badly quoted field
        // would swallow "next" or split into extra lines.
        const QString text = Csv::line(fields) + Csv::line({"next"});
        const QList<QStringList> back = Csv::parse(text);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0], fields);
        QCOMPARE(back[1], QStringList{"next"});
    }

    void lastLineWithoutBreak()
    {
        // The end of the text closes the last line, even straight after a closing quote.
        QCOMPARE(Csv::parse(u"a,b\r\nc,\"d\""), (QList<QStringList>{{"a", "b"}, {"c", "d"}}));
        // Empty text gives no lines at all, not one line with an empty field.
        QCOMPARE(Csv::parse(u""), QList<QStringList>{});
    }

    void alarmListExport()
    {
        AlarmBook book;
        QDateTime now(QDate(2026, 3, 1), QTime(8, 0, 5));
        // Captured by reference, so moving now also moves the book's time.
        book.clock = [&now] { return now; };
        book.observe("A100", {"0354"}, {"Alpha, north", "u", "03", "Type 3"});
        // A100 was seen at 08:00:05. B200's alarm and the acknowledgement of A100 both fall at
        // 08:00:35.
        now = now.addSecs(30);
        book.observe("B200", {"054A", "0354"}, {"Bravo", "v", "05", "Type 5"});
        book.acknowledge("A100", "oper", "line one\nline \"two\"");
        AlarmsWindow w(book);
        // The export follows the window's filter model, so sorting by code makes the line order
        // below certain.
        w.filter().sort(AlarmBook::ColCode, Qt::AscendingOrder);
        QTemporaryDir dir;
        const QString path = dir.filePath("alarms.csv");
        QVERIFY(w.exportCsv(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = Csv::parse(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], AlarmBook::csvHeader());
        // The name holds a comma and the note a line break and quotes, so this line fails if
        // either is not quoted. With a single answer, first and last seen are the same.
        QCOMPARE(rows[1], (QStringList{"Alpha, north", "A100", "u", "Type 3", "0354", "2026-03-01 08:00:05",
                                       "2026-03-01 08:00:05", "oper", "2026-03-01 08:00:35",
                                       "line one\nline \"two\""}));
        QCOMPARE(rows[2][1], QStringLiteral("B200"));
        // Several alarms share one cell, joined by "; ". They are bare codes because this book has
        // no namer.
        QCOMPARE(rows[2][4], QStringLiteral("054A; 0354"));
        QCOMPARE(rows[2][7], QString()); // not acknowledged

        // Only the shown rows go out.
        w.filter().setAck(AlarmFilter::Ack::Unacknowledged);
        QVERIFY(w.exportCsv(path));
        QFile again(path); // the export replaced the file
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QList<QStringList> shown = Csv::parse(QString::fromUtf8(again.readAll().mid(3)));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1][1], QStringLiteral("B200"));
    }

    void commLog()
    {
        const QString frame = TLocalCom::IdentificationFrame;
        // A line starting with a time and an arrow opens an entry, and the lines after it belong
        // to that entry. These seven lines therefore make four entries, and five rows with the
        // header.
        const QString log =
            QStringLiteral(
                "08:00:01->Server Connected\n"
                "08:00:02->Client->Equipment (StationNo.:0x12345678  EquipmentNo.:255  SerialId:1)\n") +
            frame +
            QStringLiteral("\n08:00:03->Receive (Equipment:Alpha  EquipmentIP:1.2.3.4  EquipmentPort:5)\n") +
            QStringLiteral("7E5E5D7E(Truly ") + frame + QStringLiteral(")  Check code error\n") +
            QStringLiteral("08:00:04->Notice, with \"quotes\"\nsecond line\n");
        const QList<QStringList> rows = Csv::parse(CommLogCsv::toCsv(m_catalog, log));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], CommLogCsv::header());
        // A notice has neither direction nor frame, and both cells stay empty.
        QCOMPARE(rows[1].mid(0, 4), (QStringList{"08:00:01", "", "Server Connected", ""}));
        // The direction comes from the entry's own text: "Client->Equipment" is sent, "Receive" is
        // received.
        QCOMPARE(rows[2][1], QStringLiteral("sent"));
        QCOMPARE(rows[2][3], frame);
        QCOMPARE(rows[2][4], QStringLiteral("12345678")); // site
        QCOMPARE(rows[2][5], QStringLiteral("255"));      // device
        QCOMPARE(rows[2][7], QStringLiteral("02"));       // command unit: query
        QCOMPARE(rows[3][1], QStringLiteral("received"));
        QCOMPARE(rows[3][3], frame); // the true frame of "(Truly …)"
        QCOMPARE(rows[4][2], QStringLiteral("Notice, with \"quotes\"\nsecond line"));
        QCOMPARE(rows[4][3], QString());
        // Entries without a frame are filled up with empty cells, so every row is as wide as the
        // header.
        for (const QStringList &r : rows)
            QCOMPARE(r.size(), CommLogCsv::header().size());
    }

    // The frame text is still found in the entry, but as it is damaged the message cell keeps the
    // whole text, second line included, so nothing of the log is lost.
    void damagedFrameKeepsItsText()
    {
        const QList<CommLogCsv::Entry> e =
            CommLogCsv::entries(QStringLiteral("08:00:02->Client->Server (x)\n7E00117E"));
        QCOMPARE(e.size(), 1);
        QCOMPARE(e[0].frame, QStringLiteral("7E00117E"));
        const QStringList f = CommLogCsv::fields(m_catalog, e[0]);
        QCOMPARE(f.size(), CommLogCsv::header().size());
        QCOMPARE(f[2], QStringLiteral("Client->Server (x)\n7E00117E"));
    }
};

TALVEX_TEST_CLASS(TestAlarmCsv)
#include "tst_csv.moc"
