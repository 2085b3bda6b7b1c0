#pragma once
// One request on its own connection to 127.0.0.1, and the whole answer once the server closes.

#include <QByteArray>
#include <QtGlobal>

QByteArray httpExchange(quint16 port, const QByteArray &request);

// GET path: the body, and the status in *status.
QByteArray httpGet(quint16 port, const QByteArray &path, int *status = nullptr);
