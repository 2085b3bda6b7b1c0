#pragma once
// What the session asks of the main window: to take the session as its host, its links, its
// communication log and its status bar.

#include <QColor>
#include <QString>

class DeviceDispatch;
class IMainHost;
class ServerLink;

class ISessionWindow
{
public:
    virtual ~ISessionWindow() = default;

    // The host answering the window's questions; nullptr: none.
    virtual void setHost(IMainHost *host) = 0;
    virtual IMainHost *host() const = 0;
    // Reads the window's own settings through its host.
    virtual void LoadSettings() = 0;

    virtual ServerLink &serverLink() = 0;
    virtual DeviceDispatch &deviceDispatch() = 0;

    virtual void CommInfoHint(const QString &text, const QColor &colour) = 0;
    virtual QString statusText() const = 0;
    virtual void setStatusText(const QString &text) = 0;
};
