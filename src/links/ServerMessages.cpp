#include "ServerMessages.h"

#include "HexDigit.h"

namespace ServerMessages
{

namespace
{
const QString kStar = QStringLiteral("*");

// Fields are told apart by position, so an empty one still has to be passed, and none may hold
// FieldSep itself, or the joined text shows one field too many.
QString joinFields(const QStringList &fields)
{
    return fields.join(FieldSep);
}

// The leading space lets the clause be appended straight to a statement. Account and code together
// pick the row, as the same code could also stand under another account.
QString whereAccountAndCode(const QString &userName, const QString &equipmentCode)
{
    return QStringLiteral(" where UserName=") + SqlQuote(userName) + QStringLiteral(" and EquipmentCode=") +
           SqlQuote(equipmentCode);
}

// Sets the error and leaves text as a new Message has it; a non-empty error is what marks a
// request that must not be sent.
Message refused(const QString &error)
{
    Message m;
    m.error = error;
    return m;
}

Message refusedField(const QString &error, int field)
{
    Message m = refused(error);
    m.field = field;
    return m;
}

Message loginRequest(const QString &code, const QString &userName, const QString &password)
{
    if (const QString why = FieldRefusal(QStringLiteral("UserName"), userName, FieldParts()); !why.isEmpty())
        return refusedField(why, 0);
    if (const QString why = PasswordRefusal(QStringLiteral("Password"), password); !why.isEmpty())
        return refusedField(why, 1);
    return Compose(code, joinFields({userName, password}));
}

// nameField: where the booster name stands in the body; the address follows it.
Message boosterRequest(const QString &code, const QStringList &fields, int nameField)
{
    if (const auto r = RefuseBoosterText(fields[nameField], fields[nameField + 1]))
        return refusedField(r->text, nameField + (r->address ? 1 : 0));
    return Compose(code, joinFields(fields));
}
} // namespace

QString FirstPart(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts)
        if (text.contains(part))
            return part;
    return {};
}

QString ForbiddenPart(const QString &text, CommaRule comma)
{
    static const QStringList all{
        kStar, FieldSep, QStringLiteral("#@"), QStringLiteral("&"), QStringLiteral("^"), QStringLiteral(",")};
    static const QStringList withoutComma = all.mid(0, all.size() - 1);
    return FirstPart(text, comma == CommaRule::Allowed ? withoutComma : all);
}

QString ForbiddenPartText(const QString &field, const QString &part)
{
    return field + QStringLiteral(" cannot contain '") + part + QStringLiteral("' char.");
}

QString FieldRefusal(const QString &field, const QString &text, const QStringList &parts)
{
    const QString part = FirstPart(text, parts);
    return part.isEmpty() ? QString() : ForbiddenPartText(field, part);
}

const QStringList &FieldParts()
{
    static const QStringList parts{kStar, FieldSep};
    return parts;
}

const QStringList &MailRequestParts()
{
    static const QStringList parts{kStar, MailSep};
    return parts;
}

const QStringList &AccountNameParts()
{
    static const QStringList parts{kStar, FieldSep, QStringLiteral("#@"), MailSep};
    return parts;
}

QString PasswordRefusal(const QString &field, const QString &password)
{
    return FieldRefusal(field, password, FieldParts());
}

std::optional<BoosterTextRefusal> RefuseBoosterText(const QString &name, const QString &address)
{
    if (const QString part = ForbiddenPart(name); !part.isEmpty()) {
        // Both booster windows show this text for a separator in the name.
        const QString text = part == kStar ? ForbiddenPartText(QStringLiteral("Booster name"), part)
                                           : QStringLiteral("Booster Name cannot contain '%1'.").arg(part);
        return BoosterTextRefusal{text, false};
    }
    if (const QString part = ForbiddenPart(address, CommaRule::Allowed); !part.isEmpty())
        return BoosterTextRefusal{ForbiddenPartText(QStringLiteral("InstallAddress"), part), true};
    return std::nullopt;
}

// The body must be free of "*" because that character ends the message: code "10" with body "bob"
// becomes "*10bob*", and a star inside would close it early. The code itself is not checked, so it
// has to come as a two-character literal like those used below. Other separators pass unnoticed
// here.
Message Compose(const QString &code, const QString &body)
{
    if (body.contains(kStar))
        return refused(QStringLiteral("Text sent to the server cannot contain '*'."));
    Message m;
    m.text = kStar + code + body + kStar;
    return m;
}

