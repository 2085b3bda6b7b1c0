/*
 * Checks the simulator without a network: the pieces between raw text and stored rows or booster
 * frames are called directly, in one process. Text goes through a cutter into requests, a request
 * handler turns these into reply texts for one session, and behind it stand a database store and a
 * set of simulated boosters built from the parameter catalog. The catalog is loaded once and
 * shared, while the store is opened anew from the seed before each test function and each of its
 * data rows, so tests may change rows freely. Small helpers build parameter objects, take answer
 * frames apart and photograph the tables before and after a request.
 */
#include "SimCoreTest.h"

#include "BoosterFleet.h"
#include "Catalog.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "RequestHandler.h"
#include "ServerMessages.h"
#include "ShippedCatalog.h"
#include "SimLog.h"
#include "SimMessage.h"
#include "SimOptions.h"
#include "SimSeed.h"
#include "SimStore.h"
#include "SqliteDb.h"
#include "TestRegistry.h"
#include "ValueConvert.h"
#include "VirtualBooster.h"

#include <QtTest>

namespace
{

// One parameter object: length byte, code low byte first, value.
QString object(const QString &code, const QString &value)
{
    // The length byte counts itself and the two code bytes as well as the value, hence the 3. For
    // code 0470 and value 0A the value is one byte, so the length is 4 and the result is 04 70 04
    // 0A. The value has to be whole bytes in hexadecimal, since its digit count is halved.
    const int len = int(value.size() / 2) + 3;
    return QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper() + code.mid(2, 2) + code.left(2) +
           value;
}

// A query object for a catalog code: full length, zero value.
QString queryObject(const Catalog &catalog, const QString &code)
{
    // The catalog's Len is hexadecimal text and is the full object length, so the three bytes of
    // length and code come off before the zeros are counted. A Len of 04 leaves one value byte,
    // which is two zero digits. Sending the real length matters where a test compares the size of
    // the answer with that of the query.
    const int len = catalog.lstParamProperty.value(code).Len.toInt(nullptr, 16);
    return object(code, QString(2 * (len - 3), QLatin1Char('0')));
}

// Every row of the tables that belong to accounts other than user, as text.
QStringList foreignRows(SimStore &store, const QString &user)
{
    // Fixed orders make two snapshots comparable as plain lists: a row that changed, vanished or
    // appeared shows as a difference, and one that merely came back in another order from the
    // database does not.
    QStringList out;
    for (const auto &r :
         store.db().selectTexts(QStringLiteral("SELECT * FROM StoredEquipment WHERE UserName <> ?1 "
                                               "ORDER BY Id"),
                                {user}))
        out << r.join(QLatin1Char('|'));
    for (const auto &r :
         store.db().selectTexts(QStringLiteral("SELECT * FROM StoredRecycle WHERE UserName <> ?1 "
                                               "ORDER BY Id"),
                                {user}))
        out << r.join(QLatin1Char('|'));
    // The accounts are taken whole, the user's own row included. A statement run for demo that
    // touches its own password hash or state is therefore caught by the same comparison as one
    // aimed at somebody else.
    for (const auto &r : store.db().selectTexts(QStringLiteral("SELECT * FROM Account ORDER BY UserName")))
        out << r.join(QLatin1Char('|'));
    return out;
}

QStringList ownRows(SimStore &store, const QString &user)
{
    // These rows come through the store's own list functions instead of a direct select, so they
    // stand in the order a client would be shown. A swap of two entries counts as a change here
    // even when no text in them differs.
    QStringList out;
    for (const auto &r : store.equipmentRows(user))
        out << r.join(QLatin1Char('|'));
    for (const auto &r : store.recycleRows(user))
        out << r.join(QLatin1Char('|'));
    return out;
}

// Records whose sessions the handler asks to end.
struct RecordedSessions : SessionControl {
    // Accounts are kept in call order with repeats, which lets a test see both that a session was
    // ended and that it was not ended a second time. The result 1 plays the part of one open
    // session found.
    QStringList ended;
    int endSessions(const QString &account, const QString &) override
    {
        ended << account;
        return 1;
    }
};

// A frame taken apart at three levels: the record with its header fields, the results of the frame
// checks, and the objects of its data part by code. The map holds one entry per code, so when a
// frame repeats a code the last object wins.
struct Answer {
    TOnePackRecord record;
    FrameChecks checks;
    // code -> (object hex, error digit)
    QMap<QString, QPair<QString, int>> objects;
};

Answer split(const Catalog &catalog, const QString &frame)
{
    // The record is resolved first because both later steps read from it: the checks take the
    // whole record, and the object walk needs its ObjStr. Nothing stops at a bad checksum, so
    // callers look at checks themselves before they trust the objects.
    Answer a;
    a.record = ResolveOnePackRecord(catalog, frame);
    a.checks = CheckFrame(catalog, a.record);
    const QByteArray b = HexToBytes(a.record.ObjStr);
    // The walk needs three bytes for a length and a code. A length under 3 could not even cover
    // these, and a length of 0 would leave pos where it is and loop for ever, so the walk ends
    // there and keeps what it has found so far.
    for (qsizetype pos = 0; pos + 3 <= b.size();) {
        const int len = quint8(b[pos]);
        if (len < 3)
            break;
        // The top four bits of the 16-bit code carry the booster's error digit and the lower
        // twelve the code. Bytes 70 24 read low byte first give 0x2470, which is code 0470 with
        // error 2; an accepted object has 70 04 and error 0. Without the mask a refused object
        // would be filed under a code no test looks for.
        const int raw = quint8(b[pos + 1]) | (quint8(b[pos + 2]) << 8);
        const QString code = QStringLiteral("%1").arg(raw & 0x0FFF, 4, 16, QLatin1Char('0')).toUpper();
        a.objects.insert(code, {BytesToHex(b.mid(pos, len)), raw >> 12});
        pos += len;
    }
    return a;
}

} // namespace

void SimCoreTest::initTestCase()
{
    // Runs once, before the first test. The catalog is the costly part and the tests just read it,
    // so it is shared; the boosters and fleets are all built from this one member. The size check
    // stops the run early if the catalog came out short, rather than letting many later tests fail
    // on absent codes.
    SimLog::setQuiet(true);
    QVERIFY(m_dir.isValid());
    m_catalog = ShippedCatalog();
    QVERIFY(m_catalog.lstParamProperty.size() > 600);
}

void SimCoreTest::init()
{
    // Runs before every data row, not just every function. The counter gives sim1.db, sim2.db and
    // so on, so a store cannot pick up rows that an earlier test left in its file, and each one
    // starts from the seed statements.
    m_store = std::make_unique<SimStore>();
    m_store->open(m_dir.filePath(QStringLiteral("sim%1.db").arg(++m_storeCount)), SimSeedSql());
}

void SimCoreTest::cleanup()
{
    // The store goes before the next init opens another and before the directory with its file is
    // removed, so no open database outlives its test.
    m_store.reset();
}

void SimCoreTest::cutter_data()
{
    // Each entry of pieces is what one network read might deliver, with message borders falling
    // anywhere in it.
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("expected"); // "code|body"
    QTest::newRow("whole") << QStringList{"*09demo;@demo*"} << QStringList{"09|demo;@demo"};
    QTest::newRow("first half, rest") << QStringList{"*09de", "mo;@demo*"} << QStringList{"09|demo;@demo"};
    // The first read ends right after the opening star, so the cutter has to remember that a
    // message has begun. If it treated the lone star as finished, the 41ABC that follows would
    // have no start and be lost.
    QTest::newRow("split after the star") << QStringList{"*", "41ABC*"} << QStringList{"41|ABC"};
    QTest::newRow("junk before") << QStringList{"xyz\r\n*0A1;@2;@3;@4*"} << QStringList{"0A|1;@2;@3;@4"};
    // Two stars with nothing between them cannot be a message. The first is dropped and the second
    // becomes the opening star of 10demo, which lets the cutter find its footing again after a
    // stray star.
    QTest::newRow("empty piece drops a star") << QStringList{"**10demo*"} << QStringList{"10|demo"};
    // Neighbouring messages do not share a star: one closes the first and another opens the
    // second. The blank after 0D belongs to the body and is not trimmed.
    QTest::newRow("two in one read") << QStringList{"*10demo**0D field*"}
                                     << QStringList{"10|demo", "0D| field"};
    QTest::newRow("lower-case code") << QStringList{"*0adata*"} << QStringList{"0A|data"};
    QTest::newRow("incomplete waits") << QStringList{"*10de"} << QStringList{};
    // A message needs two characters of code. The piece 1 is too short and is skipped together
    // with its closing star, so that the next star opens 41x instead of closing something.
    QTest::newRow("code of one char") << QStringList{"*1**41x*"} << QStringList{"41|x"};
}

void SimCoreTest::cutter()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, expected);
    // One cutter serves all pieces, since the unfinished text it holds between reads is what is
    // being tested. It is emptied after each append because a single read may complete several
    // messages or none.
    MessageCutter cutter;
    QStringList got;
    for (const QString &p : pieces) {
        cutter.append(p);
        while (auto r = cutter.next())
            got << r->code + QLatin1Char('|') + r->body;
    }
    QCOMPARE(got, expected);
}

void SimCoreTest::fields()
{
    QCOMPARE(SimWire::fields(QStringLiteral("a;@b"), 2), QStringList({"a", "b"}));
    // A separator inside the last field stays there (a password, an address).
    QCOMPARE(SimWire::fields(QStringLiteral("u;@p;@q"), 2), QStringList({"u", "p;@q"}));
    // Empty fields count, the last one too: two separators make three fields, of which two are
    // empty. The next check is the other side of this rule, where fewer separators than needed
    // give no result at all instead of padded fields.
    QCOMPARE(SimWire::fields(QStringLiteral("u;@;@"), 3), QStringList({"u", "", ""}));
    QVERIFY(!SimWire::fields(QStringLiteral("only"), 2));
}

