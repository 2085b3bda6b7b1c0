#include "ClientUnderTest.h"

#include "../mainwindow/TreeNodes.h"
#include "ClientSession.h"
#include "ClientSettings.h"
#include "DevicePage.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PageController.h"
#include "PageRegistry.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "TdmNet.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

ClientUnderTest::ClientUnderTest(const QString &folder) : m_folder(folder) {}

ClientUnderTest::~ClientUnderTest()
{
    // The program's order of release: the pages, the main window, the session.
    m_pages.reset();
    m_main.reset();
    m_session.reset();
}

SessionState &ClientUnderTest::session()
{
    return m_session->state();
}

Catalog &ClientUnderTest::catalog()
{
    return m_session->catalog();
}

QString ClientUnderTest::settingsPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("ClientConfig.ini"));
}

TfrmLogin &ClientUnderTest::login()
{
    return m_session->login();
}

ServerLink &ClientUnderTest::link()
{
    return m_main->serverLink();
}

void ClientUnderTest::start(const QMap<QString, QString> &settings)
{
    m_pages.reset();
    m_main.reset();
    m_session = std::make_unique<ClientSession>();
    SessionState &state = m_session->state();
    QFile ini(settingsPath());
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QByteArray text = "[Set]\n";
        for (auto it = settings.begin(); it != settings.end(); ++it)
            text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
        ini.write(text);
    }
    ini.close();

    // Session, data module, settings, main window, pages, login: the program's start-up order.
    Catalog &catalog = m_session->catalog();
    catalog.dmNet.DataModuleCreate(QDir(m_folder).filePath(QStringLiteral("LocalData.db")));
    LoadStartupSettings(catalog.dmNet, state);
    m_session->settings().open(state, settingsPath());
    m_main = std::make_unique<TfrmMain>(state, catalog);
    ServerLink &l = m_main->serverLink();
    l.timRecPackage->setInterval(kTickMs);
    l.timTryConnect->setInterval(kTryConnectMs);
    QObject::connect(&l, &ServerLink::textSent, &l, [this](const QString &text) { sent << text; });
    m_pages = std::make_unique<PageController>(state, catalog);
    m_pages->attach(m_main->pageWindow(), m_main->serverLink(), m_main->deviceDispatch());
    m_session->attach(*m_main);
    QObject::connect(&m_session->backend(), &LinkLoginBackend::ComEquipmentWin, m_pages.get(),
                     &PageController::OnComEquipmentWin);
}

bool ClientUnderTest::showAndLogin(const std::function<void(TfrmLogin &)> &atLogin, int timeoutMs)
{
    return loginThrough([this] { m_main->show(); }, atLogin, timeoutMs);
}

bool ClientUnderTest::loginThrough(const std::function<void()> &open,
                                   const std::function<void(TfrmLogin &)> &atLogin, int timeoutMs)
{
    TfrmLogin &dialog = login();
    QPointer<QTimer> poll = new QTimer(&dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, atLogin] {
        if (dialog.isHidden() || !poll->isActive())
            return;
        poll->stop();
        poll->deleteLater();
        atLogin(dialog);
    });
    poll->start();

    // A login window that never closes would keep show() from returning.
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog, &timedOut] {
        if (dialog.isHidden())
            return;
        timedOut = true;
        dialog.done(QDialog::Rejected);
    });
    watchdog.start(timeoutMs);
    open(); // the main window's show handler runs the login window modally
    named<QTimer>(*m_main, "timIntervalClick")->setInterval(kClickGuardMs);
    if (poll)
        poll->deleteLater();
    return !timedOut && dialog.isHidden();
}

QStringList ClientUnderTest::treeLines() const
{
    return TreeLines(m_main->treeView());
}

void ClientUnderTest::startDemo(int port)
{
    start({{QStringLiteral("ServerIp"), QStringLiteral("127.0.0.1")},
           {QStringLiteral("ServerPort"), QString::number(port)},
           {QStringLiteral("UserName"), QStringLiteral("demo")}});
}

bool ClientUnderTest::loginAsDemo()
{
    return showAndLogin([](TfrmLogin &l) {
        QTest::keyClicks(l.edtPassword, "demo");
        QTest::keyClick(l.edtPassword, Qt::Key_Return);
    });
}

bool ClientUnderTest::demoLogin(int timeoutMs)
{
    // The spy exists before the login starts, since replies may be dispatched while the login
    // window is still closing.
    QSignalSpy dispatched(&link(), &ServerLink::replyDispatched);
    if (!loginAsDemo())
        return false;
    // A "12" counts only after a "10": the order 12, 10 is not enough, while 12, 10, 12 is.
    auto statesAfterTree = [&] {
        bool tree = false;
        for (const auto &args : dispatched) {
            tree = tree || args[0].toString() == QLatin1String("10");
            if (tree && args[0].toString() == QLatin1String("12"))
                return true;
        }
        return false;
    };
    // The limit counts slices: 30000 allows at most 300 waits, and a wait cut short by a reply
    // still counts as 100.
    for (int waited = 0; waited < timeoutMs && !statesAfterTree(); waited += 100)
        dispatched.wait(100);
    return statesAfterTree();
}

QStringList ClientUnderTest::logLines() const
{
    QStringList out;
    for (const QString &line :
         named<QTextEdit>(*m_main, "mmoCommInfo")->toPlainText().split(QLatin1Char('\n')))
        out << line.section(QStringLiteral("->"), 1);
    return out;
}

int ClientUnderTest::shownValues()
{
    // Exactly four upper-case hexadecimal digits must follow "edt", so edt04AB counts and a box
    // such as edtPassword does not.
    static const QRegularExpression bound(QStringLiteral("^edt[0-9A-F]{4}$"));
    DevicePage *page = m_pages->registry().showingPage();
    if (!page)
        return 0;
    int n = 0;
    for (const QLineEdit *e : page->pnParam1->findChildren<QLineEdit *>(bound))
        n += e->text().isEmpty() ? 0 : 1;
    return n;
}
