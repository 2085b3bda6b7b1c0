/*
 * Reads and writes the network properties of the device on a serial port, and registers that
 * device with the server as a new booster. Refresh sends a fixed query frame; the received bytes
 * are cut into frames, checked and spread over the controls. Apply builds a set frame from the
 * controls and goes back out through the same port. Add needs the ID code that a Refresh brought
 * in, sends a request through the host, and the tree node is made only when the server's answer
 * reports success. SiteNum links the two serial directions: an answer supplies it and the next set
 * frame is addressed with it.
 */
#include "TfrmAddEquipment.h"

#include "ComPortList.h"
#include "Dialogs.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "IEquipmentHost.h"
#include "Ipv4Validator.h"
#include "ParamType.h"
#include "PublicU.h"
#include "QtSerialPort.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "ValueConvert.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{

const QColor kReadMac(0xD3, 0xD3, 0xD3); // light grey: read from the booster, not written back
const QString kClose = QStringLiteral("Close");

// Keeps the low byte only and pads to two digits, so 7 gives "07" and 0x1F gives "1F".
QString hex2(int v)
{
    return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// Length byte, code low byte first, value.
QString object(const QString &code, const QString &valueHex)
{
    // The length byte counts itself and the two code bytes, hence + 3. Code "0131" with value
    // "1F90" has 2 value bytes and becomes "05" "3101" "1F90".
    return hex2(int(valueHex.size() / 2) + 3) + code.mid(2, 2) + code.left(2) + valueHex;
}

// len counts bytes, and a byte takes two hex digits: code "0101" with len 4 gives "070101" and
// eight zeros.
QString zeroObject(const QString &code, int len)
{
    return object(code, QString(2 * len, QLatin1Char('0')));
}

// The checksum covers the body without the flags, and its low byte goes first: a CRC of "1234" is
// appended as "3412". handleAnswer() expects the same layout.
QString withCrcAndFlags(const QString &body)
{
    const QString crc = GetCRC16(body); // high byte first
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

// Turns a failed conversion into empty text, so one unreadable object leaves its field blank while
// the rest of the answer is still shown.
QString display(const Catalog &catalog, const QString &code, const QString &valueHex, ParamType type)
{
    uint8_t alert = 0;
    try {
        return FromAscToNormal(catalog, code, valueHex, int(type), alert, QStringLiteral("00")).trimmed();
    } catch (const EConvertError &) {
        return QString();
    }
}

// Nothing is caught here: an EConvertError passes up through propertySetFrame() to btnSetClick(),
// which shows it and sends nothing.
QString toValue(const Catalog &catalog, const QString &code, const QString &text, ParamType type, int len)
{
    return FromNormalToASC(catalog, code, text, int(type), QStringLiteral("00"), len);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The header has the same field order and widths as the one in propertySetFrame(). Each object
// asked for carries a value of its full length, filled with zeros.
QString composeQueryFrame()
{
    QString body = QStringLiteral("0101") + QStringLiteral("78563412") + QStringLiteral("FF") +
                   QStringLiteral("0100") + QStringLiteral("8001") + QStringLiteral("02FF");
    const struct {
        const char *code;
        int len;
    } objects[] = {{"0101", 4}, {"0130", 4},  {"0131", 2}, {"0138", 1}, {"0133", 4},  {"0135", 4},
                   {"0136", 4}, {"0022", 24}, {"0134", 2}, {"0137", 6}, {"013A", 50}, {"0139", 1}};
    for (const auto &o : objects)
        body += zeroObject(QString::fromLatin1(o.code), o.len);
    return withCrcAndFlags(body);
}

} // namespace

// Composed once, since nothing in the query depends on the session or the controls.
const QString TfrmAddEquipment::PropertyQueryFrame = composeQueryFrame();

// Steps from object to object by their length bytes. On a bad length it stops and returns the
// objects read so far, with the reason and the byte offset of the bad object, so the caller can
// use the good part and report the rest.
PropertyWalk WalkPropertyObjects(const QString &objectList)
{
    PropertyWalk walk;
    // Positions count bytes, two hex digits each; a single digit left over at the end is not
    // looked at.
    const int bytes = int(objectList.size() / 2);
    int pos = 0;
    while (pos < bytes) {
        bool ok = false;
        const int len = objectList.mid(2 * pos, 2).toInt(&ok, 16);
        // Zero must stop the walk, because pos would never move on. Two characters that are no hex
        // number end it the same way.
        if (!ok || len == 0) {
            walk.stop = PropertyWalk::ZeroLength;
            walk.offset = pos;
            return walk;
        }
        // Below 3 the object could not hold its own length byte and code. With 8 bytes in the
        // list, an object at byte 5 with length 5 would end at 10 and is refused too.
        if (len < 3 || pos + len > bytes) {
            walk.stop = PropertyWalk::Overrun;
            walk.offset = pos;
            return walk;
        }
        // The code stands low byte first and is turned round: "3101" becomes "0131". The value
        // follows after 3 bytes, or 6 digits, and is empty when len is 3.
        const QString raw = objectList.mid(2 * pos + 2, 4);
        walk.objects.append(
            {(raw.mid(2, 2) + raw.left(2)).toUpper(), objectList.mid(2 * pos + 6, 2 * (len - 3))});
        pos += len;
    }
    walk.offset = pos;
    return walk;
}

// A port handed in is used in place of a QtSerialPort. The link may be null; the handler for the
// server's answer to an add is then not registered.
TfrmAddEquipment::TfrmAddEquipment(SessionState &session, const Catalog &catalog, IEquipmentHost &host,
                                   ServerLink *link, std::unique_ptr<ISerialPort> port, QWidget *parent)
    : QDialog(parent), m_session(session), m_catalog(catalog), m_host(host),
      m_port(port ? std::move(port) : std::make_unique<QtSerialPort>())
{
    setObjectName(QStringLiteral("frmAddEquipment"));
    // Software flow control stays off; the adapter opens every port at 8N1 without it.
    connect(m_port.get(), &ISerialPort::received, this, &TfrmAddEquipment::OnCommReceiveData);
    // Has to come before the port list is filled and before the watcher can report, as both work
    // on combo boxes created here.
    buildControls();
    // Empty entries are skipped, so "5000;6000;" gives two items. An empty list still asks for one
    // visible row.
    for (const QString &p : m_session.ServerPortStr.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cboServerPort->addItem(p.trimmed());
    cboServerPort->setMaxVisibleItems(qMax(1, cboServerPort->count()));
    if (link)
        link->registerHandler(0x08, [this](const QString &payload) { ServerCdsAddEquipment(payload); });
    // The callback reads ExtraComPorts each time it runs, so it follows a later change of that
    // session value.
    comPortWatcher = new ComPortWatcher([this] { return GetComPortList(m_session.ExtraComPorts); }, this);
    comPortWatcher->watch(this);
    connect(comPortWatcher, &ComPortWatcher::portsChanged, this, &TfrmAddEquipment::refreshPortList);
}

// Refills the list of ports and keeps the chosen one by its text, since its index may have moved.
// The port itself is neither opened nor closed here.
void TfrmAddEquipment::refreshPortList(const QStringList &ports)
{
    // Only the remote window offers the list; an open list is read again when it next opens.
    if (!m_session.RemoteMode || cboCom->view()->isVisible())
        return;
    const int index = cboCom->currentIndex();
    const QString current = index >= 0 ? cboCom->itemText(index) : QString();
    // Clearing and refilling changes the current index several times; listeners of the box should
    // not take that for a choice.
    const QSignalBlocker block(cboCom);
    cboCom->clear();
    cboCom->addItems(ports);
    cboCom->addItem(kClose);
    // A chosen port that has gone is not found and gives -1. Its text is then emptied as well, so
    // portChosen() no longer counts it as chosen.
    cboCom->setCurrentIndex(current.isEmpty() ? -1 : cboCom->findText(current));
    if (cboCom->currentIndex() < 0)
        cboCom->setEditText(QString());
}

TfrmAddEquipment::~TfrmAddEquipment()
{
    // Disconnected before closing, so that nothing the port still delivers can reach a window that
    // is being destroyed.
    m_port->disconnect(this);
    m_port->close();
}

// Creates the controls at fixed positions. AddEquipmentWindowTextDisplay() later moves pnNetwork
// and sets the height for the mode in use.
void TfrmAddEquipment::buildControls()
{
    setFixedWidth(kWidth);
    auto label = [](QWidget *parent, const char *name, const QString &text, int x, int y, int w = 150) {
        auto *l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 22);
        return l;
    };
    auto choice = [](QWidget *parent, const char *name, int x, int y, int w) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->lineEdit()->setReadOnly(true); // a choice only: typing is ignored
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setGeometry(x, y, w, 24);
        return c;
    };
    auto edit = [](QWidget *parent, const char *name, int x, int y, int w) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 24);
        return e;
    };
    auto button = [](QWidget *parent, const char *name, const QString &text, int x, int y, int w = 80) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 26);
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
        // then take Enter away from btnAdd.
        b->setAutoDefault(false);
        return b;
    };

    pnCom = new QFrame(this);
    pnCom->setObjectName(QStringLiteral("pnCom"));
    pnCom->setGeometry(0, 0, kWidth, 40);
    lblCom = label(pnCom, "lblCom", QStringLiteral("Com Port"), 16, 10);
    cboCom = choice(pnCom, "cboCom", 180, 9, 220);
    // The activated signal comes from the user's choice, not from index changes made in code, so
    // refilling the list never opens a port. Choosing the same entry again does signal and opens
    // the port anew.
    connect(cboCom, &QComboBox::activated, this, [this] { cboComChange(); });

    pnNetwork = new QFrame(this);
    pnNetwork->setObjectName(QStringLiteral("pnNetwork"));
    pnNetwork->setFrameShape(QFrame::StyledPanel);
    pnNetwork->setGeometry(6, 40, kWidth - 12, 236);
    rdoIp = new QRadioButton(QStringLiteral("IP Mode"), pnNetwork);
    rdoIp->setObjectName(QStringLiteral("rdoIp"));
    rdoIp->setGeometry(16, 6, 150, 22);
    // Checked before the signal is connected: selectAddressMode() writes to lblServerIp, which
    // does not exist yet at this point.
    rdoIp->setChecked(true);
    rdoDomainName = new QRadioButton(QStringLiteral("Domain name Mode"), pnNetwork);
    rdoDomainName->setObjectName(QStringLiteral("rdoDomainName"));
    rdoDomainName->setGeometry(180, 6, 200, 22);
    connect(rdoIp, &QRadioButton::toggled, this, [this](bool checked) {
        // Switching modes makes both buttons emit toggled; only the one that was turned on acts.
        if (checked)
            selectAddressMode(false);
    });
    connect(rdoDomainName, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            selectAddressMode(true);
    });
    lblServerIp = label(pnNetwork, "lblServerIp", QStringLiteral("Server IP"), 16, 32);
    // Not made with choice(), because the operator may type an address or domain name here.
    cboServerIp = new QComboBox(pnNetwork);
    cboServerIp->setObjectName(QStringLiteral("cboServerIp"));
    cboServerIp->setEditable(true);
    cboServerIp->setInsertPolicy(QComboBox::NoInsert);
    cboServerIp->setGeometry(174, 31, 220, 24);
    lblServerPort = label(pnNetwork, "lblServerPort", QStringLiteral("Server Port"), 16, 58);
    cboServerPort = choice(pnNetwork, "cboServerPort", 174, 57, 220);
    lblAutoIp = label(pnNetwork, "lblAutoIp", QStringLiteral("Auto Search IP"), 16, 84);
    chkAutoIp = new QCheckBox(pnNetwork);
    chkAutoIp->setObjectName(QStringLiteral("chkAutoIp"));
    chkAutoIp->setGeometry(174, 84, 22, 22);
    connect(chkAutoIp, &QCheckBox::toggled, this, [this](bool on) { setAutoIp(on); });

    // The three address fields share this panel so that setAutoIp() can disable them together.
    Panel3 = new QFrame(pnNetwork);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 108, kWidth - 12, 80);
    label(Panel3, "lblEquipmentIp", QStringLiteral("Norvane IP"), 16, 2, 158);
    edtEquipmentIp = edit(Panel3, "edtEquipmentIp", 174, 1, 220);
    label(Panel3, "lblSubnetMask", QStringLiteral("Norvane Subnet Mask"), 16, 28, 158);
    edtSubnetMask = edit(Panel3, "edtSubnetMask", 174, 27, 220);
    label(Panel3, "lblDefaultGateway", QStringLiteral("Norvane Default Gateway"), 16, 54, 158);
    edtDefaultGateway = edit(Panel3, "edtDefaultGateway", 174, 53, 220);
    // Plain text with a validator: a masked box moved the digits between groups on deletion.
    auto *ipValidator = new Ipv4Validator(this);
    for (QLineEdit *e : {edtEquipmentIp, edtSubnetMask, edtDefaultGateway})
        e->setValidator(ipValidator);

    lblMacAddress = label(pnNetwork, "lblMacAddress", QStringLiteral("MAC Address"), 16, 190);
    edtMacAddress = edit(pnNetwork, "edtMacAddress", 174, 189, 170);
    edtMacAddress->setReadOnly(true);
    // The hover area for btnGetMac, which stays hidden until the mouse enters. It is slightly
    // larger than the button (50 by 28 against 46 by 26), so the pointer crosses its edge first.
    pnGetMac = new QFrame(pnNetwork);
    pnGetMac->setObjectName(QStringLiteral("pnGetMac"));
    pnGetMac->setGeometry(346, 187, 50, 28);
    pnGetMac->setAttribute(Qt::WA_Hover);
    pnGetMac->installEventFilter(this);
    btnGetMac = button(pnNetwork, "btnGetMac", QStringLiteral("Get"), 348, 188, 46);
    btnGetMac->hide();
    btnGetMac->installEventFilter(this);
    connect(btnGetMac, &QPushButton::clicked, this, &TfrmAddEquipment::btnGetMacClick);
    // Gives the empty field its grey "read" colour from the start.
    setMacValue(QString(), false);

    btnQuery = button(pnNetwork, "btnQuery", QStringLiteral("Refresh"), 174, 214, 80);
    btnSet = button(pnNetwork, "btnSet", QStringLiteral("Apply"), 264, 214, 80);
    // Replaces the height of 236 set above, since the buttons reach down to 214 + 26 = 240.
    pnNetwork->setFixedHeight(244);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmAddEquipment::btnQueryClick);
    connect(btnSet, &QPushButton::clicked, this, &TfrmAddEquipment::btnSetClick);

    pnAdd = new QFrame(this);
    pnAdd->setObjectName(QStringLiteral("pnAdd"));
    pnAdd->setGeometry(6, 290, kWidth - 12, 166);
    lblEquipmentCode = label(pnAdd, "lblEquipmentCode", QStringLiteral("Norvane ID Code"), 16, 6);
    edtEquipmentCode = edit(pnAdd, "edtEquipmentCode", 174, 5, 220);
    edtEquipmentCode->setReadOnly(true);
    lblEquipmentName = label(pnAdd, "lblEquipmentName", QStringLiteral("Booster Name"), 16, 34);
    edtEquipmentName = edit(pnAdd, "edtEquipmentName", 174, 33, 220);
    edtEquipmentName->setMaxLength(50);
    lblInstallAddress = label(pnAdd, "lblInstallAddress", QStringLiteral("Location Address"), 16, 62);
    meoInstallAddress = new QPlainTextEdit(pnAdd);
    meoInstallAddress->setObjectName(QStringLiteral("meoInstallAddress"));
    meoInstallAddress->setGeometry(174, 61, 220, 60);
    meoInstallAddress->setTabChangesFocus(true);
    meoInstallAddress->installEventFilter(this);
    btnAdd = button(pnAdd, "btnAdd", QStringLiteral("Add"), 314, 128, 80);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmAddEquipment::btnAddClick);
    btnAdd->setDefault(true); // Enter adds the booster; the network buttons want a click
}

