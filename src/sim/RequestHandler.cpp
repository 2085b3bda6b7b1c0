/*
 * Turns one decoded client request into the complete reply texts, using the data file behind
 * m_store and the virtual boosters behind m_fleet. handle() serves the few codes that need no
 * login, then stops connections that are not logged in, and after that picks the branch by request
 * code. What a connection may do depends on its SimSession: login() sets the user and super flag
 * there, and mayUse() tests them before account data is touched. statusRequest() also leaves its
 * choice in the session, so that siteStates() can build the same list again later. An empty result
 * means that nothing is sent back.
 */
#include "RequestHandler.h"

#include "BoosterFleet.h"
#include "FrameCodec.h"
#include "HexDigit.h"
#include "PublicU.h"
#include "SimLog.h"
#include "SimStore.h"


namespace
{

QString reply(const QString &code, const QString &body)
{
    return SimWire::compose(code, body);
}

} // namespace

// Only logs. Whether the client also hears of the refusal is up to the caller, which returns
// either a failure code or an empty list. The line names the request code and the reason, not the
// body.
void RequestHandler::refuse(const SimSession &s, const SimRequest &r, const QString &why) const
{
    SimLog::line(QStringLiteral("#%1 refused %2: %3").arg(s.id).arg(r.code, why));
}

// Codes that carry a password get all fields but the first replaced by one mask, so the number of
// fields in the log does not depend on what was typed. Other requests are logged as they came,
// shortened.
QString RequestHandler::loggable(const SimRequest &r)
{
    static const QString mask = QStringLiteral("(hidden)");
    const bool login = r.code == QLatin1String("09") || r.code == QLatin1String("16");
    const bool change = r.code == QLatin1String("0B");
    const bool registration = r.code == QLatin1String("0E");
    if (!login && !change && !registration)
        return SimLog::shorten(SimWire::compose(r.code, r.body));
    // The user name shows when a separator follows it; nothing else does (a separator inside a
    // password would shift any field counted after it).
    QStringList f = r.body.split(SimWire::FieldSep);
    // Without a separator the name cannot be told from the password, so the whole body is masked.
    if (f.size() < 2)
        return SimWire::compose(r.code, mask);
    // A password change shows as name and two masks, however many fields came. With only two
    // fields it takes the other branch and shows one mask.
    if (change && f.size() >= 3)
        f = QStringList{f[0], mask, mask};
    else
        f = QStringList{f[0], mask};
    return SimLog::shorten(SimWire::compose(r.code, f.join(SimWire::FieldSep)));
}

