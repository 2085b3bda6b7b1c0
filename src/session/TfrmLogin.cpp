/*
 * Runs the login dialog in two modes: remote, against a server, and local, over a serial port. A
 * remote login composes its request, reuses or opens a connection, sends the request and waits for
 * the reply; m_pending records which answer is awaited, so connectFinished and ServerCdsUserLogin
 * can ignore what nobody waits for. A local login loads the catalog if the serial link does not
 * exist yet, opens the port and ends in OnChannelOpen. endWaiting brings the remote side back to
 * idle, and a successful login in either mode closes the dialog through accept().
 */
#include "TfrmLogin.h"

#include "Catalog.h"
#include "ClientPaths.h"
#include "ClientSettings.h"
#include "ComPortList.h"
#include "Dialogs.h"
#include "LoginBackend.h"
#include "LoginLogo.h"
#include "PublicU.h"
#include "ServerAddress.h"
#include "ServerMessages.h"
#include "TSizerControl.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const QString SoftWareNameEnglish = QStringLiteral("Norvane Remote Monitoring and Control System");
const QString ConnectFailedText =
    QStringLiteral("Connection to server failed, Please verify the Server Address is correct.");

// Returns the control it was given, so creating, naming and assigning it fit in one expression.
template <typename T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

// ---------------------------------------------------------------- serial port list

ComPortBox::ComPortBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void ComPortBox::setPortText(const QString &name)
{
    const int i = findText(name);
    // A name not in the list replaces the whole list for now; the next opening of the popup reads
    // the ports again.
    if (i < 0) {
        clear();
        addItem(name);
        setCurrentIndex(0);
    } else {
        setCurrentIndex(i);
    }
}

void ComPortBox::rebuildItems()
{
    // Taken before clear(), which empties the selection too.
    const QString current = currentText();
    clear();
    if (portNames)
        addItems(portNames());
    addItem(QStringLiteral("Close"));
    // The choice is restored by text, not by index, as ports may have come or gone. A port that
    // has vanished gives -1 from findText, so nothing is selected.
    setCurrentIndex(current.isEmpty() ? -1 : findText(current));
}

void ComPortBox::showPopup()
{
    rebuildItems();
    QComboBox::showPopup();
}

