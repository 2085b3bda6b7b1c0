// The reply cutter: pieces arriving one read at a time, one step per timer tick.
#include "LinksTests.h"
#include "ReplyCutter.h"

#include <QTest>

// Feeds text to a ReplyCutter in reads of various sizes and checks which replies come out, in what
// order and what stays buffered. A reply stands between two stars, its first two characters being
// the code and the rest the payload. Tests append text and then step the cutter with next(),
// mostly through stepAll(), which turns the results into a list of strings to compare. The
// remaining tests cover the look-ahead check, dropping an unfinished tail, and long or large
// input.
class TestReplyCutter : public QObject
{
    Q_OBJECT
private slots:
    void cut_data();
    void cut();
    void oneReplyPerStep();
    void hasComplete_data();
    void hasComplete();
    void dropUnfinished_data();
    void dropUnfinished();
    void longBufferStaysInOrder();
    void oneCharacterPerRead_data();
    void oneCharacterPerRead();
    void largeReplyWhole_data();
    void largeReplyWhole();
};

namespace
{
// Steps until the cutter reports an incomplete buffer: "code:payload" per reply, "!" per
// dropped short piece, "-" for the final incomplete step.
QStringList stepAll(ReplyCutter &cutter)
{
    QStringList events;
    // Limits a run to 100 steps. A cutter that never reports an incomplete buffer then ends with
    // "loop" and fails the comparison instead of hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
        CutReply r;
        switch (cutter.next(r)) {
        case CutResult::Complete:
            events << r.code + QLatin1Char(':') + r.payload;
            break;
        case CutResult::Invalid:
            events << QStringLiteral("!");
            break;
        case CutResult::Incomplete:
            events << QStringLiteral("-");
            return events;
        }
    }
    events << QStringLiteral("loop");
    return events;
}
} // namespace

void TestReplyCutter::cut_data()
{
    // Each read is followed by stepping to the end, so the expected events hold one "-" per read;
    // rest is what stays buffered after the last one.
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("rest");

    QTest::newRow("whole reply") << QStringList{"*0901*"} << QStringList{"09:01", "-"} << "";
    QTest::newRow("first half, rest")
        << QStringList{"*12A@01&", "01,#500*"} << QStringList{"-", "12:A@01&01,#500", "-"} << "";
    QTest::newRow("first star alone, rest")
        << QStringList{"*", "0901*"} << QStringList{"-", "09:01", "-"} << "";
    QTest::newRow("split inside the code")
        << QStringList{"*0", "901*"} << QStringList{"-", "09:01", "-"} << "";
    QTest::newRow("closing star alone") << QStringList{"*0901", "*"} << QStringList{"-", "09:01", "-"} << "";
    QTest::newRow("garbage before") << QStringList{"xyz*0901*"} << QStringList{"09:01", "-"} << "";
    // The star that closes a piece too short for a code also opens the next one. Here the second
    // star ends the empty piece and begins 0901, so three stars give one drop and one reply.
    QTest::newRow("empty piece first") << QStringList{"**0901*"} << QStringList{"!", "09:01", "-"} << "";
    QTest::newRow("one-character piece") << QStringList{"*x*0901*"} << QStringList{"!", "09:01", "-"} << "";
    QTest::newRow("two replies back to back")
        << QStringList{"*0901**1000*"} << QStringList{"09:01", "10:00", "-"} << "";
    // A complete reply uses up both its stars, so junk between two replies is skipped without an
    // event and is not taken for a piece.
    QTest::newRow("garbage between") << QStringList{"*0901*junk*1000*"} << QStringList{"09:01", "10:00", "-"}
                                     << "";
    QTest::newRow("blanks around code and payload")
        << QStringList{"  * 21 Hello \t *"} << QStringList{"21:Hello", "-"} << "";
    // Text without a star is not a reply yet and stays in the buffer.
    QTest::newRow("no star yet") << QStringList{"xyz"} << QStringList{"-"} << "xyz";
    // The cutter takes the first two characters as the code without checking that they are hex
    // digits.
    QTest::newRow("non-hex code is still cut") << QStringList{"*ZZab*"} << QStringList{"ZZ:ab", "-"} << "";
    QTest::newRow("open reply waits") << QStringList{"*0901**10"} << QStringList{"09:01", "-"} << "*10";
    // A blank at the end of a read belongs to the message still arriving.
    QTest::newRow("blank at a read boundary kept")
        << QStringList{"*0901**21Hello ", "World*"} << QStringList{"09:01", "-", "21:Hello World", "-"} << "";
    QTest::newRow("three reads through one reply")
        << QStringList{"*10demo;@Fol", "der;@;@##@@dem", "o;@F;@A1*"}
        << QStringList{"-", "-", "10:demo;@Folder;@;@##@@demo;@F;@A1", "-"} << "";
}

