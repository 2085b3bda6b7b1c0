// The router page window with a real browser against a web server of the test on 127.0.0.1.

#include "LocalWebServer.h"
#include "RecordingDialogs.h"
#include "RouterFile.h"
#include "TestRegistry.h"
#include "TfrmRouterManagement.h"
#include "TfrmRouterOperate.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace
{

// Loading a page is a matter of a few hundred milliseconds here; the limit only ends a hang.
constexpr int kLoadLimitMs = 20000;

// The title is what the tests wait for to know which page has arrived, so every page needs its
// own.
QByteArray page(const char *title, const QByteArray &body = {})
{
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body + "</body></html>";
}

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

class TestRouterBrowser : public QObject
{
    Q_OBJECT
    RecordingDialogs dialogs;
    // Server and folder live for the whole class, so the request count keeps growing from test to
    // test and is only useful as a difference.
    LocalWebServer server;
    QTemporaryDir dir;
    QString path;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsTheCurrentRoutersPage();
    void backForwardAndReload();
    void blankTargetOpensInPlace();
    void listWindowChangesThePage();
    void noFileLeavesTheBrowserAlone();
};

// The window's browser comes from the module loaded at run time.
static QWebEngineView *browser(TfrmRouterOperate &w)
{
    // Stops the whole run if the window holds something other than the real browser view, because
    // every caller uses the result without a null check.
    auto *view = qobject_cast<QWebEngineView *>(w.WebBrowser1);
    if (!view)
        qFatal("the browser module was not loaded");
    return view;
}

// Home carries a plain link and one that asks for a new window. The router file path is only
// composed here; each test writes the file it needs.
void TestRouterBrowser::initTestCase()
{
    server.pages.insert("/",
                        page("Router home", "<a id=\"next\" href=\"/next\">next</a>"
                                            "<a id=\"blank\" href=\"/popup\" target=\"_blank\">popup</a>"));
    server.pages.insert("/next", page("Next page"));
    server.pages.insert("/popup", page("Popup page"));
    server.pages.insert("/other", page("Other router"));
    QVERIFY(server.start());
    QVERIFY(dir.isValid());
    path = dir.filePath(RouterFile::FileName);
}

// Removing the router file gives each test a clean start, so one that writes nothing really runs
// without a file.
void TestRouterBrowser::init()
{
    Dialogs::setInstance(&dialogs);
    QFile::remove(path);
}

// Detaches the recorder first, then replaces it, so that no unused answers or recorded calls reach
// the next test.
void TestRouterBrowser::cleanup()
{
    Dialogs::setInstance(nullptr);
    dialogs = RecordingDialogs();
}

void TestRouterBrowser::showsTheCurrentRoutersPage()
{
    // One router per line: a leading 1 marks the current one, then name, host and description
    // between the separators. The current router is second here, so loading simply the first entry
    // would fail the test.
    writeFile(path, "0Lab#@*&127.0.0.1:1#@*%\n1Office#@*&" + server.host() + "#@*%Main router\n");
    TfrmRouterOperate w(nullptr, path);
    // The spy is attached before show(), so a load that ends early can't be missed.
    QSignalSpy loaded(browser(w), &QWebEngineView::loadFinished);
    w.show();
    QVERIFY(loaded.wait(kLoadLimitMs));
    QVERIFY(loaded.first().at(0).toBool());
    // The file names the host alone; the scheme and the final slash are added on the way to the
    // browser.
    QCOMPARE(browser(w)->url().toString(), "http://" + server.host() + "/");
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);
    QCOMPARE(w.lblRouterInfo->text(),
             QStringLiteral("Name:Office   Host:%1   Describe:Main router").arg(server.host()));
    QCOMPARE(w.windowTitle(), QStringLiteral("Router Operate"));
}

void TestRouterBrowser::backForwardAndReload()
{
    writeFile(path, "1Office#@*&" + server.host() + "#@*%\n");
    TfrmRouterOperate w(nullptr, path);
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);
    // Nothing behind the first page: Back is ignored.
    w.btnBackClick();
    // Navigating directly puts a second entry in the history, which gives Back and Forward
    // something to move between.
    browser(w)->setUrl(QUrl("http://" + server.host() + "/next"));
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Next page"), kLoadLimitMs);
    w.btnBackClick();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);
    w.btnForwardClick();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Next page"), kLoadLimitMs);
    // Nothing ahead of the last page: Forward is ignored.
    w.btnForwardClick();
    // The title stays the same across a reload, so only a higher request count proves that the
    // page was fetched again.
    const int before = server.requests;
    QSignalSpy loaded(browser(w), &QWebEngineView::loadFinished);
    w.btnRefreshClick();
    QVERIFY(loaded.wait(kLoadLimitMs));
    QVERIFY(server.requests > before);
    QCOMPARE(browser(w)->title(), QStringLiteral("Next page"));
    // Home and Next page: neither the reload nor the ignored clicks may add an entry.
    QCOMPARE(browser(w)->history()->count(), 2);
}