void ComPortBox::keyPressEvent(QKeyEvent *event)
{
    // Enter is reported and goes no further; the login window connects the signal to
    // passwordEnter, as it does for the password box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    // Choice only: letters must not pick items behind the operator's back.
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        return;
    QComboBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- login window

TfrmLogin::TfrmLogin(SessionState &session, LoginBackend &backend, ClientSettings &settings, QWidget *parent)
    : QDialog(parent), m_session(session), m_backend(backend), m_settings(settings)
{
    setObjectName(QStringLiteral("frmLogin"));
    // No close box and no system menu: a login or "Exit" are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Ends every running event loop, this window's and the application's: the program leaves
    // its main, so destructors run.
    exitProgram = [] { QCoreApplication::exit(0); };
    buildControls();
    // The handler holds this, so the destructor has to take it back. It is set after buildControls
    // because it works on the controls.
    m_backend.setLoginReplyHandler([this](const QString &result) { ServerCdsUserLogin(result); });
    // Comes last: checking a radio button runs its handler, which needs the finished controls.
    readSettingsAtCreation();
}

TfrmLogin::~TfrmLogin()
{
    // The backend is only referenced and can outlive the dialog; an empty handler keeps a later
    // reply from reaching a destroyed window.
    m_backend.setLoginReplyHandler({});
}

void TfrmLogin::buildControls()
{
    auto *top = new QVBoxLayout(this);
    // The dialog follows its layout's size hint, so it shrinks and grows as ControlShowHide and
    // "Config" hide and show rows.
    top->setSizeConstraint(QLayout::SetFixedSize);
    // The top margin leaves room for the logos, which the layout does not know: at their first
    // geometry they end at 18 + 47 = 65, above the 72 where the layout begins.
    top->setContentsMargins(24, 72, 24, 16);

    // Logos sit over the head area at their own geometry, outside the layout.
    imgLogoPic1 = named(new QLabel(this), "imgLogoPic1");
    imgLogoPic2 = named(new QLabel(this), "imgLogoPic2");
    for (QLabel *logo : {imgLogoPic1, imgLogoPic2}) {
        // The picture is stretched to the label, so changing the label's size changes the logo's
        // size.
        logo->setScaledContents(true);
        logo->setAttribute(Qt::WA_TranslucentBackground);
        logo->setGeometry(27, 18, 171, 47);
        logo->hide();
    }
    imgLogoPic1->setPixmap(BuiltInLogo(1));
    imgLogoPic2->setPixmap(BuiltInLogo(2));
    auto *logoEvents = new LogoEvents(this);
    imgLogoPic1->installEventFilter(logoEvents);
    imgLogoPic2->installEventFilter(logoEvents);
    connect(logoEvents, &LogoEvents::doubleClicked, this, &TfrmLogin::logoDoubleClick);
    connect(logoEvents, &LogoEvents::pressed, this, &TfrmLogin::logoMousePress);

    lblSoftWareName1 = named(new QLabel(this), "lblSoftWareName1");
    QFont titleFont = lblSoftWareName1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lblSoftWareName1->setFont(titleFont);
    lblSoftWareName1->setAlignment(Qt::AlignCenter);
    lblVersion = named(new QLabel(this), "lblVersion");
    lblVersion->setAlignment(Qt::AlignCenter);
    top->addWidget(lblSoftWareName1);
    top->addWidget(lblVersion);
    top->addSpacing(10);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setColumnStretch(1, 1);
    lblUserName = named(new QLabel(this), "lblUserName");
    edtUserName = named(new QLineEdit(this), "edtUserName");
    lblPassword = named(new QLabel(this), "lblPassword");
    edtPassword = named(new QLineEdit(this), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    // Panel2 sits inside the password box at its right end.
    Panel2 = named(new QFrame(edtPassword), "Panel2");
    auto *panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(0, 0, 2, 0);
    panelLayout->addStretch();
    sbShowPassword = named(new QToolButton(Panel2), "sbShowPassword");
    sbShowPassword->setText(QStringLiteral("\u25C9"));
    sbShowPassword->setAutoRaise(true);
    sbShowPassword->setFocusPolicy(Qt::NoFocus);
    sbShowPassword->setCursor(Qt::PointingHandCursor);
    panelLayout->addWidget(sbShowPassword);
    // Keeps typed text out from under Panel2, which updateShowPasswordButton places at the right
    // end of the box.
    edtPassword->setTextMargins(0, 0, 26, 0);
    // Panel2 is in no layout, so eventFilter moves it whenever the password box is resized.
    edtPassword->installEventFilter(this);
    lblServerIp = named(new QLabel(this), "lblServerIp");
    edtServerIp = named(new QLineEdit(this), "edtServerIp");
    lblCom = named(new QLabel(this), "lblCom");
    cboCom = named(new ComPortBox(this), "cboCom");
    cboCom->portNames = [this] { return m_backend.GetComPortList(); };
    for (QWidget *w : {static_cast<QWidget *>(edtUserName), static_cast<QWidget *>(edtPassword),
                       static_cast<QWidget *>(edtServerIp), static_cast<QWidget *>(cboCom)})
        w->setMinimumWidth(220);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(lblCom, 2, 0);
    grid->addWidget(cboCom, 2, 1);
    grid->addWidget(lblServerIp, 3, 0);
    grid->addWidget(edtServerIp, 3, 1);
    top->addLayout(grid);

    auto *modes = new QHBoxLayout;
    rdoRemote = named(new QRadioButton(this), "rdoRemote");
    rdoLocal = named(new QRadioButton(this), "rdoLocal");
    modes->addStretch();
    modes->addWidget(rdoRemote);
    modes->addWidget(rdoLocal);
    modes->addStretch();
    top->addLayout(modes);

    lblLoadHint = named(new QLabel(this), "lblLoadHint");
    lblLoadHint->setAlignment(Qt::AlignCenter);
    auto *status = new QHBoxLayout;
    status->addWidget(buildLinkLock());
    status->addWidget(lblLoadHint, 1);
    top->addLayout(status);

    auto *buttons = new QHBoxLayout;
    btnLogin = named(new QPushButton(this), "btnLogin");
    btnExit = named(new QPushButton(this), "btnExit");
    btnConfig = named(new QPushButton(this), "btnConfig");
    // None of the buttons is a default one, so QDialog does not click one when Enter is pressed in
    // a text box. passwordEnter handles Enter for the password and port boxes.
    btnLogin->setDefault(false);
    btnLogin->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    btnConfig->setAutoDefault(false);
    btnCancel = named(new QPushButton(this), "btnCancel");
    btnCancel->setAutoDefault(false);
    btnCancel->hide();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnExit);
    buttons->addWidget(btnConfig);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    auto *links = new QHBoxLayout;
    btnUserRegist = named(new QPushButton(this), "btnUserRegist");
    btnUserRegist->setAutoDefault(false);
    btnForgotPassword = named(new QPushButton(this), "btnForgotPassword");
    btnForgotPassword->setFlat(true);
    btnForgotPassword->setAutoDefault(false);
    btnForgotPassword->setCursor(Qt::PointingHandCursor);
    links->addWidget(btnUserRegist);
    links->addStretch();
    links->addWidget(btnForgotPassword);
    top->addLayout(links);

    timLoginReply = named(new QTimer(this), "timLoginReply");
    timLoginReply->setSingleShot(true);
    connect(timLoginReply, &QTimer::timeout, this, &TfrmLogin::timLoginReplyTimer);

    // Toggled, not clicked: the keyboard and screen readers check a radio button without a click.
    connect(rdoRemote, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rdoRemoteClick();
    });
    connect(rdoLocal, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            rdoLocalClick();
    });
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
    connect(btnConfig, &QPushButton::clicked, this, &TfrmLogin::btnConfigClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);
    connect(&m_backend, &LoginBackend::connectFinished, this, &TfrmLogin::connectFinished);
    connect(&m_backend, &LoginBackend::channelOpened, this, &TfrmLogin::OnChannelOpen);
    connect(btnUserRegist, &QPushButton::clicked, this, &TfrmLogin::btnUserRegistClick);
    connect(btnForgotPassword, &QPushButton::clicked, this, &TfrmLogin::btnForgotPasswordClick);
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmLogin::passwordEnter);
    connect(edtPassword, &QLineEdit::textChanged, this, &TfrmLogin::updateShowPasswordButton);
    connect(cboCom, &ComPortBox::enterPressed, this, &TfrmLogin::passwordEnter);
    // The password is readable only while the button is held down.
    connect(sbShowPassword, &QToolButton::pressed, this, [this] { setPasswordShown(true); });
    connect(sbShowPassword, &QToolButton::released, this, [this] { setPasswordShown(false); });

    LoginWindowTextDisplay();
    updateShowPasswordButton();
    setupPortWatch();
}