void SimCoreTest::passwordsNotLogged_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("logged");
    QTest::newRow("login") << "09"
                           << "demo;@s3cret"
                           << "*09demo;@(hidden)*";
    QTest::newRow("re-login") << "16"
                              << "demo;@s3cret"
                              << "*16demo;@(hidden)*";
    // The user name stays readable in the log and each password field is replaced on its own, so
    // the log still shows that an old and a new password were sent.
    QTest::newRow("change password") << "0B"
                                     << "demo;@s3cret;@n3w"
                                     << "*0Bdemo;@(hidden);@(hidden)*";
    QTest::newRow("registration") << "0E"
                                  << "u;@s3cret;@u@x.org;@1;@0;@"
                                  << "*0Eu;@(hidden)*";
    // Here everything after the user name is hidden. A separator inside the password shifts the
    // fields behind it: s3;@cret arrives as two, and hiding just the second field would print
    // cret. The e-mail address is given up in the log for that reason.
    QTest::newRow("registration, password with a separator") << "0E"
                                                             << "u;@s3;@cret;@u@x.org;@1;@0"
                                                             << "*0Eu;@(hidden)*";
    // A malformed request is logged too. With a single field it cannot be told whether it is the
    // name or a password, so it is hidden, although the first field of a complete request would be
    // shown.
    QTest::newRow("change password, one field") << "0B"
                                                << "s3cret"
                                                << "*0B(hidden)*";
    QTest::newRow("change password, two fields") << "0B"
                                                 << "demo;@s3cret"
                                                 << "*0Bdemo;@(hidden)*";
    QTest::newRow("password with a separator") << "09"
                                               << "demo;@s3c;@ret"
                                               << "*09demo;@(hidden)*";
    QTest::newRow("other requests as they are") << "10"
                                                << "demo"
                                                << "*10demo*";
}

void SimCoreTest::passwordsNotLogged()
{
    QFETCH(QString, code);
    QFETCH(QString, body);
    QFETCH(QString, logged);
    // The text is compared whole, stars and code included, so a secret that slips out anywhere in
    // the line makes the row fail.
    QCOMPARE(RequestHandler::loggable({code, body}), logged);
}

void SimCoreTest::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("result");
    QTest::newRow("ordinary") << "demo"
                              << "demo"
                              << "00";
    QTest::newRow("second ordinary") << "field"
                                     << "field"
                                     << "00";
    // The super account has a success code of its own, 10 instead of 00, by which a client can
    // tell what the account may do.
    QTest::newRow("super") << "admin"
                           << "admin"
                           << "10";
    QTest::newRow("suspended") << "paused"
                               << "paused"
                               << "03";
    // Together with the row above this fixes the order of the checks: the password is looked at
    // before the state. A suspended account is reported as 03 just to someone who knows its
    // password; otherwise the answer is the ordinary 04.
    QTest::newRow("suspended, wrong password") << "paused"
                                               << "x"
                                               << "04";
    // The seeded password is demo, so this row also shows that the case of letters counts.
    QTest::newRow("wrong password") << "demo"
                                    << "Demo"
                                    << "04";
    QTest::newRow("unknown user") << "ghost"
                                  << "demo"
                                  << "02";
    QTest::newRow("empty user") << ""
                                << "demo"
                                << "01";
    // A star ends a message on the wire, so a name with one could not have arrived in a
    // well-formed request. It is answered like an empty name, 01, and not like an unknown one, 02.
    QTest::newRow("user with a star") << "de*mo"
                                      << "demo"
                                      << "01";
}

void SimCoreTest::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, result);
    QCOMPARE(m_store->login(user, password), result);
}

void SimCoreTest::seededLists()
{
    // Passwords are stored salted and hashed, never in clear.
    const auto accounts =
        m_store->db().selectTexts(QStringLiteral("SELECT UserName, PasswordHash FROM Account"));
    // The accounts are demo, field, admin and paused. Their seeded passwords equal their names,
    // which is why looking for the name inside the 64-character hash is enough to notice a
    // password stored as it was typed.
    QCOMPARE(accounts.size(), 4);
    for (const auto &a : accounts) {
        QCOMPARE(a[1].size(), 64);
        QVERIFY(!a[1].contains(a[0]));
    }

    // Columns of a booster row as the tests use them: 0 account, 1 folder, 2 code, 3 name, 4
    // address, 6 type as two hexadecimal digits. A folder is a row of its own in the same list,
    // told apart by its empty code and name.
    const auto rows = m_store->equipmentRows(QStringLiteral("demo"));
    QSet<QString> types, folders;
    QSet<QString> names;
    for (const auto &r : rows) {
        QCOMPARE(r.size(), 7);
        QCOMPARE(r[0], QStringLiteral("demo"));
        if (r[2].isEmpty()) {
            folders << r[1]; // folder rows carry no code
            QVERIFY(r[3].isEmpty());
        } else {
            types << r[6];
            QVERIFY(!names.contains(r[3]));
            names << r[3];
            QVERIFY(!r[4].isEmpty());
        }
    }
    QCOMPARE(folders, QSet<QString>({"North Campus", "Downtown"}));
    QCOMPARE(types.size(), 20);
    // All twenty types must occur among demo's boosters, from 01 to 14 in hexadecimal, so that a
    // client logged in as demo meets each of them. Type 20, for instance, is looked up as 14.
    for (int t = 1; t <= 20; ++t)
        QVERIFY2(types.contains(QStringLiteral("%1").arg(t, 2, 16, QLatin1Char('0')).toUpper()),
                 qPrintable(QString::number(t)));
    QCOMPARE(rows.first()[3], QStringLiteral("Lobby Stratt5"));

    // Account rows: one per folder or unfiled booster, with the state of the account.
    const auto accountRows = m_store->accountRows();
    // In these rows column 1 is the state, 1 for a suspended account. A row may name a folder or a
    // booster but not both, which the check on columns 2 and 4 expresses.
    for (const auto &r : accountRows) {
        QCOMPARE(r.size(), 7);
        QVERIFY(r[2].isEmpty() || r[4].isEmpty()); // never a filed booster
        if (r[0] == QLatin1String("paused"))
            QCOMPARE(r[1], QStringLiteral("1"));
    }
    QCOMPARE(m_store->recycleRows(QStringLiteral("demo")).size(), 1);
    QCOMPARE(m_store->recycleRows(QStringLiteral("demo")).first().size(), 6);
}

// The composed lists are kept between requests; every way the rows can change shows in the
// next request, texts cleaned as in the rows.
void SimCoreTest::composedListsFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("boosters"); // the booster list changes (otherwise only the account list)
    QTest::newRow("booster added") << "add" << true;
    QTest::newRow("booster renamed") << "modify" << true;
    QTest::newRow("account suspended") << "suspend" << false;
    QTest::newRow("another connection, texts to clean") << "other" << true;
}

void SimCoreTest::composedListsFollowChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, boosters);
    SimStore &s = *m_store;
    const QString demo = QStringLiteral("demo");
    // The first call composes the list and later ones may hand out the kept text, so the caches
    // are filled here before anything changes. A change made with cold caches would prove nothing.
    // The expected text is joined afresh from the rows each time.
    QCOMPARE(s.allEquipmentList(), SimWire::joinRows(s.allEquipmentRows()));
    QCOMPARE(s.accountList(), SimWire::joinRows(s.accountRows()));
    const QString equipmentBefore = s.allEquipmentList();
    const QString accountsBefore = s.accountList();
    QCOMPARE(s.allEquipmentList(), equipmentBefore);

    if (change == QLatin1String("add")) {
        // The booster is added without a folder on purpose: unfiled boosters have their own row in
        // the account list, so both lists have to change.
        QCOMPARE(s.addEquipment(demo, QString(), QStringLiteral("NV99-7"), QStringLiteral("Added"), QString(),
                                QStringLiteral("01")),
                 QStringLiteral("00"));
    } else if (change == QLatin1String("modify")) {
        // The last row of the list is taken as the target, and the check on its code makes sure it
        // is a booster, because a folder row has no code to address it by.
        const QString code = s.equipmentRows(demo).constLast().at(2);
        QVERIFY(!code.isEmpty());
        QCOMPARE(s.modifyEquipment(demo, code, QStringLiteral("Renamed"), QStringLiteral("Yard")),
                 QStringLiteral("00"));
    } else if (change == QLatin1String("suspend")) {
        QVERIFY(s.setSuspended(demo, true));
    } else {
        // A second connection writes to the same database file, bypassing every store function.
        // The store therefore cannot rely on its own methods to mark the lists as stale. The texts
        // contain the star, the field separator and the row separator, so a list composed without
        // cleaning would break into wrong rows.
        SqliteDb other;
        other.open(s.path());
        QVERIFY(other.execute(QStringLiteral("UPDATE StoredEquipment SET EquipmentName = ?1, "
                                             "FolderClassify = ?2 WHERE UserName = ?3"),
                              {QStringLiteral("A*B;@C##@@D#E;F"), QStringLiteral("Yard; North"), demo}) > 0);
    }

    QCOMPARE(s.allEquipmentList(), SimWire::joinRows(s.allEquipmentRows()));
    QCOMPARE(s.accountList(), SimWire::joinRows(s.accountRows()));
    // Suspending an account must leave the booster list as it was and change the account list,
    // whose rows show the state. For a rename the account list is left open, since a filed booster
    // does not appear in it by name.
    QCOMPARE(s.allEquipmentList() != equipmentBefore, boosters);
    QVERIFY(s.accountList() != accountsBefore || change == QLatin1String("modify"));
}

