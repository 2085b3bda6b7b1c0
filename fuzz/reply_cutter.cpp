// The server reply cutter fed the received text in random pieces, every reply handed to the
// parser of its code, and relayed frames (reply 01) through the dispatch checks.
//
// Invariants beyond "no crash":
// - cutting does not depend on how the text arrives: the pieces give the same replies, in the
//   same order, and leave the same text waiting (up to leading blanks) as the whole text;
// - a cut reply has a two-character code and a trimmed payload without "*"; when hasComplete()
//   says a reply is there, next() gives one before it runs dry;
// - a parser that can refuse gives a value or a reason, never both or neither; list parsers
//   give no more rows than the body has separators allow, and no row shorter than its format;
// - an answer the dispatch accepts from reply 01 came in a frame whose checksum, NP flag and
//   (for reports) serial number pass the frame checks.
//
// Input: the first byte seeds the piece sizes; the rest is the received text.

#include "DeviceDispatch.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "FuzzSupport.h"
#include "ReplyCutter.h"
#include "ServerMessages.h"

#include <vector>

namespace
{

namespace SM = ServerMessages;

struct Cut {
    CutResult result;
    QString code;
    QString payload;
    bool operator==(const Cut &o) const = default;
};

void drain(ReplyCutter &cutter, std::vector<Cut> &out)
{
    for (;;) {
        const bool promised = cutter.hasComplete();
        CutReply reply;
        CutResult r = cutter.next(reply);
        while (r == CutResult::Invalid) {
            out.push_back({r, {}, {}});
            r = cutter.next(reply);
        }
        if (r == CutResult::Incomplete) {
            FUZZ_REQUIRE(!promised, cutter.pending());
            return;
        }
        FUZZ_REQUIRE(reply.code.size() == 2 && !reply.code.contains(QLatin1Char('*')), reply.code);
        FUZZ_REQUIRE(!reply.payload.contains(QLatin1Char('*')), reply.payload);
        FUZZ_REQUIRE(ReplyCutter::trimmed(reply.payload) == reply.payload, reply.payload);
        out.push_back({r, reply.code, reply.payload});
    }
}

template <class T> void checkParsed(const SM::Parsed<T> &p, const QString &payload)
{
    FUZZ_REQUIRE(p.ok() == p.error.isEmpty(), payload + QStringLiteral(" / ") + p.error);
}

void checkRows(qsizetype rows, const QString &body)
{
    FUZZ_REQUIRE(rows <= body.count(SM::RowSep) + 1, body);
}

void relay(const QString &payload)
{
    SessionState session;
    DeviceDispatch dispatch(session, fuzzCatalog());
    bool accepted = false;
    QObject::connect(&dispatch, &DeviceDispatch::answerAccepted, [&] { accepted = true; });
    dispatch.NetPackageShow(payload);
    if (!accepted)
        return;
    const SM::Parsed<SM::RelayReply> r = SM::ParseRelayReply(payload);
    FUZZ_REQUIRE(r.ok(), payload);
    const TOnePackRecord rec = ResolveOnePackRecord(fuzzCatalog(), ReceiveTransFormat(r->frame));
    const FrameChecks checks = CheckFrame(fuzzCatalog(), rec);
    FUZZ_REQUIRE(checks.crcOk, payload);
    FUZZ_REQUIRE(rec.NPEachFlag == QLatin1String("00") || (checks.isReport && checks.npFlagOk), payload);
    FUZZ_REQUIRE(!checks.isReport || checks.serialOk, payload);
}

void parse(const QString &code, const QString &payload)
{
    const int kind = code.toInt(nullptr, 16);
    switch (kind) {
    case 0x01: {
        const SM::Parsed<SM::RelayReply> r = SM::ParseRelayReply(payload);
        checkParsed(r, payload);
        if (r.ok())
            FUZZ_REQUIRE(r->name == r->name.trimmed(), r->name);
        relay(payload);
        break;
    }
    case 0x07:
        checkParsed(SM::CreateFolderResult(payload), payload);
        break;
    case 0x08:
        SM::AddEquipmentResultText(payload);
        SM::AddEquipmentSucceeded(payload);
        break;
    case 0x09:
    case 0x16: {
        const SM::LoginResult r = SM::ParseLoginResult(payload);
        FUZZ_REQUIRE(SM::IsLoginFailure(r) == !SM::LoginResultText(r).isEmpty(), payload);
        break;
    }
    case 0x0A:
        SM::ModifyEquipmentResultText(payload);
        SM::ModifyEquipmentSucceeded(payload);
        break;
    case 0x0B:
        SM::ChangePasswordResultText(payload);
        SM::ChangePasswordSucceeded(payload);
        break;
    case 0x0C:
        SM::UserInfoResultText(payload);
        break;
    case 0x0D:
        checkRows(SM::ParseRecycleRows(payload).size(), payload);
        break;
    case 0x0E:
        SM::RegisterResultText(payload);
        break;
    case 0x10:
        checkRows(SM::ParseEquipmentRows(payload).size(), payload);
        break;
    case 0x12:
        checkParsed(SM::ParseSiteStates(payload), payload);
        break;
    case 0x14: {
        const SM::Parsed<SM::FindPasswordReply> r = SM::ParseFindPassword(payload);
        checkParsed(r, payload);
        if (r.ok())
            SM::FindPasswordResultText(r->result);
        break;
    }
    case 0x15: {
        const SM::Parsed<SM::AllListsReply> r = SM::ParseAllListsReply(payload);
        checkParsed(r, payload);
        if (!r.ok())
            break;
        FUZZ_REQUIRE(r->part == 1 || r->part == 2, payload);
        if (r->part == 1)
            checkRows(SM::ParseEquipmentRows(r->rest).size(), r->rest);
        else
            checkRows(SM::ParseAccountRows(r->rest).size(), r->rest);
        break;
    }
    case 0x50:
        SM::RestartServerSucceeded(payload);
        break;
    default: {
        const SM::ResultReply r = SM::ParseResult(payload);
        FUZZ_REQUIRE(r.result.size() <= 2 && r.rest == r.rest.trimmed(), payload);
        break;
    }
    }
    for (int fields = 1; fields <= 8; fields += 3)
        for (const QStringList &row : SM::SplitRows(payload, fields))
            FUZZ_REQUIRE(row.size() >= fields, payload);
}

} // namespace

const bool fuzzLoadsCatalog = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t seed = data[0] | 1u;
    const QString text = fuzzText(data + 1, size - 1);

    std::vector<Cut> whole;
    ReplyCutter once;
    once.append(text);
    drain(once, whole);

    std::vector<Cut> pieces;
    ReplyCutter cutter;
    for (qsizetype pos = 0; pos < text.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype n = 1 + qsizetype((seed >> 16) % 24);
        cutter.append(text.mid(pos, n));
        pos += n;
        drain(cutter, pieces);
    }
    FUZZ_REQUIRE(pieces == whole, text);
    // Blanks before the next "*" may stay or go depending on where a piece ended.
    const auto leftOver = [](const ReplyCutter &c) {
        QString p = c.pending();
        qsizetype i = 0;
        while (i < p.size() && ReplyCutter::isBlank(p[i]))
            ++i;
        return p.mid(i);
    };
    FUZZ_REQUIRE(
        leftOver(cutter) == leftOver(once),
        QStringLiteral("pieces left \"%1\", whole text \"%2\"").arg(cutter.pending(), once.pending()));

    for (const Cut &c : whole)
        if (c.result == CutResult::Complete)
            parse(c.code, c.payload);
    return 0;
}