QStringList RequestHandler::handle(SimSession &s, const SimRequest &r)
{
    const QString &code = r.code;
    const QString &body = r.body;

    // Requests that need no login.
    if (code == QLatin1String("09") || code == QLatin1String("16"))
        return login(s, r);
    if (code == QLatin1String("41"))
        return {reply(code, body)};
    // Registration comes before the login check because a new user has no account to log in with.
    // A body that does not split into six fields gets 03 without reaching the store.
    if (code == QLatin1String("0E")) {
        const auto f = SimWire::fields(body, 6);
        if (!f)
            return {reply(code, QStringLiteral("03"))};
        return {
            reply(code, m_store.registerAccount(f->at(0), f->at(1), f->at(2), f->at(3), f->at(4), f->at(5)))};
    }
    if (code == QLatin1String("04")) {
        // The body is the user name, MailSep and the e-mail. Without the separator there is
        // nothing to look up, and the client gets no reply.
        const qsizetype sep = body.indexOf(SimWire::MailSep);
        if (sep < 0) {
            refuse(s, r, QStringLiteral("no e-mail"));
            return {};
        }
        const QString user = body.left(sep);
        // No mail goes out: the result only says whether user and e-mail belong together.
        const int result = m_store.findPassword(user, body.mid(sep + SimWire::MailSep.size()));
        SimLog::line(QStringLiteral("#%1 find password for %2: %3, no mail sent")
                         .arg(s.id)
                         .arg(SimLog::shorten(user, 64), result == 0
                                                             ? QStringLiteral("name and e-mail match")
                                                             : QStringLiteral("no such name and e-mail")));
        // The answer goes out under code 14, not 04, and repeats the user name before the result.
        return {reply(QStringLiteral("14"), user + SimWire::MailSep + QString::number(result))};
    }

    // Everything below relies on this check. A branch for a request that must work before login
    // belongs above it.
    if (!s.loggedIn) {
        refuse(s, r, QStringLiteral("not logged in"));
        // Requests with a failure result get it; the others get nothing.
        if (code == QLatin1String("07") || code == QLatin1String("0A") || code == QLatin1String("0B"))
            return {reply(code, QStringLiteral("02"))};
        if (code == QLatin1String("08"))
            return {reply(code, QStringLiteral("03"))};
        return {};
    }

    if (code == QLatin1String("00"))
        return statusRequest(s, body);
    if (code == QLatin1String("01"))
        return relay(s, body);
    // The whole body is the account name here, so it can be tested and passed on without
    // splitting.
    if (code == QLatin1String("10") || code == QLatin1String("0D")) {
        if (!s.mayUse(body)) {
            refuse(s, r, QStringLiteral("account %1 is not this connection's").arg(body));
            return {};
        }
        const auto rows =
            code == QLatin1String("10") ? m_store.equipmentRows(body) : m_store.recycleRows(body);
        return {reply(code, SimWire::joinRows(rows))};
    }
    if (code == QLatin1String("15")) {
        if (!s.super) {
            refuse(s, r, QStringLiteral("all-accounts lists need the super account"));
            return {};
        }
        if (body == QLatin1String("01") || body == QLatin1String("02")) {
            // Composed in one piece: the first list is about 10 million characters.
            const QString list =
                body == QLatin1String("01") ? m_store.allEquipmentList() : m_store.accountList();
            // The text is built by hand in the form star, code, body, list, star: for list 01 it
            // starts with "*1501". The 2 in the reserved size stands for the two stars, so the
            // large list is appended without the text growing on the way.
            QString text;
            text.reserve(code.size() + body.size() + list.size() + 2);
            text += QLatin1Char('*');
            text += code;
            text += body;
            text += list;
            text += QLatin1Char('*');
            // The largest replies there are: what they cost shows beside them.
            SimLog::line(QStringLiteral("#%1 all-accounts list %2: %3 characters, %4")
                             .arg(s.id)
                             .arg(body)
                             .arg(text.size())
                             .arg(SimLog::residentMemory()));
            return {text};
        }
        refuse(s, r, QStringLiteral("unknown list"));
        return {};
    }
    // Checked ahead of both branches so that one NUL drops the whole request, not just the
    // statement that holds it.
    if ((code == QLatin1String("05") || code == QLatin1String("06")) && body.contains(QChar(u'\0'))) {
        refuse(s, r, QStringLiteral("NUL character in the request, nothing changed"));
        return {};
    }
    // The body may hold several statements parted by FieldSep. Blank pieces, such as the one after
    // a trailing separator, are left out.
    if (code == QLatin1String("05")) {
        QStringList statements;
        for (const QString &st : body.split(SimWire::FieldSep))
            if (!st.trimmed().isEmpty())
                statements << st;
        // All statements go to the store in one call together with the session's user and super
        // flag, so the store can judge them as a group. The client gets no reply either way; the
        // outcome shows only in the log.
        const auto out = m_store.executeStatements(s.user, s.super, statements);
        if (out.ok)
            SimLog::line(QStringLiteral("#%1 statements: %2 run, %3 rows changed")
                             .arg(s.id)
                             .arg(out.statements)
                             .arg(out.changes));
        else
            refuse(s, r, QStringLiteral("nothing changed: ") + out.error);
        return {};
    }
    if (code == QLatin1String("06")) {
        const auto out = m_store.exchangeOrder(s.user, s.super, body);
        if (out.ok)
            SimLog::line(QStringLiteral("#%1 exchanged the order of two rows").arg(s.id));
        else
            refuse(s, r, QStringLiteral("order unchanged: ") + out.error);
        return {};
    }
    // The first two characters are the flag and the rest is the account: "01anna" suspends anna,
    // "00anna" resumes her. The flag is checked before the store is called, so another value
    // changes nothing.
    if (code == QLatin1String("02")) {
        const QString flag = body.left(2);
        const QString user = body.mid(2);
        if (!s.super || (flag != QLatin1String("00") && flag != QLatin1String("01"))) {
            refuse(s, r, QStringLiteral("suspending needs the super account"));
        } else if (!m_store.setSuspended(user, flag == QLatin1String("01"))) {
            refuse(s, r, QStringLiteral("no account %1").arg(user));
        } else {
            const bool suspend = flag == QLatin1String("01");
            SimLog::line(QStringLiteral("#%1 account %2 %3")
                             .arg(s.id)
                             .arg(user, suspend ? QStringLiteral("suspended") : QStringLiteral("resumed")));
            // A suspended account is served no more, also on the connections it has open.
            if (suspend && m_sessions)
                m_sessions->endSessions(user, QStringLiteral("account %1 suspended by #%2").arg(user).arg(s.id));
        }
        // The super user may have suspended the account of this very connection, in which case
        // endSessions() covers it too. The caller has to expect its connection to be closed on
        // return.
        return {};
    }
    // A malformed body and a foreign account get the same 02 as a connection that is not logged
    // in. The test of f must stay first, since f->at(0) needs a value.
    if (code == QLatin1String("07")) {
        const auto f = SimWire::fields(body, 2);
        if (!f || !s.mayUse(f->at(0)))
            return {reply(code, QStringLiteral("02"))};
        return {reply(code, m_store.createFolder(f->at(0), f->at(1)))};
    }
    // The failure code is 03 here, unlike the 02 of the other editing requests. The booster type
    // is not taken from the client: the fleet derives it from the code in the third field.
    if (code == QLatin1String("08")) {
        const auto f = SimWire::fields(body, 5);
        if (!f || !s.mayUse(f->at(0)))
            return {reply(code, QStringLiteral("03"))};
        const QString result = m_store.addEquipment(f->at(0), f->at(1), f->at(2), f->at(3), f->at(4),
                                                    m_fleet.typeForNewCode(f->at(2)));
        return {reply(code, result)};
    }
    if (code == QLatin1String("0A")) {
        const auto f = SimWire::fields(body, 4);
        if (!f || !s.mayUse(f->at(0)))
            return {reply(code, QStringLiteral("02"))};
        return {reply(code, m_store.modifyEquipment(f->at(0), f->at(1), f->at(2), f->at(3)))};
    }
    if (code == QLatin1String("0B")) {
        const auto f = SimWire::fields(body, 3);
        if (!f || !s.mayUse(f->at(0)))
            return {reply(code, QStringLiteral("02"))};
        return {reply(code, m_store.changePassword(f->at(0), f->at(1), f->at(2)))};
    }
    // Unlike its neighbours this request has no failure reply for a bad body or a foreign account;
    // it is logged and the client hears nothing.
    if (code == QLatin1String("0C")) {
        const auto f = SimWire::fields(body, 5);
        if (!f || !s.mayUse(f->at(0))) {
            refuse(s, r, QStringLiteral("not this connection's account"));
            return {};
        }
        return {reply(code, m_store.changeInfo(f->at(0), f->at(1), f->at(2), f->at(3), f->at(4)))};
    }
    // Two requests mean the same here, and both are answered under code 50. Code 11 with a body
    // other than 16 falls through to the unknown codes below.
    if (code == QLatin1String("50") || (code == QLatin1String("11") && body == QLatin1String("16"))) {
        // Nothing is restarted; the request is only acknowledged.
        SimLog::line(QStringLiteral("#%1 restart requested (acknowledged, nothing restarted)").arg(s.id));
        return {reply(QStringLiteral("50"), QStringLiteral("01"))};
    }
    refuse(s, r, QStringLiteral("unknown request code"));
    return {};
}