void SimCoreTest::equipmentResults()
{
    SimStore &s = *m_store;
    const QString demo = QStringLiteral("demo");
    // Result codes for a folder: 01 the name exists, 02 the name cannot be used, 00 followed by
    // the name as it was created. The quote in O'Brien has to come back single, as it was given.
    QCOMPARE(s.createFolder(demo, QStringLiteral("Downtown")), QStringLiteral("01"));
    QCOMPARE(s.createFolder(demo, QStringLiteral("")), QStringLiteral("02"));
    QCOMPARE(s.createFolder(demo, QStringLiteral("O'Brien")), QStringLiteral("00O'Brien"));
    // One booster per code, across accounts; the name in the result is the registered one.
    QCOMPARE(s.addEquipment(demo, QString(), QStringLiteral("NV09-300301"), QStringLiteral("New"), QString(),
                            "09"),
             QStringLiteral("01Survey Van Stratt7"));
    QCOMPARE(s.addEquipment(demo, QString(), QStringLiteral("NV99-1"), QStringLiteral("Lobby Stratt5"),
                            QString(), "01"),
             QStringLiteral("02"));
    // The outcomes of adding are 00 added, 01 code registered, 02 name already used by this
    // account, and 03 for input that cannot be stored, such as a folder that does not exist.
    // NV99-1 is refused twice before it is accepted, so a refused attempt must not leave the code
    // registered.
    QCOMPARE(s.addEquipment(demo, QStringLiteral("Nowhere"), QStringLiteral("NV99-1"), QStringLiteral("X"),
                            QString(), "01"),
             QStringLiteral("03"));
    QCOMPARE(s.addEquipment(demo, QString(), QStringLiteral("NV99@1"), QStringLiteral("At"), QString(), "01"),
             QStringLiteral("03")); // would break the relay texts
    QCOMPARE(s.addEquipment(demo, QStringLiteral("O'Brien"), QStringLiteral("NV99-1"),
                            QStringLiteral("Annex"), QStringLiteral("Back yard"), "01"),
             QStringLiteral("00"));
    const auto last = s.equipmentRows(demo).last();
    // The fifth value is the time of adding, which differs from run to run. It is compared with
    // itself, so that the other four columns can be checked in one go.
    QCOMPARE(last.mid(1, 5), QStringList({"O'Brien", "NV99-1", "Annex", "Back yard", last[5]}));
    QCOMPARE(s.modifyEquipment(demo, QStringLiteral("NV99-1"), QStringLiteral("Lobby Stratt5"), QString()),
             QStringLiteral("01"));
    QCOMPARE(s.modifyEquipment(demo, QStringLiteral("NV09-300301"), QStringLiteral("Mine"), QString()),
             QStringLiteral("02")); // another account's booster
    QCOMPARE(
        s.modifyEquipment(demo, QStringLiteral("NV99-1"), QStringLiteral("Annex 2"), QStringLiteral("Yard")),
        QStringLiteral("00"));
    QCOMPARE(s.booster(QStringLiteral("NV99-1"))->name, QStringLiteral("Annex 2"));

    QCOMPARE(s.registerAccount(demo, "x", "", "", "0", ""), QStringLiteral("01"));
    QCOMPARE(s.registerAccount("newbie", "pw", "DEMO@example.com", "", "0", ""), QStringLiteral("02"));
    QCOMPARE(s.registerAccount("newbie", "pw", "new@example.com", "1", "1", "Shop"), QStringLiteral("00"));
    QCOMPARE(s.login("newbie", "pw"), QStringLiteral("00"));
    QCOMPARE(s.changePassword("newbie", "wrong", "pw2"), QStringLiteral("01"));
    QCOMPARE(s.changePassword("newbie", "pw", "pw2"), QStringLiteral("00"));
    QCOMPARE(s.login("newbie", "pw2"), QStringLiteral("00"));
    QCOMPARE(s.changeInfo("newbie", "field@example.com", "", "0", ""), QStringLiteral("01"));
    // The refused change above must not have touched the stored address: the old one still
    // matches, result 0, and field's does not. An unknown name gives the same 1 as a wrong
    // address.
    QCOMPARE(s.findPassword("newbie", "new@example.com"), 0);
    QCOMPARE(s.findPassword("newbie", "field@example.com"), 1);
    QCOMPARE(s.findPassword("nobody", "new@example.com"), 1);
}

void SimCoreTest::statementSafety_data()
{
    // Only the client's statement shapes run; everything else is refused as a whole.
    QTest::addColumn<QStringList>("statements");
    // The list goes in as a single column, because the statements of one request are carried out
    // together or not at all.
    const auto row = [](const char *name, QStringList st) { QTest::newRow(name) << st; };
    row("update aimed at another account",
        {"update UserEquipment set EquipmentName='HACK' where UserName='field'"});
    row("delete everything", {"delete from UserEquipment"});
    row("injected or-condition",
        {"delete from RecycleUserEquipment where UserName='demo' and EquipmentCode='' or '1'='1'"});
    row("client shape for another account",
        {"delete from UserEquipment where UserName='field' and EquipmentCode='NV09-300301'"});
    row("client shape with a trailing condition",
        {"delete from UserEquipment where UserName='demo' and EquipmentCode='NV01-100101' or 1=1"});
    row("quote not doubled", {"update UserEquipment set FolderClassify='O'Brien' where UserName='demo' and "
                              "EquipmentCode='NV01-100101'"});
    row("unterminated literal", {"delete from UserEquipment where UserName='demo' and EquipmentCode='NV01"});
    row("number instead of a literal",
        {"delete from UserEquipment where UserName='demo' and EquipmentCode=1"});
    // The one value in this statement that is not copied from a column is the deletion time, so it
    // has to be a literal holding a time. Here a subquery stands in its place that would gather
    // the codes of all accounts and put them into demo's own recycle list.
    row("deletion time not a time",
        {"insert into RecycleUserEquipment "
         "(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
         "AddTime,DelTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,"
         "InstallAddress,AddTime,(select group_concat(EquipmentCode) from "
         "main.StoredEquipment),EquipmentType "
         "from UserEquipment where UserName='demo' and EquipmentCode='NV01-100101'"});
    // An empty folder name is how an unfiled booster is stored. Taken as a folder deletion, this
    // would remove everything at the top level at once.
    row("delete the top level as a folder",
        {"delete from UserEquipment where UserName='demo' and FolderClassify=''"});
    row("move into a folder that is not there", {"update UserEquipment set FolderClassify='Nowhere' where "
                                                 "UserName='demo' and EquipmentCode='NV01-100101'"});
    // The booster was not deleted first and NV01-100101 is still in demo's list. A restore would
    // give the code two rows, and a code may be registered just once.
    row("restore a registered booster",
        {"insert into UserEquipment "
         "(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
         "EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
         "EquipmentType from RecycleUserEquipment where UserName='demo' and EquipmentCode='NV01-100101'"});
    row("insert for another account",
        {"insert into UserEquipment (UserName, EquipmentCode, EquipmentName) values ('field','EVIL','x')"});
    row("move own row to another account",
        {"update UserEquipment set UserName='field' where EquipmentCode='NV01-100101'"});
    row("stored table directly", {"delete from StoredEquipment"});
    row("stored table by schema", {"update main.StoredEquipment set EquipmentName='x'"});
    row("accounts table", {"update Account set PasswordHash=''"});
    row("read password hashes", {"insert into RecycleUserEquipment (UserName, EquipmentName) select 'demo', "
                                 "group_concat(PasswordHash) from "
                                 "Account"});
    row("attach", {"attach database 'stolen.db' as x"});
    row("pragma", {"pragma writable_schema = 1"});
    row("drop table", {"drop table StoredEquipment"});
    row("create table", {"create table t (x)"});
    row("drop view", {"drop view UserEquipment"});
    row("file function", {"select load_extension('libevil')"});
    row("transaction control", {"commit"});
    row("schema table", {"select * from sqlite_master"});
    row("endless query",
        {"with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c"});
    row("second booster with a registered code",
        {"insert into UserEquipment (UserName, EquipmentCode, EquipmentName) values "
         "('demo','NV09-300301','Copy')"});
    row("rename to a used name",
        {"update UserEquipment set EquipmentName='Lobby Stratt5' where EquipmentCode='NV02-100102'"});
    // The first statement is fine by itself and is the same one the test later runs with success.
    // The refusal of the second must undo or prevent it, which the comparison of demo's own rows
    // shows.
    row("good then bad rolls back both",
        {"update UserEquipment set FolderClassify='' where UserName='demo' and EquipmentCode='NV04-100104'",
         "update Account set UseState=1"});
    // Both statements have an accepted shape, so nothing can be refused from their text alone. The
    // restore names a booster that is registered to field, and the deletion before it has to be
    // taken back when that fails.
    row("good then a failing restore rolls back both",
        {"delete from UserEquipment where UserName='demo' and EquipmentCode='NV04-100104'",
         "insert into UserEquipment "
         "(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
         "EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,"
         "EquipmentType from RecycleUserEquipment where UserName='demo' and EquipmentCode='NV09-300301'"});
    row("bad hidden after a semicolon", {"update UserEquipment set FolderClassify='' where UserName='demo' "
                                         "and EquipmentCode='NV04-100104'; drop "
                                         "table Account"});
    // The zero character is joined on as a QChar because a C string would end at it. A text
    // handled as zero-terminated further down would look like a complete statement up to that
    // point and differ from the one that was checked.
    row("NUL inside a literal",
        {QStringLiteral("update UserEquipment set FolderClassify='' where UserName='demo' and "
                        "EquipmentCode='NV04-100104") +
         QChar(u'\0') + QStringLiteral("'")});
}

void SimCoreTest::statementSafety()
{
    QFETCH(QStringList, statements);
    const QString demo = QStringLiteral("demo");
    // Both snapshots are needed: the foreign one shows that nobody else's rows moved, the own one
    // that a refused list was not carried out in part for the caller.
    const QStringList foreignBefore = foreignRows(*m_store, demo);
    const QStringList ownBefore = ownRows(*m_store, demo);
    const auto out = m_store->executeStatements(demo, false, statements);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());
    QCOMPARE(foreignRows(*m_store, demo), foreignBefore);
    QCOMPARE(ownRows(*m_store, demo), ownBefore);
    // The store stays usable after a refusal.
    QVERIFY(m_store
                ->executeStatements(demo, false,
                                    {"update UserEquipment set FolderClassify='' where UserName='demo' and "
                                     "EquipmentCode='NV04-100104'"})
                .ok);
}

