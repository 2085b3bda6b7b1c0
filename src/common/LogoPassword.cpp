/*
 * Derives a day's eight-digit password from a key and a date, compares typed secrets and makes new
 * keys.
 */
#include "LogoPassword.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

QString LogoPassword(const QByteArray &key, const QDate &date)
{
    const QByteArray mac = QMessageAuthenticationCode::hash(
        date.toString(QStringLiteral("yyyyMMdd")).toLatin1(), key, QCryptographicHash::Sha256);
    // Dynamic truncation: the last nibble picks four bytes, the top bit is dropped so the value
    // is the same on every platform's signedness.
    const int offset = static_cast<unsigned char>(mac.back()) & 0x0F;
    // The offset is at most 15, so offset + 3 reaches index 18 of the 32 bytes at the furthest.
    const quint32 bits = (quint32(static_cast<unsigned char>(mac[offset]) & 0x7F) << 24) |
                         (quint32(static_cast<unsigned char>(mac[offset + 1])) << 16) |
                         (quint32(static_cast<unsigned char>(mac[offset + 2])) << 8) |
                         quint32(static_cast<unsigned char>(mac[offset + 3]));
    // The largest value, 2147483647, leaves 47483647; a small remainder such as 42 is padded to
    // 00000042.
    return QStringLiteral("%1").arg(bits % 100000000u, 8, 10, QLatin1Char('0'));
}

bool SameSecret(const QString &typed, const QString &expected)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = expected.toUtf8();
    // Starting from the lengths matters because the shorter text is read as zeros: without it, a
    // text with an added zero byte would match.
    unsigned diff = unsigned(a.size() ^ b.size());
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

QByteArray NewLogoKey()
{
    QByteArray key(32, Qt::Uninitialized);
    // Fills the 32 bytes as eight 32-bit words, so the key size must stay a multiple of four.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                         reinterpret_cast<quint32 *>(key.data() + key.size()));
    return key.toHex();
}
