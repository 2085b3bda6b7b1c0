/*
 * Builds the text of a metrics page in one growing string. A family call writes the HELP and TYPE
 * lines and remembers the name, which the sample calls after it put before their labels and value,
 * so a family has to be started before its samples. Label values, help text and numbers pass
 * through the free functions on the way; metric and label names go in as given.
 */
#include "Exposition.h"

#include <cmath>

namespace Exposition
{

QString escapeLabelValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString escapeHelp(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString formatValue(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    // The size is tested before the cast, as converting a double beyond the qint64 range is
    // undefined. 3.0 gives "3"; 1e15 itself takes the general form below.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // 17 significant digits bring back the same double when read, so 0.1 is written as
    // 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

} // namespace Exposition

void ExpositionWriter::family(const QString &name, const QString &help, Type type)
{
    m_name = name;
    m_text += QStringLiteral("# HELP ") + name + QLatin1Char(' ') + Exposition::escapeHelp(help) +
              QStringLiteral("\n# TYPE ") + name +
              (type == Type::Counter ? QStringLiteral(" counter\n") : QStringLiteral(" gauge\n"));
}

void ExpositionWriter::sample(const MetricLabels &labels, double value)
{
    m_text += m_name;
    if (!labels.isEmpty()) {
        m_text += QLatin1Char('{');
        bool first = true;
        for (const auto &[label, text] : labels) {
            if (!first)
                m_text += QLatin1Char(',');
            first = false;
            m_text += label + QStringLiteral("=\"") + Exposition::escapeLabelValue(text) + QLatin1Char('"');
        }
        m_text += QLatin1Char('}');
    }
    m_text += QLatin1Char(' ') + Exposition::formatValue(value) + QLatin1Char('\n');
}
