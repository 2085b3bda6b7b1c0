#pragma once
// The Test Parameter panel of the main window (pnParam2): query or set one parameter typed in
// by code, and the answer for that code.

#include "IAnswerSink.h"

#include <QObject>
#include <functional>

class Catalog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class PickList;

class TestParamPanel : public QObject, public IAnswerConsumer
{
    Q_OBJECT
public:
    // Builds the panel's controls into pnParam2.
    TestParamPanel(const Catalog &catalog, QFrame *pnParam2, QObject *parent = nullptr);

    QFrame *pnParam2;
    QLineEdit *edtParameterCode = nullptr;
    PickList *cboSetValue = nullptr;
    QPushButton *btnQueryParam = nullptr;
    QPushButton *btnSetParam = nullptr;
    QLabel *lblQueryValue = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *lblShowRestart = nullptr;

    // ---- hooks ----
    std::function<void(const QString &operateFlag, const QString &dictate)> sendDataToAdd;
    // Shows (true) or hides the main window's page area; the panel takes the other turn.
    std::function<void(bool shown)> showPageArea;
    // The sixth double-click on lblShowRestart.
    std::function<void()> onShowRestart;

    void open();
    void close();
    void AutoLoadDropDown(const QString &ParamCode);
    void btnQueryParamClick();
    void btnSetParamClick();
    void lblShowRestartDblClick();
    void enableButtons(bool enabled);

    // IAnswerConsumer
    bool takesAnswers() const override;
    void takeAnswerItem(const TCommPackInfo &item) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An input check failed: say why and put the caret in the field.
    void refuse(QWidget *field, const char *message);

    const Catalog &m_catalog;
};