void SimCoreTest::clientStatements()
{
    // The statements the client sends to delete a booster and to restore it.
    const QString code = QStringLiteral("NV05-100105");
    // The order matters. An older copy in the recycle list goes first, so the code is not there
    // twice; then the row is copied, and then the original is deleted. With the last two
    // exchanged, the select would find nothing to copy and the booster would be lost.
    const QStringList del = {
        QStringLiteral("delete from RecycleUserEquipment where UserName='demo' and EquipmentCode='%1'")
            .arg(code),
        QStringLiteral(
            "insert into RecycleUserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName, "
            "InstallAddress, AddTime, DelTime, EquipmentType) select UserName, FolderClassify, "
            "EquipmentCode, EquipmentName, InstallAddress, AddTime, '2024-01-02 03:04:05', EquipmentType "
            "from UserEquipment where UserName='demo' and EquipmentCode='%1'")
            .arg(code),
        QStringLiteral("delete from UserEquipment where UserName='demo' and EquipmentCode='%1'").arg(code)};
    auto out = m_store->executeStatements(QStringLiteral("demo"), false, del);
    QVERIFY2(out.ok, qPrintable(out.error));
    // The first deletion finds no older copy and counts 0, the insert counts 1 and the final
    // deletion 1.
    QCOMPARE(out.changes, 2);
    // The column is passed in because the lists differ: the code is column 2 of a booster row and
    // column 1 of a recycle row, which starts with the name.
    auto hasCode = [&](const QList<QStringList> &rows, int column) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const QStringList &r) { return r.value(column) == code; });
    };
    QVERIFY(!hasCode(m_store->equipmentRows("demo"), 2));
    const auto bin = m_store->recycleRows("demo");
    QVERIFY(hasCode(bin, 1));
    QCOMPARE(bin.last(), QStringList({"Dorm A Tertra-A", code, "North Campus", "North Campus, dormitory A",
                                      "2024-01-02 03:04:05", "05"}));

    // The restore mirrors the deletion: copy back first, then remove from the recycle list. The
    // row gets a new place at the end of the list instead of its former one, while its folder and
    // time of adding are taken along.
    const QStringList restore = {
        QStringLiteral(
            "insert into UserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName, "
            "InstallAddress, AddTime, EquipmentType) select UserName, FolderClassify, EquipmentCode, "
            "EquipmentName, InstallAddress, AddTime, EquipmentType from RecycleUserEquipment where "
            "UserName='demo' and EquipmentCode='%1'")
            .arg(code),
        QStringLiteral("delete from RecycleUserEquipment where UserName='demo' and EquipmentCode='%1'")
            .arg(code)};
    out = m_store->executeStatements(QStringLiteral("demo"), false, restore);
    QVERIFY2(out.ok, qPrintable(out.error));
    const auto rows = m_store->equipmentRows("demo");
    QVERIFY(hasCode(rows, 2));
    QCOMPARE(rows.last()[2], code); // restored at the end, back in its folder
    QCOMPARE(rows.last()[1], QStringLiteral("North Campus"));
    QVERIFY(!hasCode(m_store->recycleRows("demo"), 1));

    // A folder name with a doubled quote, as the client writes it.
    QCOMPARE(m_store->createFolder("demo", "O'Brien"), QStringLiteral("00O'Brien"));
    // A quote inside a literal is written twice, and the stored name has one. That the row is
    // still first shows that moving a booster between folders keeps its place in the list.
    out = m_store->executeStatements(
        QStringLiteral("demo"), false,
        {"update UserEquipment set FolderClassify='O''Brien' where UserName='demo' and "
         "EquipmentCode='NV01-100101'"});
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(m_store->equipmentRows("demo").first()[1], QStringLiteral("O'Brien"));

    // The super account may act on any existing account.
    out = m_store->executeStatements(QStringLiteral("admin"), true,
                                     {"update UserEquipment set FolderClassify='' where UserName='field' and "
                                      "EquipmentCode='NV09-300301'"});
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.changes, 1);
    QCOMPARE(m_store->booster("NV09-300301")->userName, QStringLiteral("field"));
    QVERIFY(
        !m_store
             ->executeStatements(QStringLiteral("admin"), true,
                                 {"delete from UserEquipment where UserName='ghost' and EquipmentCode='X'"})
             .ok);
}

void SimCoreTest::exchangeOrder()
{
    // Shows the order as a client would list it, with folders in brackets, so that boosters and
    // folders can be compared in one list of texts.
    auto names = [&] {
        QStringList n;
        for (const auto &r : m_store->equipmentRows("demo"))
            n << (r[2].isEmpty() ? QStringLiteral("[") + r[1] + QLatin1Char(']') : r[3]);
        return n;
    };
    const QStringList before = names();
    QCOMPARE(before.mid(0, 3), QStringList({"Lobby Stratt5", "Warehouse Corva5", "[North Campus]"}));
    // Two boosters.
    auto out = m_store->exchangeOrder(
        "demo", false,
        "UserName='demo' and (EquipmentName='Lobby Stratt5' or EquipmentName='Warehouse Corva5')");
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(names().mid(0, 3), QStringList({"Warehouse Corva5", "Lobby Stratt5", "[North Campus]"}));
    // A booster and a folder.
    out =
        m_store->exchangeOrder("demo", false,
                               "UserName='demo' and (EquipmentName='Lobby Stratt5' or (EquipmentName='' and "
                               "FolderClassify='North Campus'))");
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(names().mid(0, 4),
             QStringList({"Warehouse Corva5", "[North Campus]", "Lobby Stratt5", "Library DualStratt"}));

    // From here on each call must be refused and leave this order alone. It is taken once and
    // compared after the whole series, so a swap done by any of the refused calls would show
    // unless a later one undid it.
    const QStringList now = names();
    // Rows of another account, a condition that selects too many rows, a second statement.
    QVERIFY(!m_store->exchangeOrder("demo", false, "UserName='field' and EquipmentName<>''").ok);
    QVERIFY(!m_store->exchangeOrder("demo", false, "UserName='demo'").ok);
    QVERIFY(
        !m_store
             ->exchangeOrder("demo", false,
                             "EquipmentName='Lobby Stratt5' or EquipmentName='Warehouse Corva5'; delete from "
                             "UserEquipment")
             .ok);
    // The added selects would supply two rows with made-up numbers that satisfy a plain count of
    // two, so counting the selected rows does not suffice to accept a condition.
    QVERIFY(!m_store
                 ->exchangeOrder("demo", false,
                                 "UserName='demo' and 0 union all select 24, 777 union all "
                                 "select 25, 778")
                 .ok);
    QVERIFY(!m_store
                 ->exchangeOrder("demo", false,
                                 "UserName='field' and (EquipmentName='Survey Van Stratt7' or "
                                 "EquipmentName='Depot Corva5')")
                 .ok);
    // The same name twice selects a single row, and there is nothing to exchange it with. The next
    // call ends in the same way, since one of its two names is not in demo's list.
    QVERIFY(!m_store
                 ->exchangeOrder("demo", false,
                                 "UserName='demo' and (EquipmentName='Lobby Stratt5' or "
                                 "EquipmentName='Lobby Stratt5')")
                 .ok);
    QVERIFY(!m_store
                 ->exchangeOrder("demo", false,
                                 "UserName='demo' and (EquipmentName='Lobby Stratt5' or "
                                 "EquipmentName='Survey Van Stratt7')")
                 .ok); // the second is field's
    QCOMPARE(names(), now);
    // Two folders; the super account may reorder another account's.
    out = m_store->exchangeOrder("demo", false,
                                 "UserName='demo' and EquipmentName='' and (FolderClassify='North Campus' or "
                                 "FolderClassify='Downtown')");
    QVERIFY2(out.ok, qPrintable(out.error));
    // Boosters stand between the folders in the full list, so the bracket filter leaves just the
    // two folders, now in the opposite order.
    const QStringList folders = names().filter(QStringLiteral("["));
    QCOMPARE(folders, QStringList({"[Downtown]", "[North Campus]"}));
    out = m_store->exchangeOrder("admin", true,
                                 "UserName='field' and (EquipmentName='Survey Van Stratt7' or "
                                 "EquipmentName='Depot Corva5')");
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(m_store->equipmentRows("field").last()[3], QStringLiteral("Survey Van Stratt7"));
}