// Watches three controls: the hover frame shows the Get button, leaving the button hides it, and
// the address box loses its Enter key. Returning true swallows an event; the rest goes on to
// QDialog.
bool TfrmAddEquipment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnGetMac && event->type() == QEvent::Enter) {
        btnGetMac->show();
        btnGetMac->raise();
    } else if (watched == btnGetMac && event->type() == QEvent::Leave) {
        btnGetMac->hide();
    } else if (watched == meoInstallAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // one line: Enter does not break it
    }
    return QDialog::eventFilter(watched, event);
}

// Each showing starts from a fresh state, and in local mode it also opens the port and sends the
// first query.
void TfrmAddEquipment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    AddEquipmentWindowTextDisplay();
}

// Empties the window for the next showing and frees the serial port. The buffered bytes are
// dropped so that half an answer cannot join with what a later session receives.
void TfrmAddEquipment::hideEvent(QHideEvent *event)
{
    ClearValueText();
    edtEquipmentName->clear();
    meoInstallAddress->clear();
    m_port->close();
    m_received.clear();
    QDialog::hideEvent(event);
}

// Lays the window out for one of two modes. In remote mode the operator picks a port from the list
// and nothing is opened yet; in local mode the list is hidden and the login window's port is
// opened at once.
void TfrmAddEquipment::AddEquipmentWindowTextDisplay()
{
    lblCom->setHidden(!m_session.RemoteMode);
    cboCom->setHidden(!m_session.RemoteMode);
    m_port->close();
    m_received.clear();
    cboServerIp->clear();
    cboServerIp->setStyleSheet(QString());
    if (m_session.RemoteMode) {
        setWindowTitle(QStringLiteral("Add Booster (one booster per Norvane)"));
        pnNetwork->move(6, 40);
        setFixedHeight(kRemoteHeight);
        cboCom->clear();
        cboCom->addItems(GetComPortList(m_session.ExtraComPorts));
        cboCom->addItem(kClose);
        // Filling an empty combo box selects its first item. Index and text are reset so that no
        // port appears chosen before the operator picks one.
        cboCom->setCurrentIndex(-1);
        cboCom->setEditText(QString());
        cboServerIp->addItem(m_host.loginServerAddress());
        // The login address is offered in the list but not filled in, for the same reason.
        cboServerIp->setCurrentIndex(-1);
        cboServerIp->setEditText(QString());
        return;
    }
    setWindowTitle(QStringLiteral("Norvane Property"));
    pnNetwork->move(6, 4);
    setFixedHeight(kLocalHeight);
    // A plain edit box: no list to choose from.
    cboServerIp->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
    cboServerIp->setEditText(QString());
    // Comes last because it may show an error dialog or send the query, and the layout should be
    // finished by then.
    OpenPort(m_host.loginComPort());
}