// The result of the store goes to the client unchanged, and the session follows it: 01 to 04 are
// failures, anything else is a success, and 10 also grants super rights. A body without two fields
// counts as 01, so f holds a value whenever ok is true.
QStringList RequestHandler::login(SimSession &s, const SimRequest &r)
{
    const auto f = SimWire::fields(r.body, 2);
    const QString result = f ? m_store.login(f->at(0), f->at(1)) : QStringLiteral("01");
    const bool ok = result != QLatin1String("01") && result != QLatin1String("02") &&
                    result != QLatin1String("03") && result != QLatin1String("04");
    if (ok) {
        // Another user on the same connection must not inherit the site list the previous one
        // asked for. Logging in again under the same name keeps it.
        if (s.user != f->at(0))
            s.statusMode.clear();
        s.loggedIn = true;
        s.user = f->at(0);
        s.super = result == QLatin1String("10");
    } else {
        // A failed login also ends an earlier successful one on this connection. The old name
        // stays in user, but mayUse() refuses while loggedIn is false.
        s.loggedIn = false;
        s.super = false;
        s.statusMode.clear();
    }
    return {reply(r.code, result)};
}

// The body is a two-character mode and a user name: "00anna" asks for one account, "01" for all.
// Mode 01 needs the super user, mode 00 an account the session may use, and other modes are
// refused.
QStringList RequestHandler::statusRequest(SimSession &s, const QString &body)
{
    const QString mode = body.left(2);
    const QString user = body.mid(2);
    if ((mode == QLatin1String("01") && !s.super) || (mode == QLatin1String("00") && !s.mayUse(user)) ||
        (mode != QLatin1String("00") && mode != QLatin1String("01"))) {
        refuse(s, {QStringLiteral("00"), body}, QStringLiteral("site states of another account"));
        return {};
    }
    // Stored only after the checks, so a refused request leaves the previous choice in force.
    s.statusMode = mode;
    s.statusUser = user;
    return {siteStates(s)};
}

