#pragma once
// Composer state of the serial link and the composing of command frames.

#include <QObject>
#include <QString>

struct SessionState;

class TLocalBase : public QObject
{
    Q_OBJECT
public:
    // The session keeps the frame serial counter, shared by every composer of the session.
    explicit TLocalBase(SessionState &session, QObject *parent = nullptr);
    ~TLocalBase() override;

    QString CommTypeFlag = QStringLiteral("01");
    QString CommChildTypeFlag = QStringLiteral("01");
    QString OperateSiteNumber;      // hex digits as SiteNum gives them
    QString OperateEquipmentNumber; // two hex digits

    // The true command frame for a command unit and its object list; for "01" (confirmation)
    // BodyDictate is the serial number field of the confirmed report. Moves
    // session.HandPackFlagNumber except for "01". Raises EConvertError for input that is not hexadecimal.
    QString CombinationDataPackage(const QString &OperateFlag, const QString &BodyDictate);

protected:
    SessionState &m_session;
};