// Opens the port and at once asks the device for its properties. The baud rate comes from the
// settings and is written back only after the port has opened. A failure is reported here, so
// callers may ignore the result.
bool TfrmAddEquipment::OpenPort(const QString &name)
{
    bool ok = false;
    int baud = m_host.readSetting(QStringLiteral("BaudRate"), QString::number(kDefaultBaudRate)).toInt(&ok);
    // Text that is no number, zero or a negative rate falls back to the default, as
    // QSerialPort-style rates must be positive.
    if (!ok || baud <= 0)
        baud = kDefaultBaudRate;
    m_received.clear();
    // An empty name fails without touching the port.
    if (name.isEmpty() || !m_port->open(SerialPortSystemName(name), baud)) {
        Dialogs::instance().error(this, QStringLiteral("Open ") + name + QStringLiteral(" fail."));
        return false;
    }
    btnQueryClick();
    m_host.writeSetting(QStringLiteral("BaudRate"), QString::number(baud));
    return true;
}

// The old port is closed whatever is chosen, and its leftover bytes go with it. The "Close" entry
// stops there; another entry opens its port.
void TfrmAddEquipment::cboComChange()
{
    m_port->close();
    m_received.clear();
    const QString name = cboCom->currentText();
    if (!name.isEmpty() && name != kClose)
        OpenPort(name);
}

