// Composing requests and parsing replies of the server protocol.
#include "LinksTests.h"
#include "ServerMessages.h"

#include <QTest>

using namespace ServerMessages;

// Nothing here needs a connection or an event loop. Composers return a Message holding either the
// text to send or an error, and parsers return a value or an error. Most tests call them while the
// data rows are built and compare plain strings later.
class TestServerMessages : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void starIsRefused_data();
    void starIsRefused();
    void loginRefusalNamesTheField_data();
    void loginRefusalNamesTheField();
    void statements();
    void exchangeOrder_data();
    void exchangeOrder();
    void relayReply_data();
    void relayReply();
    void siteStates_data();
    void siteStates();
    void equipmentRows();
    void accountRows();
    void recycleRows();
    void resultTexts_data();
    void resultTexts();
    void findPassword();
    void allLists();
};

// Each request is a star, a two-digit code, the body and a closing star. Most bodies join their
// fields with ";@". The expected texts are written out in full, so a change in the order of fields
// shows at once.
void TestServerMessages::requests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The two digits after the code come from the flag: 00 asks for the user's own equipment, 01
    // for all accounts.
    QTest::newRow("00 ordinary") << StatusRequest("demo", false).text << "*0000demo*";
    QTest::newRow("00 all accounts") << StatusRequest("admin", true).text << "*0001admin*";
    // The relay uses separators of its own: the equipment code ends at '@', the name starts after
    // '#', and the second argument stands directly before the frame without a separator.
    QTest::newRow("01 relay") << DeviceRelay("A100", "02", "041F0300", "Lobby").text
                              << "*01A100@02041F0300#Lobby*";
    // True gives 01 and suspends, false gives 00 and resumes.
    QTest::newRow("02 suspend") << SuspendAccount("field", true).text << "*0201field*";
    QTest::newRow("02 resume") << SuspendAccount("field", false).text << "*0200field*";
    // The only request here that joins its fields with "%@%". ParseFindPassword expects the same
    // separator in the reply.
    QTest::newRow("04") << FindPassword("demo", "d@x.org").text << "*04demo%@%d@x.org*";
    QTest::newRow("07") << CreateFolder("demo", "North").text << "*07demo;@North*";
    // The empty folder still takes its place: "demo;@" is followed directly by ";@C1". Leaving it
    // out would move every later field one position forward.
    QTest::newRow("08") << AddEquipment("demo", "", "C1", "Roof", "Main St").text
                        << "*08demo;@;@C1;@Roof;@Main St*";
    QTest::newRow("09") << Login("demo", "demo").text << "*09demo;@demo*";
    // An empty password is composed, not refused, and its separator stays.
    QTest::newRow("09 empty password") << Login("demo", "").text << "*09demo;@*";
    QTest::newRow("0A") << ModifyEquipment("demo", "C1", "Roof2", "Side St").text
                        << "*0Ademo;@C1;@Roof2;@Side St*";
    QTest::newRow("0B") << ChangePassword("demo", "a", "b").text << "*0Bdemo;@a;@b*";
    // The purchase flag is sent as 1 or 0 between the phone number and the last field.
    QTest::newRow("0C") << ChangeUserInfo("demo", "m@x", "123", true, "Shop").text
                        << "*0Cdemo;@m@x;@123;@1;@Shop*";
    // Two empty fields and a zero: the number of separators stays at four whatever the fields
    // contain.
    QTest::newRow("0C not purchased")
        << ChangeUserInfo("demo", "m@x", "", false, "").text << "*0Cdemo;@m@x;@;@0;@*";
    QTest::newRow("0D") << RecycleBinList("demo").text << "*0Ddemo*";
    QTest::newRow("0E") << RegisterAccount("new", "pw", "n@x", "1", false, "").text
                        << "*0Enew;@pw;@n@x;@1;@0;@*";
    QTest::newRow("10") << EquipmentList("demo").text << "*10demo*";
    // The all-accounts list is asked for in two parts. ParseAllListsReply accepts exactly these
    // two part numbers.
    QTest::newRow("15 first") << AllAccountsList(1).text << "*1501*";
    QTest::newRow("15 second") << AllAccountsList(2).text << "*1502*";
    QTest::newRow("16") << ReLogin("demo", "pw").text << "*16demo;@pw*";
    QTest::newRow("41") << KeepAlive().text << "*419B979709236D*";
    QTest::newRow("50") << RestartServer().text << "*5001*";
}