void TfrmLogin::setupPortWatch()
{
    comPortWatcher = new ComPortWatcher([this] { return m_backend.GetComPortList(); }, this);
    comPortWatcher->watch(this);
    connect(comPortWatcher, &ComPortWatcher::portsChanged, this, [this] {
        // An open list is left alone: it is read again when it next opens.
        if (!cboCom->view()->isVisible())
            cboCom->rebuildItems();
    });
}

// Runs again at each showing of the window, so the version line follows the session.
void TfrmLogin::LoginWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Login"));
    lblSoftWareName1->setText(SoftWareNameEnglish);
    lblVersion->setText(QStringLiteral("(Version:") + m_session.SoftWareVerNumber + QStringLiteral(")"));
    lblUserName->setText(QStringLiteral("Username"));
    lblPassword->setText(QStringLiteral("Password"));
    lblServerIp->setText(QStringLiteral("Server Address"));
    lblCom->setText(QStringLiteral("Serial Port"));
    rdoRemote->setText(QStringLiteral("Remote"));
    rdoLocal->setText(QStringLiteral("Local"));
    btnLogin->setText(QStringLiteral("Login"));
    btnExit->setText(QStringLiteral("Exit"));
    btnConfig->setText(QStringLiteral("Config"));
    btnCancel->setText(QStringLiteral("Cancel"));
    btnUserRegist->setText(QStringLiteral("User Registration"));
    btnForgotPassword->setText(QStringLiteral("Forgot your password?"));
    sbShowPassword->setToolTip(QStringLiteral("Hold to show the password"));
}

void TfrmLogin::readSettingsAtCreation()
{
    edtUserName->setText(m_settings.read(QStringLiteral("UserName"), QString()));
    edtServerIp->setText(m_settings.read(QStringLiteral("ServerIp"), m_session.DefaultDomainName));
    // Only "1" means remote, which is also the choice when nothing is stored.
    m_session.RemoteMode =
        m_settings.read(QStringLiteral("RemoteMode"), QStringLiteral("1")) == QLatin1String("1");
    // Exactly one handler runs here (checking the button runs it) and makes the first arrangement.
    (m_session.RemoteMode ? rdoRemote : rdoLocal)->setChecked(true);
    CanModifyLogo = false;
}

