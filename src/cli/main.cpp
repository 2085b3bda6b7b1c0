// talvex-frame: frame analyser for field engineers; one result per line on stdout.

#include "Catalog.h"
#include "FrameCommands.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace
{

// Writes by byte count, so a zero character inside the text does not cut the line short.
void printLine(FILE *out, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fputc('\n', out);
}

// Returns the status it was given, so callers can report and leave in one statement. 2 stands for
// bad input; a store that can't be opened passes 1.
int fail(const QString &message, int status = 2)
{
    printLine(stderr, QStringLiteral("talvex-frame: ") + message);
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString database = QStringLiteral("LocalData.db");
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        // Usage that was asked for goes to stdout with status 0; shown because no argument was
        // given, it goes to stderr with 2.
        std::fputs(FrameUsage().toUtf8().constData(), args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        printLine(stdout, QStringLiteral("talvex-frame " TALVEX_VERSION));
        return 0;
    }
    // The option may stand anywhere; it and its path leave the list before the command name is
    // taken, so 'catalog --database a.db T' becomes 'catalog T'.
    if (const qsizetype at = args.indexOf(QStringLiteral("--database")); at >= 0) {
        if (at + 1 >= args.size())
            return fail(QStringLiteral("--database needs a path"));
        database = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.isEmpty())
        return fail(QStringLiteral("no command given (see --help)"));
    const QString command = args.takeFirst();

    try {
        Catalog catalog;
        if (CommandNeedsStore(command)) {
            QString error;
            if (!catalog.dmNet.DataModuleCreate(database, &error))
                return fail(QStringLiteral("cannot open %1: %2").arg(database, error), 1);
        }
        // Needs the store opened just above, because the containers are filled from its tables.
        if (CommandNeedsCatalog(command))
            catalog.dmNet.LoadLocalParameterList(catalog);
        const CommandResult result = RunFrameCommand(catalog, command, args);
        // Lines go out before the error is reported, so a partial answer is still printed.
        for (const QString &line : result.lines)
            printLine(stdout, line);
        if (!result.error.isEmpty())
            return fail(result.error);
    } catch (const UsageError &e) {
        return fail(e.text());
    } catch (const EConvertError &e) {
        return fail(e.text());
    } catch (const ECatalogError &e) {
        return fail(e.text());
    }
    return 0;
}
