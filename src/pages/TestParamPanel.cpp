#include "TestParamPanel.h"

#include "Catalog.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ParamType.h"
#include "ParameterCollect.h"
#include "PickList.h"
#include "ValueConvert.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

QLabel *label(QWidget *parent, const QString &text, const QRect &r)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

// Items of the value list by data type: the state names, or the code's enumeration names.
QStringList valueItems(const Catalog &catalog, int type, const QString &code)
{
    const ParamTypeInfo &info = paramTypeInfo(type);
    if (info.form == ValueForm::States)
        return TypedValueNames(type);
    QStringList out;
    if (info.form == ValueForm::Enumeration)
        for (const QString &entry : catalog.lstCodeNameParam.value(code))
            out << entry.mid(entry.indexOf('#') + 1).trimmed();
    return out;
}

} // namespace

TestParamPanel::TestParamPanel(const Catalog &catalog, QFrame *panel, QObject *parent)
    : QObject(parent), pnParam2(panel), m_catalog(catalog)
{
    auto *box = new QFrame(pnParam2);
    box->setObjectName("pnTestParam");
    box->setGeometry(20, 20, 520, 170);
    box->setFrameShape(QFrame::StyledPanel);
    label(box, "Parameter Code 0x", QRect(16, 20, 120, 24));
    edtParameterCode = new QLineEdit(box);
    edtParameterCode->setObjectName("edtParameterCode");
    edtParameterCode->setGeometry(140, 20, 100, 24);
    label(box, "Set Value", QRect(16, 56, 120, 24));
    cboSetValue = new PickList(box);
    cboSetValue->setObjectName("cboSetValue");
    cboSetValue->setGeometry(140, 56, 160, 24);
    btnQueryParam = new QPushButton("Query", box);
    btnQueryParam->setObjectName("btnQueryParam");
    btnQueryParam->setGeometry(320, 20, 90, 26);
    btnQueryParam->setEnabled(false);
    btnSetParam = new QPushButton("Set", box);
    btnSetParam->setObjectName("btnSetParam");
    btnSetParam->setGeometry(320, 56, 90, 26);
    btnSetParam->setEnabled(false);
    label(box, "Value:", QRect(16, 100, 120, 24));
    lblQueryValue = label(box, QString(), QRect(140, 100, 360, 24));
    lblQueryValue->setObjectName("lblQueryValue");
    lblQueryValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SpeedButton1 = new QToolButton(box);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("X");
    SpeedButton1->setGeometry(490, 4, 22, 22);
    lblShowRestart = new QLabel(box);
    lblShowRestart->setObjectName("lblShowRestart");
    lblShowRestart->setGeometry(box->width() - 19 - 30, 4, 19, 18);
    setControlTag(lblShowRestart, 0);
    AutoLoadDropDown(QString());

    connect(edtParameterCode, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.size() == 4) {
            lblQueryValue->clear();
            AutoLoadDropDown(text);
        }
    });
    connect(btnQueryParam, &QPushButton::clicked, this, &TestParamPanel::btnQueryParamClick);
    connect(btnSetParam, &QPushButton::clicked, this, &TestParamPanel::btnSetParamClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TestParamPanel::close);
    edtParameterCode->installEventFilter(this);
    lblShowRestart->installEventFilter(this);
}

void TestParamPanel::open()
{
    // The panel and the page area take turns: the pages go before the panel shows, and close()
    // does the reverse.
    if (showPageArea)
        showPageArea(false);
    pnParam2->show();
    edtParameterCode->setFocus();
}

void TestParamPanel::close()
{
    pnParam2->hide();
    if (showPageArea)
        showPageArea(true);
}

void TestParamPanel::enableButtons(bool enabled)
{
    btnQueryParam->setEnabled(enabled);
    btnSetParam->setEnabled(enabled);
}

void TestParamPanel::AutoLoadDropDown(const QString &ParamCode)
{
    cboSetValue->clear();
    cboSetValue->setText(QString());
    cboSetValue->setMaxVisibleItems(1);
    cboSetValue->setFreeText(true);
    cboSetValue->setSimpleStyle(true);
    cboSetValue->resize(cboSetValue->width(), 24);
    cboSetValue->setEnabled(false);
    btnSetParam->setEnabled(false);
    auto it = m_catalog.lstParamProperty.constFind(ParamCode);
    if (it == m_catalog.lstParamProperty.constEnd() || it->CanSet != QLatin1String("01"))
        return;
    cboSetValue->setEnabled(true);
    btnSetParam->setEnabled(true);
    bool ok = false;
    const int type = it->ParamType.toInt(&ok, 16);
    const QStringList items = ok ? valueItems(m_catalog, type, ParamCode) : QStringList();
    if (items.isEmpty())
        return;
    cboSetValue->addItems(items);
    cboSetValue->setText(QString());
    cboSetValue->setFreeText(false);
    cboSetValue->setSimpleStyle(false);
    cboSetValue->setMaxVisibleItems(int(items.size()));
}

void TestParamPanel::refuse(QWidget *field, const char *message)
{
    Dialogs::instance().information(pnParam2->window(), QString::fromLatin1(message));
    field->setFocus();
}

void TestParamPanel::btnQueryParamClick()
{
    lblQueryValue->clear();
    const QString code = edtParameterCode->text().trimmed();
    if (code.isEmpty()) {
        refuse(edtParameterCode, "Please input parameter code.");
        return;
    }
    const QString object = QueryObject(m_catalog, code);
    if (object.isEmpty()) {
        refuse(edtParameterCode, "Invalid parameter code.");
        return;
    }
    if (sendDataToAdd)
        sendDataToAdd("02", object);
}

void TestParamPanel::btnSetParamClick()
{
    lblQueryValue->clear();
    const QString code = edtParameterCode->text().trimmed();
    if (code.isEmpty()) {
        refuse(edtParameterCode, "Please input parameter code.");
        return;
    }
    const QString value = cboSetValue->text();
    if (value.isEmpty()) {
        refuse(cboSetValue, "Please input set parameter.");
        return;
    }
    if (!m_catalog.lstParamProperty.contains(code))
        return;
    QString object;
    try {
        object = SetObject(m_catalog, code, value);
    } catch (const EConvertError &e) {
        Dialogs::instance().error(pnParam2->window(), e.text());
        return;
    }
    if (sendDataToAdd)
        sendDataToAdd("03", object);
}

void TestParamPanel::lblShowRestartDblClick()
{
    // The label's control tag holds the running count. Five double-clicks store 1 to 5; the sixth
    // makes 6, which resets the tag to 0 and fires the hook, so the next round needs six again.
    const int count = controlTag(lblShowRestart) + 1;
    if (count > 5) {
        setControlTag(lblShowRestart, 0);
        if (onShowRestart)
            onShowRestart();
    } else {
        setControlTag(lblShowRestart, count);
    }
}

bool TestParamPanel::takesAnswers() const
{
    // isHidden() reports the panel's own state, so answers are still taken while a parent of the
    // panel is not on screen.
    return !pnParam2->isHidden();
}

void TestParamPanel::takeAnswerItem(const TCommPackInfo &item)
{
    // The code may have been changed since the request went out; an answer for a code that is no
    // longer in the box is dropped.
    if (item.ParamCode() == edtParameterCode->text())
        lblQueryValue->setText(item.DestContent() + "  " + item.ErrorHint());
}

bool TestParamPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtParameterCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt::Key_Enter is the keypad key; both start a query as the Query button does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnQueryParamClick();
            return true;
        }
    }
    if (watched == lblShowRestart && event->type() == QEvent::MouseButtonDblClick) {
        lblShowRestartDblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
