#pragma once
// The error of a catalog load or of the local store behind it.

#include <QString>
#include <stdexcept>

// A catalog load that failed (duplicate key, bad number, unreadable table).
class ECatalogError : public std::runtime_error
{
public:
    explicit ECatalogError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
