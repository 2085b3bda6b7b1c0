#pragma once
// "Edit booster info": renames the selected booster and changes its location address, showing
// the identity the booster itself reports while the window is open.

#include "IAnswerSink.h"

#include <QDialog>

class DeviceDispatch;
class IEquipmentHost;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ServerLink;
struct SessionState;

class TfrmModifyEquipment : public QDialog, public IAnswerConsumer
{
    Q_OBJECT
public:
    // Registers its reply handler and answer role with the links and opens on the host's "Edit
    // Booster Info"; host, links and session must outlive the window.
    TfrmModifyEquipment(IEquipmentHost &host, ServerLink &link, DeviceDispatch &dispatch,
                        SessionState &session, QWidget *parent = nullptr);
    ~TfrmModifyEquipment() override;

    QLineEdit *edt0022 = nullptr; // Norvane ID Code
    QLineEdit *edt0137 = nullptr; // MAC address
    QLineEdit *edt000A = nullptr; // Norvane software version
    QLineEdit *edt0030 = nullptr; // booster software version
    QLineEdit *edtEquipmentName = nullptr;
    QPlainTextEdit *meoInstallAddress = nullptr;
    QPushButton *btnModify = nullptr;

    // The opening query's objects: 000A, 0022, 0030, 0137, each with an all-zero value.
    static QString OpeningQuery();

    void ModifyEquipmentTextDisplay();
    // Query, wait for its answer, fill the boxes, show modally; the flag is set throughout.
    void miModifyEquipmentClick();
    // Set while the window is open: the booster's answers fill its boxes.
    bool CheckEquipmentProperty = false;
    void btnModifyClick();
    void ServerCdsModifyEquipment(const QString &body);
    // The box "edt" + code shows the value; other codes are skipped.
    void ResolveParameter(const QString &ParamCode, const QString &DestContent);

    // IAnswerConsumer
    bool takesAnswers() const override;
    void takeAnswerItem(const TCommPackInfo &item) override;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearBoxes();
    IEquipmentHost &m_host;
    ServerLink &m_link;
    DeviceDispatch &m_dispatch;
    SessionState &m_session;
};
