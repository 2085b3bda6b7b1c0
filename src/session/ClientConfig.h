#pragma once
// The client's settings file (ClientConfig.ini): an INI file read and written key by key.
// Every write reaches the file at once; lines it does not own (other sections, unknown keys,
// comments) are kept byte for byte, so hand edits and foreign tools survive.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringConverter>

class ClientConfig
{
public:
    // Reads the file when it exists; a missing file is created by the first write.
    explicit ClientConfig(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x" or "$" (parseSettingsInteger); missing or unreadable
    // gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer, anything but 0 is true; missing or unreadable gives the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // False when the file could not be written; the value is still seen by later reads.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);

    // A value for this run only (a command-line option): reads give it, writes change it and
    // leave the file alone.
    void setOverride(const QString &section, const QString &key, const QString &value);

    // Why the last write failed; empty after a successful one.
    QString lastError() const { return m_lastError; }

private:
    struct Line {
        QByteArray raw;  // as in the file, without the line end
        QString section; // the section it belongs to (lower case); for headers their own name
        QString key;     // lower-case key of a key line, empty otherwise
    };

    void load();
    bool save();
    int findKey(const QString &section, const QString &key) const;
    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;

    QString m_fileName;
    QList<Line> m_lines;
    QByteArray m_eol;
    QString m_lastError;
    QHash<QString, QString> m_overrides; // "section/key" in lower case -> value
};