void TfrmLogin::ControlShowHide()
{
    // The reply timer belongs to the server link, so it runs in remote mode and stops in local
    // mode.
    m_backend.setReplyTimerEnabled(m_session.RemoteMode);

    for (QWidget *w : {static_cast<QWidget *>(lblUserName), static_cast<QWidget *>(edtUserName),
                       static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edtPassword),
                       static_cast<QWidget *>(Panel2), static_cast<QWidget *>(btnForgotPassword)})
        w->setVisible(m_session.RemoteMode);
    lblCom->setVisible(!m_session.RemoteMode);
    cboCom->setVisible(!m_session.RemoteMode);

    // From the second call on, the address and registration controls follow the checked mode. The
    // radio buttons keep the visibility they have.
    if (ControlsArranged) {
        const bool remote = rdoRemote->isChecked();
        lblServerIp->setVisible(remote);
        edtServerIp->setVisible(remote);
        btnUserRegist->setVisible(remote);
        return;
    }
    // First arrangement: an operator with a stored user name sees only what a login needs.
    const QList<QWidget *> modeControls{rdoRemote, rdoLocal, lblServerIp, edtServerIp, btnUserRegist};
    for (QWidget *w : modeControls)
        w->hide();
    // With a stored user name, or in local mode, all five stay hidden until btnConfigClick shows
    // them. In remote mode without a user name they are shown at once, because the operator may
    // need to enter an address or register.
    if (m_session.RemoteMode && edtUserName->text().isEmpty())
        for (QWidget *w : modeControls)
            w->show();
    ControlsArranged = true;
}

void TfrmLogin::rdoRemoteClick()
{
    // Set before ControlShowHide, which arranges the controls by this value.
    m_session.RemoteMode = true;
    ControlShowHide();
    m_settings.write(QStringLiteral("RemoteMode"), QStringLiteral("1"));
    // isHidden() rather than !isVisible(): this also runs during construction, when the dialog
    // itself is not on screen and no control counts as visible, but one that was not hidden can
    // already be given the focus.
    if (!edtServerIp->isHidden())
        edtServerIp->setFocus();
}

void TfrmLogin::rdoLocalClick()
{
    m_session.RemoteMode = false;
    ControlShowHide();
    m_settings.write(QStringLiteral("RemoteMode"), QStringLiteral("0"));
    if (!cboCom->isHidden())
        cboCom->setFocus();
}

// Gives nullptr when CanvasSelect is neither 1 nor 2; callers must allow for a session without a
// logo.
QLabel *TfrmLogin::selectedLogo() const
{
    if (m_session.CanvasSelect == 1)
        return imgLogoPic1;
    if (m_session.CanvasSelect == 2)
        return imgLogoPic2;
    return nullptr;
}

void TfrmLogin::storeLogoGeometry()
{
    QLabel *logo = selectedLogo();
    // Also covers the null pointer from selectedLogo.
    if (!LogoHoldsPicture(logo))
        return;
    try {
        m_backend.writeLogoPosition(LogoPositionText(logo));
    } catch (const ECatalogError &) {
        // The geometry is a nicety; a store that cannot take it must not block the login.
    }
}

void TfrmLogin::logoDoubleClick(QLabel *logo)
{
    // Counted separately for each logo. Three double-clicks raise the count to 3 and do nothing
    // else; the fourth finds 3 and asks for the password.
    int &count = LogoClickCount[logo == imgLogoPic2 ? 1 : 0];
    if (count < 3) {
        ++count;
        return;
    }
    // Reset before the question, so a cancelled or wrong answer means starting from the first
    // double-click again.
    count = 0;
    QString typed;
    if (!Dialogs::instance().textInput(this, QString(),
                                       QStringLiteral("Change the Logo verification password:"), typed))
        return;
    if (!LogoPasswordMatches(m_settings, typed))
        return;
    // Stays set for the life of this window, even when no file is chosen next; from now on a press
    // on a logo puts the sizing frame on it.
    CanModifyLogo = true;
    SaveLogoPic(logo);
}

void TfrmLogin::SaveLogoPic(QLabel *logo)
{
    const QString chosen = Dialogs::instance().openFile(this, QString(), LogoFileFilter);
    if (chosen.isEmpty())
        return;
    // showEvent picks the folder by the same rule; the two must agree, or a stored logo would not
    // be found at the next showing.
    const QString folder = LogoFolder.isEmpty() ? ClientFilesFolder() : LogoFolder;
    if (!StoreLogoFile(logo, folder, chosen, FileExtName))
        Dialogs::instance().error(this, QStringLiteral("Cannot store the logo picture in ") + folder);
}

