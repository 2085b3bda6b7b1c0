#pragma once
// What the main window asks of the rest of the client: the session's settings and the texts of
// the login window. Without a host the main window reads every setting's default, writes
// nothing and shows empty texts; a host answers only what it overrides.

#include <QString>

class IMainHost
{
public:
    virtual ~IMainHost() = default;

    // Section "Set" of the session's settings object.
    virtual QString readSetting(const QString & /*key*/, const QString &def) const { return def; }
    virtual void writeSetting(const QString & /*key*/, const QString & /*value*/) {}
    // The login window's server address box and serial port text, for the status bar.
    virtual QString loginServerAddress() const { return {}; }
    virtual QString loginComPort() const { return {}; }
    // The local link's port, given up for the property window and taken again afterwards.
    virtual void closeLocalCom() {}
    virtual void openLocalCom(const QString & /*port*/) {}
    // Each showing of the main window: the login window, modally; returns once it has closed.
    virtual void runLogin() {}
    // Change User, between hiding and showing the main window: the next login starts at the
    // user name.
    virtual void changeUser() {}
    // Closing is confirmed: the settings of the run are released.
    virtual void releaseSettings() {}
    // The main window is being destroyed, its links still there: let go of them and of it.
    virtual void mainWindowGone() {}
};
