#pragma once
// Reads the text exposition format back, strictly enough to catch what the writer gets wrong:
// every sample belongs to the family whose HELP and TYPE came before it, label values unescaped.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

struct ParsedSample {
    QString name;
    QMap<QString, QString> labels;
    double value = 0;
};

struct ParsedFamily {
    QString name, help, type;
    QList<ParsedSample> samples;
};

struct ParsedExposition {
    QList<ParsedFamily> families;
    QString error; // empty when the text was read to the end

    const ParsedFamily *family(const QString &name) const;
    // The samples of a family whose labels include all of these.
    QList<ParsedSample> find(const QString &name, const QMap<QString, QString> &labels = {}) const;
    std::optional<double> value(const QString &name, const QMap<QString, QString> &labels = {}) const;
};

ParsedExposition parseExposition(const QByteArray &text);

// "promtool check metrics" on the text: empty when it accepts it, the tool's complaint otherwise;
// nullopt when promtool is not installed.
std::optional<QString> promtoolComplaint(const QByteArray &text);
