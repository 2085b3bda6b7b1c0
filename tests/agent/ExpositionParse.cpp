/*
 * Turns metrics text back into families and samples line by line, stopping at the first line that
 * breaks the expected order with an error that names it. parseExposition drives the work: a HELP
 * line opens a family, the TYPE line right behind it completes it, and sample lines are appended
 * to that last family, with readLabels consuming the part in braces. The lookups scan the result
 * linearly. promtoolComplaint is a separate check that hands the same text to an external tool.
 */
#include "ExpositionParse.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace
{

// Letters count only below 128, so é is refused. A digit is accepted anywhere but in first
// position: p99 is a name, 9p is not.
bool isNameChar(QChar c, bool first)
{
    return c.isLetter() ? c.unicode() < 128
                        : (c == QLatin1Char('_') || c == QLatin1Char(':') || (!first && c.isDigit()));
}

bool isName(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!isNameChar(s[i], i == 0))
            return false;
    return true;
}

// Labels from just after "{" to "}"; pos ends after "}".
bool readLabels(const QString &line, qsizetype &pos, QMap<QString, QString> &labels, QString *error)
{
    // Each pass starts with pos on a label name. In m{a="x"} 1 pos enters as 2, the equals sign is
    // at 3, the closing quote at 6, pos moves to 7 and finally to 8, the space before the value.
    while (pos < line.size() && line[pos] != QLatin1Char('}')) {
        const qsizetype eq = line.indexOf(QLatin1Char('='), pos);
        // The length test comes before line[eq + 1] is read, so a line ending in the equals sign
        // fails cleanly.
        if (eq < 0 || eq + 1 >= line.size() || line[eq + 1] != QLatin1Char('"')) {
            *error = QStringLiteral("label without =\"");
            return false;
        }
        const QString name = line.mid(pos, eq - pos);
        // A repeated name has to be caught here, because insert would silently replace the earlier
        // value.
        if (!isName(name) || labels.contains(name)) {
            *error = QStringLiteral("bad or repeated label name %1").arg(name);
            return false;
        }
        QString value;
        qsizetype i = eq + 2;
        // Ends at the first quote that is not escaped, so commas, braces and equals signs inside a
        // value are plain text.
        for (; i < line.size() && line[i] != QLatin1Char('"'); ++i) {
            if (line[i] != QLatin1Char('\\')) {
                value += line[i];
                continue;
            }
            // Steps over the backslash so that the loop condition never sees an escaped quote and
            // takes it for the end.
            if (++i >= line.size()) {
                *error = QStringLiteral("escape at the end");
                return false;
            }
            const QChar e = line[i];
            if (e == QLatin1Char('n'))
                value += QLatin1Char('\n');
            else if (e == QLatin1Char('\\') || e == QLatin1Char('"'))
                value += e;
            else {
                *error = QStringLiteral("unknown escape \\%1").arg(e);
                return false;
            }
        }
        if (i >= line.size()) {
            *error = QStringLiteral("label value not closed");
            return false;
        }
        labels.insert(name, value);
        pos = i + 1;
        if (pos < line.size() && line[pos] == QLatin1Char(','))
            ++pos;
    }
    if (pos >= line.size()) {
        *error = QStringLiteral("labels not closed");
        return false;
    }
    ++pos;
    return true;
}

} // namespace

// The pointer refers into families, so it holds only until that list is changed.
const ParsedFamily *ParsedExposition::family(const QString &name) const
{
    for (const ParsedFamily &f : families)
        if (f.name == name)
            return &f;
    return nullptr;
}

QList<ParsedSample> ParsedExposition::find(const QString &name, const QMap<QString, QString> &labels) const
{
    QList<ParsedSample> out;
    for (const ParsedFamily &f : families)
        for (const ParsedSample &s : f.samples) {
            if (s.name != name)
                continue;
            bool all = true;
            // contains is needed beside value, which returns an empty string for a missing key: a
            // filter on an empty value would otherwise match samples without that label.
            for (auto it = labels.cbegin(); it != labels.cend() && all; ++it)
                all = s.labels.value(it.key()) == it.value() && s.labels.contains(it.key());
            if (all)
                out.append(s);
        }
    return out;
}