void TestReplyCutter::cut()
{
    QFETCH(QStringList, reads);
    QFETCH(QStringList, events);
    QFETCH(QString, rest);

    ReplyCutter cutter;
    QStringList seen;
    for (const QString &read : reads) {
        cutter.append(read);
        // Stepping after every read, not once at the end, is what exercises the waiting states.
        seen << stepAll(cutter);
    }
    QCOMPARE(seen, events);
    QCOMPARE(cutter.pending(), rest);
}

void TestReplyCutter::oneReplyPerStep()
{
    ReplyCutter cutter;
    cutter.append(QStringLiteral("*0901**1000*"));
    CutReply r;
    QCOMPARE(cutter.next(r), CutResult::Complete);
    QCOMPARE(r.code, QStringLiteral("09"));
    // One step removes just the first reply; the second stays whole, with its own opening star.
    QCOMPARE(cutter.pending(), QStringLiteral("*1000*"));
}

void TestReplyCutter::hasComplete_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("next");       // the reply next() would cut, as received
    QTest::addColumn<QString>("unfinished"); // the code of the reply still coming
    QTest::newRow("empty") << "" << false << ""
                           << "";
    QTest::newRow("no star") << "0901" << false << ""
                             << "";
    QTest::newRow("unfinished") << "*0901" << false << ""
                                << "09";
    QTest::newRow("unfinished, one code character") << "*1" << false << ""
                                                    << "1";
    QTest::newRow("short pieces only") << "**1**" << false << ""
                                       << "";
    QTest::newRow("short pieces, then unfinished") << "*1**09" << false << ""
                                                   << "09";
    QTest::newRow("one reply") << "*0901*" << true << "0901"
                               << "";
    QTest::newRow("junk before a reply") << "xyz*0901*" << true << "0901"
                                         << "";
    QTest::newRow("reply behind short pieces") << "**1*0901*" << true << "0901"
                                               << "";
    QTest::newRow("one star only: it opens, not closes") << "0901*" << false << ""
                                                         << "";
    QTest::newRow("blanks kept at the end") << "* 1501 a  **15" << true << "1501 a  "
                                            << "15";
    QTest::newRow("list behind a reply") << "*0901* *1501abc" << true << "0901"
                                         << "15";
}

void TestReplyCutter::hasComplete()
{
    QFETCH(QString, text);
    QFETCH(bool, complete);
    QFETCH(QString, next);
    QFETCH(QString, unfinished);
    ReplyCutter cutter;
    cutter.append(text);
    QCOMPARE(cutter.hasComplete(), complete);
    QCOMPARE(cutter.nextReply().toString(), next);
    QCOMPARE(cutter.unfinishedCode().toString(), unfinished);
    // It agrees with what stepping the cutter finds, and consumes nothing itself.
    QCOMPARE(cutter.pending(), text);
    CutReply reply;
    CutResult r = CutResult::Invalid;
    while ((r = cutter.next(reply)) == CutResult::Invalid) {
    }
    QCOMPARE(r == CutResult::Complete, complete);
    if (complete)
        QCOMPARE(reply.code, next.left(2));
}

void TestReplyCutter::dropUnfinished_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QStringList>("events"); // what the steps give afterwards
    QTest::newRow("unfinished reply") << "*12A1@03&0" << QStringList{"-"};
    QTest::newRow("complete kept, unfinished dropped")
        << "*2101hello**12A1@0" << QStringList{"21:01hello", "-"};
    QTest::newRow("junk without star dropped") << "*0901* xyz" << QStringList{"09:01", "-"};
    // Only the tail is dropped. The empty piece in front stays and is still reported as "!".
    QTest::newRow("empty piece before unfinished") << "**0901**12" << QStringList{"!", "09:01", "-"};
    QTest::newRow("nothing unfinished") << "*0901**1000*" << QStringList{"09:01", "10:00", "-"};
    QTest::newRow("empty") << "" << QStringList{"-"};
}

void TestReplyCutter::dropUnfinished()
{
    QFETCH(QString, buffer);
    QFETCH(QStringList, events);
    ReplyCutter cutter;
    cutter.append(buffer);
    cutter.dropUnfinished();
    // The next connection's first reply must arrive whole, not glued to the old tail.
    cutter.append(QStringLiteral("*1600*"));
    QStringList expected = events;
    // The last event is the "-" of the final step; the new reply now comes before it, so it is
    // removed and added again at the end.
    expected.removeLast();
    expected << QStringLiteral("16:00") << QStringLiteral("-");
    QCOMPARE(stepAll(cutter), expected);
}