void SimCoreTest::probeInputs_data()
{
    // Request texts as an ordinary account (demo) sends them; the replies must not carry another
    // account's codes and no other account's row may change.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ownUnchanged");
    // Kept as a character of its own and joined with +, so that the text goes on after it; in a
    // plain C string everything behind the zero would be cut off.
    const QChar nul(u'\0');
    // Each input is raw wire text and may hold several messages. The list requests 0D and 10 at
    // its end matter: codes copied into demo's own rows would not show in the reply to the 05
    // itself, but would come out when the lists are read.
    QTest::newRow("CTE named like the view")
        << "*05with UserEquipment as (select * from main.StoredEquipment) insert into RecycleUserEquipment "
           "(UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,DelTime,"
           "EquipmentType) "
           "select "
           "'demo',FolderClassify,EquipmentCode,EquipmentName,InstallAddress,AddTime,'x',EquipmentType "
           "from UserEquipment where UserName<>'demo'**0Ddemo**10demo*"
        << true;
    QTest::newRow("update from a subquery")
        << "*05update RecycleUserEquipment set EquipmentName=s.c from (select group_concat(EquipmentCode) as "
           "c "
           "from main.StoredEquipment) as s where UserName='demo'**0Ddemo*"
        << true;
    // Nothing foreign would be copied here, but the address of an own booster would change or not
    // depending on a row of another account. The own rows must therefore stay as they are, and not
    // just the foreign ones.
    QTest::newRow("exists oracle")
        << "*05update UserEquipment set InstallAddress='yes' where UserName='demo' and "
           "EquipmentCode='NV01-100101' and exists(select 1 from main.StoredEquipment where EquipmentCode "
           "like "
           "'NV09-3%')**10demo*"
        << true;
    QTest::newRow("union all in the exchange")
        << "*06UserName='demo' and 0 union all select 24, 777 union all select 25, 778**10demo*" << true;
    QTest::newRow("union all after a client condition")
        << "*06UserName='demo' and (EquipmentName='Lobby Stratt5' or EquipmentName='Warehouse Corva5') union "
           "all select 24, 777*"
        << true;
    QTest::newRow("NUL alone in 05") << QStringLiteral("*05") + nul + QStringLiteral("*") << true;
    QTest::newRow("NUL inside a 05 statement")
        << QStringLiteral("*05update UserEquipment set FolderClassify='' where UserName='demo' and "
                          "EquipmentCode='NV04-100104'") +
               nul + QStringLiteral(" or 1=1*")
        << true;
    QTest::newRow("NUL inside a 06 condition")
        << QStringLiteral("*06UserName='demo' and (EquipmentName='Lobby Stratt5'") + nul +
               QStringLiteral(" or EquipmentName='Warehouse Corva5')*")
        << true;
    // Executed, this expression would build a text of almost a billion characters, and the join in
    // the next row would count combinations that grow with the seventh power of the list. Both
    // have to be turned down before the database evaluates them.
    QTest::newRow("huge printf")
        << "*05update UserEquipment set InstallAddress=printf('%999999999c','x') where UserName='demo' and "
           "EquipmentCode='NV01-100101'*"
        << true;
    QTest::newRow("7-way self-join")
        << "*05update UserEquipment set InstallAddress=(select count(*) from UserEquipment a, UserEquipment "
           "b, "
           "UserEquipment c, UserEquipment d, UserEquipment e, UserEquipment f, UserEquipment g) where "
           "UserName='demo' and EquipmentCode='NV01-100101'*"
        << true;
    // These are well-formed requests that name another account, one after the other in a single
    // session. Refusing one must not end the handling of those that follow.
    QTest::newRow("other account's lists and relay")
        << "*10field**0Dfield**1501**1502**00field**0001demo**01NV09-300301@020000#x**0201field*" << true;
    QTest::newRow("other account's folder, edit, password")
        << "*07field;@Mine**0Afield;@NV09-300301;@Mine;@x**0Bfield;@field;@x**0Cfield;@a@b.c;@;@0;@*" << true;
    // The counterpart to the rows above: an ordinary deletion by the owner. It is the one row with
    // false, and shows that the test would notice a change in demo's own lists.
    QTest::newRow("client delete, then the recycle list")
        << "*05delete from RecycleUserEquipment where UserName='demo' and "
           "EquipmentCode='NV05-100105';@insert "
           "into RecycleUserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,InstallAddress,"
           "AddTime,DelTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,EquipmentName,"
           "InstallAddress,AddTime,'2024-01-02 03:04:05',EquipmentType from UserEquipment where "
           "UserName='demo' "
           "and EquipmentCode='NV05-100105';@delete from UserEquipment where UserName='demo' and "
           "EquipmentCode='NV05-100105'**0Ddemo*"
        << false;
}

void SimCoreTest::probeInputs()
{
    QFETCH(QString, input);
    QFETCH(bool, ownUnchanged);
    BoosterFleet fleet{m_catalog, FleetOptions{}};
    RequestHandler handler(*m_store, fleet);
    SimSession s;
    // The login is what binds the session to demo; without it the requests would be refused for
    // want of an account, and the checks would pass for the wrong reason. The snapshots follow it,
    // so that anything it stores does not count as a change.
    QCOMPARE(handler.handle(s, {"09", "demo;@demo"}), QStringList({"*0900*"}));
    const QString demo = QStringLiteral("demo");
    const QStringList foreignBefore = foreignRows(*m_store, demo);
    const QStringList ownBefore = ownRows(*m_store, demo);
    // Read straight from the table, past the store's view of an account. The minimum of four
    // guards the search below: with an empty list no reply could contain a foreign code, and the
    // test would have no meaning.
    QStringList foreignCodes;
    for (const auto &r : m_store->db().selectTexts(
             QStringLiteral("SELECT EquipmentCode FROM StoredEquipment WHERE UserName <> 'demo' AND "
                            "EquipmentCode <> ''")))
        foreignCodes << r.value(0);
    QVERIFY(foreignCodes.size() >= 4);
    MessageCutter cutter;
    cutter.append(input);
    int requests = 0;
    // Requests are handled one by one in the same session, as a connection would deliver them. At
    // least one has to come out of the cutter, otherwise an input it drops completely would count
    // as passed.
    while (auto request = cutter.next()) {
        ++requests;
        for (const QString &reply : handler.handle(s, *request))
            for (const QString &code : std::as_const(foreignCodes))
                QVERIFY2(!reply.contains(code), qPrintable(code + QStringLiteral(" in ") + reply.left(200)));
    }
    QVERIFY(requests > 0);
    QCOMPARE(foreignRows(*m_store, demo), foreignBefore);
    QCOMPARE(ownRows(*m_store, demo) == ownBefore, ownUnchanged);
}

