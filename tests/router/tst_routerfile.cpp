// The router list window against its file: what the operator is told, what the file holds
// afterwards, what the list shows when opened again and which router the page window is sent to.

#include "RecordingDialogs.h"
#include "RouterFile.h"
#include "TestRegistry.h"
#include "TfrmRouterManagement.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Texts in row order with the current router's mark still in them, so that one comparison covers
// the order, the names and which router is current.
QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// One string for each recorded dialog, kind and text joined by a colon. Comparing the whole list
// also catches a box too many, such as a success message after a declined delete.
QStringList dialogCalls(const RecordingDialogs &dialogs)
{
    QStringList out;
    for (const RecordingDialogs::Call &c : dialogs.calls)
        out << c.kind + QLatin1Char(':') + c.text;
    return out;
}

} // namespace

class TestRouterFile : public QObject
{
    Q_OBJECT
    RecordingDialogs dialogs;

private slots:
    // Qt Test runs init() and cleanup() around each data row, so a row finds the recorder in place
    // and empty.
    void init() { Dialogs::setInstance(&dialogs); }
    void cleanup()
    {
        // The recorder is taken out of use before it is replaced. Without the fresh one, calls and
        // unused answers of this row would show up in the next row's comparison.
        Dialogs::setInstance(nullptr);
        dialogs = RecordingDialogs();
    }
    void operations_data();
    void operations();
    void parseLine_data();
    void parseLine();
    void routerUrl_data();
    void routerUrl();
    void buttonsFollowTheState();
};

