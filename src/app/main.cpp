// talvex-client: the operator's desktop client. Builds the parts in their start-up order and
// hands over to the main window, whose first showing leads through the login window.

#include "Catalog.h"
#include "ClientPaths.h"
#include "ClientSession.h"
#include "ClientSettings.h"
#include "Dialogs.h"
#include "PageController.h"
#include "ServerAddress.h"
#include "TfrmFindPassword.h"
#include "TfrmMain.h"
#include "TfrmModifyEquipment.h"
#include "TfrmModifyPassword.h"
#include "TfrmRecycleEquipment.h"
#include "TfrmRegist.h"
#include "WindowAccess.h"

#include <QLineEdit>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace
{

struct ClientOptions {
    QString config;
    ServerAddress server;
    QString logFile;
};

// Reads the command line; --help, --version and bad options end the run here.
ClientOptions parseOptions(const QApplication &app)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Desktop client for monitoring and configuring cellular signal boosters, through a management "
        "server or a serial port.\n\n"
        "Logging categories are switched with QT_LOGGING_RULES: talvex.comm (every communication log "
        "line), talvex.links, talvex.mainwindow, talvex.timing, e.g. "
        "QT_LOGGING_RULES=\"talvex.comm.info=true\"."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file to use instead of ClientConfig.ini in the "
                                                   "client's files folder."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server address (and port) for this run; the settings "
                                                   "file keeps its own."),
                                    QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption logFile(QStringLiteral("log-file"),
                                     QStringLiteral("Write the communication log also to PATH; at 10 MB it "
                                                    "moves to PATH.1 and starts again."),
                                     QStringLiteral("PATH"));
    p.addOptions({config, server, logFile});
    p.process(app);
    if (!p.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "talvex-client: unexpected argument %s (see --help)\n",
                     qPrintable(p.positionalArguments().first()));
        std::exit(2);
    }
    ClientOptions o;
    o.config = p.value(config);
    o.logFile = p.value(logFile);
    if (p.isSet(server)) {
        o.server = parseServerAddress(p.value(server));
        if (!o.server.ok()) {
            std::fprintf(stderr, "talvex-client: --server: %s\n", qPrintable(o.server.error));
            std::exit(2);
        }
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    // --help and --version need no display: a terminal without one still answers them.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if ((arg == "--help" || arg == "-h" || arg == "--version" || arg == "-v") &&
            !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvex"));
    QApplication::setApplicationName(QStringLiteral("talvex-client"));
    QApplication::setApplicationVersion(QStringLiteral(TALVEX_VERSION));
    // No application display name: the window system would append it to every window title
    // ("Login — ..."); the task-bar entry shows the main window's own caption.
    const ClientOptions options = parseOptions(app);
    // Every window: named controls for screen readers, inside the screen, Shift+F10 pop-ups.
    WindowAccess::install();

    // The session's values and catalog first: every window and link made below reads them.
    ClientSession session;
    SessionState &state = session.state();
    Catalog &catalog = session.catalog();

    // Data module next: its start-up values feed the windows made below. The store is the one in
    // the working folder; an installed client started from a menu (working folder: home) that
    // finds none keeps its own in the per-user folder rather than making one in the home folder.
    QString store = QStringLiteral("LocalData.db");
    if (!QFileInfo::exists(store) &&
        ClientFilesFolder() != QDir::cleanPath(QCoreApplication::applicationDirPath()))
        store = ClientFilePath(store);
    QString error;
    if (!catalog.dmNet.DataModuleCreate(store, &error))
        Dialogs::instance().error(nullptr, error);
    LoadStartupSettings(catalog.dmNet, state);

    // The settings file opens with the main window, before the windows that read it.
    ClientSettings &settings = session.settings();
    settings.open(state, options.config);
    if (!options.server.host.isEmpty()) {
        settings.file()->setOverride(SettingsSection, QStringLiteral("ServerIp"), options.server.host);
        if (options.server.port != 0) {
            settings.file()->setOverride(SettingsSection, QStringLiteral("ServerPort"),
                                   QString::number(options.server.port));
            state.ServerPort = options.server.port;
        }
    }
    TfrmMain::setCommLogFile(options.logFile);
    TfrmMain frmMain(state, catalog);
    // Every other window, once for the whole run: the device-type pages, then the login window.
    PageController pages(state, catalog);
    pages.attach(frmMain.pageWindow(), frmMain.serverLink(), frmMain.deviceDispatch());
    session.attach(frmMain);
    // A booster identified on the serial link shows its page.
    QObject::connect(&session.backend(), &LinkLoginBackend::ComEquipmentWin, &pages,
                     &PageController::OnComEquipmentWin);

    // Equipment and account windows, opened from the main window's menus and the login window.
    TfrmModifyEquipment frmModifyEquipment(frmMain.equipmentHost(), frmMain.serverLink(),
                                           frmMain.deviceDispatch(), state, &frmMain);
    TfrmRecycleEquipment frmRecycleEquipment(frmMain.equipmentHost(), frmMain.serverLink(), state,
                                             &frmMain);
    TfrmModifyPassword frmModifyPassword(frmMain.accountHost(), frmMain.serverLink(), state, &frmMain);
    TfrmRegist frmRegist(frmMain.accountHost(), frmMain.serverLink(), &session.login());
    TfrmFindPassword frmFindPassword(frmMain.accountHost(), frmMain.serverLink(), &session.login());
    TfrmLogin &login = session.login();
    login.onShowRegistration = [&frmRegist] { frmRegist.exec(); };
    login.onShowFindPassword = [&frmFindPassword](const QString &user) { frmFindPassword.showFor(user); };
    // Find password and registration send over a connection made on submit.
    QObject::connect(&frmFindPassword, &TfrmFindPassword::connectRequested, &login, &TfrmLogin::connectFresh);
    QObject::connect(&frmRegist, &TfrmRegist::connectRequested, &login, &TfrmLogin::connectFresh);
    QObject::connect(&login, &TfrmLogin::freshConnectFinished, &frmFindPassword, &TfrmFindPassword::serverConnected);
    QObject::connect(&login, &TfrmLogin::freshConnectFinished, &frmRegist, &TfrmRegist::serverConnected);
    QObject::connect(&frmRegist, &TfrmRegist::registered, &login, [&login](const QString &user) {
        login.edtUserName->setText(user);
        login.edtPassword->setFocus();
    });

    // Shown from inside the event loop: the login window that the first showing opens can then
    // end the run through that loop.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.show(); });
    return QApplication::exec();
}
