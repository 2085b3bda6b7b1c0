#include "TfrmModifyEquipment.h"

#include "DeviceDispatch.h"
#include "Dialogs.h"
#include "EquipmentLog.h"
#include "IEquipmentHost.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// The object name is functional: ResolveParameter finds the box by it when an answer arrives.
QLineEdit *readOnlyBox(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, QColor(0xD3, 0xD3, 0xD3));
    e->setPalette(pal);
    return e;
}

// bytes is the width of the value and must not exceed 252, or the length no longer fits two hex
// digits. For "000A" and 20 the length is 23, hex 17, which gives "170A00" and forty zeros; "0137"
// and 6 gives "093701" and twelve zeros.
QString zeroObject(const char *code, int bytes)
{
    // Length byte (value plus three), code low byte first, the value.
    const QString c = QString::fromLatin1(code);
    return QStringLiteral("%1").arg(bytes + 3, 2, 16, QLatin1Char('0')).toUpper() + c.mid(2, 2) + c.left(2) +
           QString(bytes * 2, QLatin1Char('0'));
}
} // namespace

TfrmModifyEquipment::TfrmModifyEquipment(IEquipmentHost &host, ServerLink &link, DeviceDispatch &dispatch,
                                         SessionState &session, QWidget *parent)
    : QDialog(parent), m_host(host), m_link(link), m_dispatch(dispatch), m_session(session)
{
    setObjectName(QStringLiteral("frmModifyEquipment"));
    setModal(true);
    auto *form = new QFormLayout;
    edt0022 = readOnlyBox(this, QStringLiteral("edt0022"));
    edt0137 = readOnlyBox(this, QStringLiteral("edt0137"));
    edt000A = readOnlyBox(this, QStringLiteral("edt000A"));
    edt0030 = readOnlyBox(this, QStringLiteral("edt0030"));
    edtEquipmentName = new QLineEdit(this);
    edtEquipmentName->setObjectName(QStringLiteral("edtEquipmentName"));
    edtEquipmentName->setMaxLength(50);
    meoInstallAddress = new QPlainTextEdit(this);
    meoInstallAddress->setObjectName(QStringLiteral("meoInstallAddress"));
    meoInstallAddress->setFixedHeight(60);
    meoInstallAddress->setTabChangesFocus(true);
    meoInstallAddress->installEventFilter(this);
    btnModify = new QPushButton(this);
    btnModify->setObjectName(QStringLiteral("btnModify"));
    const std::pair<const char *, QWidget *> rows[] = {
        {"lbl0022", edt0022},
        {"lbl0137", edt0137},
        {"lbl000A", edt000A},
        {"lbl0030", edt0030},
        {"lblEquipmentName", edtEquipmentName},
        {"lblInstallAddress", meoInstallAddress},
    };
    for (const auto &[name, box] : rows) {
        auto *label = new QLabel(this);
        // Not bound: these labels only caption the boxes.
        label->setObjectName(QStringLiteral("cap") + QString::fromLatin1(name).mid(3));
        label->setBuddy(box);
        form->addRow(label, box);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btnModify, 0, Qt::AlignRight);
    resize(420, 300);

    connect(btnModify, &QPushButton::clicked, this, &TfrmModifyEquipment::btnModifyClick);
    connect(&host, &IEquipmentHost::modifyEquipmentRequested, this,
            &TfrmModifyEquipment::miModifyEquipmentClick);
    link.registerHandler(0x0A, [this](const QString &body) { ServerCdsModifyEquipment(body); });
    dispatch.setAnswerConsumer(AnswerRole::EditBooster, this);
    ModifyEquipmentTextDisplay();
}

TfrmModifyEquipment::~TfrmModifyEquipment()
{
    m_dispatch.setAnswerConsumer(AnswerRole::EditBooster, nullptr);
    m_link.unregisterHandler(0x0A);
}

QString TfrmModifyEquipment::OpeningQuery()
{
    return zeroObject("000A", 20) + zeroObject("0022", 24) + zeroObject("0030", 20) + zeroObject("0137", 6);
}