// Tells whether a port is selected, not whether it is open. Local mode has no list, so the answer
// there is always true.
bool TfrmAddEquipment::portChosen() const
{
    if (!m_session.RemoteMode)
        return true;
    const QString t = cboCom->currentText();
    return !t.isEmpty() && t != kClose;
}

// Takes the complete frame as plain hex text, with flags and checksum already in place; the
// conversion for the line is the last step.
void TfrmAddEquipment::sendFrame(const QString &trueFrame)
{
    m_port->write(SendTransFormatBytes(trueFrame));
}

void TfrmAddEquipment::btnQueryClick()
{
    if (!portChosen()) {
        Dialogs::instance().information(this, QStringLiteral("Open a Com Port."));
        return;
    }
    // Cleared before sending, so that what shows up afterwards comes from an answer and not from
    // an earlier query.
    ClearValueText();
    sendFrame(PropertyQueryFrame);
}

// Empties what the device reports. The booster name and location were typed by the operator and
// stay, so a Refresh does not cost them; hideEvent() clears those.
void TfrmAddEquipment::ClearValueText()
{
    cboServerIp->setEditText(QString());
    cboServerPort->setCurrentIndex(-1);
    // An answer may have put in a port that is not in the list. The index is then already -1, so
    // the text needs its own reset.
    cboServerPort->setEditText(QString());
    for (QLineEdit *e : {edtEquipmentIp, edtSubnetMask, edtDefaultGateway})
        e->clear();
    chkAutoIp->setChecked(false);
    // Called directly as well, because setChecked() emits toggled only when the state really
    // changes.
    setAutoIp(false);
    setMacValue(QString(), false);
    edtEquipmentCode->clear();
}

