/*
 * Accepts the clients, keeps the list of open connections and pushes messages that nobody asked
 * for. A new socket comes from acceptPending, passes through startTls when TLS is on and ends in
 * addConnection, which enforces the connection limit. Requests are answered by one RequestHandler
 * shared by the connections, as is the input budget. Timers drive site states, changes of booster
 * state, reports and notices; these steps look at each session to decide who receives what. A
 * connection leaves the list through its closed signal.
 */
#include "SimServer.h"

#include "BoosterFleet.h"
#include "PublicU.h"
#include "SimLog.h"
#include "SimStore.h"
#include "SqliteDb.h"

#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// The random generator takes the low 32 bits of the seed, so seeds that differ only above them
// pick the same boosters here.
SimServer::SimServer(SimStore &store, BoosterFleet &fleet, const ServerOptions &options, QObject *parent)
    : QObject(parent), m_store(store), m_fleet(fleet), m_options(options), m_handler(store, fleet),
      m_random(quint32(options.seed))
{
    m_handler.setMaxPackage(options.maxPackage);
    m_handler.setSessionControl(this);
    m_inputBudget.limit = options.maxInputTotal;
    // The listening socket is read here, not by QTcpServer: a failed accept (out of file handles)
    // leaves the connection waiting in the queue, and the socket would report it again at once,
    // for good. Such a failure pauses accepting for 100 ms.
    m_acceptPause.setSingleShot(true);
    // The notifier does not exist before listen() has succeeded, hence the test.
    connect(&m_acceptPause, &QTimer::timeout, this, [this] {
        if (m_acceptNotifier)
            m_acceptNotifier->setEnabled(true);
    });
    // Connects a timer to one of the periodic steps; with 0 or less the timer is never started and
    // the step stays off. The first run comes after one full interval, not at once.
    auto arm = [this](QTimer &timer, int ms, void (SimServer::*step)()) {
        if (ms <= 0)
            return;
        connect(&timer, &QTimer::timeout, this, [this, step] {
            const auto failed = [](const QString &why) {
                qCWarning(lcSim).noquote() << "periodic step failed:" << why;
                SimLog::line(QStringLiteral("periodic step failed: ") + why);
            };
            // Qt does not support exceptions that pass through its event loop, so a database or
            // conversion error is caught here. It costs this one run; the timer goes on and tries
            // again at the next interval.
            try {
                (this->*step)();
            } catch (const ESqliteError &e) {
                failed(e.text());
            } catch (const EConvertError &e) {
                failed(e.text());
            }
        });
        timer.start(ms);
    };
    arm(m_siteTimer, options.siteIntervalMs, &SimServer::sendSiteStates);
    arm(m_churnTimer, options.churnMs, &SimServer::churnOnce);
    arm(m_reportTimer, options.reportIntervalMs, &SimServer::reportOnce);
    arm(m_noticeTimer, options.noticeIntervalMs, &SimServer::noticeOnce);
}

// QTcpServer opens the port but its own accepting is paused straight away. From then on the
// notifier on the same descriptor calls acceptPending, so the two never compete for a connection.
bool SimServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server.listen(address, port))
        return false;
    m_server.pauseAccepting();
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_server.socketDescriptor(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &SimServer::acceptPending);
    return true;
}

void SimServer::acceptPending()
{
    // A bounded number per turn, so that a crowd arriving does not hold up the connections there.
    for (int i = 0; i < 64; ++i) {
        // The descriptor must not block the event loop or be inherited by a started program, and
        // both flags are set in the same call. The peer's address is not asked for, since the
        // socket can tell it later.
        const int fd =
            ::accept4(int(m_server.socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            // EAGAIN is the normal end: the queue is empty. After the other two the notifier fires
            // again if connections are still waiting, so returning loses none.
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED)
                return;
            m_acceptNotifier->setEnabled(false);
            m_acceptPause.start(100);
            // One line for a series of failures, not one per pause.
            if (!m_acceptFailing)
                SimLog::always(QStringLiteral("accepting failed (%1), pausing 100 ms between tries")
                                   .arg(QString::fromLocal8Bit(std::strerror(error))));
            // Stays set over repeated pauses until an accept succeeds, which is when the closing
            // line "accepting again" is printed.
            m_acceptFailing = true;
            return;
        }
        if (m_acceptFailing) {
            m_acceptFailing = false;
            SimLog::always(QStringLiteral("accepting again"));
        }
        QTcpSocket *socket = m_options.tls ? new QSslSocket : new QTcpSocket;
        // Until this call succeeds the descriptor is not the socket's, so the failure path closes
        // it by hand. Then the loop goes on with the next connection.
        if (!socket->setSocketDescriptor(fd)) {
            SimLog::always(QStringLiteral("accepted connection unusable: ") + socket->errorString());
            ::close(fd);
            delete socket;
            continue;
        }
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            startTls(ssl);
        addConnection(socket);
    }
}