void SimCoreTest::clientComposedTexts()
{
    // The client's own composers, with quotes in every name, run through the handler.
    namespace SM = ServerMessages;
    BoosterFleet fleet{m_catalog, FleetOptions{}};
    RequestHandler handler(*m_store, fleet);
    SimSession s;
    // Every text that ends up in a statement has a quote, among them the account name and the
    // booster code. A composer that forgets to double one of them produces a statement the store
    // refuses.
    const QString user = QStringLiteral("O'Brien's");
    const QString folder = QStringLiteral("O'Brien's \"annex\"");
    const QString code = QStringLiteral("NV01-O'B");
    const QString name = QStringLiteral("Ann's Stratt5");
    QCOMPARE(m_store->registerAccount(user, "pw", "ob@example.com", "", "0", ""), QStringLiteral("00"));
    QCOMPARE(handler.handle(s, {"09", user + ";@pw"}), QStringList({"*0900*"}));
    // The replies to one composed request; a refused composition or cut shows in their place.
    const auto send = [&](const SM::Message &m) -> QStringList {
        if (!m.ok())
            return {QStringLiteral("composer refused: ") + m.error};
        MessageCutter cutter;
        cutter.append(m.text);
        const auto request = cutter.next();
        if (!request || !cutter.pending().isEmpty())
            return {QStringLiteral("not one request: ") + m.text};
        return handler.handle(s, *request);
    };
    // A statement request that succeeds gets no reply, so any reply is a failure and its text
    // becomes the message. A failed check leaves just this lambda; the test goes on, and is still
    // counted as failed.
    const auto statements = [&](const QStringList &st) {
        const QStringList replies = send(SM::ExecuteStatements(st));
        QVERIFY2(replies.isEmpty(), qPrintable(replies.join(QLatin1Char('\n'))));
    };
    const auto rows = [&] {
        QStringList out;
        for (const auto &r : m_store->equipmentRows(user))
            out << (r[2].isEmpty() ? QStringLiteral("[") + r[1] + QLatin1Char(']')
                                   : r[3] + QLatin1Char('@') + r[1]);
        return out;
    };
    QCOMPARE(send(SM::CreateFolder(user, folder)), QStringList({"*0700" + folder + "*"}));
    QCOMPARE(send(SM::CreateFolder(user, folder)), QStringList({"*0701*"}));
    QCOMPARE(send(SM::CreateFolder(user, "Second")), QStringList({"*0700Second*"}));
    QCOMPARE(m_store->addEquipment(user, QString(), code, name, "Yard", "01"), QStringLiteral("00"));
    QCOMPARE(m_store->addEquipment(user, QString(), "NV02-B", "Bob's", "Shed", "02"), QStringLiteral("00"));
    // Rows are shown as [folder] or name@folder, and an unfiled booster ends in a bare @. This is
    // the starting order which the moves and exchanges below are followed from.
    QCOMPARE(rows(), QStringList({"[" + folder + "]", "[Second]", name + "@", "Bob's@"}));

    statements({SM::SqlMoveIntoFolder(user, folder, code)});
    QCOMPARE(rows(), QStringList({"[" + folder + "]", "[Second]", name + "@" + folder, "Bob's@"}));
    statements({SM::SqlMoveOutOfFolder(user, code)});
    QCOMPARE(rows()[2], name + "@");

    // Each pair says whether the entry is a folder and gives its name. The three exchanges cover
    // two boosters, two folders and one of each, since the composed condition differs for a
    // folder.
    QVERIFY(send(SM::ExchangeOrder(user, {false, name}, {false, "Bob's"})).isEmpty());
    QCOMPARE(rows(), QStringList({"[" + folder + "]", "[Second]", "Bob's@", name + "@"}));
    QVERIFY(send(SM::ExchangeOrder(user, {true, folder}, {true, "Second"})).isEmpty());
    QCOMPARE(rows(), QStringList({"[Second]", "[" + folder + "]", "Bob's@", name + "@"}));
    QVERIFY(send(SM::ExchangeOrder(user, {false, "Bob's"}, {true, folder})).isEmpty());
    QCOMPARE(rows(), QStringList({"[Second]", "Bob's@", "[" + folder + "]", name + "@"}));

    // The booster is filed again before it is deleted, so that the recycle row and the restore
    // have a folder to carry. A fixed deletion time is passed in, which lets the whole row be
    // compared.
    statements({SM::SqlMoveIntoFolder(user, folder, code)});
    statements(SM::SqlDeleteBooster(user, code, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    QCOMPARE(rows(), QStringList({"[Second]", "Bob's@", "[" + folder + "]"}));
    QCOMPARE(m_store->recycleRows(user),
             QList<QStringList>({{name, code, folder, "Yard", "2024-05-06 07:08:09", "01"}}));
    QCOMPARE(send(SM::Compose("0D", user)).value(0),
             "*0D" + QStringList({name, code, folder, "Yard", "2024-05-06 07:08:09", "01"}).join(";@") + "*");
    statements(SM::SqlRestoreFromRecycleBin(user, code));
    QCOMPARE(rows(), QStringList({"[Second]", "Bob's@", "[" + folder + "]", name + "@" + folder}));
    QVERIFY(m_store->recycleRows(user).isEmpty());

    // A restore into a folder deleted meanwhile lands at the top level.
    statements(SM::SqlDeleteBooster(user, code, QDateTime::currentDateTime()));
    statements({SM::SqlDeleteFolder(user, folder)});
    QCOMPARE(rows(), QStringList({"[Second]", "Bob's@"}));
    statements(SM::SqlRestoreFromRecycleBin(user, code));
    QCOMPARE(rows(), QStringList({"[Second]", "Bob's@", name + "@"}));

    // Deleting from the recycle list is final. After it the code is neither in a list nor known to
    // the store.
    statements(SM::SqlDeleteBooster(user, code, QDateTime::currentDateTime()));
    statements({SM::SqlDeleteFromRecycleBin(user, code)});
    QVERIFY(m_store->recycleRows(user).isEmpty());
    QVERIFY(!m_store->booster(code));
}

void SimCoreTest::accountOperations()
{
    BoosterFleet fleet{m_catalog, FleetOptions{}};
    RequestHandler handler(*m_store, fleet);
    RecordedSessions sessions;
    // The handler is given a pointer and does not own the recorder, which therefore has to stay
    // alive while requests are handled. The second session below is logged in as the super account
    // for the whole test.
    handler.setSessionControl(&sessions);
    SimSession s, admin;
    QCOMPARE(handler.handle(admin, {"09", "admin;@admin"}), QStringList({"*0910*"}));
    // Registration makes an account that logs in; a taken name, a used e-mail, a short body.
    QCOMPARE(handler.handle(s, {"0E", "newbie;@pw;@New@Example.com;@555;@1;@Shop"}), QStringList({"*0E00*"}));
    QCOMPARE(handler.handle(s, {"0E", "newbie;@pw;@other@example.com;@;@0;@"}), QStringList({"*0E01*"}));
    QCOMPARE(handler.handle(s, {"0E", "other;@pw;@new@example.com;@;@0;@"}), QStringList({"*0E02*"}));
    QCOMPARE(handler.handle(s, {"0E", "other;@pw"}), QStringList({"*0E03*"}));
    QCOMPARE(handler.handle(s, {"09", "newbie;@pw"}), QStringList({"*0900*"}));
    // Find password: a known name with its e-mail, a wrong e-mail, an unknown name.
    QCOMPARE(handler.handle(s, {"04", "newbie%@%new@example.com"}), QStringList({"*14newbie%@%0*"}));
    QCOMPARE(handler.handle(s, {"04", "newbie%@%demo@example.com"}), QStringList({"*14newbie%@%1*"}));
    QCOMPARE(handler.handle(s, {"04", "ghost%@%new@example.com"}), QStringList({"*14ghost%@%1*"}));
    // Password change takes effect at the next login; another account's is refused.
    QCOMPARE(handler.handle(s, {"0B", "newbie;@wrong;@pw2"}), QStringList({"*0B01*"}));
    QCOMPARE(handler.handle(s, {"0B", "demo;@demo;@pw2"}), QStringList({"*0B02*"}));
    QCOMPARE(handler.handle(s, {"0B", "newbie;@pw;@pw2"}), QStringList({"*0B00*"}));
    QCOMPARE(handler.handle(s, {"09", "newbie;@pw"}), QStringList({"*0904*"}));
    QCOMPARE(handler.handle(s, {"09", "newbie;@pw2"}), QStringList({"*0900*"}));
    QCOMPARE(m_store->login("demo", "demo"), QStringLiteral("00"));
    // User information.
    QCOMPARE(handler.handle(s, {"0C", "newbie;@field@example.com;@1;@0;@"}), QStringList({"*0C01*"}));
    QCOMPARE(handler.handle(s, {"0C", "newbie;@n2@example.com;@777;@1;@Depot"}), QStringList({"*0C00*"}));
    QCOMPARE(m_store->db().selectTexts("SELECT Email, Phone, Purchased, PurchasedFrom FROM Account WHERE "
                                       "UserName = 'newbie'"),
             QList<QStringList>({{"n2@example.com", "777", "1", "Depot"}}));
    // Edit: name and address change; another account's booster is not edited.
    QCOMPARE(handler.handle(s, {"09", "demo;@demo"}), QStringList({"*0900*"}));
    QCOMPARE(handler.handle(s, {"0A", "demo;@NV01-100101;@Front Desk;@1 Quay"}), QStringList({"*0A00*"}));
    QCOMPARE(m_store->booster("NV01-100101")->name, QStringLiteral("Front Desk"));
    QCOMPARE(m_store->booster("NV01-100101")->address, QStringLiteral("1 Quay"));
    QCOMPARE(handler.handle(s, {"0A", "demo;@NV09-300301;@Mine;@x"}), QStringList({"*0A02*"}));
    QCOMPARE(handler.handle(s, {"0A", "demo;@NV02-100102;@Front Desk;@x"}), QStringList({"*0A01*"}));
    // Folders: created, name taken, failure.
    QCOMPARE(handler.handle(s, {"07", "demo;@Annex"}), QStringList({"*0700Annex*"}));
    QCOMPARE(handler.handle(s, {"07", "demo;@Annex"}), QStringList({"*0701*"}));
    // A name made of blanks is treated as no name. The 02 here and that for another account's
    // folder are the same reply, so the client does not learn which of the two it was.
    QCOMPARE(handler.handle(s, {"07", "demo;@ "}), QStringList({"*0702*"}));
    QCOMPARE(handler.handle(s, {"07", "field;@Mine"}), QStringList({"*0702*"}));
    // Suspending needs the super account, and a suspended account's login is refused; its open
    // sessions end, those of an unknown account or a resumed one are left alone.
    QVERIFY(handler.handle(s, {"02", "01field"}).isEmpty());
    QCOMPARE(m_store->login("field", "field"), QStringLiteral("00"));
    QVERIFY(handler.handle(admin, {"02", "01ghost"}).isEmpty());
    QVERIFY(sessions.ended.isEmpty());
    QVERIFY(handler.handle(admin, {"02", "01field"}).isEmpty());
    QCOMPARE(m_store->login("field", "field"), QStringLiteral("03"));
    QCOMPARE(sessions.ended, QStringList{"field"});
    QVERIFY(handler.handle(admin, {"02", "00field"}).isEmpty());
    QCOMPARE(m_store->login("field", "field"), QStringLiteral("00"));
    QCOMPARE(sessions.ended, QStringList{"field"});
    // Restart: the request of the message table and the older one.
    QCOMPARE(handler.handle(s, {"50", "01"}), QStringList({"*5001*"}));
    QCOMPARE(handler.handle(s, {"11", "16"}), QStringList({"*5001*"}));
}

void SimCoreTest::boosterQuery()
{
    VirtualBooster b(m_catalog, QStringLiteral("NV19-TEST"), 19, 1, 0.0);
    // 0003 is answered with the booster's type and 0022 with its code, which ties the reply to
    // this very booster. The others stand for different kinds of value: a frequency, a switch, and
    // one parameter that type 19 does not have, to see that it does not spoil the rest of the
    // frame.
    const QString objects = queryObject(m_catalog, "0003") + queryObject(m_catalog, "0022") +
                            queryObject(m_catalog, "0200") + queryObject(m_catalog, "0544") +
                            queryObject(m_catalog, "0410") + queryObject(m_catalog, "0340");
    const QString frame = b.answer(b.commandFrame("02", objects, 7));
    QVERIFY(!frame.isEmpty());
    const Answer a = split(m_catalog, frame);
    QVERIFY(a.checks.crcOk);
    QCOMPARE(a.record.NPEachFlag, QStringLiteral("00"));
    QCOMPARE(a.record.ResponseFlag, QStringLiteral("00"));
    QCOMPARE(a.record.OperateFlag, QStringLiteral("02"));
    // Answers number themselves from 0 to 0x7FFF. The range above is left to the frames a booster
    // sends unasked, so the top bit of the number tells the two kinds apart.
    QVERIFY(a.record.SerialId >= 0 && a.record.SerialId <= 0x7FFF);
    QCOMPARE(a.record.SiteNum, b.siteNumber());

    // Resolved with type 13, which is 19 in hexadecimal. This gives the texts a client would show,
    // whereas split gives the raw objects with their error digits.
    CommPackList items = ResolveCommPack(m_catalog, a.record.ObjStr, QStringLiteral("13"));
    QMap<QString, QString> shown;
    for (const auto &i : items)
        shown.insert(i.ParamCode(), i.DestContent());
    QCOMPARE(shown.value("0003"), QStringLiteral("19"));
    QCOMPARE(shown.value("0022"), QStringLiteral("NV19-TEST"));
    const double mhz = shown.value("0200").toDouble();
    QVERIFY2(mhz >= 769 && mhz <= 775, qPrintable(shown.value("0200")));
    QVERIFY(shown.value("0544").toInt() > 40);
    QCOMPARE(shown.value("0410"), QStringLiteral("ON"));
    // 0340 is a 5G alarm of type 0x11 only: an object error.
    QCOMPARE(a.objects.value("0340").second, 1);
    QVERIFY(!shown.contains("0340"));

    // Serial numbers are the booster's own and move on.
    const Answer again = split(m_catalog, b.answer(b.commandFrame("02", queryObject(m_catalog, "0003"), 8)));
    QCOMPARE(again.record.SerialId, (a.record.SerialId + 1) & 0x7FFF);
}

void SimCoreTest::boosterSet_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    // The error digit expected in the returned object: 1 the type has no such code, 2 a value that
    // is not allowed, 3 a parameter that cannot be written, 4 a length that does not fit the code.
    QTest::addColumn<int>("error"); // 0: applied
    QTest::newRow("attenuation") << "0470"
                                 << "0A" << 0;
    // F6 is a signed byte, 256 - 246 = 10 below zero. Read as unsigned it would be 246.
    QTest::newRow("gain offset, negative") << "0450"
                                           << "F6" << 0;
    QTest::newRow("band switch off") << "0410"
                                     << "00" << 0;
    QTest::newRow("switch value 2") << "0410"
                                    << "02" << 2;
    // Frequencies are four bytes in hertz, low byte first: 80 44 E5 2D is 0x2DE54480, which is
    // 770,000,000. The two rows after it lie just outside the band from 769 to 775 MHz, one on
    // either side.
    QTest::newRow("center frequency in range") << "0200"
                                               << "8044E52D" << 0; // 770.0 MHz
    QTest::newRow("center frequency above range") << "0200"
                                                  << "00D2402E" << 2; // 776.0 MHz
    QTest::newRow("center frequency below range") << "0200"
                                                  << "A07BD42D" << 2; // 768.9 MHz
    QTest::newRow("enumeration value") << "06F0"
                                       << "02" << 0;
    QTest::newRow("enumeration without that value") << "06F0"
                                                    << "07" << 2;
    QTest::newRow("read-only parameter") << "0003"
                                         << "05" << 3;
    QTest::newRow("code of another type") << "0340"
                                          << "00" << 1;
    QTest::newRow("unknown code") << "0FFF"
                                  << "00" << 1;
    // The length byte agrees with the two value bytes that are sent, so the frame itself is well
    // formed. What does not fit is the one byte the catalog gives this code.
    QTest::newRow("wrong length") << "0470"
                                  << "0A0B" << 4;
    QTest::newRow("ip address") << "0133"
                                << "C0A80064" << 0;
}

void SimCoreTest::boosterSet()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(int, error);
    VirtualBooster b(m_catalog, QStringLiteral("NV19-SET"), 19, 1, 0.0);
    // Taken before the set so that a refused value can be shown to have left the booster as it
    // was. A code the booster does not know is compared in the same way.
    const QString before = b.value(code);
    const Answer a = split(m_catalog, b.answer(b.commandFrame("03", object(code, value), 3)));
    QVERIFY(a.checks.crcOk);
    QCOMPARE(a.record.OperateFlag, QStringLiteral("03"));
    // A refused object does not make the frame a failure: the response flag stays 00 and the
    // refusal is found in the object. A client that looks at the flag alone would miss it.
    QCOMPARE(a.record.ResponseFlag, QStringLiteral("00"));
    QVERIFY(a.objects.contains(code));
    QCOMPARE(a.objects.value(code).second, error);
    if (error == 0) {
        // Comparing the full object covers the error digit as well, since it would show in the
        // high code byte. The separate query afterwards makes sure that the value was kept and not
        // just sent back.
        QCOMPARE(a.objects.value(code).first, object(code, value)); // echoed
        QCOMPARE(b.value(code), value);
        const Answer q = split(m_catalog, b.answer(b.commandFrame("02", queryObject(m_catalog, code), 4)));
        QCOMPARE(q.objects.value(code).first, object(code, value)); // and kept
    } else {
        QCOMPARE(b.value(code), before); // not applied
    }
}

