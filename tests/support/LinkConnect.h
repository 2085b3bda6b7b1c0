#pragma once
// Connecting a bare link and waiting for the outcome, for fixtures without a login window.
// Needs talvex_links.

#include "ServerLink.h"

#include <QTest>

// beginConnect, then the event loop runs until connectFinished (or timeoutMs); its result.
inline bool connectAndWait(ServerLink &link, const QString &address, int timeoutMs = 30000)
{
    bool done = false;
    bool connected = false;
    const QMetaObject::Connection c =
        QObject::connect(&link, &ServerLink::connectFinished, &link, [&](bool ok) {
            done = true;
            connected = ok;
        });
    link.beginConnect(address); // may finish before it returns
    // Not finished in time reads as not connected.
    const bool finished = QTest::qWaitFor([&] { return done; }, timeoutMs);
    QObject::disconnect(c);
    return finished && connected;
}