// Several matches give nullopt just as no match does, so a caller has to pass enough labels to
// single out one sample.
std::optional<double> ParsedExposition::value(const QString &name, const QMap<QString, QString> &labels) const
{
    const QList<ParsedSample> s = find(name, labels);
    if (s.size() != 1)
        return std::nullopt;
    return s.first().value;
}

ParsedExposition parseExposition(const QByteArray &text)
{
    ParsedExposition out;
    // Empty text passes this check and ends as a result with no families and no error.
    if (!text.isEmpty() && !text.endsWith('\n')) {
        out.error = QStringLiteral("the text does not end with a line feed");
        return out;
    }
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // Splitting leaves an empty piece behind the last line feed: "a\n" becomes "a" and "".
    // Stopping one short keeps that piece from being reported as an unexpected line.
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        const QString &line = lines[n];
        const auto fail = [&](const QString &why) {
            // why and line go in through one arg call, so a percent sign followed by a digit in
            // either is not taken for a placeholder.
            out.error = QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line);
        };
        if (line.startsWith(QLatin1String("# HELP "))) {
            const QString rest = line.mid(7);
            ParsedFamily f;
            f.name = rest.section(QLatin1Char(' '), 0, 0);
            f.help = rest.section(QLatin1Char(' '), 1);
            if (!isName(f.name) || out.family(f.name)) {
                fail(QStringLiteral("bad or repeated family"));
                return out;
            }
            out.families.append(f);
            continue;
        }
        if (line.startsWith(QLatin1String("# TYPE "))) {
            const QString name = line.mid(7).section(QLatin1Char(' '), 0, 0);
            const QString type = line.mid(7).section(QLatin1Char(' '), 1);
            // The TYPE must name the family opened last, and only once; the empty type field tells
            // that none has been read for it yet.
            if (out.families.isEmpty() || out.families.last().name != name ||
                !out.families.last().type.isEmpty() ||
                (type != QLatin1String("gauge") && type != QLatin1String("counter"))) {
                fail(QStringLiteral("TYPE not after its HELP"));
                return out;
            }
            out.families.last().type = type;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            fail(QStringLiteral("unexpected line"));
            return out;
        }
        ParsedSample s;
        qsizetype pos = 0;
        while (pos < line.size() && line[pos] != QLatin1Char('{') && line[pos] != QLatin1Char(' '))
            ++pos;
        s.name = line.left(pos);
        if (pos < line.size() && line[pos] == QLatin1Char('{')) {
            ++pos;
            QString why;
            if (!readLabels(line, pos, s.labels, &why)) {
                fail(why);
                return out;
            }
        }
        // Both paths, with and without labels, must leave pos on the space in front of the value.
        if (pos >= line.size() || line[pos] != QLatin1Char(' ')) {
            fail(QStringLiteral("no value"));
            return out;
        }
        // The whole rest of the line is the value, so a timestamp behind the number makes the
        // conversion fail.
        const QString valueText = line.mid(pos + 1);
        bool ok = false;
        s.value = valueText == QLatin1String("+Inf")   ? qInf()
                  : valueText == QLatin1String("-Inf") ? -qInf()
                  : valueText == QLatin1String("NaN")  ? qQNaN()
                                                       : valueText.toDouble(&ok);
        // The three spelled-out values never set ok, which is why they are named again here.
        if (!ok && valueText != QLatin1String("+Inf") && valueText != QLatin1String("-Inf") &&
            valueText != QLatin1String("NaN")) {
            fail(QStringLiteral("value is not a number"));
            return out;
        }
        // The sample name needs no isName check of its own, since it must equal a family name that
        // passed one. An empty type means the TYPE line has not come yet.
        if (out.families.isEmpty() || out.families.last().name != s.name ||
            out.families.last().type.isEmpty()) {
            fail(QStringLiteral("sample outside its family"));
            return out;
        }
        out.families.last().samples.append(s);
    }
    return out;
}

std::optional<QString> promtoolComplaint(const QByteArray &text)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess p;
    // Merged channels let readAll pick up complaints written to standard error as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {QStringLiteral("check"), QStringLiteral("metrics")});
    p.write(text);
    // Closing the channel marks the end of the input; without it a tool that reads to the end
    // would wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("promtool did not finish");
    const QString said = QString::fromUtf8(p.readAll());
    // A silent failure gets a text of its own because an empty string means the metrics were
    // accepted.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("promtool failed") : said;
    return QString();
}