void TestServerMessages::requests()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// A star marks the end of a message, so one inside a field would cut the request short and leave
// the rest to be read as something else. The composers refuse it instead of escaping it.
void TestServerMessages::starIsRefused_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Takes the Message apart, because the columns hold plain types that Qt Test can store without
    // a registered metatype.
    auto row = [](const char *name, const Message &m) { QTest::newRow(name) << m.ok() << m.text << m.error; };
    row("folder name", CreateFolder("demo", "a*b"));
    row("password", Login("demo", "p*"));
    row("booster name in relay", DeviceRelay("C", "02", "", "x*"));
    // The star is harmless to SQL but not to the message that carries the statement, so the check
    // belongs to ExecuteStatements.
    row("statement value", ExecuteStatements({SqlDeleteFolder("demo", "*")}));
    // Statements are joined with ";@". A value containing it would make the receiver see two
    // broken statements in place of one.
    row("separator inside a statement", ExecuteStatements({SqlDeleteFolder("demo", "a;@b")}));
}

void TestServerMessages::starIsRefused()
{
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, error);
    // A refusal has all three signs: ok() is false, there is no text that could be sent by
    // mistake, and an error is given.
    QVERIFY(!ok);
    QVERIFY(text.isEmpty());
    QVERIFY(!error.isEmpty());
}

// The field number tells a caller which input was refused: 0 for the user name, 1 for the
// password, -1 when the request was accepted.
void TestServerMessages::loginRefusalNamesTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expectedError");
    QTest::addColumn<int>("expectedField");
    const QString user = QStringLiteral("UserName cannot contain '*' char.");
    const QString password = QStringLiteral("Password cannot contain '*' char.");
    auto row = [](const char *name, const Message &m, const QString &error, int field) {
        QTest::newRow(name) << m.text << m.error << m.field << error << field;
    };
    row("09 user", Login("a*05x", "pw"), user, 0);
    row("09 password", Login("demo", "p*w"), password, 1);
    // Only one refusal is reported. With both fields wrong it is the user name, so the order of
    // the checks is part of the expected result.
    row("09 both: the user comes first", Login("*", "*"), user, 0);
    row("09 star alone", Login("demo", "*"), password, 1);
    // Logging in again follows the same rules and gives the same texts and field numbers as the
    // first login.
    row("16 user", ReLogin("x*", "pw"), user, 0);
    row("16 password", ReLogin("demo", "p*"), password, 1);
    row("09 accepted", Login("demo", "pw"), QString(), -1);
}

void TestServerMessages::loginRefusalNamesTheField()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, field);
    QFETCH(QString, expectedError);
    QFETCH(int, expectedField);
    QCOMPARE(error, expectedError);
    QCOMPARE(field, expectedField);
    // A refused request has nothing to send.
    QCOMPARE(text.isEmpty(), !expectedError.isEmpty());
}

