/*
 * Keeps a list of routers in a text file, one to a line: a mark character, then name, host and
 * description with separators between. load fills m_lines, the edits change it in memory, and only
 * save writes it back. Lines that parse rejects stay in m_lines and are saved with the rest, so a
 * line index counts them too. append and replace test nothing about the new values; check has to
 * be asked first.
 */
#include "RouterFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

QString RouterFile::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Ok:
        return {};
    case Refusal::EmptyName:
        return QStringLiteral("Please enter name.");
    case Refusal::EmptyHost:
        return QStringLiteral("Please enter host.");
    case Refusal::SameName:
        return QStringLiteral("Exist same name.");
    case Refusal::SameHost:
        return QStringLiteral("Exist same host.");
    case Refusal::BadName:
        return QStringLiteral("The name must not contain \"#@*&\", \"#@*%\" or a line break.");
    case Refusal::BadHost:
        return QStringLiteral("The host must not contain \"#@*%\" or a line break.");
    case Refusal::BadDescription:
        return QStringLiteral("The description must not contain a line break.");
    }
    return {};
}

bool RouterFile::exists() const
{
    return !m_path.isEmpty() && QFile::exists(m_path);
}

bool RouterFile::load()
{
    // Cleared first, so a file that cannot be opened leaves an empty list and not the previous
    // one.
    m_lines.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Line ends written elsewhere as CR LF (or with stray CRs) read as plain ones, so a file read
    // and saved once stays as it is.
    for (QString &line : m_lines)
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // The newline that ends the last line opens no line of its own.
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast();
    return true;
}

// Each line gets a newline, the last one too, which load drops again. The old file stays until
// commit() succeeds, and error is set only on failure.
bool RouterFile::save(QString *error) const
{
    QSaveFile file(m_path);
    QByteArray bytes;
    for (const QString &line : m_lines)
        bytes += line.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// The search starts at 1 because the first character is the mark, whatever it is; only 1 means
// current. The host ends at the first HostSeparator after the name, so the description may hold
// either separator. "1Lab", NameSeparator, "box", HostSeparator, "attic" gives a current router
// with Lab, box and attic.
std::optional<RouterLine> RouterFile::parse(const QString &text)
{
    const qsizetype nameEnd = text.indexOf(NameSeparator, 1);
    if (text.isEmpty() || nameEnd < 0)
        return std::nullopt;
    const qsizetype hostStart = nameEnd + NameSeparator.size();
    const qsizetype hostEnd = text.indexOf(HostSeparator, hostStart);
    if (hostEnd < 0)
        return std::nullopt;
    RouterLine r;
    r.current = text.front() == QLatin1Char('1');
    r.name = text.mid(1, nameEnd - 1);
    r.host = text.mid(hostStart, hostEnd - hostStart);
    r.description = text.mid(hostEnd + HostSeparator.size());
    return r;
}

QString RouterFile::format(const RouterLine &router)
{
    return (router.current ? QLatin1Char('1') : QLatin1Char('0')) + router.name + NameSeparator +
           router.host + HostSeparator + router.description;
}

// Rejected lines are left out, so a position in this list is not a line index for routerAt,
// replace or select.
QList<RouterLine> RouterFile::routers() const
{
    QList<RouterLine> out;
    for (const QString &line : m_lines)
        if (const auto r = parse(line))
            out.append(*r);
    return out;
}

int RouterFile::indexOf(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (const auto r = parse(m_lines[i]); r && r->name == name)
            return i;
    return -1;
}

int RouterFile::currentIndex() const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (const auto r = parse(m_lines[i]); r && r->current)
            return i;
    return -1;
}

std::optional<RouterLine> RouterFile::routerAt(int lineIndex) const
{
    if (lineIndex < 0 || lineIndex >= m_lines.size())
        return std::nullopt;
    return parse(m_lines[lineIndex]);
}

// modifiedLine is the line being edited; an index without a router, such as -1, means a new entry
// that is compared with all. The first clashing line decides between SameName and SameHost, and
// its name is tested before its host.
RouterFile::Refusal RouterFile::check(const RouterLine &router, int modifiedLine) const
{
    auto breaksLine = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    if (router.name.isEmpty())
        return Refusal::EmptyName;
    if (router.name.contains(NameSeparator) || router.name.contains(HostSeparator) || breaksLine(router.name))
        return Refusal::BadName;
    if (router.host.isEmpty())
        return Refusal::EmptyHost;
    if (router.host.contains(HostSeparator) || breaksLine(router.host))
        return Refusal::BadHost;
    if (breaksLine(router.description))
        return Refusal::BadDescription;
    const std::optional<RouterLine> own = routerAt(modifiedLine);
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto r = parse(m_lines[i]);
        // A modify compares every line of another name than the router's own.
        if (!r || (own && r->name == own->name))
            continue;
        if (r->name == router.name)
            return Refusal::SameName;
        if (r->host == router.host)
            return Refusal::SameHost;
    }
    return Refusal::Ok;
}

void RouterFile::append(const RouterLine &router)
{
    m_lines.append(format(router));
}

// router.current has no effect here; select moves the mark.
void RouterFile::replace(int lineIndex, const RouterLine &router)
{
    const auto old = routerAt(lineIndex);
    if (!old)
        return;
    RouterLine r = router;
    r.current = old->current;
    // The line keeps its own first character, whatever it was.
    m_lines[lineIndex] = m_lines[lineIndex].left(1) + format(r).mid(1);
}

void RouterFile::remove(int lineIndex)
{
    if (lineIndex >= 0 && lineIndex < m_lines.size())
        m_lines.removeAt(lineIndex);
}

// Leaves at most one router marked; an index that is no router line clears every mark. Blanks
// around the rest of the line are cut, so a name with a leading blank changes here.
void RouterFile::select(int lineIndex)
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!parse(m_lines[i]))
            continue;
        m_lines[i] = (i == lineIndex ? QLatin1Char('1') : QLatin1Char('0')) + m_lines[i].mid(1).trimmed();
    }
}

QUrl RouterUrl(const QString &host)
{
    const QString typed = host.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(//|blank$)"));
    if (scheme.match(typed).hasMatch())
        return QUrl(typed);
    return QUrl(QStringLiteral("http://") + typed);
}

QString RouterCaption(const RouterLine &router)
{
    return QStringLiteral("Name:") + router.name + QStringLiteral("   Host:") + router.host +
           QStringLiteral("   Describe:") + router.description;
}
