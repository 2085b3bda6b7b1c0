// The server address text: host, optional port, and the texts refused before connecting.
#include "ServerAddress.h"
#include "SessionTests.h"

#include <QTest>

namespace
{
// These are compared in full with the parser's messages, so a change of wording there has to be
// made here too.
const QString Empty = "Please enter the server IP or Domain name.";
const QString BadPort = "The server port must be a number from 1 to 65535.";
const QString BadAddress = "The server address is not valid. Use host, host:port or [IPv6 address]:port.";
} // namespace

// Keeps no state between rows: each one is a single text handed to parseServerAddress() and the
// result expected from it.
class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    // Accepted texts come first, then the refusals grouped by message: no host, bad port, bad
    // address. Refused rows carry an empty host and port 0 as fillers, which parse() does not
    // compare.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0: none given
        QTest::addColumn<QString>("error");

        // A missing port is reported as 0; no default is filled in at this stage.
        QTest::newRow("host name") << "demo.norvane.example"
                                   << "demo.norvane.example" << 0 << "";
        QTest::newRow("dotted IPv4") << "10.1.2.3"
                                     << "10.1.2.3" << 0 << "";
        QTest::newRow("IPv4 and port") << "127.0.0.1:44489"
                                       << "127.0.0.1" << 44489 << "";
        QTest::newRow("name and port") << "server.example:5212"
                                       << "server.example" << 5212 << "";
        QTest::newRow("blanks around") << " \t127.0.0.1:44489  "
                                       << "127.0.0.1" << 44489 << "";
        // Blanks are dropped on both sides of the colon as well as at the ends of the text.
        QTest::newRow("blanks at the colon") << "host : 80"
                                             << "host" << 80 << "";
        QTest::newRow("lowest port") << "host:1"
                                     << "host" << 1 << "";
        QTest::newRow("highest port") << "host:65535"
                                      << "host" << 65535 << "";
        // Leading zeros do not switch to octal: "0080" is 80.
        QTest::newRow("leading zeros") << "host:0080"
                                       << "host" << 80 << "";
        // The brackets only separate address and port and are not part of the resulting host.
        QTest::newRow("bracketed IPv6 and port") << "[::1]:5212"
                                                 << "::1" << 5212 << "";
        QTest::newRow("bracketed IPv6") << "[::1]"
                                        << "::1" << 0 << "";
        // Several colons without brackets are taken as one IPv6 address, so no port can be given
        // in this form.
        QTest::newRow("bare IPv6") << "::1"
                                   << "::1" << 0 << "";
        QTest::newRow("bare IPv6 blanks") << "  2001:db8::7  "
                                          << "2001:db8::7" << 0 << "";
        // Without brackets the last group is part of the address, not a port.
        QTest::newRow("bare IPv6 ending in digits") << "2001:db8::1:5212"
                                                    << "2001:db8::1:5212" << 0 << "";

        QTest::newRow("empty") << ""
                               << "" << 0 << Empty;
        QTest::newRow("blanks only") << "   "
                                     << "" << 0 << Empty;
        // The missing host is what gets reported, although the port is good.
        QTest::newRow("port only") << ":5212"
                                   << "" << 0 << Empty;

        // Zero is outside the range, and in a result it already means that no port was given.
        QTest::newRow("port 0") << "host:0"
                                << "" << 0 << BadPort;
        QTest::newRow("port 65536") << "host:65536"
                                    << "" << 0 << BadPort;
        // The number does not fit 32 bits, so the conversion has to fail and not wrap round into a
        // port that looks valid.
        QTest::newRow("port too long for int") << "host:99999999999"
                                               << "" << 0 << BadPort;
        // Once the colon is there a port must follow; this is not the same as leaving the port
        // out.
        QTest::newRow("port empty") << "host:"
                                    << "" << 0 << BadPort;
        QTest::newRow("port word") << "host:http"
                                   << "" << 0 << BadPort;
        QTest::newRow("port negative") << "host:-1"
                                       << "" << 0 << BadPort;
        // A general number conversion would take the sign and yield 80, so the digits need a check
        // of their own.
        QTest::newRow("port with sign") << "host:+80"
                                        << "" << 0 << BadPort;
        QTest::newRow("port with tail") << "host:80x"
                                        << "" << 0 << BadPort;
        // These are the Arabic-Indic digits eight and zero. Unicode counts them as digits, but a
        // port may use just 0 to 9.
        QTest::newRow("port in other digits") << QString("host:\u0668\u0660") << "" << 0 << BadPort;
        // Hexadecimal is refused here, although parseSettingsInteger() accepts it for numbers in
        // the settings file.
        QTest::newRow("port hexadecimal") << "host:0x50"
                                          << "" << 0 << BadPort;
        QTest::newRow("bracketed port empty") << "[::1]:"
                                              << "" << 0 << BadPort;
        QTest::newRow("bracketed port too big") << "[::1]:70000"
                                                << "" << 0 << BadPort;

        QTest::newRow("bracket not closed") << "[::1:5212"
                                            << "" << 0 << BadAddress;
        QTest::newRow("empty brackets") << "[]:5212"
                                        << "" << 0 << BadAddress;
        // Brackets are reserved for IPv6, even though the address inside would be valid on its
        // own.
        QTest::newRow("IPv4 in brackets") << "[10.0.0.1]:80"
                                          << "" << 0 << BadAddress;
        QTest::newRow("no colon after brackets") << "[::1]5212"
                                                 << "" << 0 << BadAddress;
        // Two colons rule out host:port, and the text is not an IPv6 address either.
        QTest::newRow("colons but no IPv6") << "a:b:c"
                                            << "" << 0 << BadAddress;
        // Blanks are trimmed at the ends and at the colon, but one within the host is an error.
        QTest::newRow("blank inside host") << "my host:80"
                                           << "" << 0 << BadAddress;
        QTest::newRow("stray bracket") << "host]:80"
                                       << "" << 0 << BadAddress;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        const ServerAddress a = parseServerAddress(text);
        // Compared first, so that a failing row shows the message it got.
        QCOMPARE(a.error, error);
        QCOMPARE(a.ok(), error.isEmpty());
        // Host and port count only in a successful result.
        if (a.ok()) {
            QCOMPARE(a.host, host);
            QCOMPARE(a.port, port);
        }
    }
};

TALVEX_TEST_CLASS(TestServerAddress)
#include "tst_serveraddress.moc"