void TestServerMessages::statements()
{
    // A single quote inside a value is doubled, O'Brien becoming O''Brien, so it does not end the
    // SQL string.
    QCOMPARE(SqlMoveIntoFolder("demo", "O'Brien", "C1"),
             QStringLiteral("update UserEquipment set FolderClassify='O''Brien' where UserName='demo' and "
                            "EquipmentCode='C1'"));
    // A booster outside any folder has an empty FolderClassify, so moving it out is an update and
    // not a delete.
    QCOMPARE(
        SqlMoveOutOfFolder("de'mo", "C1"),
        QStringLiteral(
            "update UserEquipment set FolderClassify='' where UserName='de''mo' and EquipmentCode='C1'"));

    // Deleting takes three statements, and their order matters. An older copy of the booster is
    // removed from the recycle table, the current row is copied there, and only then is it
    // deleted. With the last two swapped, the select would find nothing to copy.
    const QStringList del = SqlDeleteBooster("demo", "C'1", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    QCOMPARE(del.size(), 3);
    QVERIFY(
        del[0].startsWith("delete from RecycleUserEquipment where UserName='demo' and EquipmentCode='C''1'"));
    QVERIFY(del[1].startsWith(
        "insert into RecycleUserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,"
        "InstallAddress,AddTime,DelTime,EquipmentType) select"));
    // The time of deletion is written with leading zeros: 5 March 2024, 7:08:09 becomes 2024-03-05
    // 07:08:09.
    QVERIFY(del[1].contains("'2024-03-05 07:08:09'"));
    QVERIFY(del[1].endsWith("from UserEquipment where UserName='demo' and EquipmentCode='C''1'"));
    QCOMPARE(del[2],
             QStringLiteral("delete from UserEquipment where UserName='demo' and EquipmentCode='C''1'"));

    // Restoring goes the other way in two statements, of which the first copies the row back out
    // of the recycle table.
    const QStringList restore = SqlRestoreFromRecycleBin("demo", "C1");
    QCOMPARE(restore.size(), 2);
    QVERIFY(restore[0].startsWith("insert into UserEquipment ("));
    QVERIFY(restore[0].contains("from RecycleUserEquipment where UserName='demo' and EquipmentCode='C1'"));

    const Message m = ExecuteStatements(del);
    QVERIFY(m.ok());
    QVERIFY(m.text.startsWith("*05delete from RecycleUserEquipment"));
    // Three statements need two separators. A higher count would mean one after the last statement
    // or inside a value.
    QCOMPARE(m.text.count(";@"), 2);
    // The closing quote of the last statement is followed directly by the star that ends the
    // message.
    QVERIFY(m.text.endsWith("'*"));
}

// The condition has to match the two entries that change places. A booster is found by
// EquipmentName, while a folder is a row with an empty EquipmentName and is found by
// FolderClassify.
void TestServerMessages::exchangeOrder_data()
{
    QTest::addColumn<bool>("xFolder");
    QTest::addColumn<QString>("x");
    QTest::addColumn<bool>("yFolder");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("condition");
    QTest::newRow("two boosters") << false << "Roof" << false << "Cellar"
                                  << "UserName='demo' and (EquipmentName='Roof' or EquipmentName='Cellar')";
    QTest::newRow("booster and folder")
        << false << "Roof" << true << "O'Brien"
        << "UserName='demo' and (EquipmentName='Roof' or (EquipmentName='' and FolderClassify='O''Brien'))";
    // The folder is passed first, yet the booster comes first in the condition. Both orders of a
    // mixed pair give the same form.
    QTest::newRow("folder and booster")
        << true << "North" << false << "Roof"
        << "UserName='demo' and (EquipmentName='Roof' or (EquipmentName='' and FolderClassify='North'))";
    // For two folders the test for an empty name applies to both and is written once. Without it,
    // every booster inside North or South would match as well.
    QTest::newRow("two folders")
        << true << "North" << true << "South"
        << "UserName='demo' and EquipmentName='' and (FolderClassify='North' or FolderClassify='South')";
}

void TestServerMessages::exchangeOrder()
{
    QFETCH(bool, xFolder);
    QFETCH(QString, x);
    QFETCH(bool, yFolder);
    QFETCH(QString, y);
    QFETCH(QString, condition);
    // Each pair in braces holds the folder flag and the name.
    const Message m = ExchangeOrder("demo", {xFolder, x}, {yFolder, y});
    QCOMPARE(m.text, "*06" + condition + "*");
}

// The payload reads code@ip&port^frame#name. Each missing separator has an error text of its own,
// and the fields stay empty in the rows that fail.
void TestServerMessages::relayReply_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QStringList>("fields");
    // The blank after "Lobby" is trimmed off the name.
    QTest::newRow("full") << "A100@10.0.0.5&6000^7E01027E#Lobby " << QString()
                          << QStringList{"A100", "10.0.0.5", "6000", "7E01027E", "Lobby"};
    // Empty parts are accepted as long as all four separators are present.
    QTest::newRow("empty address parts") << "A@&^7E7E#" << QString() << QStringList{"A", "", "", "7E7E", ""};
    // The name starts after the first '#', and everything behind it belongs to the name, even
    // further '#' and '@' characters. "F#N#2@x" therefore gives the frame "F" and the name
    // "N#2@x".
    QTest::newRow("name with separators")
        << "A@ip&1^F#N#2@x" << QString() << QStringList{"A", "ip", "1", "F", "N#2@x"};
    QTest::newRow("no caret") << "A@ip&1 7E#N" << QString("relayed frame without '^'") << QStringList{};
    QTest::newRow("no at") << "A ip&1^7E#N" << QString("relayed frame without '@'") << QStringList{};
    // An ampersand is present but stands before the '@'. It is searched for only behind it, so
    // this counts as missing.
    QTest::newRow("no ampersand after at")
        << "A&ip@1^7E#N" << QString("relayed frame without '&'") << QStringList{};
    QTest::newRow("no hash") << "A@ip&1^7E" << QString("relayed frame without '#'") << QStringList{};
}

