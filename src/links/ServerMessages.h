#pragma once
// The messages exchanged with the management server: one composer per request, one parser per
// reply format. Pure functions; the connection sends and cuts, these only build and read text.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ServerMessages
{

inline const QString FieldSep = QStringLiteral(";@");
inline const QString RowSep = QStringLiteral("##@@");
inline const QString MailSep = QStringLiteral("%@%");

// A composed request. A text that contains "*" would end the message early: such a request is
// refused, ok() is false and error says why. Requests whose fields have names (login, re-login,
// adding and editing a booster) name the first field holding a part that would break them in
// error, and give its place in field.
struct Message {
    QString text;
    QString error;
    int field = -1; // body field that was refused, counted from 0; -1 when none was named
    bool ok() const { return error.isEmpty(); }
};

// The first of "*", ";@", "#@", "&", "^", "," that the text holds; empty when none. Each would cut
// a message, a field, a row or a relayed answer apart where the text is read back. The comma
// only separates the site-state list, which carries codes and types; a postal address may hold one.
enum class CommaRule { Refused, Allowed };
QString ForbiddenPart(const QString &text, CommaRule comma = CommaRule::Refused);
// The refusal shown for a field holding that part: field + " cannot contain '" + part + "' char.".
QString ForbiddenPartText(const QString &field, const QString &part);

// The first of parts that the text holds, in the order given; empty when none.
QString FirstPart(const QString &text, const QStringList &parts);
// The refusal of a field whose text holds one of parts (ForbiddenPartText); empty when none.
QString FieldRefusal(const QString &field, const QString &text, const QStringList &parts);
// What breaks a request whose fields are joined with ";@" (login, registration, account
// changes): "*" ends the message, ";@" shifts the fields after it. Nothing else is read back.
const QStringList &FieldParts();
// Request 04 joins its two fields with "%@%".
const QStringList &MailRequestParts();
// An account name is also read back as a field of list rows ("##@@") and before the "%@%" of
// reply 14.
const QStringList &AccountNameParts();
// The one password check of login, re-login, registration and password change, so that each
// takes the passwords the others take.
QString PasswordRefusal(const QString &field, const QString &password);

// A booster's name and location address as requests 08 and 0A carry them; the name is checked
// first. The name also comes back in relayed answers and list rows (ForbiddenPart); the address
// may hold a comma. Texts: "Booster Name cannot contain ';@'." ("Booster name cannot contain '*' char." for the star), "InstallAddress …".
struct BoosterTextRefusal {
    QString text;
    bool address = false; // the address was refused, not the name
};
std::optional<BoosterTextRefusal> RefuseBoosterText(const QString &name, const QString &address);

// "*" + code + body + "*", refused when the body contains "*".
Message Compose(const QString &code, const QString &body);

// ---- requests ----
Message StatusRequest(const QString &userName, bool allAccounts); // 00
Message DeviceRelay(const QString &equipmentCode, const QString &command, const QString &objects,
                    const QString &equipmentName);                        // 01
Message SuspendAccount(const QString &userName, bool suspend);            // 02
Message FindPassword(const QString &userName, const QString &email);      // 04
Message ExecuteStatements(const QStringList &statements);                 // 05
Message CreateFolder(const QString &userName, const QString &folderName); // 07
// Refused like RefuseBoosterText (field 3 the name, 4 the address).
Message AddEquipment(const QString &userName, const QString &folder, const QString &equipmentCode,
                     const QString &equipmentName, const QString &installAddress); // 08
// Refused with "UserName cannot contain '*' char." (field 0) or
// "Password cannot contain '*' char." (field 1), the login window's texts; the same for ";@"
// (FieldParts, and PasswordRefusal for the password).
Message Login(const QString &userName, const QString &password); // 09
// Refused like RefuseBoosterText (field 2 the name, 3 the address).
Message ModifyEquipment(const QString &userName, const QString &equipmentCode, const QString &newName,
                        const QString &newAddress); // 0A
Message ChangePassword(const QString &userName, const QString &oldPassword,
                       const QString &newPassword); // 0B
Message ChangeUserInfo(const QString &userName, const QString &email, const QString &phone, bool purchased,
                       const QString &purchasedFrom); // 0C
Message RecycleBinList(const QString &userName);      // 0D
Message RegisterAccount(const QString &userName, const QString &password, const QString &email,
                        const QString &phone, bool purchased, const QString &purchasedFrom); // 0E
Message EquipmentList(const QString &userName);                                              // 10
Message AllAccountsList(int part);                                 // 15, part 1 or 2
Message ReLogin(const QString &userName, const QString &password); // 16, refused like Login
Message KeepAlive();                                               // 41
Message RestartServer();                                           // 50

// ---- statements of request 05 (values quoted, single quotes doubled) ----
QString SqlQuote(const QString &value);
QString SqlMoveOutOfFolder(const QString &userName, const QString &equipmentCode);
QString SqlMoveIntoFolder(const QString &userName, const QString &folderName, const QString &equipmentCode);
// Three statements: clear its recycle row, copy it into the recycle bin, delete it.
QStringList SqlDeleteBooster(const QString &userName, const QString &equipmentCode, const QDateTime &now);
QString SqlDeleteFolder(const QString &userName, const QString &folderName);
QString SqlDeleteFromRecycleBin(const QString &userName, const QString &equipmentCode);
// Two statements: copy back into UserEquipment, delete from the recycle bin.
QStringList SqlRestoreFromRecycleBin(const QString &userName, const QString &equipmentCode);

// ---- request 06: the condition selecting two neighbouring tree items ----
struct TreeItemRef {
    bool folder = false;
    QString name; // booster name or folder name
};
Message ExchangeOrder(const QString &userName, const TreeItemRef &x, const TreeItemRef &y);
QString ExchangeOrderCondition(const QString &userName, const TreeItemRef &x, const TreeItemRef &y);

// ---- replies ----

// What a parser that can refuse a reply gives: the value, or why the reply was refused. The
// other parsers cannot refuse (list parsers skip the rows they cannot read).
template <class T> struct Parsed {
    std::optional<T> value;
    QString error = {}; // empty when value holds one
    bool ok() const { return value.has_value(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
};

// Reply 01: code "@" IP "&" port "^" frame "#" name. Refused when a separator is missing.
struct RelayReply {
    QString equipmentCode;
    QString ip;
    QString port;
    QString frame;
    QString name; // trimmed
};
Parsed<RelayReply> ParseRelayReply(const QString &payload);

// Two-character result and what follows it (trimmed): replies 07, 08, 09, 0A-0C, 0E, 16, 50.
struct ResultReply {
    QString result;
    QString rest;
};
ResultReply ParseResult(const QString &payload);

enum class LoginResult { WrongName, NoSuchUser, Suspended, WrongPassword, SuperUser, Ordinary };
// Replies 09 and 16: the whole body decides.
LoginResult ParseLoginResult(const QString &payload);
bool IsLoginFailure(LoginResult r);
// The login window's message for a failure; "" for success.
QString LoginResultText(LoginResult r);

// The windows' messages for a result; "" where the reply shows nothing special (success of 07,
// 08 and 0A is the caller's business: it has its own success text here too).
QString RegisterResultText(const QString &payload);       // 0E
QString ChangePasswordResultText(const QString &payload); // 0B
bool ChangePasswordSucceeded(const QString &payload);
QString UserInfoResultText(const QString &payload);     // 0C
QString AddEquipmentResultText(const QString &payload); // 08
bool AddEquipmentSucceeded(const QString &payload);
QString ModifyEquipmentResultText(const QString &payload); // 0A
bool ModifyEquipmentSucceeded(const QString &payload);
// 07: the folder name on success; refused with the window's text on failure.
Parsed<QString> CreateFolderResult(const QString &payload);
// 50: true when the restart succeeded ("01").
bool RestartServerSucceeded(const QString &payload);

// Reply 14: user name "%@%" result digit. Refused when the separator is missing or the digit
// is not a number.
struct FindPasswordReply {
    QString userName;
    int result = 0;
};
Parsed<FindPasswordReply> ParseFindPassword(const QString &payload);
QString FindPasswordResultText(int result);

// Reply 15: the part selector (1 or 2) and the rest, trimmed; refused for other selectors.
struct AllListsReply {
    int part = 0;
    QString rest;
};
Parsed<AllListsReply> ParseAllListsReply(const QString &payload);

// List rows: split on "##@@", fields on ";@"; empty rows and rows with fewer fields than the
// format are skipped; extra fields are ignored.
QList<QStringList> SplitRows(const QString &body, int fieldCount);

// Reply 10 and reply 15 part 1.
struct EquipmentRow {
    QString UserName;
    QString FolderClassify;
    QString EquipmentCode;
    QString EquipmentName;
    QString InstallAddress;
    QString AddTime;
    QString EquipmentType;
    bool isFolder() const { return EquipmentCode.isEmpty(); }
};
QList<EquipmentRow> ParseEquipmentRows(const QString &body);

// Reply 15 part 2. A UseState that is not a decimal number skips the row.
struct AccountRow {
    QString UserName;
    int UseState = 0; // 0 active, other suspended
    QString FolderClassify;
    QString EquipmentName;
    QString EquipmentCode;
    QString EquipmentType;
    QString InstallAddress;
};
QList<AccountRow> ParseAccountRows(const QString &body);

// Reply 0D, in the order of the window's columns.
struct RecycleRow {
    QString EquipmentName;
    QString EquipmentCode;
    QString FolderClassify;
    QString InstallAddress;
    QString DelTime;
    QString EquipmentType;
};
QList<RecycleRow> ParseRecycleRows(const QString &body);

// Reply 12: list "#" largest frame length. Refused without the "#".
struct SiteState {
    QString equipmentCode;
    QString equipmentType; // as sent
    bool online = false;   // state "01"
};
struct SiteStates {
    QList<SiteState> items;
    std::optional<int> maxPackageLen; // when the number after "#" is a decimal number
};
Parsed<SiteStates> ParseSiteStates(const QString &payload);
// A site state's type with its top bit cleared (0x83 is the model of 0x03), as two upper-case hex
// digits; empty when it is not hexadecimal.
const QString &NormalizedSiteType(QStringView type);

} // namespace ServerMessages
