#pragma once
// What the account windows ask of the main window: sending to the server and the menu entry that
// opens "Modify User Information".

#include <QObject>
#include <QString>

class IAccountHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IAccountHost() override = default;

    // One complete message ("*" code body "*") to the server.
    virtual void sendServerText(const QString &text) = 0;

signals:
    void modifyUserInfoRequested(); // Accounts > Modify User Information
};
