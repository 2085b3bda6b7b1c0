// The settings file reader and writer (ClientConfig) on arbitrary file contents.
//
// Invariants beyond "no crash":
// - a written value reads back, from the object and from the file read again;
// - writing one key changes no other key's value: every key the file held reads the same
//   after the write and a new read;
// - an integer read gives a number whose decimal text reads back as the same number.
//
// Input: the file's bytes.

#include "ClientConfig.h"
#include "FuzzSupport.h"
#include "SettingsInteger.h"

#include <utility>
#include <vector>

namespace
{

// Section and key of every key line, as the file spells them (the reader ignores case).
std::vector<std::pair<QString, QString>> keysOf(const QByteArray &bytes)
{
    std::vector<std::pair<QString, QString>> keys;
    QString section;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']')))
            section = text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed();
        else if (const qsizetype eq = text.indexOf(QLatin1Char('=')); eq > 0)
            keys.emplace_back(section, text.left(eq).trimmed());
    }
    return keys;
}

} // namespace

const bool fuzzLoadsCatalog = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzFilePath(QStringLiteral("ClientConfig.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    writeFuzzFile(path, data, size);

    ClientConfig config(path);
    const auto keys = keysOf(bytes);
    QStringList before;
    for (const auto &[section, key] : keys) {
        before << config.ReadString(section, key, QStringLiteral("<none>"));
        if (const std::optional<int> n = parseSettingsInteger(before.back()))
            FUZZ_REQUIRE(parseSettingsInteger(QString::number(*n)) == n, before.back());
        config.ReadInteger(section, key, -1);
    }

    const QString section = QStringLiteral("Set");
    const QString key = QStringLiteral("FuzzKey");
    const QString value = QStringLiteral("written value");
    if (!config.WriteString(section, key, value))
        return 0;
    FUZZ_REQUIRE(config.ReadString(section, key, {}) == value, config.lastError());

    const ClientConfig reread(path);
    FUZZ_REQUIRE(reread.ReadString(section, key, {}) == value, QString::fromLatin1(bytes.toHex()));
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto &[s, k] = keys[i];
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        FUZZ_REQUIRE(reread.ReadString(s, k, QStringLiteral("<none>")) == before.at(qsizetype(i)),
                     s + '/' + k + QStringLiteral(" in ") + QString::fromLatin1(bytes.toHex()));
    }
    return 0;
}