void TfrmModifyEquipment::ModifyEquipmentTextDisplay()
{
    setWindowTitle(QStringLiteral("Edit booster info"));
    const std::pair<QWidget *, const char *> captions[] = {
        {edt0022, "Norvane ID Code"},          {edt0137, "Norvane MAC Address"},
        {edt000A, "Norvane Software Version"}, {edt0030, "Booster Software Version"},
        {edtEquipmentName, "Booster Name"},    {meoInstallAddress, "Location Address"},
    };
    // Captions are matched through the buddy, not by label name or row order, so rows can be moved
    // in the form without touching this table.
    for (const auto &[box, caption] : captions)
        for (QLabel *l : findChildren<QLabel *>())
            if (l->buddy() == box)
                l->setText(QString::fromLatin1(caption));
    btnModify->setText(QStringLiteral("Edit"));
}

void TfrmModifyEquipment::miModifyEquipmentClick()
{
    CheckEquipmentProperty = true;
    // The answer fills the window while it is open.
    try {
        m_dispatch.SendDataToAdd(QStringLiteral("02"), OpeningQuery());
    } catch (const EConvertError &e) {
        // A booster that cannot be asked still has its name and address edited.
        qCWarning(lcEquipment).noquote() << "edit window's query not sent:" << e.text();
    }
    edt0022->setText(m_session.OperateEquipmentCode);
    edtEquipmentName->setText(m_session.OperateEquipmentName);
    meoInstallAddress->setPlainText(m_session.OperateInstallAddress);
    exec();
    CheckEquipmentProperty = false;
}

void TfrmModifyEquipment::btnModifyClick()
{
    const QString name = edtEquipmentName->text();
    const QString address = meoInstallAddress->toPlainText();
    auto refuse = [this](const QString &text, QWidget *box) {
        Dialogs::instance().information(this, text);
        box->setFocus();
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("Please input booster name."), edtEquipmentName);
    if (const auto refusal = ServerMessages::RefuseBoosterText(name, address))
        return refuse(refusal->text,
                      refusal->address ? static_cast<QWidget *>(meoInstallAddress) : edtEquipmentName);
    const ServerMessages::Message m = ServerMessages::ModifyEquipment(
        m_session.OperateUserName, m_session.OperateEquipmentCode, name, address);
    if (!m.ok()) {
        Dialogs::instance().error(this, m.error);
        return;
    }
    m_host.sendServerText(m.text);
}

void TfrmModifyEquipment::ServerCdsModifyEquipment(const QString &body)
{
    if (!ServerMessages::ModifyEquipmentSucceeded(body)) {
        Dialogs::instance().error(this, ServerMessages::ModifyEquipmentResultText(body));
        return;
    }
    m_session.OperateEquipmentName = edtEquipmentName->text();
    m_session.OperateInstallAddress = meoInstallAddress->toPlainText();
    m_host.modifiedEquipmentShow();
    edtEquipmentName->clear();
    meoInstallAddress->clear();
    Dialogs::instance().information(this, ServerMessages::ModifyEquipmentResultText(body));
    done(Accepted);
}

// Relies on the boxes being direct children whose object names end in the four-digit code: "0137"
// looks up "edt0137". Renaming a box silently stops it from being filled.
void TfrmModifyEquipment::ResolveParameter(const QString &ParamCode, const QString &DestContent)
{
    if (auto *box = findChild<QLineEdit *>(QStringLiteral("edt") + ParamCode, Qt::FindDirectChildrenOnly))
        box->setText(DestContent);
}

bool TfrmModifyEquipment::takesAnswers() const
{
    return CheckEquipmentProperty;
}

void TfrmModifyEquipment::takeAnswerItem(const TCommPackInfo &item)
{
    ResolveParameter(item.ParamCode(), item.DestContent());
}

void TfrmModifyEquipment::showEvent(QShowEvent *event)
{
    ModifyEquipmentTextDisplay();
    QDialog::showEvent(event);
}

// Accepting, Escape and the window's close button all pass through here, so the boxes are emptied
// however the window ends. Otherwise a booster that gives no answer would appear with the previous
// one's MAC address and versions.
void TfrmModifyEquipment::done(int result)
{
    clearBoxes();
    QDialog::done(result);
}

void TfrmModifyEquipment::clearBoxes()
{
    for (QLineEdit *e : {edt0022, edt0137, edt000A, edt0030, edtEquipmentName})
        e->clear();
    meoInstallAddress->clear();
}

bool TfrmModifyEquipment::eventFilter(QObject *watched, QEvent *event)
{
    // The address is one line: Enter never breaks it.
    if (watched == meoInstallAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested. Returning true stops the key before the text box sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
