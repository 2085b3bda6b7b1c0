#pragma once
// The login window: remote login against the management server or local login on a serial port.

#include <QComboBox>
#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class QFrame;
class LoginBackend;
struct ServerAddress;
class ClientSettings;
struct SessionState;

// The serial port list: choice only, rebuilt from the machine's ports each time it drops down.
class ComPortBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComPortBox(QWidget *parent = nullptr);
    std::function<QStringList()> portNames;
    // Puts a name into the box's text (as its one item when it is not listed).
    void setPortText(const QString &name);
    void rebuildItems();
    void showPopup() override;

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    // session (the mode, port, user and start-up texts the window reads and sets), backend and
    // settings (the last user, address, mode and port) must outlive the window.
    TfrmLogin(SessionState &session, LoginBackend &backend, ClientSettings &settings, QWidget *parent = nullptr);
    ~TfrmLogin() override;

signals:
    void freshConnectFinished(bool connected);

public:
    // How long a login waits for reply 09 before giving up (tests shorten it).
    static inline int LoginReplyTimeoutMs = 15000;

    // Hooks of the account windows and of the program end; empty hooks do nothing.
    std::function<void()> onShowRegistration; // after a successful connect
    std::function<void(const QString &userName)> onShowFindPassword;
    std::function<void()> exitProgram; // default: ends the application's event loop

    // ---- controls ----
    QLabel *imgLogoPic1 = nullptr;
    QLabel *imgLogoPic2 = nullptr;
    QLabel *lblSoftWareName1 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblUserName = nullptr;
    QLineEdit *edtUserName = nullptr;
    QLabel *lblPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QFrame *Panel2 = nullptr;
    QToolButton *sbShowPassword = nullptr;
    QLabel *lblServerIp = nullptr;
    QLineEdit *edtServerIp = nullptr;
    QLabel *lblCom = nullptr;
    ComPortBox *cboCom = nullptr;
    QRadioButton *rdoRemote = nullptr;
    QRadioButton *rdoLocal = nullptr;
    QPushButton *btnLogin = nullptr;
    QPushButton *btnExit = nullptr;
    QPushButton *btnConfig = nullptr;
    // Shown while a remote attempt (connect or login) is under way; ends it at once.
    QPushButton *btnCancel = nullptr;
    QPushButton *btnUserRegist = nullptr;
    QPushButton *btnForgotPassword = nullptr;
    QLabel *lblLoadHint = nullptr;
    // Beside lblLoadHint while the server link is encrypted; its tool tip names the certificate.
    QLabel *lblLinkLock = nullptr;
    QTimer *timLoginReply = nullptr;

    // ---- state ----
    bool ControlsArranged = false;
    bool FocusUserName = false;
    bool CanModifyLogo = false;
    // Double-clicks on imgLogoPic1 and imgLogoPic2 since the last prompt (0 to 3).
    int LogoClickCount[2] = {0, 0};
    // Folder of the logo file; empty: the client files folder.
    QString LogoFolder;
    // Extension of the logo file in use (".png", ...); empty until one is read or written.
    QString FileExtName;
    // A login request went out and reply 09 has not come yet.
    bool waitingForReply() const { return m_pending == Pending::LoginReply; }
    // A connect for the login or the registration is under way.
    bool connecting() const
    {
        return m_pending == Pending::LoginConnect || m_pending == Pending::RegisterConnect;
    }

    // ---- routines ----
    void LoginWindowTextDisplay();
    void ControlShowHide();
    void rdoRemoteClick();
    void rdoLocalClick();
    void btnLoginClick();
    void btnExitClick();
    void btnConfigClick();
    void btnCancelClick();
    void btnUserRegistClick();
    void btnForgotPasswordClick();
    // Ignored unless a login request is waiting for it.
    void ServerCdsUserLogin(const QString &Result);
    void timLoginReplyTimer();
    void OnChannelOpen(uint8_t Status);
    // The logo picture session.CanvasSelect chooses; nullptr for none.
    QLabel *selectedLogo() const;
    void storeLogoGeometry();
    // Every fourth double-click asks for the verification password.
    void logoDoubleClick(QLabel *logo);
    // With the editing unlocked, a press puts the sizing frame around the logo.
    void logoMousePress(QLabel *logo);
    void SaveLogoPic(QLabel *logo);

    // A new connection to the server in the address box, for the account windows that send
    // before a login; freshConnectFinished follows (false at once for an address that is no
    // address, or while another connect or login is under way).
    void connectFresh();
    bool connectingFresh() const { return m_pending == Pending::FreshConnect; }
    QString serverAddress() const;
    QString comPortText() const;

    // Polls the serial ports while the window shows; the list follows ports that come and go.
    class ComPortWatcher *comPortWatcher = nullptr;

public slots:
    void reject() override; // Escape must not close the window

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void readSettingsAtCreation();
    void setLoginButtonsEnabled(bool enabled);
    // Information box with why, the address in sight and the caret in it.
    void refuseServerAddress(const QString &why);
    enum class Pending { None, LoginConnect, LoginReply, RegisterConnect, FreshConnect };
    // Sets session.ServerPort for server (its own port when it has one); true when an open connection
    // to that host and port may be kept.
    bool useServerPort(const ServerAddress &server, bool reuseOpen);
    // Starts the connect for what: connectFinished goes on with it.
    void beginConnect(const ServerAddress &server, Pending what);
    void connectFinished(bool connected);
    void sendLoginRequest();
    void endWaiting();
    QLabel *buildLinkLock();
    void showLinkLock();
    // The connect failure box: the link's refusal when it refused the server, else the plain text.
    void showConnectFailed();
    void passwordEnter();
    void updateShowPasswordButton();
    void setPasswordShown(bool shown);
    void setupPortWatch();

    SessionState &m_session;
    LoginBackend &m_backend;
    ClientSettings &m_settings;
    Pending m_pending = Pending::None;
    QString m_loginRequest; // sent once the connection is made
    int m_portBeforeConnect = 0;
    bool m_closing = false;
};
