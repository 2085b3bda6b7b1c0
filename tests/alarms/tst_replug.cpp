// Serial ports that come and go: the port lists of the login and add windows follow them while
// the windows show, and a booster whose pseudo-terminal is removed and made again at the same
// path is reopened and identified again without anyone touching the client.
#include "ClientSettings.h"
#include "ComPortList.h"
#include "DeviceDispatch.h"
#include "FakeEquipmentHost.h"
#include "LinkLoginBackend.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ServerLink.h"
#include "ShippedCatalog.h"
#include "SimProcess.h"
#include "TLocalCom.h"
#include "TestRegistry.h"
#include "TfrmAddEquipment.h"
#include "TfrmLogin.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{
QStringList g_ports;

// Answers the login window's question for ports from g_ports instead of from the machine, so the
// expected combo rows don't depend on the hardware the test runs on.
class ListedBackend : public LinkLoginBackend
{
public:
    using LinkLoginBackend::LinkLoginBackend;
    QStringList GetComPortList() override { return g_ports; }
};

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
} // namespace

class TestSerialReplug : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

    RecordingDialogs dialogs;

private slots:
    void init()
    {
        // The instance pointer refers to a member of this class, so cleanup() takes it back after
        // each test before the object can go away.
        Dialogs::setInstance(&dialogs);
        g_ports = {"ttyS0"};
    }
    void cleanup() { Dialogs::setInstance(nullptr); }

    void watcherFollowsTheWindow()
    {
        QWidget window;
        // The lambda reads g_ports anew on every call instead of copying it once, which lets a
        // later change of the list reach the watcher.
        ComPortWatcher watcher([] { return g_ports; });
        watcher.watch(&window);
        // Attached before show(), so the count of 0 below covers a signal sent on showing as well
        // as one from the first poll.
        QSignalSpy changed(&watcher, &ComPortWatcher::portsChanged);
        QVERIFY(!watcher.timer()->isActive());
        window.show();
        QVERIFY(watcher.timer()->isActive());
        QCOMPARE(watcher.timer()->interval(), ComPortWatcher::kPollMs);
        // Polling by hand spares the test the wait of kPollMs; the timer itself is only checked
        // for its state and interval.
        watcher.poll();
        QCOMPARE(changed.count(), 0); // the list as the window showed it
        g_ports << "ttyUSB0";
        watcher.poll();
        QCOMPARE(changed.count(), 1);
        // The signal carries the whole new list, not just the port that was added.
        QCOMPARE(changed.at(0).at(0).toStringList(), (QStringList{"ttyS0", "ttyUSB0"}));
        watcher.poll();
        QCOMPARE(changed.count(), 1);
        window.hide();
        QVERIFY(!watcher.timer()->isActive());
    }

    void loginListFollowsPorts()
    {
        SessionState session;
        ServerLink link(session);
        DeviceDispatch dispatch(session, m_catalog);
        ClientSettings settings;
        ListedBackend backend(session, m_catalog, settings, link, dispatch);
        TfrmLogin login(session, backend, settings);
        login.exitProgram = [] {};
        login.show();
        // The rows must be there before a port is chosen: findText() gives -1 for a missing text,
        // and setCurrentIndex(-1) would leave nothing selected.
        login.cboCom->rebuildItems();
        login.cboCom->setCurrentIndex(login.cboCom->findText("ttyS0"));
        // The new port goes in front, which moves ttyS0 from row 0 to row 1. A choice kept by row
        // number would now show ttyACM0, so the check on currentText() proves it is kept by name.
        g_ports = {"ttyACM0", "ttyS0"};
        login.comPortWatcher->poll();
        QCOMPARE(items(login.cboCom), (QStringList{"ttyACM0", "ttyS0", "Close"}));
        QCOMPARE(login.cboCom->currentText(), QStringLiteral("ttyS0")); // the choice stays
        g_ports = {"ttyACM0"};
        login.comPortWatcher->poll();
        QCOMPARE(items(login.cboCom), (QStringList{"ttyACM0", "Close"}));
    }

    void addWindowListFollowsPorts()
    {
        SessionState session;
        session.RemoteMode = true;
        FakeEquipmentHost host;
        TfrmAddEquipment add(session, m_catalog, host, nullptr);
        // Set before the texts and the port list are used, so this window reads g_ports too and
        // not the ports of the machine.
        add.comPortWatcher->lister = [] { return g_ports; };
        add.AddEquipmentWindowTextDisplay();
        add.cboCom->setCurrentIndex(add.cboCom->findText("ttyS0"));
        g_ports = {"ttyS0", "ttyUSB1"};
        add.comPortWatcher->poll();
        QCOMPARE(items(add.cboCom), (QStringList{"ttyS0", "ttyUSB1", "Close"}));
        QCOMPARE(add.cboCom->currentText(), QStringLiteral("ttyS0"));
    }

    void pulledAndPluggedBackIn()
    {
        SessionState session;
        m_catalog = ShippedCatalog();
        QTemporaryDir dir;
        // The path lies in a fresh temporary directory, so it exists only while a simulator holds
        // it. That makes the later exists() check meaningful.
        const QString path = dir.filePath("ttyNV0");
        auto sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--serial", path, "--serial-type", "3"}), qPrintable(sim->output));

        ServerLink link(session);
        DeviceDispatch dispatch(session, m_catalog);
        // Declared ahead of the backend and therefore destroyed after it: the lambdas below hold
        // references to these lists, and a signal sent while the backend is torn down still finds
        // them alive.
        QStringList log, statuses, identified;
        ClientSettings settings;
        LinkLoginBackend backend(session, m_catalog, settings, link, dispatch);
        connect(&backend, &LinkLoginBackend::logLine, this, [&log](const QString &text, int) { log << text; });
        // An entry reads type/code. A booster without a code leaves an entry that ends in '/',
        // which is how the checks below tell a lost booster from an identified one.
        connect(&backend, &LinkLoginBackend::ComEquipmentWin, this,
                [&identified](const QString &type, const QString &code) { identified << type + '/' + code; });
        connect(&backend, &LinkLoginBackend::serialStatus, this, [&statuses](const QString &s) { statuses << s; });
        bool opened = false;
        connect(&backend, &LoginBackend::channelOpened, this, [&opened](uint8_t r) { opened = r == 0; });
        backend.createLocalCom();
        // Set between createLocalCom() and OpenCom(), so the port object exists and the value is
        // in place for the first open.
        backend.localCom()->openWaitMs = 0;
        backend.OpenCom(path);
        QTRY_VERIFY(opened);
        // isEmpty() has to come first, because last() may not be called on an empty list.
        QTRY_VERIFY_WITH_TIMEOUT(!identified.isEmpty() && !identified.last().endsWith('/'), 10000);
        const QString first = identified.last();
        QVERIFY(!backend.waitingForPort());

        // Pulled: the simulator ends and takes its pseudo-terminal and the link with it.
        sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(backend.waitingForPort(), 10000);
        QCOMPARE(statuses, QStringList{"Serial: waiting for " + path});
        QVERIFY(identified.last().endsWith('/')); // the page heard the booster is gone
        QVERIFY(!QFileInfo::exists(path));

        // Plugged back in: a new pseudo-terminal behind the same path.
        opened = false;
        sim = std::make_unique<SimProcess>();
        QVERIFY2(sim->start({"--serial", path, "--serial-type", "3"}), qPrintable(sim->output));
        // The line after this one compares without waiting, so waitingForPort() has to stay true
        // until the booster is identified again, not just until the port can be opened.
        QTRY_VERIFY_WITH_TIMEOUT(!backend.waitingForPort(), 15000);
        QCOMPARE(identified.last(), first);
        // The empty second status takes the waiting message away again. Comparing the whole list
        // also rules out repeated messages while the port was gone.
        QCOMPARE(statuses, (QStringList{"Serial: waiting for " + path, QString()}));
        QVERIFY(!opened); // the login window's open result is not told again
        QVERIFY(log.contains("Serial: " + path + " lost, waiting for it to come back"));
        QVERIFY(log.contains("Serial: " + path + " is back, reopened"));
        // section('/', 1) drops the type and keeps what follows the first slash, the code.
        QVERIFY(log.contains("Serial: booster " + first.section('/', 1) + " identified again on " + path));
    }

    void closedOnPurposeIsNotAwaited()
    {
        SessionState session;
        m_catalog = ShippedCatalog();
        QTemporaryDir dir;
        const QString path = dir.filePath("ttyNV1");
        SimProcess sim;
        QVERIFY2(sim.start({"--serial", path}), qPrintable(sim.output));
        ServerLink link(session);
        DeviceDispatch dispatch(session, m_catalog);
        QStringList statuses;
        ClientSettings settings;
        LinkLoginBackend backend(session, m_catalog, settings, link, dispatch);
        connect(&backend, &LinkLoginBackend::serialStatus, this, [&statuses](const QString &s) { statuses << s; });
        backend.createLocalCom();
        backend.OpenCom(path);
        // The order matters: the port is closed while the simulator still runs, so its end comes
        // after the close and must not count as a lost port.
        backend.CloseCom();
        sim.stop();
        QVERIFY(!backend.waitingForPort());
        QVERIFY(!backend.replugTimer()->isActive());
        QVERIFY(statuses.isEmpty());
    }
};

TALVEX_TEST_CLASS(TestSerialReplug)
#include "tst_replug.moc"
