// The router list file reader and writer on arbitrary file contents.
//
// Invariants beyond "no crash":
// - a router line read back from its own written form gives the same router;
// - after one save and load the file is a fixed point: saving and loading again changes no line,
//   and lines that name no router are kept as they are;
// - selecting a router leaves exactly one current router, the selected one.
//
// Input: the file's bytes.

#include "FuzzSupport.h"
#include "RouterFile.h"

namespace
{

bool sameRouter(const RouterLine &a, const RouterLine &b)
{
    return a.current == b.current && a.name == b.name && a.host == b.host && a.description == b.description;
}

QStringList saveAndLoad(const RouterFile &file)
{
    QString error;
    FUZZ_REQUIRE(file.save(&error), error);
    RouterFile again(file.path());
    FUZZ_REQUIRE(again.load(), file.path());
    return again.lines();
}

} // namespace

const bool fuzzLoadsCatalog = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFilePath(RouterFile::FileName);
    writeFuzzFile(path, data, size);
    RouterFile file(path);
    FUZZ_REQUIRE(file.load(), path);

    for (const QString &line : file.lines()) {
        const std::optional<RouterLine> router = RouterFile::parse(line);
        if (!router)
            continue;
        const std::optional<RouterLine> back = RouterFile::parse(RouterFile::format(*router));
        FUZZ_REQUIRE(back && sameRouter(*router, *back), line);
    }

    const QStringList once = saveAndLoad(file);
    // The file now holds once.
    RouterFile settled(path);
    FUZZ_REQUIRE(settled.load() && settled.lines() == once, path);
    const QStringList twice = saveAndLoad(settled);
    FUZZ_REQUIRE(once == twice, once.join(QLatin1Char('\n')));
    for (qsizetype i = 0; i < once.size(); ++i)
        if (!RouterFile::parse(once[i]))
            FUZZ_REQUIRE(twice[i] == once[i], once[i]);

    for (qsizetype i = 0; i < once.size(); ++i) {
        if (!RouterFile::parse(once[i]))
            continue;
        RouterFile chosen(path);
        FUZZ_REQUIRE(chosen.load(), path);
        chosen.select(int(i));
        FUZZ_REQUIRE(chosen.currentIndex() == int(i), once[i]);
        int current = 0;
        for (const RouterLine &r : chosen.routers())
            current += r.current ? 1 : 0;
        FUZZ_REQUIRE(current == 1, once.join(QLatin1Char('\n')));
        break;
    }
    return 0;
}