void TestServerMessages::relayReply()
{
    QFETCH(QString, payload);
    QFETCH(QString, error);
    QFETCH(QStringList, fields);
    const auto r = ParseRelayReply(payload);
    QCOMPARE(r.error, error);
    QCOMPARE(r.ok(), error.isEmpty());
    // The fields may be read only on success, since a failed parse holds no value to point to.
    if (r.ok())
        QCOMPARE((QStringList{r->equipmentCode, r->ip, r->port, r->frame, r->name}), fields);
}

// Each item is code@type&state and ends with a comma, and '#' introduces the maximum package
// length. "A100@03&01,B200@05&00,#500" gives A100 of type 03 online, B200 of type 05 offline and a
// length of 500.
void TestServerMessages::siteStates_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("items"); // code/type/online
    QTest::addColumn<int>("maxLen");        // -1: none
    QTest::addColumn<bool>("ok");
    QTest::newRow("example") << "A100@03&01,B200@05&00,#500" << QStringList{"A100/03/1", "B200/05/0"} << 500
                             << true;
    QTest::newRow("no comma, no hash") << "A100@03&01" << QStringList{} << -1 << false;
    // The '#' is required even when the items before it are complete. The whole payload fails, and
    // A100 is not returned.
    QTest::newRow("comma but no hash") << "A100@03&01," << QStringList{} << -1 << false;
    // B has no comma behind it and is dropped, while the 250 after the '#' still counts.
    QTest::newRow("text after last comma") << "A@01&01,B@02&01#250" << QStringList{"A/01/1"} << 250 << true;
    // Only the two digits of the state are used and "xyz" is ignored. Nothing follows the '#', so
    // there is no length, but the parse succeeds.
    QTest::newRow("extra characters after state") << "A@01&01xyz,#" << QStringList{"A/01/1"} << -1 << true;
    QTest::newRow("malformed item skipped") << "junk,A@01&01,#1" << QStringList{"A/01/1"} << 1 << true;
    // A list without items is a valid reply and not an error.
    QTest::newRow("empty list") << "#500" << QStringList{} << 500 << true;
}