// The configuration and both handlers have to be in place before the handshake starts on the last
// line. The socket is also the context of the handlers, so they end with it.
void SimServer::startTls(QSslSocket *socket)
{
    socket->setSslConfiguration(*m_options.tls);
    // Requests come only after the handshake; a peer that refuses the certificate ends it.
    connect(socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            SimLog::always(QStringLiteral("TLS with %1:%2: %3")
                               .arg(socket->peerAddress().toString())
                               .arg(socket->peerPort())
                               .arg(e.errorString()));
    });
    // A client that refuses the certificate just closes: any end before the handshake is told.
    connect(socket, &QSslSocket::errorOccurred, socket, [socket] {
        // The same signal also reports ends after the handshake, such as an ordinary disconnect;
        // isEncrypted() keeps those out of this message.
        if (!socket->isEncrypted())
            SimLog::always(QStringLiteral("TLS handshake with %1:%2 failed: %3")
                               .arg(socket->peerAddress().toString())
                               .arg(socket->peerPort())
                               .arg(socket->errorString()));
    });
    socket->startServerEncryption();
}

// The result is assigned after both files have been read and parsed, so on failure tls keeps its
// old content and *error names the option and the file.
bool LoadServerTls(const QString &certFile, const QString &keyFile, QSslConfiguration &tls, QString *error)
{
    QFile cert(certFile);
    if (!cert.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--tls-cert %1: %2").arg(certFile, cert.errorString());
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("--tls-cert %1: no PEM certificate").arg(certFile);
        return false;
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--tls-key %1: %2").arg(keyFile, keyIn.errorString());
        return false;
    }
    const QByteArray keyPem = keyIn.readAll();
    // QSslKey has to be told the algorithm and is null when the data does not fit it. RSA is tried
    // first, then EC on the same bytes.
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *error = QStringLiteral("--tls-key %1: no RSA or EC private key in PEM").arg(keyFile);
        return false;
    }
    tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Clients are not asked for certificates.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

