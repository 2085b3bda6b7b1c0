#pragma once
// The commands of talvex-frame: each takes its arguments and gives the lines to print.

#include <QString>
#include <QStringList>
#include <stdexcept>

class Catalog;

// Bad arguments or input; the message goes to stderr and the exit status is 2.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

struct CommandResult {
    QStringList lines;
    QString error; // when set: printed on stderr after the lines, exit status 2
};

// True when the command reads the catalog (so the store must be opened first).
bool CommandNeedsCatalog(const QString &command);

// True when the command works on the store (opened first, catalog loaded or not).
bool CommandNeedsStore(const QString &command);

// Runs one command over catalog (its store opened and its containers loaded as the two
// functions above ask). Throws UsageError, EConvertError or ECatalogError for bad input.
CommandResult RunFrameCommand(Catalog &catalog, const QString &command, const QStringList &args);

QString FrameUsage();