void TestServerMessages::siteStates()
{
    QFETCH(QString, payload);
    QFETCH(QStringList, items);
    QFETCH(int, maxLen);
    QFETCH(bool, ok);
    const Parsed<SiteStates> parsed = ParseSiteStates(payload);
    QCOMPARE(parsed.ok(), ok);
    QCOMPARE(parsed.error.isEmpty(), ok);
    // A failed parse is replaced by an empty SiteStates, so the comparisons below work for good
    // and bad payloads alike.
    const SiteStates s = parsed.value.value_or(SiteStates{});
    QStringList got;
    for (const SiteState &i : s.items)
        got << i.equipmentCode + "/" + i.equipmentType + "/" + (i.online ? "1" : "0");
    QCOMPARE(got, items);
    QCOMPARE(s.maxPackageLen.value_or(-1), maxLen);
}

void TestServerMessages::equipmentRows()
{
    // Rows are separated by "##@@" and fields by ";@". The body has five pieces: a folder, a
    // booster, an empty one, one with two fields, and one with eight. The empty and the short
    // piece are skipped, and the eighth field is ignored, which leaves three rows.
    const QString body = "demo;@North;@;@;@;@;@##@@demo;@North;@C1;@Roof;@Main St;@2024-01-01;@03##@@"
                         "##@@short;@row##@@demo;@;@C2;@Cellar;@;@;@05;@extra";
    const QList<EquipmentRow> rows = ParseEquipmentRows(body);
    QCOMPARE(rows.size(), 3);
    // The first row has a folder name, but its equipment code and name are empty.
    QVERIFY(rows[0].isFolder());
    QCOMPARE(rows[0].FolderClassify, QStringLiteral("North"));
    QCOMPARE(rows[1].EquipmentCode, QStringLiteral("C1"));
    QCOMPARE(rows[1].InstallAddress, QStringLiteral("Main St"));
    QCOMPARE(rows[1].EquipmentType, QStringLiteral("03"));
    QCOMPARE(rows[2].EquipmentType, QStringLiteral("05"));
    QVERIFY(ParseEquipmentRows(QString()).isEmpty());
}

void TestServerMessages::accountRows()
{
    // Seven fields again, but in another order than the equipment rows: the state comes second,
    // and the name stands before the code. The third row has all seven fields but the state "x",
    // which is no number, so it is dropped.
    const QString body = "demo;@0;@North;@Roof;@C1;@03;@Main##@@paused;@1;@;@;@;@;@##@@bad;@x;@;@;@;@;@";
    const QList<AccountRow> rows = ParseAccountRows(body);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].EquipmentName, QStringLiteral("Roof"));
    QCOMPARE(rows[0].EquipmentCode, QStringLiteral("C1"));
    QCOMPARE(rows[0].InstallAddress, QStringLiteral("Main"));
    // State 1 belongs to the account without equipment. The row is kept although its other fields
    // are empty.
    QCOMPARE(rows[1].UseState, 1);
}

void TestServerMessages::recycleRows()
{
    // A recycle row needs six fields. The second one has five and is left out, without affecting
    // the first.
    const QList<RecycleRow> rows =
        ParseRecycleRows("Roof;@C1;@North;@Main;@2024-02-02 10:00:00;@03##@@only;@five;@f;@f;@f");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].EquipmentName, QStringLiteral("Roof"));
    QCOMPARE(rows[0].DelTime, QStringLiteral("2024-02-02 10:00:00"));
    QCOMPARE(rows[0].EquipmentType, QStringLiteral("03"));
}

