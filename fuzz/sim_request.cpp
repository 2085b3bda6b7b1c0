// The simulator's request handler, logged in as the ordinary account demo, fed arbitrary request
// text. Whatever arrives, the rows of the other accounts stay as they were and no reply carries a
// booster code of another account that neither the input nor demo's own rows carried. Logins in
// the input are skipped: they change the account on purpose. New accounts (registration) may
// appear; the seeded ones never change.

#include "BoosterFleet.h"
#include "Catalog.h"
#include "PublicU.h"
#include "RequestHandler.h"
#include "SimLog.h"
#include "SimMessage.h"
#include "SimSeed.h"
#include "SimStore.h"
#include "SqliteDb.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace
{

const QString Demo = QStringLiteral("demo");

QStringList foreignRows(SimStore &store)
{
    QStringList out;
    const QString others = QStringLiteral("UserName IN ('admin', 'paused', 'field')");
    for (const QString &table :
         {QStringLiteral("StoredEquipment"), QStringLiteral("StoredRecycle"), QStringLiteral("Account")})
        for (const QStringList &r : store.db().selectTexts(
                 QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1").arg(table, others)))
            out << table + QLatin1Char('|') + r.join(QLatin1Char('|'));
    return out;
}

QString ownText(SimStore &store)
{
    QString out;
    for (const QString &table :
         {QStringLiteral("StoredEquipment"), QStringLiteral("StoredRecycle"), QStringLiteral("Account")})
        for (const QStringList &r :
             store.db().selectTexts(QStringLiteral("SELECT * FROM %1 WHERE UserName = 'demo'").arg(table)))
            out += r.join(QLatin1Char('|')) + QLatin1Char('\n');
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    Catalog catalog;
    SimStore store;
    BoosterFleet fleet{catalog, FleetOptions{}};
    std::unique_ptr<RequestHandler> handler;
    QStringList foreignBefore;
    QStringList foreignCodes;

    Fixture()
    {
        SimLog::setQuiet(true);
        catalog = LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db")));
        store.open(dir.filePath(QStringLiteral("sim.db")), SimSeedSql());
        handler = std::make_unique<RequestHandler>(store, fleet);
        foreignBefore = foreignRows(store);
        for (const QStringList &r : store.db().selectTexts(
                 QStringLiteral("SELECT EquipmentCode FROM StoredEquipment WHERE UserName <> 'demo' AND "
                                "EquipmentCode <> '' UNION SELECT EquipmentCode FROM StoredRecycle WHERE "
                                "UserName <> 'demo' AND EquipmentCode <> ''")))
            foreignCodes << r.value(0);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", qPrintable(what));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "sim_request";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    Fixture &f = fixture();

    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // demo's own texts may hold a foreign code that an earlier input wrote there (a booster named
    // so): that is demo's data, not a leak.
    const QString own = ownText(f.store);
    MessageCutter cutter;
    cutter.append(input);
    SimSession session;
    session.id = 1;
    session.loggedIn = true;
    session.user = Demo;
    int requests = 0;
    while (auto request = cutter.next()) {
        // Logging in again changes the account on purpose; the session stays demo's.
        if (request->code == QLatin1String("09") || request->code == QLatin1String("16"))
            continue;
        if (++requests > 64)
            break;
        QStringList replies;
        try {
            replies = f.handler->handle(session, *request);
        } catch (const ESqliteError &) {
            // The data file refused; the connection would log it and go on.
        } catch (const EConvertError &) {
        }
        for (const QString &reply : std::as_const(replies))
            for (const QString &code : std::as_const(f.foreignCodes))
                if (reply.contains(code) && !input.contains(code) && !own.contains(code))
                    fail(QStringLiteral("reply %1 carries %2").arg(SimLog::shorten(reply, 200), code));
    }
    const QStringList after = foreignRows(f.store);
    if (after != f.foreignBefore)
        fail(QStringLiteral("other accounts' rows changed"));
    return 0;
}