// Keeps value, flag and colour in step. m_macIsNew decides whether propertySetFrame() includes the
// address: white means it will be written, grey that it was only read.
void TfrmAddEquipment::setMacValue(const QString &text, bool isNew)
{
    m_macIsNew = isNew;
    edtMacAddress->setText(text);
    QPalette p = edtMacAddress->palette();
    p.setColor(QPalette::Base, isNew ? QColor(Qt::white) : kReadMac);
    edtMacAddress->setPalette(p);
}

void TfrmAddEquipment::setAutoIp(bool automatic)
{
    Panel3->setEnabled(!automatic);
    QPalette p = Panel3->palette();
    // The labels inside inherit the panel's palette, so this greys their text too. The normal
    // colour is taken from the dialog, not from the panel that was changed.
    p.setColor(QPalette::WindowText, automatic ? QColor(Qt::gray) : palette().color(QPalette::WindowText));
    Panel3->setPalette(p);
}

// setChecked() emits toggled, which calls this method again with the same value; the nested call
// finds nothing to change, so it ends there. In an exclusive pair the checked button cannot be
// unchecked directly, so it is the button being turned on that switches the other off.
void TfrmAddEquipment::selectAddressMode(bool domain)
{
    rdoDomainName->setChecked(domain);
    rdoIp->setChecked(!domain);
    lblServerIp->setText(domain ? QStringLiteral("Domain Name") : QStringLiteral("Server IP"));
}

