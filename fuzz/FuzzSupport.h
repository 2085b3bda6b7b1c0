#pragma once
// What every fuzz target shares: the input as text, the shipped catalog, quiet Qt logging and
// the stop on a broken invariant.

#include <QString>
#include <cstddef>
#include <cstdint>

class Catalog;

// The input bytes as Latin-1 text: every byte is one character, so no input is lost.
QString fuzzText(const uint8_t *data, size_t size);

// The process's shipped catalog, loaded on first use from a store in a temporary folder.
const Catalog &fuzzCatalog();

// Drops Qt's log output: warnings for refused input are expected and only cost time.
void quietQtLog();

// Each target defines it: true when it reads the shipped catalog. LLVMFuzzerInitialize, here for
// every target, quiets Qt's log and then loads the catalog for those that read it.
extern const bool fuzzLoadsCatalog;

// A file named name in a temporary folder made once per process.
QString fuzzFilePath(const QString &name);
// Writes the input to path, replacing what it held.
void writeFuzzFile(const QString &path, const uint8_t *data, size_t size);

// Stops the run with the input kept when an invariant does not hold.
[[noreturn]] void invariantBroken(const char *what, const QString &detail = QString());

#define FUZZ_REQUIRE(cond, detail)                                                                           \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            invariantBroken(#cond, detail);                                                                  \
    } while (0)
