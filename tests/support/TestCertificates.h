#pragma once
// Certificates made fresh for one test with openssl: an authority, a server certificate it signs
// for 127.0.0.1 and localhost, one for another host, an expired one, and a second authority with
// a server certificate of its own. Every PEM file is in dir.

#include <QString>
#include <QTemporaryDir>

class TestCertificates
{
public:
    QTemporaryDir dir;

    // False, with error set (openssl's output), when a step failed.
    bool make();
    QString error;

    QString path(const QString &name) const { return dir.filePath(name); }
    // Authorities.
    QString ca() const { return path(QStringLiteral("ca.pem")); }
    QString otherCa() const { return path(QStringLiteral("other-ca.pem")); }
    // Server certificates (cert + key) signed by ca(), except otherServer (by otherCa()).
    QString server() const { return path(QStringLiteral("server.pem")); }
    QString serverKey() const { return path(QStringLiteral("server.key")); }
    QString wrongHost() const { return path(QStringLiteral("wronghost.pem")); }
    QString expired() const { return path(QStringLiteral("expired.pem")); }
    QString otherServer() const { return path(QStringLiteral("other-server.pem")); }
    // The one key of every server certificate.
    QString key() const { return serverKey(); }

    // SHA-256 of a certificate file's DER form, lower-case hex, as openssl reports it.
    QString fingerprint(const QString &pemFile);

private:
    bool run(const QStringList &arguments, QByteArray *out = nullptr);
    bool sign(const QString &name, const QString &authority, const QString &altNames, int days);
};