// Bytes arrive in pieces of any size, so they are collected first. The loop goes on until the
// buffer holds no complete frame: one chunk may finish an answer and bring the next. A result that
// is neither Complete nor Incomplete just leads to another try.
void TfrmAddEquipment::OnCommReceiveData(const QByteArray &chunk)
{
    m_received.append(chunk);
    QString frame;
    for (;;) {
        const CutResult r = m_received.next(frame);
        if (r == CutResult::Complete)
            handleAnswer(frame);
        else if (r == CutResult::Incomplete)
            break;
    }
    // A start flag whose answer never closes within the largest chunk is not an answer.
    if (m_received.pendingSize() > kMaxAnswerBytes)
        m_received.clear();
}

// Takes one cut frame through the checks in order: length, checksum, header, flags. Only then are
// the objects spread over the controls.
void TfrmAddEquipment::handleAnswer(const QString &frameHex)
{
    const QString frame = ReceiveTransFormat(frameHex);
    const QByteArray b = HexToBytes(frame);
    const qsizetype n = b.size();
    // The shortest frame has no objects: 1 flag, 13 header bytes, 2 checksum bytes and 1 flag make
    // 17.
    if (n < 17)
        return;
    // The checksum sits before the end flag, low byte first. In a 17-byte frame it is bytes 14 and
    // 15, and it covers the 13 bytes from 1 to 13.
    const uint16_t stored = uint16_t(quint8(b[n - 3]) | (quint8(b[n - 2]) << 8));
    if (Crc16(reinterpret_cast<const uint8_t *>(b.constData()) + 1, n - 4) != stored) {
        Dialogs::instance().error(this, QStringLiteral("Check code error."));
        return;
    }
    TOnePackRecord rec;
    try {
        rec = ResolveOnePackRecord(m_catalog, frame);
    } catch (const EConvertError &) {
        // A frame whose checksum fits but whose content cannot be resolved is dropped without a
        // message.
        return;
    }
    // "00" passes for any operation and "80" only together with operate flag "01". Any other value
    // is shown to the operator and the objects are not used.
    if (rec.NPEachFlag != QLatin1String("00") &&
        !(rec.OperateFlag == QLatin1String("01") && rec.NPEachFlag == QLatin1String("80"))) {
        Dialogs::instance().error(this, QStringLiteral("NP interact flag error(error code:0x") +
                                            rec.NPEachFlag + QStringLiteral(")."));
        return;
    }

    const PropertyWalk walk = WalkPropertyObjects(rec.ObjStr);
    // Objects found before a cut are still shown; the error follows after the loop. Unknown codes
    // are passed over.
    for (const PropertyObject &o : walk.objects) {
        const QString &c = o.code;
        if (c == QLatin1String("0101")) {
            // Kept as raw hex in frame order, because propertySetFrame() puts it back into the
            // header unchanged.
            SiteNum = o.value;
        } else if (c == QLatin1String("0130")) {
            ServerIp = display(m_catalog, c, o.value, ParamType::IpAddress);
        } else if (c == QLatin1String("013A")) {
            DomainName = display(m_catalog, c, o.value, ParamType::String);
        } else if (c == QLatin1String("0139")) {
            // Decides which of the two stored addresses is shown, so 0130 and 013A must have been
            // handled before it. The query lists 0139 last.
            const bool domain = o.value != QLatin1String("00");
            selectAddressMode(domain);
            cboServerIp->setEditText(domain ? DomainName : ServerIp);
            cboServerIp->setToolTip(domain ? QStringLiteral("IP: ") + ServerIp : QString());
        } else if (c == QLatin1String("0131")) {
            // Set as text, so a port missing from the list is shown as well.
            cboServerPort->setEditText(display(m_catalog, c, o.value, ParamType::UInt16));
        } else if (c == QLatin1String("0133")) {
            edtEquipmentIp->setText(display(m_catalog, c, o.value, ParamType::IpAddress));
        } else if (c == QLatin1String("0135")) {
            edtSubnetMask->setText(display(m_catalog, c, o.value, ParamType::IpAddress));
        } else if (c == QLatin1String("0136")) {
            edtDefaultGateway->setText(display(m_catalog, c, o.value, ParamType::IpAddress));
        } else if (c == QLatin1String("0138")) {
            // "00" stands for automatic here, just as propertySetFrame() writes it.
            chkAutoIp->setChecked(o.value == QLatin1String("00"));
            setAutoIp(chkAutoIp->isChecked());
        } else if (c == QLatin1String("0137")) {
            setMacValue(display(m_catalog, c, o.value, ParamType::MacAddress), false);
        } else if (c == QLatin1String("0022")) {
            edtEquipmentCode->setText(display(m_catalog, c, o.value, ParamType::String));
        }
    }
    if (walk.stop != PropertyWalk::End) {
        Dialogs::instance().error(
            this, walk.stop == PropertyWalk::ZeroLength
                      ? QStringLiteral("Answer cut short: object of length 0 at byte %1 of the list.")
                            .arg(walk.offset)
                      : QStringLiteral("Answer cut short: object at byte %1 runs past the end of the list.")
                            .arg(walk.offset));
        return;
    }
    // The set frame carries 03 in its header where the query carries 02, so a plain Refresh fills
    // the fields without a message.
    if (rec.OperateFlag == QLatin1String("03"))
        Dialogs::instance().information(this, QStringLiteral("Settings Applied."));
}