// Each booster becomes code@type&state with a comma after it, and the package size closes the
// list. One online booster B1 of type 2 gives "B1@2&01,#500" with the default size; without
// boosters the body is just "#500".
QString RequestHandler::siteStates(const SimSession &s) const
{
    if (s.statusMode.isEmpty() || !s.loggedIn)
        return QString();
    const QList<SiteRow> rows =
        m_store.siteRows(s.statusMode == QLatin1String("01") ? QString() : s.statusUser);
    QString body;
    // An estimate of 20 characters a row that only saves reallocations; longer rows still fit.
    body.reserve(rows.size() * 20 + 8);
    for (const SiteRow &row : rows) {
        body += row.code;
        body += QLatin1Char('@');
        body += row.type;
        body += QLatin1Char('&');
        // The online state is asked for at each call, so a later call with the same session shows
        // changes since the request.
        body += m_fleet.isOnline(row.code) ? QLatin1String("01") : QLatin1String("00");
        body += QLatin1Char(',');
    }
    body += QLatin1Char('#') + QString::number(m_maxPackage);
    return reply(QStringLiteral("12"), body);
}

// The body reads code@ip&port^frame#name. The frame is escaped first and then written as
// hexadecimal digits, so none of the separators can appear inside it.
QString RequestHandler::relayReply(const VirtualBooster &booster, const QString &name,
                                   const QString &trueFrame)
{
    const QString escaped = BytesToHex(SendTransFormatBytes(trueFrame));
    return reply(QStringLiteral("01"), booster.code() + QLatin1Char('@') + booster.ip() + QLatin1Char('&') +
                                           QString::number(booster.port()) + QLatin1Char('^') + escaped +
                                           QLatin1Char('#') + SimWire::clean(name));
}

// The body is code@, two command digits, the objects, and #. In "B7@46AB12#" the @ is at 2 and the
// # at 9, which gives code B7, command 46 and the four characters AB12 as objects.
QStringList RequestHandler::relay(SimSession &s, const QString &body)
{
    const SimRequest r{QStringLiteral("01"), body};
    const qsizetype at = body.indexOf(QLatin1Char('@'));
    const qsizetype hash = body.indexOf(QLatin1Char('#'), at + 1);
    // The # is searched for only behind the @. At least two characters must lie between them for
    // the command, while the objects may be empty, as in "B7@46#".
    if (at < 0 || hash < 0 || hash - at - 1 < 2) {
        refuse(s, r, QStringLiteral("malformed relay request"));
        return {};
    }
    const QString code = body.left(at);
    const QString command = body.mid(at + 1, 2).toUpper();
    const QString objects = body.mid(at + 3, hash - at - 3).trimmed().toUpper();
    const auto stored = m_store.booster(code);
    // An unknown booster and one of another account are refused alike, so the log line is the same
    // for both.
    if (!stored || !s.mayUse(stored->userName)) {
        refuse(s, r, QStringLiteral("no booster %1 in this account").arg(code));
        return {};
    }
    if (!isHexBytes(command) || !isHexBytes(objects)) {
        refuse(s, r, QStringLiteral("command or objects not hexadecimal"));
        return {};
    }
    // An offline or silent booster yields no reply at all, so the client has to run into its own
    // timeout as with a real line.
    if (!m_fleet.isOnline(code) || m_fleet.isSilent(code)) {
        SimLog::line(
            QStringLiteral("#%1 booster %2 does not answer (%3)")
                .arg(s.id)
                .arg(code, m_fleet.isSilent(code) ? QStringLiteral("silent") : QStringLiteral("off line")));
        return {};
    }
    VirtualBooster &booster = m_fleet.booster(code, stored->type);
    // Serial numbers run from 1 to 0x5FFF and then start at 1 again; 0 is only the value before
    // the first command. The counter belongs to the handler, not to the session or the booster.
    m_commandSerial = uint16_t(m_commandSerial >= 0x5FFF ? 1 : m_commandSerial + 1);
    const QString answer = booster.answer(booster.commandFrame(command, objects, m_commandSerial));
    // The booster may decline to answer a command. The serial number is used up all the same.
    if (answer.isEmpty())
        return {};
    return {relayReply(booster, stored->name, answer)};
}
