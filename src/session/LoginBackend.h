#pragma once
// What the login window needs of the rest of the client: the server link, the serial link and
// the catalog. LinkLoginBackend serves it over the real links; tests may serve it themselves.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class LoginBackend : public QObject
{
    Q_OBJECT
public:
    ~LoginBackend() override = default;

    // The main window's reply timer (timRecPackage).
    virtual void setReplyTimerEnabled(bool enabled) = 0;

    virtual bool serverOpen() const = 0;
    // The host the connection was last made to.
    virtual QString serverHost() const = 0;
    // Starts connecting to host (host name, dotted IPv4 or IPv6) at the session's port; connectFinished
    // follows, possibly before this returns.
    virtual void beginConnect(const QString &host) = 0;
    // Ends a connect under way; connectFinished does not follow.
    virtual void cancelConnect() = 0;
    virtual void closeServer() = 0;
    // Protocol and certificate of an encrypted server link; empty when it is not encrypted.
    virtual QString serverEncryption() const { return {}; }
    // Why the last connect was refused by the link's certificate checks; empty otherwise.
    virtual QString serverRefusal() const { return {}; }
    virtual void sendServerText(const QString &text) = 0;
    // Handler of reply code 09.
    virtual void setLoginReplyHandler(std::function<void(const QString &result)> handler) = 0;

    // The serial link (a TLocalCom), created once; channelOpened follows every OpenCom.
    virtual bool localComExists() const = 0;
    virtual void createLocalCom() = 0;
    virtual void OpenCom(const QString &port) = 0;
    virtual void CloseCom() = 0;

    // Reloads every catalog from the local store; throws ECatalogError.
    virtual void LoadLocalParameterList() = 0;
    virtual QStringList GetComPortList() = 0;

    // The logo geometry row of the local store; writing may throw ECatalogError.
    virtual QString readLogoPosition() = 0;
    virtual void writeLogoPosition(const QString &value) = 0;

signals:
    void connectFinished(bool connected);
    // The serial port was opened (0) or could not be (1).
    void channelOpened(uint8_t status);
};
