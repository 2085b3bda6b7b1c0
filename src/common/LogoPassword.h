#pragma once
// The logo verification password: eight decimal digits derived from the local date under the
// installation's own key, so the program holds no secret of its own. QtCore only: the
// installer's command prints the same digits.

#include <QByteArray>
#include <QDate>
#include <QString>

// HMAC-SHA256 of the date as "yyyymmdd" under key, reduced to eight decimal digits.
QString LogoPassword(const QByteArray &key, const QDate &date);
// Compares without an early exit, so the time taken tells nothing about the digits.
bool SameSecret(const QString &typed, const QString &expected);
// A fresh installation key: 32 bytes of the system's cryptographic generator, as hex text.
QByteArray NewLogoKey();
