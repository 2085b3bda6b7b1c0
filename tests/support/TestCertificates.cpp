/*
 * Builds a set of test certificates by running the openssl program repeatedly in the object's
 * temporary directory. make() creates the two authorities first, then one key with one signing
 * request, and hands that request to sign() once per server certificate. The order matters because
 * sign() reads server.csr and the authority's .pem and .key by relative name. Each openssl call
 * goes through run(), which records a failure in error.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

bool TestCertificates::run(const QStringList &arguments, QByteArray *out)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also makes waitForFinished() false, as does one still
    // running after 30 seconds. The exit code is looked at last because it means something only
    // after a normal exit.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("openssl %1: %2%3")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAllStandardError()),
                         p.errorString());
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool TestCertificates::sign(const QString &name, const QString &authority, const QString &altNames, int days)
{
    QFile ext(path(name + QStringLiteral(".ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                  .arg(altNames)
                  .toLatin1());
    // Closed here so the text is flushed to disk before openssl opens the file.
    ext.close();
    // A negative number of days gives a certificate that ended before it began: expired.
    return run({"x509", "-req", "-in", "server.csr", "-CA", authority + ".pem", "-CAkey", authority + ".key",
                "-CAcreateserial", "-out", name + ".pem", "-days", QString::number(days), "-extfile",
                name + ".ext"});
}

bool TestCertificates::make()
{
    if (!dir.isValid()) {
        error = dir.errorString();
        return false;
    }
    // With -nodes the private key is written unencrypted, so openssl does not stop to ask for a
    // passphrase.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    for (const QString &authority : {QStringLiteral("ca"), QStringLiteral("other-ca")})
        if (!run(QStringList{"req", "-x509"} + ec +
                 QStringList{"-keyout", authority + ".key", "-out", authority + ".pem", "-days", "30",
                             "-subj", "/CN=Test authority " + authority, "-addext",
                             "basicConstraints=critical,CA:TRUE", "-addext",
                             "keyUsage=critical,keyCertSign,cRLSign"}))
            return false;
    if (!run(QStringList{"req"} + ec +
             QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}))
        return false;
    const QString here = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    return sign(QStringLiteral("server"), QStringLiteral("ca"), here, 30) &&
           sign(QStringLiteral("wronghost"), QStringLiteral("ca"), QStringLiteral("DNS:elsewhere.invalid"),
                30) &&
           sign(QStringLiteral("expired"), QStringLiteral("ca"), here, -1) &&
           sign(QStringLiteral("other-server"), QStringLiteral("other-ca"), here, 30);
}

QString TestCertificates::fingerprint(const QString &pemFile)
{
    QByteArray out;
    // The text after '=' is kept and its colons dropped: "AB:CD" becomes "abcd". A failed run
    // gives an empty string.
    if (!run({"x509", "-in", pemFile, "-noout", "-fingerprint", "-sha256"}, &out))
        return {};
    // "sha256 Fingerprint=AB:CD:..."
    return QString::fromLatin1(out.mid(out.indexOf('=') + 1).trimmed()).remove(QLatin1Char(':')).toLower();
}
