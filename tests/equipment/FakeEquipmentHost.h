#pragma once
// The equipment windows' host without a main window: answers from its fields and records what
// the windows send and ask for.

#include "IEquipmentHost.h"

#include <QHash>
#include <QStringList>
#include <functional>

// What the fake host answers and records, reset between the tests.
struct FakeEquipmentHostState {
    QHash<QString, QString> settings;
    QString serverAddress = QStringLiteral("10.1.1.1");
    QString comPort;
    QStringList sent;
    QString folder;
    QStringList nodes; // name "|" code "@00" address "*"
    int alarmClears = 0;
    int modifiedShown = 0;
    QStringList treesLoaded; // account names
    std::function<void(const QString &)> send;
};

struct FakeEquipmentHost : IEquipmentHost, FakeEquipmentHostState {
    void reset() { static_cast<FakeEquipmentHostState &>(*this) = FakeEquipmentHostState(); }

    QString readSetting(const QString &key, const QString &def) const override
    {
        return settings.value(key, def);
    }
    void writeSetting(const QString &key, const QString &value) override { settings[key] = value; }
    QString loginServerAddress() const override { return serverAddress; }
    QString loginComPort() const override { return comPort; }
    void sendServerText(const QString &text) override
    {
        sent << text;
        if (send)
            send(text);
    }
    QString selectedFolderName() const override { return folder; }
    void addBoosterNode(const QString &name, const QString &code, const QString &address) override
    {
        nodes << name + "|" + code + "@00" + address + "*";
    }
    void clearAlarmRegister() override { ++alarmClears; }
    void modifiedEquipmentShow() override { ++modifiedShown; }
    void loadUserTree(const QString &userName) override { treesLoaded << userName; }
};