// A row is one file, one operator action and all that must follow from it: dialogs, file content,
// list and navigation. The rows differ mainly in which line is current and in how list rows map to
// file lines.
void TestRouterFile::operations_data()
{
    QTest::addColumn<QString>("before"); // null: no file
    QTest::addColumn<QString>("action"); // none, save, modify, delete, select
    QTest::addColumn<int>("row");        // list row selected before the action, -1 none
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("after"); // null: still no file
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("shown"); // host sent to the page window; "about:blank" for none left

    // The lines are a mark character, the name, #@*&, the host, #@*% and the description. This one
    // is router A with host h1 and description "first", not current because its mark is 0.
    const QString a = QStringLiteral("0A#@*&h1#@*%first\n");
    const QString b = QStringLiteral("0B#@*&h2#@*%\n");
    const QString c = QStringLiteral("0C#@*&h3#@*%third\n");
    // Gives the current form of a line by overwriting its first character, 0A... becoming 1A....
    // The parameter is a copy because replace() changes the string in place; the constants above
    // stay as they are.
    auto cur = [](QString line) { return line.replace(0, 1, QLatin1Char('1')); };
    // Null, not empty: operations() writes no file for a null string but a file of zero bytes for
    // an empty one.
    const QString noFile;

    QTest::newRow("missing file lists nothing") << noFile << "none" << -1 << QStringList{} << true
                                                << QStringList{} << noFile << QStringList{} << QString();
    // A saved router gets mark 0 even when it is the first in the file, so saving sends the page
    // window nowhere.
    QTest::newRow("missing file is created by a save")
        << noFile << "save" << -1 << QStringList{"Office", "192.168.1.1", "Main router"} << true
        << QStringList{"information:Save successfully."}
        << QStringLiteral("0Office#@*&192.168.1.1#@*%Main router\n") << QStringList{"Office"} << QString();
    QTest::newRow("current router listed with its mark")
        << QStringLiteral("1Office#@*&192.168.1.1#@*%Main router\n") + b << "none" << -1 << QStringList{}
        << true << QStringList{} << QStringLiteral("1Office#@*&192.168.1.1#@*%Main router\n") + b
        << QStringList{"Office √", "B"} << QString();
    QTest::newRow("empty lines are skipped and kept")
        << "\n" + cur(a) + "\n" + b << "save" << -1 << QStringList{"C", "h3", "third"} << true
        << QStringList{"information:Save successfully."} << "\n" + cur(a) + "\n" + b + c
        << QStringList{"A √", "B", "C"} << QString();
    QTest::newRow("line without separators skipped and kept")
        << a + "just a note\n" + b << "select" << 1 << QStringList{} << true << QStringList{}
        << a + "just a note\n" + cur(b) << QStringList{"A", "B √"} << "h2";
    // The first line ends in CR CR LF and the note in CR LF; after the rewrite both end in a plain
    // LF. A CR left over would become part of the description.
    QTest::newRow("line ends written as CR LF or with stray CRs read as plain ones")
        << QStringLiteral("0A#@*&h1#@*%first\r\r\nnote\r\n") + b << "select" << 1 << QStringList{} << true
        << QStringList{} << a + "note\n" + cur(b) << QStringList{"A", "B √"} << "h2";
    // Stored as typed, this name would be cut at its first separator on reading, giving name X and
    // a host beginning with Y. The expected text comes from refusalText(), so the row holds which
    // refusal is given and not its wording.
    QTest::newRow("name with a separator refused")
        << a << "save" << -1 << QStringList{"X#@*&Y", "h9", ""} << true
        << QStringList{"error:" + RouterFile::refusalText(RouterFile::Refusal::BadName)} << a
        << QStringList{"A"} << QString();
    QTest::newRow("host with a separator refused")
        << a << "save" << -1 << QStringList{"X", "h#@*%9", ""} << true
        << QStringList{"error:" + RouterFile::refusalText(RouterFile::Refusal::BadHost)} << a
        << QStringList{"A"} << QString();
    QTest::newRow("empty name") << a << "save" << -1 << QStringList{"", "h9", ""} << true
                                << QStringList{"information:Please enter name."} << a << QStringList{"A"}
                                << QString();
    QTest::newRow("empty host") << a << "save" << -1 << QStringList{"X", "", ""} << true
                                << QStringList{"information:Please enter host."} << a << QStringList{"A"}
                                << QString();
    // In the duplicate rows one field clashes and the other is new, so the message shows which of
    // the two was found.
    QTest::newRow("duplicate name with a new host")
        << a + b << "save" << -1 << QStringList{"B", "h9", ""} << true
        << QStringList{"error:Exist same name."} << a + b << QStringList{"A", "B"} << QString();
    QTest::newRow("duplicate host with a new name")
        << a + b << "save" << -1 << QStringList{"X", "h2", ""} << true
        << QStringList{"error:Exist same host."} << a + b << QStringList{"A", "B"} << QString();
    // The name A is still in the file under the edited row itself, which must not count as a
    // duplicate. Mark 1 survives the edit, and as the current router's host changed, the page
    // window is sent to h1new.
    QTest::newRow("modify of the current router keeps its name and re-navigates")
        << cur(a) + b << "modify" << 0 << QStringList{"A", "h1new", "new"} << true
        << QStringList{"information:Modify successfully."} << "1A#@*&h1new#@*%new\n" + b
        << QStringList{"A √", "B"} << "h1new";
    // Here it is the unchanged host h2 that must not clash with its own row. A stays current, so
    // there is no navigation.
    QTest::newRow("modify of another router navigates nothing")
        << cur(a) + b << "modify" << 1 << QStringList{"B2", "h2", "x"} << true
        << QStringList{"information:Modify successfully."} << cur(a) + "0B2#@*&h2#@*%x\n"
        << QStringList{"A √", "B2"} << QString();
    QTest::newRow("modify to another router's name")
        << a + b << "modify" << 1 << QStringList{"A", "h9", ""} << true
        << QStringList{"error:Exist same name."} << a + b << QStringList{"A", "B"} << QString();
    QTest::newRow("modify to another router's host")
        << a + b << "modify" << 1 << QStringList{"B", "h1", ""} << true
        << QStringList{"error:Exist same host."} << a + b << QStringList{"A", "B"} << QString();
    // When the current router is deleted, the first one left takes over: A goes from mark 0 to 1
    // and its host h1 is shown.
    QTest::newRow("delete of the current router of three")
        << a + cur(b) + c << "delete" << 1 << QStringList{} << true
        << QStringList{"confirm:Delete Router?", "information:Delete successfully."} << cur(a) + c
        << QStringList{"A √", "C"} << "h1";
    QTest::newRow("delete of another router keeps the current one")
        << a + cur(b) + c << "delete" << 2 << QStringList{} << true
        << QStringList{"confirm:Delete Router?", "information:Delete successfully."} << a + cur(b)
        << QStringList{"A", "B √"} << QString();
    // The file stays behind with zero bytes, hence QString("") and not the null string. With no
    // router left to show, the window signals that the list is empty.
    QTest::newRow("delete of the last line")
        << cur(a) << "delete" << 0 << QStringList{} << true
        << QStringList{"confirm:Delete Router?", "information:Delete successfully."} << QString("")
        << QStringList{} << "about:blank";
    QTest::newRow("delete answered No")
        << a + b << "delete" << 0 << QStringList{} << false << QStringList{"confirm:Delete Router?"} << a + b
        << QStringList{"A", "B"} << QString();
    // The file starts with two marked lines, A and B. Selecting C must clear both marks, not just
    // the first one found.
    QTest::newRow("select host leaves one current line")
        << cur(a) + cur(b) + c << "select" << 2 << QStringList{} << true << QStringList{} << a + b + cur(c)
        << QStringList{"A", "B", "C √"} << "h3";
    // Selecting rewrites the other lines too: "spaced" loses its two trailing blanks and "x", in
    // the line not selected, loses its one.
    QTest::newRow("select host trims the rest of each line")
        << QStringLiteral("0A#@*&h1#@*%spaced  \n1B#@*&h2#@*%x \n") << "select" << 0 << QStringList{} << true
        << QStringList{} << QStringLiteral("1A#@*&h1#@*%spaced\n0B#@*&h2#@*%x\n") << QStringList{"A √", "B"}
        << "h1";
}