void TfrmLogin::logoMousePress(QLabel *logo)
{
    if (!CanModifyLogo)
        return;
    // No pointer is kept: the frame has the logo's parent as its own and lasts only while it holds
    // the keyboard focus.
    new TSizerControl(logo);
    logo->update();
    update();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. They must not reload the logo or move the focus while the operator is typing.
    if (event->spontaneous())
        return;
    LoginWindowTextDisplay();
    showLinkLock();

    // Both are hidden first, since CanvasSelect may have changed since the window was last shown.
    imgLogoPic1->hide();
    imgLogoPic2->hide();
    if (QLabel *logo = selectedLogo()) {
        logo->show();
        QString geometry;
        // If the store fails, geometry stays empty and the logo keeps its present place.
        try {
            geometry = m_backend.readLogoPosition();
        } catch (const ECatalogError &) {
        }
        LoadLogoPic(logo, LogoFolder.isEmpty() ? ClientFilesFolder() : LogoFolder, geometry, FileExtName);
    }

    // The focus goes to the first thing still missing: address, then user name, then password.
    // FocusUserName asks for the user name box even when it is filled.
    if (m_session.RemoteMode) {
        if (edtServerIp->text().isEmpty()) {
            if (!edtServerIp->isHidden())
                edtServerIp->setFocus();
        } else if (edtUserName->text().isEmpty() || FocusUserName) {
            edtUserName->setFocus();
        } else {
            edtPassword->setFocus();
        }
    } else {
        const QString com = m_settings.read(QStringLiteral("ComName"), QString());
        // The last port is selected only if it is present now; otherwise the operator is sent to
        // the list to choose.
        if (!com.isEmpty() && m_backend.GetComPortList().contains(com))
            cboCom->setPortText(com);
        else
            cboCom->setFocus();
    }
}

QString TfrmLogin::serverAddress() const
{
    return edtServerIp->text();
}

QString TfrmLogin::comPortText() const
{
    return cboCom->currentText();
}

void TfrmLogin::setLoginButtonsEnabled(bool enabled)
{
    btnLogin->setEnabled(enabled);
    btnExit->setEnabled(enabled);
}

// The common way back to idle after success, failure, cancel and time-out. Callers run it before
// they open a message box, because the box runs an event loop of its own and whatever arrives
// meanwhile must find nothing awaited.
void TfrmLogin::endWaiting()
{
    m_pending = Pending::None;
    timLoginReply->stop();
    btnCancel->hide();
    setLoginButtonsEnabled(true);
    lblLoadHint->clear();
}

void TfrmLogin::refuseServerAddress(const QString &why)
{
    // The box may be out of sight behind "Config" when the text came from the settings.
    btnConfigClick();
    Dialogs::instance().information(this, why);
    edtServerIp->setFocus();
}

// Returns true when the open connection already leads to this host and port and may be reused.
// Otherwise it makes the port the session's and returns false, and the caller has to connect. With
// session port 5000, "host" connects to 5000, while "host:6000" sets the session to 6000 and
// remembers 5000 in case the attempt fails.
bool TfrmLogin::useServerPort(const ServerAddress &server, bool reuseOpen)
{
    // A port typed with the address is the port of this connection; a bare host keeps the session's port.
    const int port = server.port != 0 ? server.port : m_session.ServerPort;
    if (reuseOpen && m_backend.serverOpen() && port == m_session.ServerPort &&
        m_backend.serverHost().compare(server.host, Qt::CaseInsensitive) == 0)
        return true;
    m_portBeforeConnect = m_session.ServerPort;
    m_session.ServerPort = port;
    return false;
}

void TfrmLogin::beginConnect(const ServerAddress &server, Pending what)
{
    // The state and the buttons are set before the backend is called: connectFinished may run
    // inside that call and would ignore the result if nothing were pending. For the same reason
    // nothing may follow the call.
    m_pending = what;
    setLoginButtonsEnabled(false);
    btnCancel->show();
    m_backend.beginConnect(server.host); // may finish before it returns
}