void TestReplyCutter::longBufferStaysInOrder()
{
    // Consuming and appending in turn crosses the compaction point many times.
    ReplyCutter cutter;
    int appended = 0;
    int consumed = 0;
    const auto reply = [](int i) { return QStringLiteral("*21n%1*").arg(i); };
    // Each round adds up to seven replies and takes at most five, so the backlog grows until all
    // 5000 are appended and is then worked off. The running number in each payload shows a lost or
    // swapped reply at once.
    while (consumed < 5000) {
        QString chunk;
        for (int k = 0; k < 7 && appended < 5000; ++k)
            chunk += reply(appended++);
        // Split the chunk so a reply straddles two appends.
        cutter.append(chunk.left(chunk.size() / 2));
        cutter.append(chunk.mid(chunk.size() / 2));
        for (int k = 0; k < 5; ++k) {
            CutReply r;
            if (cutter.next(r) != CutResult::Complete)
                break;
            QCOMPARE(r.payload, QStringLiteral("n%1").arg(consumed));
            ++consumed;
        }
    }
    QCOMPARE(cutter.pendingSize(), 0);
}

void TestReplyCutter::oneCharacterPerRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("two replies") << "*0901**12A@01&01,#500*";
    QTest::newRow("blanks around the pieces") << "  * \t 0901 *  *  1600*";
    // Traced: 0, an empty piece, 1 and two more empty pieces are dropped, then 0901 is cut. The x
    // after it is skipped and the last star opens a piece that never closes.
    QTest::newRow("short pieces between") << "*0**1***0901*x*";
    QTest::newRow("text before the first star") << "noise*0901*";
    QTest::newRow("long payload") << "*15" + QString(3000, QLatin1Char('a')) + "*";
}

// A reply arriving one character per read cuts as the whole text cut at once does.
void TestReplyCutter::oneCharacterPerRead()
{
    QFETCH(QString, text);
    // The number of "-" entries depends on how many reads there were, so they are removed before
    // the two runs are compared.
    const auto withoutWaits = [](QStringList events) {
        events.removeAll(QStringLiteral("-"));
        return events;
    };
    ReplyCutter whole;
    whole.append(text);
    const QStringList expected = withoutWaits(stepAll(whole));
    // Guards against both runs finding nothing and the comparison passing for that reason.
    QVERIFY(!expected.isEmpty());

    ReplyCutter split;
    QStringList events;
    for (QChar c : text) {
        split.append(QString(c));
        events += withoutWaits(stepAll(split));
    }
    QCOMPARE(events, expected);
    // The leftover must match too, not just the events.
    QCOMPARE(split.pending(), whole.pending());
}

void TestReplyCutter::largeReplyWhole_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Blanks around the reply must give no event, while a short reply before or after it must be
    // cut in its turn.
    QTest::newRow("alone") << ""
                           << "";
    QTest::newRow("blanks around") << " \r\n"
                                   << "  \n";
    QTest::newRow("after a short reply") << "*0901*"
                                         << "";
    QTest::newRow("a reply behind it") << ""
                                       << "*0901*";
}

// A reply of a few hundred thousand characters, alone or not, cut from reads of any size.
void TestReplyCutter::largeReplyWhole()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QString body;
    for (int i = 0; body.size() < 300000; ++i)
        body += QStringLiteral("u%1;@F;@C%1##@@").arg(i);
    // The blank after the code and the one before the closing star must be trimmed from the
    // payload.
    const QString text = before + QStringLiteral("*15 ") + body + QStringLiteral(" *") + after;
    ReplyCutter cutter;
    // Reads of 65536 characters bring the large reply in five pieces.
    for (qsizetype at = 0; at < text.size(); at += 65536)
        cutter.append(text.mid(at, 65536));
    QStringList events = stepAll(cutter);
    QString payload;
    {
        // The second cutter gets the text in one append and is gone at the end of this block, so
        // the checks below also prove that the payload outlives it.
        ReplyCutter again;
        again.append(text);
        CutReply r;
        // Skips the short reply that stands in front in one of the rows.
        while (again.next(r) == CutResult::Complete && r.code != QLatin1String("15")) {
        }
        payload = r.payload;
    }
    QCOMPARE(payload.size(), body.size());
    QCOMPARE(payload, body);
    // The payload must end in a zero character of its own, for code that reads it as a terminated
    // string.
    QCOMPARE(payload.utf16()[payload.size()], char16_t(0));
    // Changing the payload must work as for an ordinary string, with the old text kept in front of
    // the added part.
    payload.append(QStringLiteral("more"));
    QVERIFY(payload.endsWith(QStringLiteral("##@@more")));
    QStringList expected;
    if (!before.trimmed().isEmpty())
        expected << QStringLiteral("09:01");
    expected << QStringLiteral("15:") + body;
    if (!after.trimmed().isEmpty())
        expected << QStringLiteral("09:01");
    expected << QStringLiteral("-");
    QCOMPARE(events, expected);
    // Trailing blanks are not kept either, so the buffer is empty in every row, and the next reply
    // must still be cut normally.
    QCOMPARE(cutter.pendingSize(), 0);
    cutter.append(QStringLiteral("*0901*"));
    QCOMPARE(stepAll(cutter), (QStringList{"09:01", "-"}));
}

TALVEX_TEST_CLASS(TestReplyCutter)
#include "tst_ReplyCutter.moc"
