/*
 * Reads and writes settings held as key=value lines in sections, keeping the file's own text. load
 * splits the file into raw lines, each tagged with its lower-case section and key, and save joins
 * the raw bytes again, so comments, blank lines and spelling survive a write. Reads look in the
 * overrides first, which live in memory only, and then decode the raw line on demand. A write to a
 * key without an override changes or inserts its line and saves the whole file at once.
 */
#include "ClientConfig.h"

#include "SettingsInteger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QByteArray withoutBom(const QByteArray &raw)
{
    return raw.startsWith(Utf8Bom) ? raw.mid(Utf8Bom.size()) : raw;
}

// Values are one line; a line break in a value would start a new key.
QString oneLine(QString value)
{
    // The pair goes first, so that a CR LF becomes one space and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

ClientConfig::ClientConfig(const QString &fileName) : m_fileName(fileName)
{
    load();
}

QString ClientConfig::decode(const QByteArray &bytes) const
{
    QStringDecoder decoder(QStringConverter::System);
    return decoder.decode(bytes);
}

QByteArray ClientConfig::encode(const QString &text) const
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

void ClientConfig::load()
{
    m_lines.clear();
#ifdef Q_OS_WIN
    m_eol = "\r\n";
#else
    m_eol = "\n";
#endif
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray data = file.readAll();
    if (data.contains("\r\n"))
        m_eol = "\r\n";
    else if (data.contains('\n'))
        m_eol = "\n";
    // split would turn a final line break into an extra empty line, and save ends each line with a
    // break, so the file would gain a blank line each time it is loaded and saved.
    if (data.endsWith('\n'))
        data.chop(1);
    if (data.isEmpty())
        return;

    QString section;
    for (QByteArray raw : data.split('\n')) {
        // Stray carriage returns at a line's end count as its end, as the CR LF they come from
        // does: the line then reads the same after the file has been written back.
        while (raw.endsWith('\r'))
            raw.chop(1);
        // A line starts out in the section above it with no key; headers, comments and blanks stay
        // without one, so findKey passes over them.
        Line line{raw, section, {}};
        const QString text = decode(withoutBom(raw)).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) {
            // For "[Main]" the closing bracket is at 5, so mid(1, 4) gives "Main", kept as "main".
            section = text.mid(1, text.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
            line.section = section;
        } else if (!text.startsWith(QLatin1Char(';')) && !text.startsWith(QLatin1Char('#'))) {
            const int eq = text.indexOf(QLatin1Char('='));
            if (eq > 0)
                line.key = text.left(eq).trimmed().toLower();
        }
        m_lines.append(line);
    }
}

bool ClientConfig::save()
{
    QByteArray data;
    for (const Line &line : m_lines) {
        data += line.raw;
        data += m_eol;
    }
    const QFileInfo info(m_fileName);
    QDir().mkpath(info.absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed or
    // short write leaves the old settings intact.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    m_lastError.clear();
    return true;
}

// Names match without regard to case, and the first of duplicate keys wins.
int ClientConfig::findKey(const QString &section, const QString &key) const
{
    const QString s = section.toLower();
    const QString k = key.toLower();
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].key.isEmpty() && m_lines[i].section == s && m_lines[i].key == k)
            return i;
    return -1;
}

void ClientConfig::setOverride(const QString &section, const QString &key, const QString &value)
{
    m_overrides.insert(section.toLower() + QLatin1Char('/') + key.toLower(), value);
}

QString ClientConfig::ReadString(const QString &section, const QString &key,
                                 const QString &defaultValue) const
{
    if (const auto o = m_overrides.constFind(section.toLower() + QLatin1Char('/') + key.toLower());
        o != m_overrides.constEnd())
        return *o;
    const int i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    const QString text = decode(withoutBom(m_lines[i].raw));
    QString value = text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
    // One matching pair of outer quotes is dropped after trimming, which lets a value keep spaces
    // at its ends; a lone quote is too short and stays.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int ClientConfig::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return parseSettingsInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

bool ClientConfig::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const std::optional<int> value = parseSettingsInteger(ReadString(section, key, QString()));
    // A parsed value other than 0 counts as true, so 2 does; text that does not parse gives the
    // default.
    return value ? *value != 0 : defaultValue;
}

// An overridden key is changed in memory and reported as success without touching the file.
bool ClientConfig::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString v = oneLine(value);
    if (const auto o = m_overrides.find(section.toLower() + QLatin1Char('/') + key.toLower());
        o != m_overrides.end()) {
        *o = v;
        m_lastError.clear();
        return true;
    }
    const int i = findKey(section, key);
    if (i >= 0) {
        // Keep the key as spelt in the file.
        Line &line = m_lines[i];
        const QByteArray raw = line.raw;
        const int eq = raw.indexOf('=');
        const QByteArray bom = raw.startsWith(Utf8Bom) ? Utf8Bom : QByteArray();
        // Spaces around the equals sign are lost: writing 90 to "Port = 80" gives "Port=90". A
        // byte order mark is taken off for the trimming and put back in front.
        line.raw = bom + withoutBom(raw.left(eq)).trimmed() + '=' + encode(v);
        return save();
    }

    const QString s = section.toLower();
    const Line keyLine{encode(key + QLatin1Char('=') + v), s, key.toLower()};
    int header = -1;
    // Blank lines and comments have no key either, so the opening bracket is what tells the header
    // apart.
    for (int j = 0; j < m_lines.size(); ++j)
        if (m_lines[j].key.isEmpty() && m_lines[j].section == s &&
            decode(withoutBom(m_lines[j].raw)).trimmed().startsWith(QLatin1Char('['))) {
            header = j;
            break;
        }
    if (header < 0) {
        m_lines.append(Line{encode(QLatin1Char('[') + section + QLatin1Char(']')), s, {}});
        m_lines.append(keyLine);
        return save();
    }
    // After the last non-blank line of the section, so blank separators stay between sections.
    int at = header;
    // With [A], x=1, a blank and [B], header is 0 and at ends as 1, so the new key goes in at 2,
    // ahead of the blank.
    for (int j = header + 1; j < m_lines.size() && m_lines[j].section == s; ++j)
        if (!m_lines[j].raw.trimmed().isEmpty())
            at = j;
    m_lines.insert(at + 1, keyLine);
    return save();
}

bool ClientConfig::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool ClientConfig::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
