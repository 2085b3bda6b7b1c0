#pragma once
// The management server: accepts client connections and sends the periodic messages (site
// states, booster reports, notices) and the effects of booster churn.

#include "RequestHandler.h"
#include "SimConnection.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <optional>

class QSocketNotifier;
class QSslSocket;

class SimStore;
class BoosterFleet;

struct ServerOptions {
    int maxPackage = 500;
    int siteIntervalMs = 10000; // 0: only on request
    int noticeIntervalMs = 0;
    QString noticeText;
    int churnMs = 0;
    int reportIntervalMs = 0;
    int burstCount = 0; // reports per SIGUSR1 (0: off)
    quint64 seed = 1;
    FaultOptions faults;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    int maxConnections = 256; // more are closed at once
    ConnectionLimits limits;
    qint64 maxInputTotal = 64 * 1024 * 1024; // bytes of input of all connections together
    // Set (a local certificate in it): every connection is TLS, the handshake first.
    std::optional<QSslConfiguration> tls;
};

// The server configuration of --tls-cert/--tls-key; false with *error set when they cannot be used.
bool LoadServerTls(const QString &certFile, const QString &keyFile, QSslConfiguration &tls, QString *error);

class SimServer : public QObject, public SessionControl
{
    Q_OBJECT
public:
    SimServer(SimStore &store, BoosterFleet &fleet, const ServerOptions &options, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    RequestHandler &handler() { return m_handler; }

    // One step of each periodic activity (the timers call these).
    void sendSiteStates();
    void churnOnce();
    void reportOnce();
    void noticeOnce();
    // count booster reports to every watching connection, all of them in one write.
    void burstReports(int count);

    int endSessions(const QString &account, const QString &why) override;

private:
    void acceptPending();
    void addConnection(QTcpSocket *socket);
    void startTls(QSslSocket *socket);
    // Connections whose account may see this booster and that asked for site states.
    QList<SimConnection *> watchers(const QString &owner) const;

    SimStore &m_store;
    BoosterFleet &m_fleet;
    ServerOptions m_options;
    RequestHandler m_handler;
    QTcpServer m_server;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    QTimer m_acceptPause;
    bool m_acceptFailing = false;
    InputBudget m_inputBudget;
    QList<SimConnection *> m_connections;
    QTimer m_siteTimer, m_churnTimer, m_reportTimer, m_noticeTimer;
    QRandomGenerator m_random;
    int m_nextId = 1;
};
