#include "ClientUnderTest.h"

#include "ClientSession.h"
#include "ClientSettings.h"
#include "EquipmentTree.h"
#include "PageController.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "TdmNet.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

ClientUnderTest::ClientUnderTest(const QString &folder) : m_folder(folder) {}

ClientUnderTest::~ClientUnderTest()
{
    // The program's order of release: session and pages before the main window.
    m_session.reset();
    m_pages.reset();
    m_main.reset();
    ReleaseClientSettings();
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
    Session = SessionState();
    QFile ini(settingsPath());
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QByteArray text = "[Set]\n";
        for (auto it = settings.begin(); it != settings.end(); ++it)
            text += (it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n')).toUtf8();
        ini.write(text);
    }
    ini.close();

    // Data module, settings, main window, pages, session: the program's start-up order.
    dmNet.DataModuleCreate(QDir(m_folder).filePath(QStringLiteral("LocalData.db")));
    OpenClientSettings(settingsPath());
    m_main = std::make_unique<TfrmMain>();
    ServerLink &l = m_main->serverLink();
    l.timRecPackage->setInterval(kTickMs);
    l.timTryConnect->setInterval(kTryConnectMs);
    QObject::connect(&l, &ServerLink::textSent, &l, [this](const QString &text) { sent << text; });
    m_pages = std::make_unique<PageController>();
    m_pages->attach(*m_main);
    m_session = std::make_unique<ClientSession>(*m_main);
    m_session->backend().onComEquipmentWin = [this](const QString &type, const QString &code) {
        m_pages->OnComEquipmentWin(type, code);
    };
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
    m_main->timIntervalClick->setInterval(kClickGuardMs);
    if (poll)
        poll->deleteLater();
    return !timedOut && dialog.isHidden();
}

QStringList ClientUnderTest::treeLines(QTreeWidget *tree)
{
    QStringList out;
    std::function<void(QTreeWidgetItem *, int)> dump = [&](QTreeWidgetItem *item, int depth) {
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0) +
                   QStringLiteral("[%1]").arg(NodeImage(item));
        for (int i = 0; i < item->childCount(); ++i)
            dump(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dump(tree->topLevelItem(i), 0);
    return out;
}

QStringList ClientUnderTest::treeLines() const
{
    return treeLines(m_main->TreeView);
}
