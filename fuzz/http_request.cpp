// The agent's HTTP request reader fed the same bytes whole and in random pieces.
//
// Invariants beyond "no crash":
// - the outcome does not depend on how the bytes arrive: state, error status and the request
//   read are the same whole and in pieces;
// - the reader never holds more than its limit;
// - a complete request has a token method, a non-empty target of visible ASCII whose path is
//   its start, version HTTP/1.0 or HTTP/1.1, and header names that are lower-case tokens with
//   values free of control characters other than tab and without blanks around them;
// - a refused request carries 400, 431 or 505 and nothing read.
//
// Input: the first byte seeds the piece sizes; the rest is what the connection sends.

#include "FuzzSupport.h"
#include "HttpRequestReader.h"

namespace
{

constexpr qsizetype kLimit = 512; // small, so the size limit is reached often

bool tokenChars(const QByteArray &s)
{
    static const QByteArray extra("!#$%&'*+-.^_`|~");
    if (s.isEmpty())
        return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              extra.contains(c)))
            return false;
    return true;
}

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

const bool fuzzLoadsCatalog = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t seed = data[0] | 1u;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    HttpRequestReader whole(kLimit);
    whole.feed(input);

    HttpRequestReader pieces(kLimit);
    for (qsizetype pos = 0; pos < input.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype n = 1 + qsizetype((seed >> 16) % 40);
        pieces.feed(QByteArrayView(input).sliced(pos, qMin(n, input.size() - pos)));
        pos += n;
    }

    FUZZ_REQUIRE(whole.state() == pieces.state(), shown(input));
    FUZZ_REQUIRE(whole.errorStatus() == pieces.errorStatus(), shown(input));
    const HttpRequest &a = whole.request();
    const HttpRequest &b = pieces.request();
    FUZZ_REQUIRE(a.method == b.method && a.target == b.target && a.path == b.path && a.version == b.version &&
                     a.headers == b.headers,
                 shown(input));
    FUZZ_REQUIRE(whole.size() <= kLimit && pieces.size() <= kLimit, shown(input));

    switch (whole.state()) {
    case HttpRequestReader::State::Complete: {
        FUZZ_REQUIRE(tokenChars(a.method), shown(a.method));
        FUZZ_REQUIRE(!a.target.isEmpty() && a.target.startsWith(a.path), shown(a.target));
        for (const char c : a.target)
            FUZZ_REQUIRE(uchar(c) > 0x20 && uchar(c) < 0x7F, shown(a.target));
        FUZZ_REQUIRE(a.version == "HTTP/1.0" || a.version == "HTTP/1.1", shown(a.version));
        for (const auto &[name, value] : a.headers) {
            FUZZ_REQUIRE(tokenChars(name) && name == name.toLower(), shown(name));
            for (const char c : value)
                FUZZ_REQUIRE((uchar(c) >= 0x20 || c == '\t') && uchar(c) != 0x7F, shown(value));
            FUZZ_REQUIRE(value.isEmpty() || (value.front() != ' ' && value.front() != '\t' &&
                                             value.back() != ' ' && value.back() != '\t'),
                         shown(value));
        }
        FUZZ_REQUIRE(whole.errorStatus() == 0, shown(input));
        break;
    }
    case HttpRequestReader::State::Invalid:
        FUZZ_REQUIRE(whole.errorStatus() == 400 || whole.errorStatus() == 431 || whole.errorStatus() == 505,
                     QString::number(whole.errorStatus()));
        FUZZ_REQUIRE(a.method.isEmpty() && a.headers.isEmpty(), shown(input));
        break;
    case HttpRequestReader::State::Incomplete:
        FUZZ_REQUIRE(whole.size() < kLimit && whole.errorStatus() == 0, shown(input));
        break;
    }
    return 0;
}