// Builds the address from the clock: 5 March, 14:07:09 gives "12-03-05-14-07-09". Decimal digits
// are valid hex digits, so each pair reads as a byte. Two calls within the same second give the
// same address.
QString TfrmAddEquipment::newMacAddress(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return QStringLiteral("12-") + QStringList{twoDigits(d.month()), twoDigits(d.day()), twoDigits(h.hour()),
                                               twoDigits(h.minute()), twoDigits(h.second())}
                                       .join(QLatin1Char('-'));
}

void TfrmAddEquipment::btnGetMacClick()
{
    // Only fills the field and marks it as new; the address goes out with the next Apply.
    if (Dialogs::instance().confirm(this, QStringLiteral("Fill in new MAC address?")))
        setMacValue(newMacAddress(now()), true);
}

QString TfrmAddEquipment::propertySetFrame() const
{
    // Read once, so the station number and the port below come from the same moment. On the 5th at
    // 14:07:09 the number is "05140709".
    const QDateTime t = now();
    // The header is addressed with the number from the last answer; the new one travels as object
    // 0101.
    QString body = QStringLiteral("0101") + SiteNum + QStringLiteral("FF") + QStringLiteral("0200") +
                   QStringLiteral("8001") + QStringLiteral("03FF");
    // The new station number's eight decimal digits stand in the frame as they are.
    body += object(QStringLiteral("0101"), twoDigits(t.date().day()) + twoDigits(t.time().hour()) +
                                               twoDigits(t.time().minute()) + twoDigits(t.time().second()));
    body +=
        object(QStringLiteral("0131"), toValue(m_catalog, QStringLiteral("0131"),
                                               cboServerPort->currentText().trimmed(), ParamType::UInt16, 2));
    // With automatic search the three addresses are left out of the frame altogether.
    if (chkAutoIp->isChecked()) {
        body += object(QStringLiteral("0138"), QStringLiteral("00"));
    } else {
        body += object(QStringLiteral("0138"), QStringLiteral("01"));
        body += object(QStringLiteral("0133"), toValue(m_catalog, QStringLiteral("0133"),
                                                       edtEquipmentIp->text(), ParamType::IpAddress, 4));
        body += object(QStringLiteral("0135"), toValue(m_catalog, QStringLiteral("0135"),
                                                       edtSubnetMask->text(), ParamType::IpAddress, 4));
        body += object(QStringLiteral("0136"), toValue(m_catalog, QStringLiteral("0136"),
                                                       edtDefaultGateway->text(), ParamType::IpAddress, 4));
    }
    // At 14:07:09 this is 709 + 1024 = 1733. The range runs from 1024 to 5959 + 1024 = 6983, so it
    // fits two bytes.
    const int port = t.time().minute() * 100 + t.time().second() + 1024;
    body += object(QStringLiteral("0134"),
                   toValue(m_catalog, QStringLiteral("0134"), QString::number(port), ParamType::UInt16, 2));
    if (m_macIsNew)
        body += object(QStringLiteral("0137"), toValue(m_catalog, QStringLiteral("0137"),
                                                       edtMacAddress->text(), ParamType::MacAddress, 6));
    const QString address = cboServerIp->currentText().trimmed();
    if (rdoDomainName->isChecked()) {
        // The field is always 50 bytes, or 100 hex digits: "ab" becomes "6162" and 96 zeros. The
        // name is cut to 50 characters first, and Latin-1 uses one byte for each.
        const QByteArray name = address.left(50).toLatin1();
        body += object(QStringLiteral("013A"), BytesToHex(name).leftJustified(100, QLatin1Char('0'), true));
        body += object(QStringLiteral("0139"), QStringLiteral("01"));
    } else {
        body += object(QStringLiteral("0130"),
                       toValue(m_catalog, QStringLiteral("0130"), address, ParamType::IpAddress, 4));
        body += object(QStringLiteral("0139"), QStringLiteral("00"));
    }
    return withCrcAndFlags(body);
}

