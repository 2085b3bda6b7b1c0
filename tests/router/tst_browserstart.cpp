// Whether the embedded browser may start, and the router page window when it may not.

#include "RecordingDialogs.h"
#include "RouterFile.h"
#include "TestRegistry.h"
#include "TfrmRouterOperate.h"
#include "WebBrowserLoader.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace
{

const QString kRootRefusal = QStringLiteral(
    "The embedded browser cannot run as root with its sandbox. Start the client as an ordinary user, or set "
    "QTWEBENGINE_DISABLE_SANDBOX=1 to run it without.");

// Takes the place of the function that makes the browser: it reports failure as a null widget plus
// a reason in error.
QWidget *brokenModule(QWidget *, QString *error)
{
    *error = QStringLiteral("The web browser module could not be loaded (undefined symbol).");
    return nullptr;
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv
{
public:
    // A null value means unset the variable. Whether it existed is kept apart from its content,
    // because qgetenv() gives an empty array both for an unset and for an empty variable. Only the
    // name's pointer is stored, so the name must outlive the object, as a string literal does.
    ScopedEnv(const char *name, const QByteArray *value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestBrowserStart : public QObject
{
    Q_OBJECT
    RecordingDialogs dialogs;

private slots:
    void init() { Dialogs::setInstance(&dialogs); }
    // Takes the pointer back after each test, so that none is left to a member of this object once
    // it is destroyed.
    void cleanup() { Dialogs::setInstance(nullptr); }

    // Only root is refused, and only when neither the sandbox variable nor --no-sandbox lifts it.
    // The switch may stand in the flags or in the arguments, but has to be a whole word.
    void refusal_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("sandboxEnv");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("refused");
        const QStringList plain{"talvex-client"};
        QTest::newRow("ordinary user") << false << false << QString() << plain << false;
        QTest::newRow("root, no switch") << true << false << QString() << plain << true;
        QTest::newRow("root, other flags only")
            << true << false << QStringLiteral("--disable-gpu --disable-gpu-compositing") << plain << true;
        QTest::newRow("root, sandbox variable set") << true << true << QString() << plain << false;
        // Two spaces between the flags can yield an empty word when they are split; the switch
        // after it must still be found.
        QTest::newRow("root, flag among others")
            << true << false << QStringLiteral("--disable-gpu  --no-sandbox") << plain << false;
        QTest::newRow("root, flag as argument")
            << true << false << QString() << QStringList{"talvex-client", "--no-sandbox"} << false;
        // A plain substring search would find --no-sandbox in this word and let the start through.
        QTest::newRow("root, flag inside another word")
            << true << false << QStringLiteral("--no-sandbox-for-gpu") << plain << true;
    }

    void refusal()
    {
        QFETCH(bool, root);
        QFETCH(bool, sandboxEnv);
        QFETCH(QString, flags);
        QFETCH(QStringList, arguments);
        QFETCH(bool, refused);
        const QString why = BrowserStartRefusal({root, sandboxEnv, flags, arguments});
        // An empty text means that the browser may start.
        QCOMPARE(why, refused ? kRootRefusal : QString());
    }

    // As root without a switch the loader says no before the engine is touched, so this test
    // program lives on to check it.
    void loaderRefusesAsRoot()
    {
        if (geteuid() != 0)
            QSKIP("needs the effective user root");
        // For root, main() has already set this variable to 1, which would lift the refusal; it is
        // unset here and put back when the test ends. The flags are replaced too, so that an
        // inherited --no-sandbox cannot decide the result.
        const ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
        const QByteArray gpuOnly("--disable-gpu");
        const ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", &gpuOnly);
        QWidget parent;
        QString why;
        QCOMPARE(CreateWebBrowser(&parent, &why), nullptr);
        QCOMPARE(why, kRootRefusal);
        // A refusal must leave nothing half built under the parent.
        QVERIFY(parent.children().isEmpty());
    }

    void windowShowsWhyThereIsNoBrowser()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(RouterFile::FileName);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1Office#@*&192.168.1.1#@*%Main router\n");
        // Closing writes the buffered line out before the window reads the file.
        f.close();

        TfrmRouterOperate w(nullptr, path, brokenModule);
        QVERIFY(!w.hasBrowser());
        // WebBrowser1 is a label here, under the same object name, and carries the reason that
        // brokenModule() gave.
        auto *message = qobject_cast<QLabel *>(w.WebBrowser1);
        QVERIFY(message);
        QCOMPARE(message->objectName(), QStringLiteral("WebBrowser1"));
        QCOMPARE(message->text(),
                 QStringLiteral("The web browser module could not be loaded (undefined symbol)."));
        w.show();
        QVERIFY(!message->isHidden());
        // The router list still works; only the page buttons have nothing to act on.
        QCOMPARE(w.lblRouterInfo->text(),
                 QStringLiteral("Name:Office   Host:192.168.1.1   Describe:Main router"));
        QVERIFY(w.btnAddRouter->isEnabled());
        QVERIFY(!w.btnBack->isEnabled());
        QVERIFY(!w.btnForward->isEnabled());
        QVERIFY(!w.btnRefresh->isEnabled());
        // Both calls must do without a browser. Clearing empties the router details but leaves the
        // reason on show.
        w.WebBrowser1NewWindow2(QUrl(QStringLiteral("http://192.168.1.1/x")));
        w.clearRouter();
        QVERIFY(w.lblRouterInfo->text().isEmpty());
        QCOMPARE(message->text(),
                 QStringLiteral("The web browser module could not be loaded (undefined symbol)."));
    }
};

TALVEX_TEST_CLASS(TestBrowserStart)
#include "tst_browserstart.moc"