// The two-character selector is followed by the name without a separator: for all accounts and
// user "bob" the message is "*0001bob*", of which the first "00" is the code.
Message StatusRequest(const QString &userName, bool allAccounts)
{
    return Compose(QStringLiteral("00"),
                   (allAccounts ? QStringLiteral("01") : QStringLiteral("00")) + userName);
}

// Command and objects follow each other with nothing between them, so the caller supplies them in
// the form the device expects. Code "E7", command "C", objects "1" and name "Roof" give the body
// "E7@C1#Roof".
Message DeviceRelay(const QString &equipmentCode, const QString &command, const QString &objects,
                    const QString &equipmentName)
{
    return Compose(QStringLiteral("01"),
                   equipmentCode + QLatin1Char('@') + command + objects + QLatin1Char('#') + equipmentName);
}

// "01" suspends and "00" lifts the suspension, so "bob" gives "*0201bob*" or "*0200bob*".
Message SuspendAccount(const QString &userName, bool suspend)
{
    return Compose(QStringLiteral("02"), (suspend ? QStringLiteral("01") : QStringLiteral("00")) + userName);
}

Message FindPassword(const QString &userName, const QString &email)
{
    return Compose(QStringLiteral("04"), userName + MailSep + email);
}

// The statements keep the order of the list, which matters for those from SqlDeleteBooster and
// SqlRestoreFromRecycleBin. One unfit statement refuses the whole batch, so no part of it is sent;
// a "*" in any of them is caught by Compose.
Message ExecuteStatements(const QStringList &statements)
{
    // A statement holding the separator would reach the server as two broken ones.
    for (const QString &s : statements) {
        if (s.contains(FieldSep))
            return refused(QStringLiteral("A statement cannot contain ';@'."));
    }
    return Compose(QStringLiteral("05"), statements.join(FieldSep));
}

Message CreateFolder(const QString &userName, const QString &folderName)
{
    return Compose(QStringLiteral("07"), joinFields({userName, folderName}));
}

Message AddEquipment(const QString &userName, const QString &folder, const QString &equipmentCode,
                     const QString &equipmentName, const QString &installAddress)
{
    return boosterRequest(QStringLiteral("08"),
                          {userName, folder, equipmentCode, equipmentName, installAddress}, 3);
}

Message Login(const QString &userName, const QString &password)
{
    return loginRequest(QStringLiteral("09"), userName, password);
}

Message ModifyEquipment(const QString &userName, const QString &equipmentCode, const QString &newName,
                        const QString &newAddress)
{
    return boosterRequest(QStringLiteral("0A"), {userName, equipmentCode, newName, newAddress}, 2);
}

Message ChangePassword(const QString &userName, const QString &oldPassword, const QString &newPassword)
{
    return Compose(QStringLiteral("0B"), joinFields({userName, oldPassword, newPassword}));
}

// The purchased flag is a single "1" or "0" here and in RegisterAccount, unlike the two-character
// selectors of StatusRequest and SuspendAccount.
Message ChangeUserInfo(const QString &userName, const QString &email, const QString &phone, bool purchased,
                       const QString &purchasedFrom)
{
    return Compose(QStringLiteral("0C"),
                   joinFields({userName, email, phone, purchased ? QStringLiteral("1") : QStringLiteral("0"),
                               purchasedFrom}));
}

Message RecycleBinList(const QString &userName)
{
    return Compose(QStringLiteral("0D"), userName);
}

Message RegisterAccount(const QString &userName, const QString &password, const QString &email,
                        const QString &phone, bool purchased, const QString &purchasedFrom)
{
    return Compose(QStringLiteral("0E"),
                   joinFields({userName, password, email, phone,
                               purchased ? QStringLiteral("1") : QStringLiteral("0"), purchasedFrom}));
}

Message EquipmentList(const QString &userName)
{
    return Compose(QStringLiteral("10"), userName);
}

// A part other than 2 asks for part 1. The answer names its part in the same two characters, which
// ParseAllListsReply reads back.
Message AllAccountsList(int part)
{
    return Compose(QStringLiteral("15"), part == 2 ? QStringLiteral("02") : QStringLiteral("01"));
}

