#pragma once
// Metrics in the text exposition format 0.0.4 that monitoring servers scrape: one family after
// the other, each with its HELP and TYPE lines and then its samples.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

using MetricLabels = QList<std::pair<QString, QString>>;

namespace Exposition
{
inline constexpr char kContentType[] = "text/plain; version=0.0.4; charset=utf-8";
// Backslash, double quote and line feed escaped, as a label value needs them.
QString escapeLabelValue(QStringView value);
// Backslash and line feed escaped, as a HELP text needs them.
QString escapeHelp(QStringView text);
// Integers without a fraction, NaN and the infinities as the format spells them.
QString formatValue(double value);
} // namespace Exposition

class ExpositionWriter
{
public:
    enum class Type { Gauge, Counter };

    // Starts a family; its samples follow until the next one. A name is written only once.
    void family(const QString &name, const QString &help, Type type);
    // A sample of the current family (name: the family's name).
    void sample(const MetricLabels &labels, double value);
    void sample(double value) { sample({}, value); }

    QByteArray text() const { return m_text.toUtf8(); }

private:
    QString m_text;
    QString m_name;
};