// Sends the result to whichever step started the connect. A fresh connect answers by signal alone,
// as it left the buttons and the hint untouched; a login goes on to its request; a registration
// opens its window.
void TfrmLogin::connectFinished(bool connected)
{
    const Pending what = m_pending;
    if (what == Pending::FreshConnect) {
        // Cleared before the signal, so a receiver may start another connect at once.
        m_pending = Pending::None;
        showLinkLock();
        if (!connected)
            m_session.ServerPort = m_portBeforeConnect;
        emit freshConnectFinished(connected);
        return;
    }
    if (what != Pending::LoginConnect && what != Pending::RegisterConnect)
        return;
    showLinkLock();
    if (!connected) {
        // A port that found no server is not kept for the next bare host.
        m_session.ServerPort = m_portBeforeConnect;
        endWaiting();
        showConnectFailed();
        return;
    }
    if (what == Pending::LoginConnect) {
        // Goes from LoginConnect to LoginReply without endWaiting, so the buttons stay disabled
        // between the two steps.
        sendLoginRequest();
        return;
    }
    // The window is idle again before the callback runs, as the callback may open a window and
    // return much later.
    endWaiting();
    if (onShowRegistration)
        onShowRegistration();
}

void TfrmLogin::sendLoginRequest()
{
    lblLoadHint->setText(QStringLiteral("Please wait,login..."));
    // State and timer are ready before the text is sent, so a reply is accepted however soon it
    // comes.
    m_pending = Pending::LoginReply;
    setLoginButtonsEnabled(false);
    btnCancel->show();
    timLoginReply->start(LoginReplyTimeoutMs);
    m_backend.sendServerText(m_loginRequest);
}

void TfrmLogin::btnCancelClick()
{
    if (m_pending == Pending::None)
        return;
    if (m_pending == Pending::LoginReply) {
        // As after the time-out: a late answer must not pass for the next attempt's.
        m_backend.closeServer();
        // Starts the reply timer again if it is no longer running after the close.
        m_backend.setReplyTimerEnabled(m_session.RemoteMode);
    } else {
        m_backend.cancelConnect();
        // The typed port is dropped with the attempt, as after a failed connect.
        m_session.ServerPort = m_portBeforeConnect;
    }
    endWaiting();
    showLinkLock();
}

void TfrmLogin::passwordEnter()
{
    // The box's Enter is the "Login" button and follows its state.
    if (btnLogin->isEnabled() && m_pending == Pending::None)
        btnLoginClick();
}

void TfrmLogin::btnLoginClick()
{
    // The button is disabled while waiting, but the method can also be called directly; a second
    // attempt would overwrite m_loginRequest and m_pending.
    if (m_pending != Pending::None)
        return;

    if (rdoLocal->isChecked()) {
        // The two modes exclude each other: a local login drops the server connection, and a
        // remote one closes the serial port further down.
        if (m_backend.serverOpen())
            m_backend.closeServer();
        if (cboCom->currentText().isEmpty()) {
            Dialogs::instance().information(this, QStringLiteral("Please select a serial port."));
            cboCom->setFocus();
            return;
        }
        // The catalog is loaded before the link is created. If loading fails, the link still does
        // not exist and the next attempt loads again; once it exists, a local login goes straight
        // to opening the port.
        if (!m_backend.localComExists()) {
            try {
                m_backend.LoadLocalParameterList();
            } catch (const ECatalogError &e) {
                Dialogs::instance().error(this, e.text());
                return;
            }
            m_backend.createLocalCom();
        }
        lblLoadHint->setText(QStringLiteral("Please wait,login loading data..."));
        // Painted at once, since the calls below run before the event loop could draw the new
        // text.
        lblLoadHint->repaint();
        const QString port = cboCom->currentText();
        // The outcome arrives in OnChannelOpen, which clears the hint and either closes the window
        // or reports the failure.
        m_backend.OpenCom(port);
        storeLogoGeometry();
        return;
    }

    if (m_backend.localComExists())
        m_backend.CloseCom();
    const QString user = edtUserName->text();
    if (user.isEmpty()) {
        Dialogs::instance().information(this, QStringLiteral("Please enter the user name."));
        edtUserName->setFocus();
        return;
    }
    // "*" ends a server message: one typed here would let the rest pass as a request of its own.
    // Composing before connecting refuses it without opening a connection.
    const ServerMessages::Message request = ServerMessages::Login(user, edtPassword->text());
    // Field 1 of a refused request is the password; otherwise the focus goes to the user name.
    if (!request.ok()) {
        Dialogs::instance().information(this, request.error);
        (request.field == 1 ? edtPassword : edtUserName)->setFocus();
        return;
    }
    const ServerAddress server = parseServerAddress(edtServerIp->text());
    if (!server.ok()) {
        refuseServerAddress(server.error);
        return;
    }
    // Kept in a member because sending may have to wait for connectFinished; sendLoginRequest
    // takes it from there on both paths.
    m_loginRequest = request.text;
    if (useServerPort(server, true))
        sendLoginRequest();
    else
        beginConnect(server, Pending::LoginConnect);
}