void TestRouterBrowser::blankTargetOpensInPlace()
{
    writeFile(path, "1Office#@*&" + server.host() + "#@*%\n");
    TfrmRouterOperate w(nullptr, path);
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);
    // Counts the requests for a new window. Without it, a link that merely navigated in the usual
    // way would pass the test too.
    int windows = 0;
    connect(browser(w)->page(), &QWebEnginePage::newWindowRequested, this, [&windows] { ++windows; });
    // The script runs asynchronously in the page, so the test waits for the title instead of
    // checking at once.
    browser(w)->page()->runJavaScript(QStringLiteral("document.getElementById('blank').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Popup page"), kLoadLimitMs);
    QCOMPARE(windows, 1);
    QCOMPARE(browser(w)->url().path(), QStringLiteral("/popup"));
    // The page that asked for the window is one step back in this browser.
    w.btnBackClick();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);

    // Hands over the status text for a hovered link directly; the window has to keep it in NewURL.
    w.WebBrowser1StatusTextChange(QStringLiteral("http://example.invalid/hovered"));
    QCOMPARE(w.NewURL, QStringLiteral("http://example.invalid/hovered"));
}

void TestRouterBrowser::listWindowChangesThePage()
{
    // Both entries point to the same server and differ by path, so the title tells which one is
    // shown. Office is current in row 0 and Other is in row 1.
    writeFile(path, "1Office#@*&" + server.host() + "#@*%\n0Other#@*&" + server.host() + "/other#@*%x\n");
    TfrmRouterOperate w(nullptr, path);
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Router home"), kLoadLimitMs);

    TfrmRouterManagement *list = w.routerManagement();
    list->show();
    // Selecting Other must load its page, update the info line and hide the list window.
    list->lstRouter->setCurrentRow(1);
    list->miSelectHostClick();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Other router"), kLoadLimitMs);
    QCOMPARE(w.lblRouterInfo->text(), "Name:Other   Host:" + server.host() + "/other   Describe:x");
    QVERIFY(list->isHidden());

    // Modifying the current router sends the page window to its new host.
    list->show();
    list->lstRouter->setCurrentRow(1);
    // setCurrentRow() is not a click, so the click handler is called by hand before Modify is
    // opened and the host edited.
    list->lstRouterClick();
    list->miModifyClick();
    list->edtHost->setText(server.host() + "/next");
    list->btnModifyClick();
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->title(), QStringLiteral("Next page"), kLoadLimitMs);
    QCOMPARE(w.lblRouterInfo->text(), "Name:Other   Host:" + server.host() + "/next   Describe:x");

    // Deleting the last two routers leaves the blank page.
    dialogs.confirmAnswers = {true, true};
    list->show();
    // Row 0 is deleted twice: after the first removal the remaining router moves up into it. Each
    // deletion uses one of the two prepared confirmations.
    list->lstRouter->setCurrentRow(0);
    list->miDeleteClick();
    list->lstRouter->setCurrentRow(0);
    list->miDeleteClick();
    // Here the browser is sent to about:blank on purpose, unlike a start without a file, where its
    // address stays empty.
    QTRY_COMPARE_WITH_TIMEOUT(browser(w)->url().toString(), QStringLiteral("about:blank"), kLoadLimitMs);
    QVERIFY(w.lblRouterInfo->text().isEmpty());
}

// With no router file the window must neither navigate nor show router details, and opening it
// must not create the file.
void TestRouterBrowser::noFileLeavesTheBrowserAlone()
{
    TfrmRouterOperate w(nullptr, path);
    w.show();
    QVERIFY(browser(w)->url().isEmpty());
    QVERIFY(w.lblRouterInfo->text().isEmpty());
    QVERIFY(!QFile::exists(path));
}

TALVEX_TEST_CLASS(TestRouterBrowser)
#include "tst_routerbrowser.moc"
