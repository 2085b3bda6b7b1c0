/*
 * Reads the options of logo-password and passes the key, as UTF-8 bytes, and the chosen day to
 * LogoPassword, whose answer is the single line returned.
 */
#include "LogoPasswordCommand.h"

#include "LogoPassword.h"

#include <QDate>

CommandResult LogoPasswordCommand(const QStringList &args)
{
    const QString usage = QStringLiteral("usage: talvex-frame logo-password [--date yyyy-mm-dd] --key KEY");
    QString key;
    QDate date = QDate::currentDate();
    // Options come in pairs, hence the step of two; the check below keeps args[i + 1] within the
    // list.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            throw UsageError(usage);
        const QString &value = args[i + 1];
        if (args[i] == QLatin1String("--key")) {
            key = value;
        } else if (args[i] == QLatin1String("--date")) {
            // A day that does not exist, such as a 30th of February, also gives an invalid date.
            date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid())
                throw UsageError(QStringLiteral("--date must be yyyy-mm-dd, not '%1'").arg(value));
        } else {
            throw UsageError(usage);
        }
    }
    // Catches an empty key as well as a missing one.
    if (key.isEmpty())
        throw UsageError(QStringLiteral("--key is missing: the value of LogoKey in section Set of "
                                        "ClientConfig.ini"));
    return {{LogoPassword(key.toUtf8(), date)}, {}};
}
