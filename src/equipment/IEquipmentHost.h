#pragma once
// What the equipment windows ask of the main window: the session's settings, the login window's
// texts, the server link's sending, the equipment tree, and the menu entries that open the edit
// and recycle-bin windows.

#include <QObject>
#include <QString>

class IEquipmentHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IEquipmentHost() override = default;

    virtual QString readSetting(const QString &key, const QString &def) const = 0;
    virtual void writeSetting(const QString &key, const QString &value) = 0;
    // The login window's server address box and serial port text.
    virtual QString loginServerAddress() const = 0;
    virtual QString loginComPort() const = 0;
    // One complete message ("*" code body "*") to the server.
    virtual void sendServerText(const QString &text) = 0;
    // The name of the selected tree item when it is a folder, otherwise empty.
    virtual QString selectedFolderName() const = 0;
    // A new off-line booster node of type "00", last child of the selected folder or else last at
    // the top, then selected (the tree's selection handling runs).
    virtual void addBoosterNode(const QString &name, const QString &code, const QString &address) = 0;
    // Forgets every booster's alarm summary (the alarm register).
    virtual void clearAlarmRegister() = 0;
    // The selected booster's edit was accepted: its node and the site heading follow the session
    // values.
    virtual void modifiedEquipmentShow() = 0;
    // Asks the server for the account's tree again.
    virtual void loadUserTree(const QString &userName) = 0;

signals:
    void modifyEquipmentRequested(); // Edit Booster Info
    void recycleBinRequested();      // Booster Recycle Bin, both entries
};
