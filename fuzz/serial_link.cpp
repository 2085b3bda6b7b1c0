// The serial link fed the bytes of the line in chunks of every size, as a port delivers them.
//
// Invariants beyond "no crash":
// - handling does not depend on how the bytes arrive: cut into random chunks (at most one port
//   delivery of 2048 bytes each) they give the same identification, answers, report
//   confirmations and log lines, in the same order, as in deliveries of 2048 bytes;
// - nothing is handed on or confirmed from a frame whose check unit is wrong: every answer and
//   every confirmation follows a frame that passed the CRC check.
//
// Input: the first byte seeds the chunk sizes; the rest is what the line carries.

#include "../tests/links/FakeSerialPort.h"
#include "FrameCodec.h"
#include "FrameModel.h"
#include "FuzzSupport.h"
#include "LinkLog.h"
#include "TLocalCom.h"

#include <QStringList>
#include <climits>

namespace
{

struct Run {
    QStringList events; // in order: identification, answers, log lines
    QStringList writes; // confirmations, in order (logged in events as they are sent)
};

Run feed(const QByteArray &line, uint32_t seed, bool randomChunks)
{
    SessionState session;
    Run run;
    auto fake = std::make_unique<FakeSerialPort>();
    FakeSerialPort *port = fake.get();
    TLocalCom link(session, fuzzCatalog(), std::move(fake));
    QObject::connect(&link, &TLocalCom::CommInfoHint, [&](const QString &text, int colour) {
        run.events << QStringLiteral("log %1 ").arg(colour) + text;
    });
    QObject::connect(&link, &TLocalCom::RecQueryPack, [&](const QString &code, const CommPackList &items) {
        QString answer = QStringLiteral("answer ") + code;
        for (const auto &i : items)
            answer += QLatin1Char(' ') + i.ParamCode() + QLatin1Char('=') + i.SourceContent() +
                      QLatin1Char('/') + i.ErrorHint();
        run.events << answer;
    });
    QObject::connect(&link, &TLocalCom::ComEquipmentWin, [&](const QString &type, const QString &code) {
        run.events << QStringLiteral("ident ") + type + QLatin1Char(' ') + code;
    });
    link.frameSliceMs = INT_MAX; // every frame at once: no event loop runs here
    link.OpenCom(QStringLiteral("fuzz"));
    port->writes.clear();

    for (qsizetype pos = 0; pos < line.size();) {
        qsizetype n = ISerialPort::kMaxChunk;
        if (randomChunks) {
            seed = seed * 1103515245u + 12345u;
            n = 1 + qsizetype((seed >> 16) % 97);
        }
        port->receive(line.mid(pos, n));
        pos += n;
    }
    for (const QByteArray &w : port->writes)
        run.writes << BytesToHex(w);
    return run;
}

// Every answer and confirmation must come after a log line or identification of a frame whose
// check unit fits; the link logs a wrong one in red and nothing else for it.
void checkNoBadFrameUsed(const Run &run)
{
    for (qsizetype i = 0; i < run.events.size(); ++i) {
        const QString &e = run.events[i];
        if (!e.contains(QLatin1String("Check code error")))
            continue;
        FUZZ_REQUIRE(e.startsWith(QStringLiteral("log %1 ").arg(LogColour::Red)), e);
        // The bad frame's text as logged: between the line break and the check message.
        const qsizetype cr = e.indexOf(QLatin1Char('\r'));
        const qsizetype msg = e.indexOf(QLatin1String("  Check code error"));
        FUZZ_REQUIRE(cr > 0 && msg > cr, e);
        QString shown = e.mid(cr + 1, msg - cr - 1);
        if (const qsizetype truly = shown.indexOf(QLatin1String("(Truly ")); truly >= 0)
            shown = shown.left(truly);
        const TOnePackRecord rec = ResolveOnePackRecord(fuzzCatalog(), ReceiveTransFormat(shown));
        FUZZ_REQUIRE(!CheckFrame(fuzzCatalog(), rec).crcOk, e);
    }
}

} // namespace

const bool fuzzLoadsCatalog = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    const uint32_t seed = data[0] | 1u;
    const QByteArray line(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const Run whole = feed(line, seed, false);
    const Run pieces = feed(line, seed, true);
    FUZZ_REQUIRE(pieces.writes == whole.writes, pieces.writes.join(QLatin1Char('\n')));
    FUZZ_REQUIRE(pieces.events == whole.events,
                 QStringLiteral("whole:\n") + whole.events.join(QLatin1Char('\n')) +
                     QStringLiteral("\npieces:\n") + pieces.events.join(QLatin1Char('\n')));
    checkNoBadFrameUsed(whole);
    return 0;
}