// Checks everything the frame needs before building it, and sends only when the whole frame could
// be composed.
void TfrmAddEquipment::btnSetClick()
{
    Dialogs &dialogs = Dialogs::instance();
    if (!portChosen()) {
        dialogs.information(this, QStringLiteral("Open a Com Port."));
        return;
    }
    // An address still missing a part counts as missing: it would go out shorter than 4 bytes.
    QLineEdit *addressMissing = nullptr;
    // Automatic search leaves these fields disabled and out of the frame, so they are checked only
    // without it. The first incomplete one gets the focus.
    if (!chkAutoIp->isChecked())
        for (QLineEdit *e : {edtEquipmentIp, edtSubnetMask, edtDefaultGateway})
            if (!addressMissing && !e->hasAcceptableInput())
                addressMissing = e;
    if (cboServerIp->currentText().trimmed().isEmpty() || cboServerPort->currentText().trimmed().isEmpty() ||
        addressMissing) {
        dialogs.information(this, QStringLiteral("Please enter data value."));
        if (addressMissing)
            addressMissing->setFocus();
        return;
    }
    // Comes from object 0101 of an answer. Without it the header would lack its four address
    // bytes.
    if (SiteNum.isEmpty()) {
        dialogs.information(this, QStringLiteral("Please query again after setting."));
        return;
    }
    const QString mac = edtMacAddress->text();
    // An address outside the "12" form is replaced by a generated one and marked as new, so it is
    // written along with the rest. An empty field stays empty and is not sent.
    if (!mac.isEmpty() && !mac.startsWith(QLatin1String("12")))
        setMacValue(newMacAddress(now()), true);
    QString frame;
    try {
        frame = propertySetFrame();
    } catch (const EConvertError &e) {
        dialogs.error(this, e.text());
        return;
    }
    sendFrame(frame);
}

// Checks the input and sends the request; the tree is left alone until ServerCdsAddEquipment()
// gets the answer. The fields stay filled because that method reads them again.
void TfrmAddEquipment::btnAddClick()
{
    Dialogs &dialogs = Dialogs::instance();
    const QString code = edtEquipmentCode->text().trimmed();
    const QString name = edtEquipmentName->text();
    const QString address = meoInstallAddress->toPlainText();
    if (code.isEmpty()) {
        dialogs.information(this, QStringLiteral("Please use Refresh to get Norvane ID Code."));
        btnQuery->setFocus();
        return;
    }
    if (name.isEmpty()) {
        dialogs.information(this, QStringLiteral("Please input booster name."));
        edtEquipmentName->setFocus();
        return;
    }
    // The refusal says which of the two texts is at fault, and the focus goes to that field.
    if (const auto refusal = ServerMessages::RefuseBoosterText(name, address)) {
        dialogs.information(this, refusal->text);
        (refusal->address ? static_cast<QWidget *>(meoInstallAddress) : edtEquipmentName)->setFocus();
        return;
    }
    const ServerMessages::Message m = ServerMessages::AddEquipment(
        m_session.OperateUserName, m_host.selectedFolderName(), code, name, address);
    if (!m.ok()) {
        // The account or the folder holds what the request cannot carry.
        dialogs.error(this, m.error);
        return;
    }
    m_host.sendServerText(m.text);
}

void TfrmAddEquipment::ServerCdsAddEquipment(const QString &result)
{
    // After a refusal the fields keep their content, so the operator can correct it and try again.
    if (!ServerMessages::AddEquipmentSucceeded(result)) {
        Dialogs::instance().error(this, ServerMessages::AddEquipmentResultText(result));
        return;
    }
    // Copied before the controls are cleared, since the new node needs all three.
    const QString code = edtEquipmentCode->text().trimmed();
    const QString name = edtEquipmentName->text();
    const QString address = meoInstallAddress->toPlainText();
    // Set before addBoosterNode(), which selects the new node and so runs the tree's selection
    // handling.
    m_session.OperateEquipmentCode = code;
    m_session.OperateEquipmentType = QStringLiteral("00");
    // With the code gone, another click on Add asks for a Refresh first instead of sending the
    // same booster twice.
    edtEquipmentCode->clear();
    edtEquipmentName->clear();
    meoInstallAddress->clear();
    m_host.addBoosterNode(name, code, address);
    Dialogs::instance().information(this, QStringLiteral("Booster Added."));
    // Cleared before the status request goes out, so that nothing its answers bring is wiped.
    m_host.clearAlarmRegister();
    const ServerMessages::Message status =
        ServerMessages::StatusRequest(m_session.OperateUserName, m_session.SuperUser);
    // A request that cannot be composed is left out silently; the booster has been added either
    // way.
    if (status.ok())
        m_host.sendServerText(status.text);
}
