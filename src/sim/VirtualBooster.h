#pragma once
// One simulated booster: a value for every parameter the catalog names for its type, and the
// answers to query and set frames, plus the reports it sends on its own.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

// Addresses a booster reports as its own and as its management server's.
struct BoosterNetwork {
    QString serverIp = QStringLiteral("127.0.0.1");
    quint16 serverPort = 5212;
    QString domainName = QStringLiteral("localhost");
};

// Stable across runs and platforms (qHash is seeded per process).
quint64 StableHash(const QString &text);

class Catalog;

class VirtualBooster
{
public:
    // type 1..20; seed and alarmFraction decide which status parameters start in alarm. The
    // parameters, their values and checks come from catalog, which outlives the booster.
    VirtualBooster(const Catalog &catalog, const QString &code, int type, quint64 seed, double alarmFraction,
                   const BoosterNetwork &network = {});

    const Catalog &catalog() const { return m_catalog; }

    const QString &code() const { return m_code; }
    int type() const { return m_type; }
    QString typeHex() const;         // two hex digits
    QString ip() const;              // "Equipment Ip Address" as dotted text
    quint16 port() const;            // "Equipment Port"
    QString siteNumber() const;      // station number as hex digits, high first, no leading zeros
    QByteArray siteField() const;    // the four station number bytes as they stand in frames
    uint8_t equipmentNumber() const; // "Equipment No."

    bool names(const QString &code) const { return m_values.contains(code); }
    QString value(const QString &code) const { return m_values.value(code); }
    int parameterCount() const { return int(m_values.size()); }
    // Codes of its type's status list (alarm and state parameters) that it holds.
    const QStringList &statusCodes() const { return m_statusCodes; }
    int alarmCount() const;

    // The answer to a command frame (true frame, hex text), or "" when it gives none: the frame
    // is not a command, is too short, or is addressed to another station.
    QString answer(const QString &trueFrame);
    // A report of its own (command unit 01, serial 0x8000..0x8FFF): Report Type first, then its
    // status parameters. Also returns the serial number field (two bytes as in the frame).
    QString report(uint8_t reportType, QString *serialField = nullptr);
    // Flips one status parameter between normal and alarm, as a change worth reporting.
    void toggleRandomAlarm(quint32 random);
    void restoreDefaults() { m_values = m_defaults; }
    // Trial positions of the outdoor antenna seen so far: every query of an outside signal
    // strength is taken at the next position, so the levels differ from one Measure to the next.
    int antennaPosition() const { return m_antennaPosition; }
    // The outside signal strength (dBm) a band code shows at a position; below -64 dBm.
    static int antennaLevel(const QString &code, int position);

    // A command frame as the server relays it to this booster.
    QString commandFrame(const QString &command, const QString &objects, uint16_t serial) const;

private:
    void buildDefaults(quint64 seed, double alarmFraction, const BoosterNetwork &network);
    QString compose(uint8_t agreement, uint8_t bearer, uint16_t serial, uint8_t npFlag, uint8_t command,
                    uint8_t response, const QByteArray &objects) const;
    QByteArray answerObject(uint8_t command, uint16_t rawCode, const QByteArray &object);
    uint16_t nextSerial();

    const Catalog &m_catalog;
    QString m_code;
    int m_type;
    QHash<QString, QString> m_values; // code -> value hex
    QHash<QString, QString> m_defaults;
    QStringList m_statusCodes;
    uint16_t m_serial = 0;
    uint16_t m_reportSerial = 0x8000;
    int m_antennaPosition = 0;
    bool m_antennaQueried = false; // this frame asked for an outside signal strength
};