void SimServer::addConnection(QTcpSocket *socket)
{
    // Connections that never log in must not keep the others out: the oldest of them goes.
    if (m_connections.size() >= m_options.maxConnections) {
        // Connections are appended as they arrive, so the first match is the oldest one without a
        // login. When the limit is reached and everyone is logged in, nobody is moved out.
        const auto waiting = std::find_if(m_connections.cbegin(), m_connections.cend(),
                                          [](SimConnection *c) { return !c->session().loggedIn; });
        if (waiting != m_connections.cend())
            (*waiting)->closeFor(QStringLiteral("not logged in, makes room for a new connection: %1 "
                                                "connections open (--max-connections)")
                                     .arg(m_connections.size()));
    }
    // The size is read again because closeFor emits closed, whose handler below takes the
    // connection off the list at once. With a limit of 256 the count falls to 255 and the newcomer
    // gets in; if nobody could go, it is still 256 and the newcomer is refused.
    if (m_connections.size() >= m_options.maxConnections) {
        SimLog::always(
            QStringLiteral("connection from %1:%2 refused: %3 connections open (--max-connections)")
                .arg(socket->peerAddress().toString())
                .arg(socket->peerPort())
                .arg(m_connections.size()));
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto *c = new SimConnection(socket, m_nextId++, m_handler, m_options.faults, m_options.limits,
                                m_inputBudget, m_options.encoding, this);
    m_connections.append(c);
    // deleteLater rather than delete, because the signal comes from inside the connection's own
    // code, which still has to return.
    connect(c, &SimConnection::closed, this, [this](SimConnection *gone) {
        m_connections.removeAll(gone);
        gone->deleteLater();
    });
}

// Returns how many were closed; a user may be logged in on several connections. The loop runs over
// a copy, since closing changes the member list.
int SimServer::endSessions(const QString &account, const QString &why)
{
    // Closing takes the connection out of the list.
    const QList<SimConnection *> all = m_connections;
    int ended = 0;
    for (SimConnection *c : all) {
        const SimSession &s = c->session();
        if (s.loggedIn && s.user == account) {
            c->closeFor(why);
            ++ended;
        }
    }
    return ended;
}

void SimServer::sendSiteStates()
{
    for (SimConnection *c : std::as_const(m_connections)) {
        // The states are built per session, and an empty text means there is nothing to send to
        // it.
        const QString states = m_handler.siteStates(c->session());
        if (!states.isEmpty())
            c->send(states);
    }
}

// Connections that follow a booster of this owner. In mode "01" the session must be a super one
// and the owner does not matter; in another mode the user it watches must be the owner. An empty
// mode means it has not asked for states.
QList<SimConnection *> SimServer::watchers(const QString &owner) const
{
    QList<SimConnection *> out;
    for (SimConnection *c : m_connections) {
        const SimSession &s = c->session();
        if (!s.loggedIn || s.statusMode.isEmpty())
            continue;
        if (s.statusMode == QLatin1String("01") ? s.super : s.statusUser == owner)
            out << c;
    }
    return out;
}

// The booster changed comes from what a watching connection sees, so the change shows.
void SimServer::churnOnce()
{
    QList<SiteRow> rows;
    QList<SimConnection *> watching;
    for (SimConnection *c : std::as_const(m_connections))
        if (c->session().loggedIn && !c->session().statusMode.isEmpty())
            watching << c;
    if (!watching.isEmpty()) {
        const SimSession &s = watching.at(int(m_random.bounded(int(watching.size()))))->session();
        rows = m_store.siteRows(s.statusMode == QLatin1String("01") ? QString() : s.statusUser);
    }
    // Nobody is watching, or the chosen session has no boosters: fall back to the list for an
    // empty user name.
    if (rows.isEmpty())
        rows = m_store.siteRows(QString());
    if (rows.isEmpty())
        return;
    const QString code = rows.at(int(m_random.bounded(int(rows.size())))).code;
    const bool online = !m_fleet.isOnline(code);
    m_fleet.setOnline(code, online);
    SimLog::line(QStringLiteral("booster %1 goes %2")
                     .arg(code, online ? QStringLiteral("on line") : QStringLiteral("off line")));
    // The state has already been switched; the stored record is needed just for the owner, whose
    // watchers are told below.
    const auto stored = m_store.booster(code);
    if (!stored)
        return;
    for (SimConnection *c : watchers(stored->userName))
        c->send(m_handler.siteStates(c->session()));
}

void SimServer::reportOnce()
{
    for (SimConnection *c : std::as_const(m_connections)) {
        const SimSession &s = c->session();
        if (!s.loggedIn || s.statusMode.isEmpty())
            continue;
        const QList<SiteRow> rows =
            m_store.siteRows(s.statusMode == QLatin1String("01") ? QString() : s.statusUser);
        if (rows.isEmpty())
            continue;
        const SiteRow &row = rows.at(int(m_random.bounded(int(rows.size()))));
        // Boosters that are off line or silent must not report. The connection then gets no report
        // from its own turn; no second booster is tried.
        if (!m_fleet.isOnline(row.code) || m_fleet.isSilent(row.code))
            continue;
        const auto stored = m_store.booster(row.code);
        if (!stored)
            continue;
        VirtualBooster &booster = m_fleet.booster(row.code, row.type);
        booster.toggleRandomAlarm(m_random.generate());
        const QString message = RequestHandler::relayReply(booster, stored->name, booster.report(0x01));
        SimLog::line(QStringLiteral("booster %1 reports").arg(row.code));
        // The report goes to everyone who watches this owner, not just to the connection whose
        // turn it is, so a connection may receive several in one run.
        for (SimConnection *w : watchers(stored->userName))
            w->send(message);
    }
}

// Goes round the boosters the connection sees until count reports are made, so a burst is as
// large as asked even for an account with few boosters.
void SimServer::burstReports(int count)
{
    for (SimConnection *c : std::as_const(m_connections)) {
        const SimSession &s = c->session();
        if (!s.loggedIn || s.statusMode.isEmpty())
            continue;
        const QList<SiteRow> rows =
            m_store.siteRows(s.statusMode == QLatin1String("01") ? QString() : s.statusUser);
        QString messages;
        int made = 0;
        // misses counts boosters passed over in a row and ends the loop after a full round without
        // a report. With three boosters, the second off line, and count 4, the order is first,
        // third, first, third. An empty list stops at the first test, before the modulo by its
        // size.
        for (qsizetype i = 0, misses = 0; made < count && misses < rows.size(); i = (i + 1) % rows.size()) {
            const SiteRow &row = rows.at(i);
            const auto stored = m_fleet.isOnline(row.code) && !m_fleet.isSilent(row.code)
                                    ? m_store.booster(row.code)
                                    : std::nullopt;
            if (!stored) {
                ++misses;
                continue;
            }
            misses = 0;
            VirtualBooster &booster = m_fleet.booster(row.code, row.type);
            messages += RequestHandler::relayReply(booster, stored->name, booster.report(0x01));
            ++made;
        }
        if (made == 0)
            continue;
        // The reports are joined into one text and sent by one call, so the faults and the reply
        // count treat them as a single message.
        c->send(messages);
        SimLog::always(QStringLiteral("burst of %1 reports to #%2 sent at %3 ms")
                           .arg(made)
                           .arg(s.id)
                           .arg(QDateTime::currentMSecsSinceEpoch()));
    }
}

void SimServer::noticeOnce()
{
    const QString text =
        m_options.noticeText.isEmpty()
            ? QStringLiteral("Simulator notice %1: %2 connection(s)")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                  .arg(m_connections.size())
            : m_options.noticeText;
    // Goes to logged-in connections whether or not they watch boosters. The text passes through
    // clean() so that it cannot end the message early.
    for (SimConnection *c : std::as_const(m_connections))
        if (c->session().loggedIn)
            c->send(SimWire::compose(QStringLiteral("21"), SimWire::clean(text)));
}
