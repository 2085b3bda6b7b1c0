#pragma once
// The optional encryption of the server link: which authority to trust, the certificate pin, and
// the texts that say why a server's certificate was refused.
//
// Verification is never relaxed: a certificate that fails the chain, the host name or the pin
// ends the attempt before anything is sent.

#include "PublicU.h"

#include <QList>
#include <QSslConfiguration>
#include <QString>

class QSslCertificate;
class QSslError;

namespace TlsConfig
{
// The client configuration for settings; false with *error set when the authority file cannot
// be used or the pin is not 64 hex digits.
bool clientConfiguration(const TlsSettings &settings, QSslConfiguration &configuration, QString *error);

// The pin as 64 lower-case hex digits (blanks and colons dropped); empty when it is not one.
QString normalizedPin(const QString &text);
// SHA-256 of the certificate's DER form, lower-case hex.
QString certificatePin(const QSslCertificate &certificate);

// One line naming what failed for host, from the verification errors of one handshake.
QString describeErrors(const QList<QSslError> &errors, const QString &host, const TlsSettings &settings);
QString describePinMismatch(const QSslCertificate &certificate, const QString &host);

// "TLSv1.3, <subject> by <issuer>": what the lock in the login window tells.
QString describeSession(const QSslConfiguration &session);
} // namespace TlsConfig