Message ReLogin(const QString &userName, const QString &password)
{
    return loginRequest(QStringLiteral("16"), userName, password);
}

Message KeepAlive()
{
    return Compose(QStringLiteral("41"), QStringLiteral("9B979709236D"));
}

Message RestartServer()
{
    return Compose(QStringLiteral("50"), QStringLiteral("01"));
}

// ---- statements ----

QString SqlQuote(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A booster outside any folder has an empty FolderClassify, so moving it out means clearing that
// column; the row itself stays.
QString SqlMoveOutOfFolder(const QString &userName, const QString &equipmentCode)
{
    return QStringLiteral("update UserEquipment set FolderClassify=''") +
           whereAccountAndCode(userName, equipmentCode);
}

QString SqlMoveIntoFolder(const QString &userName, const QString &folderName, const QString &equipmentCode)
{
    return QStringLiteral("update UserEquipment set FolderClassify=") + SqlQuote(folderName) +
           whereAccountAndCode(userName, equipmentCode);
}

// The three statements depend on their order. An older bin entry of the same booster goes first,
// so that the copy does not leave two; the copy must come before the last delete, because it
// selects from the row which that delete removes.
QStringList SqlDeleteBooster(const QString &userName, const QString &equipmentCode, const QDateTime &now)
{
    const QString where = whereAccountAndCode(userName, equipmentCode);
    // The time is formatted as passed in, without a change of time zone, and "hh" without an AM/PM
    // mark counts to 23.
    const QString delTime = SqlQuote(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return {
        QStringLiteral("delete from RecycleUserEquipment") + where,
        QStringLiteral(
            "insert into RecycleUserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,"
            "InstallAddress,AddTime,DelTime,EquipmentType) select UserName,FolderClassify,"
            "EquipmentCode,EquipmentName,InstallAddress,AddTime,") +
            delTime + QStringLiteral(",EquipmentType from UserEquipment") + where,
        QStringLiteral("delete from UserEquipment") + where,
    };
}

// Removes every row of the account filed under the name, the boosters in the folder as well as the
// row standing for the folder itself. Nothing is copied to RecycleUserEquipment, unlike in
// SqlDeleteBooster.
QString SqlDeleteFolder(const QString &userName, const QString &folderName)
{
    return QStringLiteral("delete from UserEquipment where UserName=") + SqlQuote(userName) +
           QStringLiteral(" and FolderClassify=") + SqlQuote(folderName);
}

QString SqlDeleteFromRecycleBin(const QString &userName, const QString &equipmentCode)
{
    return QStringLiteral("delete from RecycleUserEquipment") + whereAccountAndCode(userName, equipmentCode);
}

// Copies back before deleting, since the bin row is the source of the copy. FolderClassify is
// copied too, so the booster returns to the folder it was deleted from; DelTime is left behind, as
// it belongs to the bin.
QStringList SqlRestoreFromRecycleBin(const QString &userName, const QString &equipmentCode)
{
    const QString where = whereAccountAndCode(userName, equipmentCode);
    return {
        QStringLiteral("insert into UserEquipment (UserName,FolderClassify,EquipmentCode,EquipmentName,"
                       "InstallAddress,AddTime,EquipmentType) select UserName,FolderClassify,EquipmentCode,"
                       "EquipmentName,InstallAddress,AddTime,EquipmentType from RecycleUserEquipment") +
            where,
        QStringLiteral("delete from RecycleUserEquipment") + where,
    };
}

// Selects the two rows whose places are to be swapped. A booster is found by its EquipmentName, a
// folder by an empty EquipmentName together with its FolderClassify. For user "bob", folder "Roof"
// and booster "B1" the result is UserName='bob' and (EquipmentName='B1' or (EquipmentName='' and
// FolderClassify='Roof')).
QString ExchangeOrderCondition(const QString &userName, const TreeItemRef &x, const TreeItemRef &y)
{
    const QString account = QStringLiteral("UserName=") + SqlQuote(userName);
    auto booster = [](const TreeItemRef &r) { return QStringLiteral("EquipmentName=") + SqlQuote(r.name); };
    auto folder = [](const TreeItemRef &r) {
        return QStringLiteral("(EquipmentName='' and FolderClassify=") + SqlQuote(r.name) + QLatin1Char(')');
    };
    QString pair;
    if (!x.folder && !y.folder) {
        // The brackets are needed because "and" binds tighter than "or" in SQL; without them the
        // second name would match in other accounts too.
        pair = QLatin1Char('(') + booster(x) + QStringLiteral(" or ") + booster(y) + QLatin1Char(')');
    } else if (x.folder && y.folder) {
        pair = QStringLiteral("EquipmentName='' and (FolderClassify=") + SqlQuote(x.name) +
               QStringLiteral(" or FolderClassify=") + SqlQuote(y.name) + QLatin1Char(')');
    } else {
        // One is a folder and the other is not, so testing x alone sorts them; the booster comes
        // first in the text whichever way round they were passed.
        const TreeItemRef &b = x.folder ? y : x;
        const TreeItemRef &f = x.folder ? x : y;
        pair = QLatin1Char('(') + booster(b) + QStringLiteral(" or ") + folder(f) + QLatin1Char(')');
    }
    return account + QStringLiteral(" and ") + pair;
}

Message ExchangeOrder(const QString &userName, const TreeItemRef &x, const TreeItemRef &y)
{
    return Compose(QStringLiteral("06"), ExchangeOrderCondition(userName, x, y));
}

// ---- replies ----

Parsed<RelayReply> ParseRelayReply(const QString &payload)
{
    const qsizetype at = payload.indexOf(QLatin1Char('@'));
    // Each search starts behind the mark before it, so an "&" ahead of the "@" is not taken. A
    // miss hands -1 down the chain, which is why testing hash alone covers all four marks.
    const qsizetype amp = at < 0 ? -1 : payload.indexOf(QLatin1Char('&'), at + 1);
    const qsizetype caret = amp < 0 ? -1 : payload.indexOf(QLatin1Char('^'), amp + 1);
    const qsizetype hash = caret < 0 ? -1 : payload.indexOf(QLatin1Char('#'), caret + 1);
    if (hash < 0) {
        // Names the first mark that was missed, as the later ones were not searched for after
        // that.
        const char missing = at < 0 ? '@' : amp < 0 ? '&' : caret < 0 ? '^' : '#';
        return {std::nullopt, QStringLiteral("relayed frame without '%1'").arg(QLatin1Char(missing))};
    }
    RelayReply r;
    r.equipmentCode = payload.left(at);
    r.ip = payload.mid(at + 1, amp - at - 1);
    r.port = payload.mid(amp + 1, caret - amp - 1);
    r.frame = payload.mid(caret + 1, hash - caret - 1);
    // Runs to the end of the payload, so a further "#" stays part of the name.
    r.name = payload.mid(hash + 1).trimmed();
    return {std::move(r)};
}

// Splits off the two-character result code; the rest is trimmed, the code is not. A payload
// shorter than two characters becomes the code as a whole and leaves rest empty.
ResultReply ParseResult(const QString &payload)
{
    return {payload.left(2), payload.mid(2).trimmed()};
}

LoginResult ParseLoginResult(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return LoginResult::WrongName;
    if (payload == QLatin1String("02"))
        return LoginResult::NoSuchUser;
    if (payload == QLatin1String("03"))
        return LoginResult::Suspended;
    if (payload == QLatin1String("04"))
        return LoginResult::WrongPassword;
    if (payload == QLatin1String("10"))
        return LoginResult::SuperUser;
    // Not an error path: an ordinary account is recognised by its payload being none of the codes
    // above.
    return LoginResult::Ordinary;
}

bool IsLoginFailure(LoginResult r)
{
    // Defined by exclusion, so a value added to LoginResult counts as a failure until it is listed
    // here, and needs a text in LoginResultText.
    return r != LoginResult::SuperUser && r != LoginResult::Ordinary;
}

QString LoginResultText(LoginResult r)
{
    switch (r) {
    case LoginResult::WrongName:
        return QStringLiteral("The user name you entered is incorrect.");
    case LoginResult::NoSuchUser:
        return QStringLiteral("The username does not exist, please try again or Registration.");
    case LoginResult::Suspended:
        return QStringLiteral("Account has been suspended.");
    case LoginResult::WrongPassword:
        return QStringLiteral("The password you entered is incorrect.");
    default:
        // The two successful results have no text; an empty string means there is nothing to show.
        return {};
    }
}

QString RegisterResultText(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return QStringLiteral("Exist same user name.");
    if (payload == QLatin1String("02"))
        return QStringLiteral("E-mail has been used.");
    if (payload == QLatin1String("03"))
        return QStringLiteral("Registration failed.");
    return QStringLiteral("Registered successfully.");
}

// Must name the same failure codes as ChangePasswordResultText, or the text shown and the action
// taken would disagree.
bool ChangePasswordSucceeded(const QString &payload)
{
    return payload != QLatin1String("01") && payload != QLatin1String("02");
}

QString ChangePasswordResultText(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return QStringLiteral("Old Password Error.");
    if (payload == QLatin1String("02"))
        return QStringLiteral("Password modified failed.");
    return QStringLiteral("Password modified successfully.");
}

QString UserInfoResultText(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return QStringLiteral("E-mail has been used.");
    return QStringLiteral("Info has been updated.");
}

bool AddEquipmentSucceeded(const QString &payload)
{
    // Compares the first two characters rather than the whole payload, because a refusal can carry
    // text after its code, which AddEquipmentResultText puts between the brackets.
    const QString r = payload.left(2);
    return r != QLatin1String("01") && r != QLatin1String("02") && r != QLatin1String("03");
}

QString AddEquipmentResultText(const QString &payload)
{
    const ResultReply r = ParseResult(payload);
    if (r.result == QLatin1String("01"))
        return QStringLiteral("Limit one booster per Norvane(") + r.rest + QStringLiteral(").");
    if (r.result == QLatin1String("02"))
        return QStringLiteral("Booster name already used.");
    if (r.result == QLatin1String("03"))
        return QStringLiteral("Add booster failed.");
    return QStringLiteral("Booster Added.");
}

// Here the whole payload is the code, and the two failures match those of
// ModifyEquipmentResultText.
bool ModifyEquipmentSucceeded(const QString &payload)
{
    return payload != QLatin1String("01") && payload != QLatin1String("02");
}

QString ModifyEquipmentResultText(const QString &payload)
{
    if (payload == QLatin1String("01"))
        return QStringLiteral("Booster name already exist.");
    if (payload == QLatin1String("02"))
        return QStringLiteral("Edit failed.");
    return QStringLiteral("Edit Complete.");
}

Parsed<QString> CreateFolderResult(const QString &payload)
{
    const ResultReply r = ParseResult(payload);
    if (r.result == QLatin1String("01"))
        return {std::nullopt, QStringLiteral("Folder name already used.")};
    if (r.result == QLatin1String("02"))
        return {std::nullopt, QStringLiteral("Add folder failed.")};
    // With any other code the trimmed text behind it is the value.
    return {r.rest};
}

bool RestartServerSucceeded(const QString &payload)
{
    // "01" reports success here, whereas in the registration, password and booster replies it
    // stands for a refusal.
    return payload == QLatin1String("01");
}

// The separator is the one FindPassword sends. The text behind it must be a decimal number once
// trimmed; its range is not checked here, and FindPasswordResultText answers an unknown number
// with an empty string.
Parsed<FindPasswordReply> ParseFindPassword(const QString &payload)
{
    const qsizetype sep = payload.indexOf(MailSep);
    if (sep < 0)
        return {std::nullopt, QStringLiteral("password reply without '%1'").arg(MailSep)};
    const QString digit = payload.mid(sep + MailSep.size()).trimmed();
    bool ok = false;
    const int result = digit.toInt(&ok, 10);
    if (!ok)
        return {std::nullopt, QStringLiteral("password reply result '%1' is no number").arg(digit)};
    return {FindPasswordReply{payload.left(sep), result}};
}

QString FindPasswordResultText(int result)
{
    switch (result) {
    case 0:
        return QStringLiteral("Your user name and password will be emailed to you.");
    case 1:
        return QStringLiteral("Email send password fail.");
    case 2:
        return QStringLiteral("Incorrect user name or E-mail.");
    default:
        return {};
    }
}

// The part has to be known before the rows are read, so a selector other than "01" or "02" rejects
// the reply instead of falling back to part 1 as the request does.
Parsed<AllListsReply> ParseAllListsReply(const QString &payload)
{
    const QString sel = payload.left(2);
    int part = 0;
    if (sel == QLatin1String("01"))
        part = 1;
    else if (sel == QLatin1String("02"))
        part = 2;
    else
        return {std::nullopt, QStringLiteral("list reply of part '%1'").arg(sel)};
    return {AllListsReply{part, payload.mid(2).trimmed()}};
}

// Every row returned has exactly fieldCount fields, which lets the callers index them without a
// check of their own. With a count of 7, a row of 6 fields is dropped and one of 8 loses its last.
// Fields keep their spaces.
QList<QStringList> SplitRows(const QString &body, int fieldCount)
{
    QList<QStringList> rows;
    const QStringList texts = body.split(RowSep);
    for (const QString &row : texts) {
        // A separator after the last row, or an empty body, makes split return an empty text,
        // which is no row.
        if (row.trimmed().isEmpty())
            continue;
        QStringList fields = row.split(FieldSep);
        if (fields.size() < fieldCount)
            continue;
        fields.resize(fieldCount);
        rows.append(fields);
    }
    return rows;
}

QList<EquipmentRow> ParseEquipmentRows(const QString &body)
{
    QList<EquipmentRow> out;
    // The count must equal the highest index used plus one; the same goes for the two parsers
    // below.
    for (const QStringList &f : SplitRows(body, 7))
        out.append(EquipmentRow{f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
    return out;
}

QList<AccountRow> ParseAccountRows(const QString &body)
{
    QList<AccountRow> out;
    for (const QStringList &f : SplitRows(body, 7)) {
        bool ok = false;
        const int state = f[1].trimmed().toInt(&ok, 10);
        // A row whose state is no number is left out and the others are kept, so the result can be
        // shorter than the list received.
        if (!ok)
            continue;
        out.append(AccountRow{f[0], state, f[2], f[3], f[4], f[5], f[6]});
    }
    return out;
}

QList<RecycleRow> ParseRecycleRows(const QString &body)
{
    QList<RecycleRow> out;
    for (const QStringList &f : SplitRows(body, 6))
        out.append(RecycleRow{f[0], f[1], f[2], f[3], f[4], f[5]});
    return out;
}

// Reads items of the form code@text&state, each closed by a comma, then "#" and a length.
// "E7@x&01,E8@y&00,#1024" gives two items, the first with its flag true and the second false, and
// a maxPackageLen of 1024.
Parsed<SiteStates> ParseSiteStates(const QString &payload)
{
    const qsizetype hash = payload.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {std::nullopt, QStringLiteral("site states without '#'")};
    SiteStates out;
    const QString list = payload.left(hash);
    qsizetype from = 0;
    // An item counts once its closing comma is found: the first comma above is at 7, so the next
    // item starts at 8. The step sets from before searching again, and it also runs after a
    // skipped item.
    for (qsizetype comma = list.indexOf(QLatin1Char(',')); comma >= 0;
         from = comma + 1, comma = list.indexOf(QLatin1Char(','), from)) {
        const QString item = list.mid(from, comma - from);
        const qsizetype at = item.indexOf(QLatin1Char('@'));
        const qsizetype amp = at < 0 ? -1 : item.indexOf(QLatin1Char('&'), at + 1);
        if (amp < 0)
            continue;
        out.items.append(SiteState{item.left(at), item.mid(at + 1, amp - at - 1),
                                   item.mid(amp + 1, 2) == QLatin1String("01")});
    }
    bool ok = false;
    const int len = payload.mid(hash + 1).trimmed().toInt(&ok, 10);
    // A length that is no number keeps the default of SiteStates and does not cost the items
    // already read.
    if (ok)
        out.maxPackageLen = len;
    return {std::move(out)};
}

const QString &NormalizedSiteType(QStringView type)
{
    // The 128 results, made once: a reply of 100,000 items shares them.
    static const QList<QString> texts = [] {
        QList<QString> t;
        for (int v = 0; v < 0x80; ++v)
            t << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        return t;
    }();
    // Two hexadecimal digits, by far the usual form, without the general number parse.
    if (const int v = type.size() == 2 ? hexPair(type[0], type[1]) : -1; v >= 0)
        return texts[qsizetype(v & 0x7F)];
    bool ok = false;
    const QStringView t = type.trimmed();
    const uint v = t.toUInt(&ok, 16);
    static const QString none;
    if (!ok || t.isEmpty())
        return none;
    return texts[qsizetype(v & 0x7F)];
}

} // namespace ServerMessages
