#pragma once
// The add-equipment window: reads a booster's identity and network settings over a serial port
// of its own (not the local link), writes the network settings back ("Apply") and, in remote
// mode, registers the booster on the server ("Add"). In local mode it shows the network settings
// only, as "Norvane Property".

#include "ISerialPort.h"
#include "TLocalCom.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class Catalog;
class IEquipmentHost;
class ServerLink;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// One object of an answer's object list: code as four digits high byte first, value as hex.
struct PropertyObject {
    QString code;
    QString value;
};

// The objects of a list in order, up to where the walk had to stop: an object whose length byte
// is 0, or one that runs past the end of the list (a trailing odd digit counts as nothing).
struct PropertyWalk {
    enum Stop { End, ZeroLength, Overrun };
    QList<PropertyObject> objects;
    Stop stop = End;
    int offset = 0; // byte of the list where the walk stopped
};
PropertyWalk WalkPropertyObjects(const QString &objectList);

class TfrmAddEquipment : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRemoteHeight = 462;
    static constexpr int kLocalHeight = 280;
    static constexpr int kWidth = 430;
    // An answer that has not reached its closing flag within this many bytes is dropped.
    static constexpr int kMaxAnswerBytes = ISerialPort::kMaxChunk;
    static constexpr int kDefaultBaudRate = 9600;

    // The property query as a true frame with its flags.
    static const QString PropertyQueryFrame;

    // session: the mode, user and booster the window reads and sets. port: nullptr makes a
    // QSerialPort-backed one. link: reply 08 is registered on it.
    TfrmAddEquipment(SessionState &session, const Catalog &catalog, IEquipmentHost &host, ServerLink *link,
                     std::unique_ptr<ISerialPort> port = nullptr, QWidget *parent = nullptr);
    ~TfrmAddEquipment() override;

    ISerialPort &Comm1() { return *m_port; }
    QString SiteNum;
    QString ServerIp;
    QString DomainName;

    QFrame *pnCom = nullptr;
    QLabel *lblCom = nullptr;
    QComboBox *cboCom = nullptr;
    QFrame *pnNetwork = nullptr;
    QRadioButton *rdoIp = nullptr;
    QRadioButton *rdoDomainName = nullptr;
    QLabel *lblServerIp = nullptr;
    QComboBox *cboServerIp = nullptr;
    QLabel *lblServerPort = nullptr;
    QComboBox *cboServerPort = nullptr;
    QLabel *lblAutoIp = nullptr;
    QCheckBox *chkAutoIp = nullptr;
    QFrame *Panel3 = nullptr;
    QLineEdit *edtEquipmentIp = nullptr;
    QLineEdit *edtSubnetMask = nullptr;
    QLineEdit *edtDefaultGateway = nullptr;
    QLabel *lblMacAddress = nullptr;
    QLineEdit *edtMacAddress = nullptr;
    QFrame *pnGetMac = nullptr; // the small area next to the MAC box that shows "Get"
    QPushButton *btnGetMac = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnSet = nullptr;
    QFrame *pnAdd = nullptr;
    QLabel *lblEquipmentCode = nullptr;
    QLineEdit *edtEquipmentCode = nullptr;
    QLabel *lblEquipmentName = nullptr;
    QLineEdit *edtEquipmentName = nullptr;
    QLabel *lblInstallAddress = nullptr;
    QPlainTextEdit *meoInstallAddress = nullptr;
    QPushButton *btnAdd = nullptr;

    // The local time used for new MAC addresses, station numbers and equipment ports.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Arrangement for the mode; local mode then opens the login window's port and refreshes.
    void AddEquipmentWindowTextDisplay();
    // Opens Comm1 at the "BaudRate" setting; on success refreshes and writes the rate back.
    bool OpenPort(const QString &name);
    void cboComChange();
    void btnQueryClick();
    void btnSetClick();
    void btnAddClick();
    void btnGetMacClick();
    void ClearValueText();
    void ServerCdsAddEquipment(const QString &result);

    // Chunks as the port delivers them: collected until an answer's closing flag, each complete
    // frame handled in turn.
    void OnCommReceiveData(const QByteArray &chunk);
    // One frame as received (escaped, with its flags).
    void handleAnswer(const QString &frameHex);
    qsizetype pendingReceived() const { return m_received.pendingSize(); }

    // The MAC box holds a new value that the next Apply writes (white), not a read one (grey).
    bool macIsNew() const { return m_macIsNew; }
    // "12-" and the month, day, hour, minute and second of t.
    static QString newMacAddress(const QDateTime &t);
    // The property set frame for the window's values (true frame with flags); raises
    // EConvertError for a box whose text cannot be converted.
    QString propertySetFrame() const;

    // Polls the serial ports while the window shows; the port list follows them.
    class ComPortWatcher *comPortWatcher = nullptr;
    void refreshPortList(const QStringList &ports);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void setMacValue(const QString &text, bool isNew);
    void setAutoIp(bool automatic);
    void selectAddressMode(bool domain);
    bool portChosen() const;
    void sendFrame(const QString &trueFrame);

    SessionState &m_session;
    const Catalog &m_catalog;
    IEquipmentHost &m_host;
    std::unique_ptr<ISerialPort> m_port;
    SerialFrameCutter m_received;
    bool m_macIsNew = false;
};
