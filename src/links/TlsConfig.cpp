/*
 * Turns the TLS settings into a client configuration and puts certificate failures into one
 * readable line. clientConfiguration checks the authority file and the form of the pin, but the
 * pin itself does not go into the QSslConfiguration. Comparing it takes certificatePin of the
 * peer's certificate against normalizedPin of the setting, and describePinMismatch words a
 * difference. The unnamed helpers supply the certificate names and the grouping of errors for
 * these texts. Nothing here keeps state between calls.
 */
#include "TlsConfig.h"

#include "HexDigit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslError>
#include <QStringList>

namespace
{

// A certificate may carry several values of one attribute, so they are joined; an absent attribute
// gives an empty string, which the callers use to choose their fallback.
QString names(const QSslCertificate &c, QSslCertificate::SubjectInfo info, bool issuer)
{
    const QStringList v = issuer ? c.issuerInfo(info) : c.subjectInfo(info);
    return v.join(QStringLiteral(", "));
}

QString subjectName(const QSslCertificate &c)
{
    const QString cn = names(c, QSslCertificate::CommonName, false);
    return cn.isEmpty() ? c.subjectDisplayName() : cn;
}

QString issuerName(const QSslCertificate &c)
{
    const QString cn = names(c, QSslCertificate::CommonName, true);
    return cn.isEmpty() ? c.issuerDisplayName() : cn;
}

// Other kinds of entry, such as e-mail addresses, are left out because a host name is not matched
// against them. Without a DNS or IP entry the subject's name stands in.
QString altNames(const QSslCertificate &c)
{
    QStringList out;
    const auto alt = c.subjectAlternativeNames();
    for (auto it = alt.cbegin(); it != alt.cend(); ++it)
        if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry)
            out << it.value();
    if (out.isEmpty())
        out << subjectName(c);
    return out.join(QStringLiteral(", "));
}

// The errors that describeErrors folds into one "not signed by" sentence. An error outside this
// list, such as a revoked certificate, keeps Qt's own text.
bool isTrustError(QSslError::SslError e)
{
    switch (e) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
    case QSslError::InvalidCaCertificate:
    case QSslError::CertificateSignatureFailed:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace TlsConfig
{

// Separators go before the length test: a fingerprint written as 32 pairs with 31 colons has 95
// characters and comes down to 64.
QString normalizedPin(const QString &text)
{
    QString pin = text;
    pin.remove(QRegularExpression(QStringLiteral("[\\s:]")));
    pin = pin.toLower();
    return pin.size() == 64 && isHexText(pin) ? pin : QString();
}

// The hash covers the whole certificate and not just its key, so a renewed certificate has another
// pin. The form is that of normalizedPin, so the two compare as plain strings.
QString certificatePin(const QSslCertificate &certificate)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

bool clientConfiguration(const TlsSettings &settings, QSslConfiguration &configuration, QString *error)
{
    // The default configuration is shared by the whole process and can be changed, so peer
    // verification and the lowest protocol are set explicitly.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    c.setProtocol(QSsl::TlsV1_2OrLater);
    if (!settings.caFile.trimmed().isEmpty()) {
        QFile file(settings.caFile.trimmed());
        if (!file.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("TlsCaFile %1 cannot be read: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        const QList<QSslCertificate> authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (authorities.isEmpty()) {
            *error = QStringLiteral("TlsCaFile %1 holds no PEM certificate").arg(file.fileName());
            return false;
        }
        // Only the named authorities: a server vouched for by any other one is refused.
        c.setCaCertificates(authorities);
    }
    // A blank pin means that none is wanted. Text that is no fingerprint is an error, so a typing
    // mistake cannot pass for a missing pin.
    if (!settings.pinSha256.trimmed().isEmpty() && normalizedPin(settings.pinSha256).isEmpty()) {
        *error = QStringLiteral("TlsPinSha256 is not a SHA-256 fingerprint (64 hex digits): %1")
                     .arg(settings.pinSha256.trimmed());
        return false;
    }
    // Assigned only once all checks have passed; on failure the caller's configuration stays as it
    // was.
    configuration = c;
    return true;
}

QString describeErrors(const QList<QSslError> &errors, const QString &host, const TlsSettings &settings)
{
    QStringList parts;
    bool trustSaid = false;
    for (const QSslError &e : errors) {
        const QSslCertificate c = e.certificate();
        if (e.error() == QSslError::HostNameMismatch) {
            parts
                << QStringLiteral("the certificate is not for host %1 (it names %2)").arg(host, altNames(c));
        } else if (e.error() == QSslError::CertificateExpired) {
            parts << QStringLiteral("the certificate of %1 expired on %2")
                         .arg(subjectName(c), c.expiryDate().toUTC().toString(Qt::ISODate));
        } else if (e.error() == QSslError::CertificateNotYetValid) {
            parts << QStringLiteral("the certificate of %1 is not valid before %2")
                         .arg(subjectName(c), c.effectiveDate().toUTC().toString(Qt::ISODate));
        } else if (isTrustError(e.error())) {
            // One untrusted chain often reports several of these errors; the first one speaks for
            // all.
            if (trustSaid)
                continue;
            trustSaid = true;
            const QString trusted =
                settings.caFile.trimmed().isEmpty()
                    ? QStringLiteral("the system's authorities")
                    : QStringLiteral("the authority of TlsCaFile %1").arg(settings.caFile.trimmed());
            // An error may come without a certificate; then the host stands for the subject and
            // "?" for the issuer.
            parts << QStringLiteral("the certificate of %1 (issued by %2) is not signed by %3")
                         .arg(c.isNull() ? host : subjectName(c),
                              c.isNull() ? QStringLiteral("?") : issuerName(c), trusted);
        } else {
            parts << e.errorString();
        }
    }
    // Errors on different certificates of the chain can yield the same text.
    parts.removeDuplicates();
    // Both values go into one arg call, so a "%1" inside a certificate's text is not taken for a
    // placeholder.
    return QStringLiteral("Server certificate refused for %1: %2")
        .arg(host, parts.join(QStringLiteral("; ")));
}

QString describePinMismatch(const QSslCertificate &certificate, const QString &host)
{
    return QStringLiteral("Server certificate refused for %1: its SHA-256 fingerprint %2 is not TlsPinSha256")
        .arg(host, certificatePin(certificate));
}

QString describeSession(const QSslConfiguration &session)
{
    const QSslCertificate peer = session.peerCertificate();
    return QStringLiteral("%1, %2 by %3")
        .arg(session.sessionCipher().protocolString(), subjectName(peer), issuerName(peer));
}

} // namespace TlsConfig
