#pragma once
// The router list file: one router per line, "1" or "0" (current or not), the name, "#@*&", the
// host, "#@*%" and the description. QtCore only, so the reader can be fuzzed on its own.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct RouterLine {
    bool current = false;
    QString name;
    QString host;
    QString description;
};
Q_DECLARE_METATYPE(RouterLine)

class RouterFile
{
public:
    static inline const QString NameSeparator = QStringLiteral("#@*&");
    static inline const QString HostSeparator = QStringLiteral("#@*%");
    static inline const QString FileName = QStringLiteral("RouterFile.txt");

    // Why a router cannot be stored; Ok when it can.
    enum class Refusal { Ok, EmptyName, EmptyHost, SameName, SameHost, BadName, BadHost, BadDescription };
    // The operator's message of a refusal.
    static QString refusalText(Refusal refusal);

    RouterFile() = default;
    explicit RouterFile(const QString &path) : m_path(path) {}

    QString path() const { return m_path; }
    bool exists() const;
    // Reads the file; a missing or unreadable file gives no lines (and false).
    bool load();
    // Writes every line through a temporary file renamed over the old one.
    bool save(QString *error = nullptr) const;

    // One line as it is stored; nullopt for a line that names no router (it is kept as it is).
    static std::optional<RouterLine> parse(const QString &text);
    static QString format(const RouterLine &router);

    // Every line of the file, routers or not, in file order.
    const QStringList &lines() const { return m_lines; }
    // The routers, in file order (lines that name none left out).
    QList<RouterLine> routers() const;
    // Line index of the first router of that name, or -1.
    int indexOf(const QString &name) const;
    // Line index of the first current router, or -1.
    int currentIndex() const;
    std::optional<RouterLine> routerAt(int lineIndex) const;

    // Checks for a new router, or for a modify of the router at lineIndex (its own line is not
    // compared). Stops at the first refusal, in the order the operator sees the fields.
    Refusal check(const RouterLine &router, int modifiedLine = -1) const;

    void append(const RouterLine &router);
    // Replaces the router at lineIndex, keeping its current mark.
    void replace(int lineIndex, const RouterLine &router);
    void remove(int lineIndex);
    // The router at lineIndex becomes the only current one.
    void select(int lineIndex);

private:
    QString m_path;
    QStringList m_lines;
};

// The address the browser opens for a host: as typed when it names a scheme, else http://host.
QUrl RouterUrl(const QString &host);
// "Name:" name "   Host:" host "   Describe:" description.
QString RouterCaption(const RouterLine &router);