// Plays one row through the window's own handlers. Dialogs, file and navigation are checked first
// and the reopening comes last, so that nothing done on reopening can blur the action's result.
void TestRouterFile::operations()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(QStringList, typed);
    QFETCH(bool, confirm);
    QFETCH(QStringList, calls);
    QFETCH(QString, after);
    QFETCH(QStringList, listed);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    const QString path = dir.filePath(RouterFile::FileName);
    if (!before.isNull()) {
        // The file is closed when this block ends, so its bytes are on disk before the window
        // reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before.toUtf8());
    }
    dialogs.confirmAnswers = {confirm};

    TfrmRouterManagement w(path);
    // Both spies are attached before show(), so a navigation during opening would be counted as
    // well.
    QSignalSpy shownSpy(&w, &TfrmRouterManagement::routerShown);
    QSignalSpy emptiedSpy(&w, &TfrmRouterManagement::routersEmptied);
    w.show();
    if (row >= 0) {
        w.lstRouter->setCurrentRow(row);
        // setCurrentRow() moves the row but makes no mouse click, so the click handler is called
        // by hand.
        w.lstRouterClick();
    }
    // Called after the add or modify step, since the edits are disabled until then for the
    // operator. value() gives an empty string past the end of the list instead of asserting.
    auto type = [&] {
        w.edtName->setText(typed.value(0));
        w.edtHost->setText(typed.value(1));
        w.edtDescribe->setText(typed.value(2));
    };
    if (action == "save") {
        w.btnAddClick();
        type();
        w.btnSaveClick();
    } else if (action == "modify") {
        w.miModifyClick();
        type();
        w.btnModifyClick();
    } else if (action == "delete") {
        w.miDeleteClick();
    } else if (action == "select") {
        w.miSelectHostClick();
    }

    QCOMPARE(dialogCalls(dialogs), calls);
    QFile f(path);
    if (after.isNull()) {
        QVERIFY(!f.exists());
    } else {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), after);
    }
    // Stays null when neither signal came, which compares equal to the rows' QString().
    QString sentTo;
    if (!shownSpy.isEmpty())
        sentTo = shownSpy.constLast().at(0).value<RouterLine>().host;
    if (!emptiedSpy.isEmpty())
        sentTo = QStringLiteral("about:blank");
    QCOMPARE(sentTo, shown);
    // The comparison above looks at the last signal alone; this one catches a router shown twice
    // or shown and then emptied.
    QVERIFY(shownSpy.size() + emptiedSpy.size() <= 1);

    // The same window is opened again, so the list compared is the one filled from the file and
    // not what the action left on screen.
    w.hide();
    w.show();
    QCOMPARE(listTexts(w.lstRouter), listed);
    // Opening the list shows the first router in the edits.
    if (!listed.isEmpty()) {
        QCOMPARE(w.lstRouter->currentRow(), 0);
        // The edit holds the bare name while the list text carries the mark, so the mark is put
        // back for the comparison: "A" plus the mark gives "A √".
        QCOMPARE(w.edtName->text() + (listed.first().endsWith(TfrmRouterManagement::CurrentMark)
                                          ? TfrmRouterManagement::CurrentMark
                                          : QString()),
                 listed.first());
    } else {
        QVERIFY(w.edtName->text().isEmpty());
    }
}

void TestRouterFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("router");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("description");

    QTest::newRow("current") << "1Office#@*&192.168.1.1#@*%Main router" << true << true << "Office"
                             << "192.168.1.1"
                             << "Main router";
    // Any character is accepted as a mark, but 1 alone means current.
    QTest::newRow("other mark is not current") << "xA#@*&h#@*%" << true << false << "A"
                                               << "h"
                                               << "";
    // The line is split at the first of each separator, and what follows goes into the description
    // unchanged. That is why name and host are refused separators.
    QTest::newRow("separators in the description") << "0A#@*&h#@*%x#@*&y#@*%z" << true << false << "A"
                                                   << "h"
                                                   << "x#@*&y#@*%z";
    // Reading is more lenient than the window, which refuses to save an empty name.
    QTest::newRow("empty name") << "0#@*&h#@*%d" << true << false << ""
                                << "h"
                                << "d";
    QTest::newRow("no host separator") << "0A#@*&h" << false << false << ""
                                       << ""
                                       << "";
    QTest::newRow("separators swapped") << "0A#@*%h#@*&d" << false << false << ""
                                        << ""
                                        << "";
    // The first character is reserved for the mark. What follows it here, @*&h, no longer holds a
    // whole host separator.
    QTest::newRow("separator in the mark's place") << "#@*&h#@*%" << false << false << ""
                                                   << ""
                                                   << "";
    QTest::newRow("empty") << "" << false << false << ""
                           << ""
                           << "";
}

void TestRouterFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, router);
    const auto r = RouterFile::parse(line);
    QCOMPARE(r.has_value(), router);
    // A refused line has no value, and dereferencing the empty optional would be undefined.
    if (!router)
        return;
    QTEST(r->current, "current");
    QTEST(r->name, "name");
    QTEST(r->host, "host");
    QTEST(r->description, "description");
    // A stored router reads back to the same line, whatever the mark's character was.
    QCOMPARE(RouterFile::format(*r).mid(1), line.mid(1));
}

void TestRouterFile::routerUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    QTest::newRow("address") << "192.168.1.1"
                             << "http://192.168.1.1";
    QTest::newRow("address and port") << "127.0.0.1:8080/setup"
                                      << "http://127.0.0.1:8080/setup";
    // Read as a plain URL, the text before the colon would be taken for a scheme and 81 for a
    // path.
    QTest::newRow("name and port") << "router.lan:81"
                                   << "http://router.lan:81";
    QTest::newRow("blanks around") << "  10.0.0.1 "
                                   << "http://10.0.0.1";
    QTest::newRow("https kept") << "https://10.0.0.1/x"
                                << "https://10.0.0.1/x";
    QTest::newRow("blank page") << "about:blank"
                                << "about:blank";
}

void TestRouterFile::routerUrl()
{
    QFETCH(QString, host);
    QTEST(RouterUrl(host).toString(), "url");
}

void TestRouterFile::buttonsFollowTheState()
{
    QTemporaryDir dir;
    TfrmRouterManagement w(dir.filePath(RouterFile::FileName));
    w.show();
    // Absent parts become empty strings, and simplified() removes the blanks they leave: in the
    // list state "   list " turns into "list".
    auto state = [&w] {
        return QStringList{w.btnSave->isHidden() ? "" : "Save", w.btnModify->isHidden() ? "" : "Modify",
                           w.btnCancel->isHidden() ? "" : "Cancel", w.Panel1->isEnabled() ? "list" : "",
                           w.Panel2->isEnabled() ? "edits" : ""}
            .join(QLatin1Char(' '))
            .simplified();
    };
    QCOMPARE(state(), QStringLiteral("list"));
    w.btnAddClick();
    QCOMPARE(state(), QStringLiteral("Save Cancel edits"));
    // Where the platform gives the test window no focus there is no focus widget at all, and the
    // check is let through.
    QVERIFY(w.edtName->hasFocus() || QApplication::focusWidget() == nullptr);
    w.btnCancelClick();
    QCOMPARE(state(), QStringLiteral("list"));
    w.miModifyClick();
    QCOMPARE(state(), QStringLiteral("Modify Cancel edits"));
    // Reopened after being closed mid-way, the window starts over.
    w.hide();
    w.show();
    QCOMPARE(state(), QStringLiteral("list"));

    // The pop-up menu offers its entries only for a selected router.
    w.PopupMenu1Popup();
    // The temporary folder has no router file, so the list is empty and no row can be selected.
    QVERIFY(!w.miSelectHost->isVisible());
    QVERIFY(!w.miModify->isVisible());
    QVERIFY(!w.miDelete->isVisible());
}

TALVEX_TEST_CLASS(TestRouterFile)
#include "tst_routerfile.moc"
