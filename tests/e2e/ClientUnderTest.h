#pragma once
// The whole client in this process, put together in the start-up order of the program: the
// session's values, data module on a scratch LocalData.db, the settings file, the main window,
// the device pages and the session's login window. Timers the links expose run shortened.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Catalog;
class ClientSession;
struct SessionState;
class TfrmLogin;
class TfrmMain;
class PageController;
class ServerLink;

class ClientUnderTest
{
public:
    // Shortened intervals: reply cutter tick and reconnect countdown.
    static constexpr int kTickMs = 10;
    static constexpr int kTryConnectMs = 50;
    // The click guard after a page refresh: short, so every refresh a site state asks for goes
    // out however close the replies come.
    static constexpr int kClickGuardMs = 1;

    // folder holds LocalData.db and ClientConfig.ini.
    explicit ClientUnderTest(const QString &folder);
    ~ClientUnderTest();

    // Writes section "Set" of the settings file from settings, then builds the client.
    void start(const QMap<QString, QString> &settings);

    // Shows the main window; atLogin runs once the login window is up in its modal loop.
    // Returns when the login window has closed: true, or false when it was still open after
    // timeoutMs (it is then closed by force so the test can go on).
    bool showAndLogin(const std::function<void(TfrmLogin &)> &atLogin, int timeoutMs = 15000);
    // The same for a login window that open (Change User, for one) leads to.
    bool loginThrough(const std::function<void()> &open, const std::function<void(TfrmLogin &)> &atLogin,
                      int timeoutMs = 15000);

    // start with the settings of user demo on a management server at 127.0.0.1, port.
    void startDemo(int port);
    // showAndLogin typing demo's password and Return.
    bool loginAsDemo();
    // loginAsDemo, then waits up to timeoutMs for the site states that follow the tree.
    bool demoLogin(int timeoutMs = 30000);

    // The session's values and its catalog (after start).
    SessionState &session();
    Catalog &catalog();
    TfrmMain &main() { return *m_main; }
    TfrmLogin &login();
    ServerLink &link();
    PageController &pages() { return *m_pages; }
    QString settingsPath() const;

    // Every message the link put on the wire, in order.
    QStringList sent;

    // The tree as lines: two blanks per level, text, image index in brackets.
    QStringList treeLines() const;
    // The main window's log lines without their time stamps.
    QStringList logLines() const;
    // Bound edit boxes (edt + parameter code) of the page on show that hold a value.
    int shownValues();

private:
    QString m_folder;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<PageController> m_pages;
    std::unique_ptr<ClientSession> m_session;
};