void TfrmLogin::ServerCdsUserLogin(const QString &Result)
{
    // A result nobody waits for (one that came after the time-out) must not log in or
    // complain behind the operator's back.
    if (m_pending != Pending::LoginReply)
        return;
    // Stopped before anything else, so the time-out cannot strike while a message box is open or
    // the catalog loads.
    timLoginReply->stop();
    Dialogs &dialogs = Dialogs::instance();
    const ServerMessages::LoginResult result = ServerMessages::ParseLoginResult(Result);
    if (ServerMessages::IsLoginFailure(result)) {
        endWaiting();
        const QString text = ServerMessages::LoginResultText(result);
        if (result == ServerMessages::LoginResult::WrongName) {
            dialogs.information(this, text);
            edtUserName->setFocus();
            return;
        }
        dialogs.error(this, text);
        // The first arrangement may have hidden these. An unknown user may need another server
        // address or a registration, so they are brought back.
        if (result == ServerMessages::LoginResult::NoSuchUser)
            for (QWidget *w : {static_cast<QWidget *>(rdoRemote), static_cast<QWidget *>(rdoLocal),
                               static_cast<QWidget *>(lblServerIp), static_cast<QWidget *>(edtServerIp),
                               static_cast<QWidget *>(btnUserRegist)})
                w->show();
        return;
    }

    m_session.SuperUser = result == ServerMessages::LoginResult::SuperUser;
    m_session.OperateUserName = edtUserName->text();
    m_session.OperatePassword = edtPassword->text();
    lblLoadHint->setText(QStringLiteral("Please wait,loading database..."));
    lblLoadHint->repaint();
    // The catalog has to load before the login counts. On failure the window stays open, the
    // password stays in its box and no settings are written.
    try {
        m_backend.LoadLocalParameterList();
    } catch (const ECatalogError &e) {
        endWaiting();
        dialogs.error(this, e.text());
        return;
    }
    // The session holds its own copy by now, so the box is empty if the window is shown again for
    // another user.
    edtPassword->clear();
    if (m_session.SuperUser)
        m_session.SuperOperateUserName = edtUserName->text();
    m_settings.write(QStringLiteral("UserName"), edtUserName->text());
    m_settings.write(QStringLiteral("ServerIp"), edtServerIp->text());
    // The port in use, which is the typed one if the address named one; the next start can then
    // connect with a bare host.
    m_settings.writeInt(QStringLiteral("ServerPort"), m_session.ServerPort);
    endWaiting();
    // closeEvent refuses a close unless this flag is set, so it is raised just around accept().
    m_closing = true;
    accept();
    m_closing = false;
}

void TfrmLogin::timLoginReplyTimer()
{
    if (m_pending != Pending::LoginReply)
        return;
    endWaiting();
    // Replies carry nothing that ties them to their request: a late result of this attempt
    // would pass for the answer to the next one. Dropping the connection makes the next
    // attempt connect afresh, and nothing of this one can arrive any more.
    m_backend.closeServer();
    showLinkLock();
    m_backend.setReplyTimerEnabled(m_session.RemoteMode);
    Dialogs::instance().error(this, QStringLiteral("No answer from the server."));
}

// Ends the local login begun in btnLoginClick. m_pending plays no part here, because a local login
// does not set it.
void TfrmLogin::OnChannelOpen(uint8_t Status)
{
    lblLoadHint->clear();
    if (Status == 0) {
        m_closing = true;
        accept();
        m_closing = false;
        // Remembered only after a successful opening; showEvent offers this port next time.
        m_settings.write(QStringLiteral("ComName"), cboCom->currentText());
        return;
    }
    Dialogs::instance().error(this, QStringLiteral("Open Com Fail"));
}

void TfrmLogin::btnExitClick()
{
    // Stored before the question, so the geometry is kept even when the operator decides to stay.
    storeLogoGeometry();
    if (!Dialogs::instance().confirm(this, QStringLiteral("Exit Software?")))
        return;
    if (exitProgram)
        exitProgram();
}