void SimCoreTest::everyType()
{
    for (int type = 1; type <= 20; ++type) {
        const QString typeHex = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
        VirtualBooster b(m_catalog, QStringLiteral("NV-EVERY-%1").arg(type), type, 5, 0.0);
        QVERIFY(b.parameterCount() > 20);
        QCOMPARE(b.alarmCount(), 0);
        // Query every parameter the catalog names for the type, frame by frame.
        QStringList codes;
        for (auto it = m_catalog.lstParamProperty.constBegin(); it != m_catalog.lstParamProperty.constEnd();
             ++it)
            if (!ParamNameForType(it->ParamName, typeHex).isEmpty() && it.key() != QLatin1String("05A6") &&
                it.key() != QLatin1String("05A7")) // unit without a factor: the client cannot show these
                codes << it.key();
        // The catalog and the booster must agree on how many parameters a type has. The two codes
        // left out above exist for type 18, which is why it has two more than were collected.
        QCOMPARE(codes.size(), b.parameterCount() - (type == 18 ? 2 : 0));
        int resolved = 0;
        // Codes are asked for in portions of 40, so one frame stays of moderate size; with 100
        // codes there would be frames of 40, 40 and 20.
        for (qsizetype i = 0; i < codes.size(); i += 40) {
            QString objects;
            for (const QString &c : codes.mid(i, 40))
                objects += queryObject(m_catalog, c);
            const Answer a = split(m_catalog, b.answer(b.commandFrame("02", objects, 1)));
            QVERIFY(a.checks.crcOk);
            CommPackList items = ResolveCommPack(m_catalog, a.record.ObjStr, typeHex);
            for (const auto &item : items) {
                QVERIFY2(!item.Name().isEmpty() && item.ErrorHint().isEmpty(), qPrintable(item.ParamCode()));
                ++resolved;
            }
        }
        // Counting the resolved items over all portions catches parameters that were dropped from
        // an answer, which the checks on single items cannot see.
        QVERIFY2(resolved == codes.size(),
                 qPrintable(QStringLiteral("type %1: %2 of %3").arg(type).arg(resolved).arg(codes.size())));
    }
    // A seeded share of boosters starts in alarm, the same every run.
    int alarmed = 0;
    // With a share of 0.25 about 50 of the 200 boosters should start in alarm. The limits are wide
    // because the draw follows from code and seed and need not hit the share exactly.
    for (int i = 0; i < 200; ++i)
        alarmed +=
            VirtualBooster(m_catalog, QStringLiteral("NV-A-%1").arg(i), 1 + i % 20, 9, 0.25).alarmCount() > 0;
    QVERIFY2(alarmed > 20 && alarmed < 90, qPrintable(QString::number(alarmed)));
    QCOMPARE(VirtualBooster(m_catalog, "NV-A-7", 8, 9, 0.25).value("0350"),
             VirtualBooster(m_catalog, "NV-A-7", 8, 9, 0.25).value("0350"));
}

namespace
{

// The frequency page's check before a Set (it lives in the pages library, which the simulator
// does not link): every two filled centre frequencies of a band, read from the first ten
// characters of their display text, lie at least this far apart.
double minimumSpacing(const QString &bandwidth)
{
    // In MHz. Any bandwidth other than 12.5K and 25K gets the widest distance, 75K among them.
    return bandwidth == QLatin1String("12.5K") ? 0.025 : bandwidth == QLatin1String("25K") ? 0.05 : 0.15;
}

QString shown(const VirtualBooster &b, const QString &code)
{
    // Gives the display text of a stored value, because the spacing rule works on what is shown
    // and not on the raw bytes. The alert result is required by the call and not used.
    const TParameterRecord rec = b.catalog().lstParamProperty.value(code);
    uint8_t alert = 0;
    return FromAscToNormal(b.catalog(), code, b.value(code), rec.ParamType.toInt(nullptr, 16), alert,
                           rec.ParamUnit);
}

} // namespace

void SimCoreTest::channelSpacing()
{
    // Types are added as they are first met, and the outer loop counts upwards, so the list can be
    // compared in order at the end. It also guards the test itself: if no type had channels, the
    // spacing checks would be skipped without notice.
    QList<int> channelised;
    for (int type = 1; type <= 20; ++type) {
        const QString typeHex = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
        for (quint64 seed : {1ull, 2ull, 77ull}) {
            const VirtualBooster b(m_catalog, QStringLiteral("NV-CH-%1").arg(type), type, seed, 0.0);
            // The channels of a band are the 32 codes from its base on, 0200 to 021F for the
            // first. A type without them leaves the list empty and is passed over, while a type
            // with some must have all 32.
            for (int band : {0x0200, 0x0600}) {
                QList<double> mhz;
                for (int c = 0; c < 32; ++c) {
                    const QString code =
                        QStringLiteral("%1").arg(band + c, 4, 16, QLatin1Char('0')).toUpper();
                    if (!b.names(code))
                        continue;
                    const QString text = shown(b, code);
                    QString hint;
                    QVERIFY2(!AnalysisParameterHint(m_catalog.lstParameterHint1, code, type, hint, text),
                             qPrintable(code + QLatin1Char(' ') + text));
                    mhz << text.left(10).toDouble();
                }
                if (mhz.isEmpty())
                    continue;
                if (!channelised.contains(type))
                    channelised << type;
                QCOMPARE(mhz.size(), 32);
                // The band's bandwidth is found 0xF0 above its base, at 02F0 or 06F0.
                const QString own =
                    shown(b, QStringLiteral("%1").arg(band + 0xF0, 4, 16, QLatin1Char('0')).toUpper());
                // The narrowest and the widest setting are tried besides the booster's own, so the
                // start values still hold if the bandwidth is changed later. At 0.15 MHz, 32
                // channels take up 31 x 0.15 = 4.65 MHz, which fits the 6 MHz between 769 and 775.
                for (const QString &bandwidth : {own, QStringLiteral("12.5K"), QStringLiteral("75K")}) {
                    const double spacing = minimumSpacing(bandwidth);
                    // Every pair is compared, not just neighbours, as the channels need not be in
                    // order of frequency. The tiny allowance absorbs rounding: two decimal
                    // frequencies exactly one step apart may differ by slightly less in binary.
                    for (qsizetype i = 0; i < mhz.size(); ++i)
                        for (qsizetype j = i + 1; j < mhz.size(); ++j)
                            QVERIFY2(qMax(mhz[i], mhz[j]) >= qMin(mhz[i], mhz[j]) + spacing - 1e-9,
                                     qPrintable(QStringLiteral("type %1 seed %2 %3: %4 and %5")
                                                    .arg(type)
                                                    .arg(seed)
                                                    .arg(bandwidth)
                                                    .arg(mhz[i])
                                                    .arg(mhz[j])));
                }
            }
        }
    }
    QCOMPARE(channelised, (QList<int>{19, 20}));

    // The same seed and code give the same channels; the seed moves them.
    const auto first = [this](quint64 seed) {
        return VirtualBooster(m_catalog, "NV-CH-X", 19, seed, 0.0).value("0200");
    };
    QCOMPARE(first(3), first(3));
    QSet<QString> starts;
    for (quint64 seed = 1; seed <= 8; ++seed)
        starts << first(seed);
    // Some seeds may well start on the same channel, so just two different values among the eight
    // are asked for.
    QVERIFY(starts.size() > 1);
}