// The texts are what a user gets to see, so they are compared word for word. The same number can
// mean different things under different codes: 01 is a wrong user name for 09 but a used folder
// name for 07.
void TestServerMessages::resultTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("09 01") << LoginResultText(ParseLoginResult("01"))
                           << "The user name you entered is incorrect.";
    QTest::newRow("09 02") << LoginResultText(ParseLoginResult("02"))
                           << "The username does not exist, please try again or Registration.";
    QTest::newRow("09 03") << LoginResultText(ParseLoginResult("03")) << "Account has been suspended.";
    QTest::newRow("09 04") << LoginResultText(ParseLoginResult("04"))
                           << "The password you entered is incorrect.";
    QTest::newRow("09 10") << LoginResultText(ParseLoginResult("10")) << "";
    // The result is read as a number, so "010" counts as 10, which is success. Success has no
    // text.
    QTest::newRow("09 010 is success") << LoginResultText(ParseLoginResult("010")) << "";
    QTest::newRow("0E 01") << RegisterResultText("01") << "Exist same user name.";
    QTest::newRow("0E 00") << RegisterResultText("00") << "Registered successfully.";
    QTest::newRow("0B 01") << ChangePasswordResultText("01") << "Old Password Error.";
    QTest::newRow("0B 02") << ChangePasswordResultText("02") << "Password modified failed.";
    QTest::newRow("0C 01") << UserInfoResultText("01") << "E-mail has been used.";
    QTest::newRow("0C 00") << UserInfoResultText("00") << "Info has been updated.";
    // The name behind the code is trimmed before it is put in parentheses.
    QTest::newRow("08 01") << AddEquipmentResultText("01 Roof ") << "Limit one booster per Norvane(Roof).";
    QTest::newRow("08 02") << AddEquipmentResultText("02") << "Booster name already used.";
    QTest::newRow("08 ok") << AddEquipmentResultText("00") << "Booster Added.";
    QTest::newRow("0A 01") << ModifyEquipmentResultText("01") << "Booster name already exist.";
    QTest::newRow("0A ok") << ModifyEquipmentResultText("00") << "Edit Complete.";
    QTest::newRow("07 01") << CreateFolderResult("01").error << "Folder name already used.";
    // A failure carries no folder name, even when text follows the code. value_or() makes the
    // missing value visible as "none".
    QTest::newRow("07 01 names no folder") << CreateFolderResult("01 x").value.value_or("none") << "none";
    QTest::newRow("07 02") << CreateFolderResult("02").error << "Add folder failed.";
    // On success the new folder's name follows the two-digit code directly: "00Projects" gives
    // "Projects".
    QTest::newRow("07 ok") << CreateFolderResult("00Projects").value.value_or("none") << "Projects";
    QTest::newRow("07 ok has no error") << CreateFolderResult("00Projects").error << "";
}

void TestServerMessages::resultTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestServerMessages::findPassword()
{
    // The blank before the 2 does not disturb the number.
    auto r = ParseFindPassword("demo%@% 2");
    QVERIFY(r.ok());
    QCOMPARE(r->userName, QStringLiteral("demo"));
    QCOMPARE(r->result, 2);
    QCOMPARE(FindPasswordResultText(r->result), QStringLiteral("Incorrect user name or E-mail."));
    // A missing separator and an unreadable result have different errors, and the second one
    // quotes the text that was found.
    QCOMPARE(ParseFindPassword("demo 2").error, QStringLiteral("password reply without '%@%'"));
    QCOMPARE(ParseFindPassword("demo%@%x").error, QStringLiteral("password reply result 'x' is no number"));
    QVERIFY(!ParseFindPassword("demo%@%x").ok());
}

void TestServerMessages::allLists()
{
    // The first two digits are the part number. The remainder is returned without the leading
    // blank and is left for the row parsers.
    auto one = ParseAllListsReply("01 rows");
    QVERIFY(one.ok());
    QCOMPARE(one->part, 1);
    QCOMPARE(one->rest, QStringLiteral("rows"));
    // A part without any rows is still accepted.
    QCOMPARE(ParseAllListsReply("02")->part, 2);
    // Only parts 1 and 2 exist, so 03 is refused, and the error repeats the digits as they were
    // received.
    QVERIFY(!ParseAllListsReply("03abc").ok());
    QCOMPARE(ParseAllListsReply("03abc").error, QStringLiteral("list reply of part '03'"));
}

TALVEX_TEST_CLASS(TestServerMessages)
#include "tst_ServerMessages.moc"