// Brings back what the first arrangement hid. The address and registration controls appear only in
// remote mode; the serial port row is left to ControlShowHide.
void TfrmLogin::btnConfigClick()
{
    rdoRemote->show();
    rdoLocal->show();
    const bool remote = rdoRemote->isChecked();
    lblServerIp->setVisible(remote);
    edtServerIp->setVisible(remote);
    btnUserRegist->setVisible(remote);
}

void TfrmLogin::btnUserRegistClick()
{
    const ServerAddress server = parseServerAddress(edtServerIp->text());
    if (!server.ok()) {
        refuseServerAddress(server.error);
        return;
    }
    if (m_pending != Pending::None)
        return;
    // With false the open connection is not reused, so the result is always false and need not be
    // checked; the call is made for the port.
    useServerPort(server, false);
    beginConnect(server, Pending::RegisterConnect);
}

// Connects without touching the buttons or showing messages. The answer is freshConnectFinished,
// sent with false straight away when the address is refused or another step is pending, so the
// caller must be connected to the signal before calling.
void TfrmLogin::connectFresh()
{
    const ServerAddress server = parseServerAddress(edtServerIp->text());
    if (!server.ok() || m_pending != Pending::None) {
        emit freshConnectFinished(false);
        return;
    }
    useServerPort(server, false);
    m_pending = Pending::FreshConnect;
    m_backend.beginConnect(server.host); // may finish before it returns
}

void TfrmLogin::btnForgotPasswordClick()
{
    if (edtServerIp->text().isEmpty()) {
        Dialogs::instance().information(this, QStringLiteral("Please enter the server IP or Domain name."));
        edtServerIp->setFocus();
        return;
    }
    // The callback is optional and gets the user name as typed, which may be empty.
    if (onShowFindPassword)
        onShowFindPassword(edtUserName->text());
}

void TfrmLogin::updateShowPasswordButton()
{
    sbShowPassword->setVisible(!edtPassword->text().isEmpty());
    // In a box 220 wide the panel starts at 192 and is 27 wide, leaving one pixel of frame at the
    // right. The height is kept from going below zero for a box that is still very small.
    Panel2->setGeometry(edtPassword->width() - 28, 1, 27, qMax(0, edtPassword->height() - 2));
}

void TfrmLogin::setPasswordShown(bool shown)
{
    edtPassword->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // Puts the cursor behind the last character, so typing goes on at the end after the button is
    // let go.
    edtPassword->setCursorPosition(edtPassword->text().size());
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPassword && event->type() == QEvent::Resize)
        updateShowPasswordButton();
    // The resize is only observed; the password box still gets the event.
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::reject()
{
    // Escape and the window manager's close must not end the login window.
}

void TfrmLogin::closeEvent(QCloseEvent *event)
{
    // Only accept() under m_closing gets through; an ignored close event leaves the window open.
    if (!m_closing)
        event->ignore();
}

QLabel *TfrmLogin::buildLinkLock()
{
    // Drawn rather than a font's glyph: it must look the same on every workstation.
    QPixmap lock(16, 16);
    lock.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so it has finished with the pixmap before the
        // label takes it.
        QPainter p(&lock);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x60, 0x30), 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        shackle.moveTo(4.5, 8);
        shackle.lineTo(4.5, 5.5);
        // Starts at the left side of the circle (180 degrees) and turns clockwise over the top to
        // the right side, where the line down to x 11.5 continues.
        shackle.arcTo(4.5, 1.5, 7, 7, 180, -180);
        shackle.lineTo(11.5, 8);
        p.drawPath(shackle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x80, 0x30));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    }
    lblLinkLock = named(new QLabel(this), "lblLinkLock");
    lblLinkLock->setPixmap(lock);
    lblLinkLock->setFixedSize(18, 18);
    lblLinkLock->hide();
    return lblLinkLock;
}

// Has to be called after each change of the connection, as nothing here watches the link. An empty
// text from the backend means an unencrypted link or none, and hides the lock.
void TfrmLogin::showLinkLock()
{
    const QString encryption = m_backend.serverEncryption();
    lblLinkLock->setVisible(!encryption.isEmpty());
    lblLinkLock->setToolTip(encryption.isEmpty() ? QString()
                                                 : QStringLiteral("Encrypted link: ") + encryption);
}

void TfrmLogin::showConnectFailed()
{
    // A certificate that was refused says so: the address may well be right.
    const QString refusal = m_backend.serverRefusal();
    Dialogs::instance().error(this, refusal.isEmpty() ? ConnectFailedText : refusal);
}