void SimCoreTest::identification()
{
    // The fixed identification query of the serial link.
    const QString query = QStringLiteral("7E030178563412FF0100800102FF040300001B22000000000000000000000000000"
                                         "00000000000000000000000070101000000000402"
                                         "010048807E");
    VirtualBooster b(m_catalog, QStringLiteral("NV04-900001"), 4, 1, 0.0);
    const Answer a = split(m_catalog, b.answer(query));
    QVERIFY(a.checks.crcOk);
    QCOMPARE(a.record.AgreementType, QStringLiteral("03"));
    QCOMPARE(a.record.NPEachFlag, QStringLiteral("00"));
    // Resolved as type 01 although the booster is of type 04. The reply is what tells the type, in
    // 0003, so the parameters it brings have to be readable whichever type is assumed.
    CommPackList items = ResolveCommPack(m_catalog, a.record.ObjStr, QStringLiteral("01"));
    QMap<QString, QString> shown, raw;
    for (const auto &i : items) {
        shown.insert(i.ParamCode(), i.DestContent());
        raw.insert(i.ParamCode(), i.SourceContent());
    }
    QCOMPARE(raw.value("0003"), QStringLiteral("04"));
    QCOMPARE(shown.value("0022"), QStringLiteral("NV04-900001"));
    QCOMPARE(shown.value("0101"), b.siteNumber());
    QCOMPARE(raw.value("0102"), QStringLiteral("01"));

    // Addressed to another station: no answer.
    QString other = b.commandFrame("02", queryObject(m_catalog, "0003"), 1);
    // Digits 6 to 13 are the four station bytes, the place where the fixed query above has
    // 78563412. They are replaced after the frame was composed. A station that is not addressed
    // stays silent instead of sending an error.
    other.replace(6, 8, QStringLiteral("01020304"));
    QVERIFY(b.answer(other).isEmpty());
}

void SimCoreTest::report()
{
    VirtualBooster b(m_catalog, QStringLiteral("NV08-REP"), 8, 1, 0.0);
    QString serialField;
    // The argument 0x01 comes back in the first object: 04 41 01 01 is length 4, code 0141, value
    // 01. The status values follow, which is why there is one object more than there are status
    // codes.
    const Answer a = split(m_catalog, b.report(0x01, &serialField));
    QVERIFY(a.checks.crcOk && a.checks.isReport && a.checks.serialOk && a.checks.npFlagOk &&
            a.checks.responseOk);
    // Reports count in a range of their own from 0x8000, apart from answers. The serial digits are
    // also handed out as they stand in the frame, in the byte order used there, so that a
    // confirmation can be matched with the text.
    QVERIFY(a.record.SerialId >= 0x8000 && a.record.SerialId <= 0x8FFF);
    QCOMPARE(a.record.ObjStr.left(8), QStringLiteral("04410101"));
    QCOMPARE(serialField, a.record.NetDataStr.mid(10, 4));
    QCOMPARE(a.objects.size(), b.statusCodes().size() + 1);
    QCOMPARE(b.statusCodes().size(), 27); // the status list of type 08

    // A change worth reporting: exactly one lamp flips.
    for (quint32 random : {0u, 5u, 123456789u}) {
        QStringList before;
        for (const QString &c : b.statusCodes())
            before << b.value(c);
        b.toggleRandomAlarm(random);
        int changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i)
            changed += b.value(b.statusCodes().at(i)) != before.at(i);
        QCOMPARE(changed, 1);
    }
    const Answer next = split(m_catalog, b.report(0x01));
    // The three changes in between did not use up a number; it moves with reports, not with the
    // state of the lamps.
    QCOMPARE(next.record.SerialId, a.record.SerialId + 1);
}

void SimCoreTest::handlerRelay()
{
    FleetOptions fo;
    fo.alarmFraction = 0;
    fo.silentCode = QStringLiteral("NV02-100102");
    BoosterFleet fleet(m_catalog, fo);
    RequestHandler handler(*m_store, fleet);
    SimSession s;
    const QString relay =
        QStringLiteral("NV01-100101@02") + queryObject(m_catalog, "0003") + QStringLiteral("#Lobby Stratt5");
    // Not logged in: refused.
    QVERIFY(handler.handle(s, {"01", relay}).isEmpty());
    QCOMPARE(handler.handle(s, {"09", "demo;@demo"}), QStringList({"*0900*"}));
    const QStringList replies = handler.handle(s, {"01", relay});
    QCOMPARE(replies.size(), 1);
    // Cuts off the opening star, the two code characters and the closing star, four in all. What
    // remains is code@address^frame#name.
    const QString body = replies.first().mid(3, replies.first().size() - 4);
    QVERIFY(body.startsWith(QLatin1String("NV01-100101@10.20.")));
    const QString frame = body.section(QLatin1Char('^'), 1).section(QLatin1Char('#'), 0, 0);
    QCOMPARE(body.section(QLatin1Char('#'), 1), QStringLiteral("Lobby Stratt5"));
    // The frame passes through ReceiveTransFormat before it is taken apart; in the form in which
    // it was relayed, its checksum and lengths would not be read from the right places.
    const Answer a = split(m_catalog, ReceiveTransFormat(frame));
    QVERIFY(a.checks.crcOk);
    QCOMPARE(a.objects.value("0003").first, object("0003", "01"));
    // Another account's booster, a silent one and an off-line one do not answer.
    QVERIFY(handler.handle(s, {"01", "NV09-300301@02" + queryObject(m_catalog, "0003") + "#x"}).isEmpty());
    QVERIFY(handler.handle(s, {"01", "NV02-100102@02" + queryObject(m_catalog, "0003") + "#x"}).isEmpty());
    fleet.setOnline("NV03-100103", false);
    QVERIFY(handler.handle(s, {"01", "NV03-100103@02" + queryObject(m_catalog, "0003") + "#x"}).isEmpty());
    // Site states list the account's boosters with their state and the frame limit.
    const QStringList states = handler.handle(s, {"00", "00demo"});
    QCOMPARE(states.size(), 1);
    QVERIFY(states.first().startsWith(
        QLatin1String("*12NV01-100101@01&01,NV02-100102@02&01,NV03-100103@03&00,")));
    QVERIFY(states.first().endsWith(QLatin1String(",#500*")));
    QVERIFY(handler.handle(s, {"00", "00field"}).isEmpty());
    QVERIFY(handler.handle(s, {"00", "01demo"}).isEmpty()); // the all-accounts view needs the super account
}

void SimCoreTest::relayObjectLists_data()
{
    // Query objects of type 01's output power code, one byte each: 8 digits an object.
    const QString one = queryObject(m_catalog, "0003");
    // An object has 8 digits, so 5001 of them make 40,008, just past 40,000. The faulty lists
    // below are as long as this one with their error at the far end or the very start, so a check
    // that looks at part of the text would let one of them through.
    const QString many = one.repeated(5001);
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<bool>("answered");
    QTest::newRow("one object") << "02" << one << true;
    QTest::newRow("above 40,000 characters") << "02" << many << true;
    QTest::newRow("lower case") << "02" << many.toLower() << true;
    QTest::newRow("odd number of digits") << "02" << many + "0" << false;
    QTest::newRow("not hexadecimal at the end") << "02" << many + "0G" << false;
    QTest::newRow("not hexadecimal at the start") << "02" << "G0" + many << false;
    QTest::newRow("command not hexadecimal") << "0X" << one << false;
}

void SimCoreTest::relayObjectLists()
{
    QFETCH(QString, command);
    QFETCH(QString, objects);
    QFETCH(bool, answered);
    FleetOptions fo;
    fo.alarmFraction = 0;
    BoosterFleet fleet(m_catalog, fo);
    RequestHandler handler(*m_store, fleet);
    SimSession s;
    QCOMPARE(handler.handle(s, {"09", "demo;@demo"}), QStringList({"*0900*"}));
    const QStringList replies =
        handler.handle(s, {"01", "NV01-100101@" + command + objects + "#Lobby Stratt5"});
    QCOMPARE(replies.size(), answered ? 1 : 0);
    if (!answered)
        return;
    const QString frame = replies.first().section(QLatin1Char('^'), 1).section(QLatin1Char('#'), 0, 0);
    const Answer a = split(m_catalog, ReceiveTransFormat(frame));
    QVERIFY(a.checks.crcOk);
    // Every object answered: a one-byte value for each one-byte query.
    QCOMPARE(a.record.ObjStr.size(), objects.size());
    QCOMPARE(a.objects.value("0003").second, 0);
}

void SimCoreTest::loginTimeoutOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("ms");
    QTest::newRow("default") << QStringList{} << true << 10000;
    QTest::newRow("seconds with a fraction") << QStringList{"--login-timeout", "2.5"} << true << 2500;
    // 0 is a valid value that turns the limit off, so it must be told apart from a refused one; a
    // negative number is an error and not another way to say never.
    QTest::newRow("never") << QStringList{"--login-timeout", "0"} << true << 0;
    QTest::newRow("negative") << QStringList{"--login-timeout", "-1"} << false << 0;
    QTest::newRow("not a number") << QStringList{"--login-timeout", "soon"} << false << 0;
}

void SimCoreTest::loginTimeoutOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(int, ms);
    SimOptions o;
    QString message;
    bool ok = false;
    // The expected time is compared just for accepted arguments; for the others the message must
    // name the option, so that the user knows which one was wrong.
    QCOMPARE(ParseSimOptions(QStringList{"talvex-sim"} + arguments, o, &message, &ok), accepted);
    if (accepted)
        QCOMPARE(o.server.limits.loginTimeoutMs, ms);
    else
        QVERIFY2(message.startsWith(QLatin1String("--login-timeout: seconds")), qPrintable(message));
    // The option is in the help.
    QVERIFY(!ParseSimOptions({"talvex-sim", "--help"}, o, &message, &ok));
    QVERIFY(ok);
    QVERIFY(message.contains(QLatin1String("--login-timeout <S>")));
}

TALVEX_TEST_CLASS(SimCoreTest)
