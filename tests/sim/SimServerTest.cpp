/*
 * Runs the simulator as a separate process and checks it from outside: over TCP with star-framed
 * text requests, through a serial pseudo-terminal and by the lines it logs. The helpers at the top
 * build binary objects, compute the checksum and take reply frames apart. A typical test starts a
 * SimProcess in m_dir, connects a SimClient, logs in and compares reply bodies. Requests that get
 * no reply are usually followed by sync() before their effect, or the absence of an answer, is
 * checked.
 */
#include "LinkConnect.h"
#include "SimServerTest.h"

#include "PublicU.h"
#include "ServerLink.h"
#include "ServerMessages.h"
#include "SimClient.h"
#include "SimProcess.h"
#include "TestRegistry.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Keep-alive request. The two digits after the star are the code, 41, and the rest is the body,
// which the simulator returns unchanged under the same code, as accountRequests() checks.
const QString Keep = QStringLiteral("*419B979709236D*");

// Writes one object as hex text: a length byte, the code with its low byte first, then the value.
// The length counts itself and the two code bytes, so object("0544", "00") has 1 + 3 = 4 bytes and
// becomes "04440500". The value must already be hex in wire order, two digits to a byte.
QString object(const QString &code, const QString &value)
{
    const int len = int(value.size() / 2) + 3;
    return QStringLiteral("%1").arg(len, 2, 16, QLatin1Char('0')).toUpper() + code.mid(2, 2) + code.left(2) +
           value;
}

// Characters that are not hex digits are skipped by fromHex(), not reported, so bad text shows up
// only as fewer bytes. For frames, the size and CRC checks in parse() catch that.
QByteArray hexBytes(const QString &hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

// CRC-16 (0x1021, initial 0, MSB first), written independently of the protocol library.
quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    // Each byte is mixed into the high half and pushed out by eight shifts; whenever a 1 leaves at
    // the top, the polynomial is mixed in. The ASCII text "123456789" gives 0x31C3, a handy check
    // value after a change here.
    for (char c : bytes) {
        crc ^= quint16(quint8(c) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Undoes the byte stuffing that keeps 0x7E unique as the frame flag: 5E 7D becomes 7E and 5E 5D
// becomes 5E. After any other pair the second byte is kept as it is, and a lone 5E at the very end
// is copied unchanged.
QByteArray unescape(const QByteArray &frame)
{
    QByteArray out;
    for (qsizetype i = 0; i < frame.size(); ++i) {
        if (quint8(frame[i]) == 0x5E && i + 1 < frame.size()) {
            const quint8 next = quint8(frame[++i]);
            out.append(char(next == 0x7D ? 0x7E : next == 0x5D ? 0x5E : next));
        } else {
            out.append(frame[i]);
        }
    }
    return out;
}

// The fields of one decoded frame. The defaults are also what parse() returns for a malformed
// frame, so a test has to check crcOk before it trusts zeros in the other fields.
struct Frame {
    bool crcOk = false;
    quint8 np = 0, command = 0, response = 0;
    quint16 serial = 0;
    QMap<quint16, QByteArray> values; // code -> value
    QMap<quint16, int> errors;        // code -> error digit
};

// Takes an escaped frame with both flags. After unescaping, the serial number is at bytes 8 and 9,
// NP at 10, the command at 12, the response at 13 and the objects from 14 on, followed by two CRC
// bytes and the closing flag. Unescaping has to come first, since an escape pair would shift all
// these positions.
Frame parse(const QByteArray &escaped)
{
    Frame f;
    const QByteArray b = unescape(escaped);
    // 14 bytes before the objects, two of CRC and one flag make 17, the size of a frame with no
    // object. The size test comes first so that the index accesses stay in range.
    if (b.size() < 17 || quint8(b[0]) != 0x7E || quint8(b[b.size() - 1]) != 0x7E)
        return f;
    // The CRC is sent low byte first and covers everything between the opening flag and itself:
    // for a 17-byte frame that is bytes 1 to 13, hence mid(1, 17 - 4).
    const quint16 crc = quint16(quint8(b[b.size() - 3]) | (quint8(b[b.size() - 2]) << 8));
    f.crcOk = crc == crc16(b.mid(1, b.size() - 4));
    f.serial = quint16(quint8(b[8]) | (quint8(b[9]) << 8));
    f.np = quint8(b[10]);
    f.command = quint8(b[12]);
    f.response = quint8(b[13]);
    const QByteArray objects = b.mid(14, b.size() - 17);
    for (qsizetype pos = 0; pos + 3 <= objects.size();) {
        const int len = quint8(objects[pos]);
        // The length includes its own three header bytes, so a smaller one is malformed. Without
        // this stop a length of 0 would keep pos where it is and the loop would never end.
        if (len < 3)
            break;
        // The upper four bits of the code word carry the error digit and the lower twelve the
        // code. Bytes 00 22 read as 0x2200: code 0x0200 with error 2. Both maps get an entry for
        // each object, even when the error is 0.
        const quint16 raw = quint16(quint8(objects[pos + 1]) | (quint8(objects[pos + 2]) << 8));
        f.values.insert(raw & 0x0FFF, objects.mid(pos + 3, len - 3));
        f.errors.insert(raw & 0x0FFF, raw >> 12);
        pos += len;
    }
    return f;
}

// The frame of a relay reply body "code@ip&port^frame#name".
Frame relayFrame(const QString &body)
{
    // The first section keeps everything after the first '^', the second cuts at the '#' that
    // starts the name. The hex digits contain neither sign, so the name may hold any character
    // without disturbing the frame.
    return parse(hexBytes(body.section(QLatin1Char('^'), 1).section(QLatin1Char('#'), 0, 0)));
}

// Works only for accounts whose password equals their user name, as with demo, field and admin.
// Returns false when connecting fails, when no reply comes or when the login is refused.
bool loginAs(SimClient &c, quint16 port, const QString &user)
{
    if (!c.connectTo(port))
        return false;
    const auto r = c.ask(QStringLiteral("*09%1;@%1*").arg(user), QStringLiteral("09"));
    // 00 is the result for an ordinary account and 10 for a super account; both count as logged
    // in.
    return r && (r->body == QLatin1String("00") || r->body == QLatin1String("10"));
}

// Raw serial line: the client's end of the pseudo-terminal.
class Line
{
public:
    explicit Line(const QString &path)
    {
        // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
        // O_NONBLOCK makes read() return at once, so that poll() in readFrame() is the only place
        // that waits and its time limit holds. A failed open leaves m_fd negative, which isOpen()
        // reports.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Raw mode switches off echo, line buffering and the translation of control characters.
        // Without it the terminal could hold back or alter bytes of a binary frame.
        cfmakeraw(&tio);
        cfsetspeed(&tio, B9600);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~Line()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray &bytes)
    {
        // A short or failed write is recorded as a test failure here, at the place where it
        // happens, not later as a missing reply.
        QCOMPARE(::write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // The next complete frame (flags included), or empty after ms.
    QByteArray readFrame(int ms)
    {
        // One deadline covers all rounds of the loop, so a frame that trickles in piece by piece
        // cannot extend the wait.
        const QDeadlineTimer deadline(ms);
        for (;;) {
            // The buffer outlives the call: bytes read beyond one frame stay for the next call,
            // and a frame already complete is returned without touching the device, even if the
            // time is up.
            const qsizetype start = m_buffer.indexOf(char(0x7E));
            const qsizetype end = start < 0 ? -1 : m_buffer.indexOf(char(0x7E), start + 1);
            // At least one byte must lie between the flags. Removing up to and including the
            // closing flag also discards whatever noise stood before the opening one.
            if (end > start + 1) {
                const QByteArray frame = m_buffer.mid(start, end - start + 1);
                m_buffer.remove(0, end + 1);
                return frame;
            }
            // Two adjacent flags are the end of one frame and the start of the next. Removing the
            // bytes before the second one keeps it as the opening flag: with flags at 0 and 1, one
            // byte goes.
            if (end == start + 1)
                m_buffer.remove(0, end);
            pollfd p{m_fd, POLLIN, 0};
            // Waits at least 1 ms, so the rounding of the remaining time down to 0 does not turn
            // the wait into a bare check. A timeout and an error both end in an empty result,
            // which parse() turns into a frame with crcOk false.
            if (deadline.hasExpired() || ::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                return QByteArray();
            char buf[512];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0)
                m_buffer.append(buf, n);
        }
    }

private:
    int m_fd = -1;
    QByteArray m_buffer;
};

// A ready-made query with serial number 1, NP 80, command 02 and response FF. It asks for the
// objects 0003, 0022, 0101 and 0102, whose values serialIdentification() then reads from the
// answer. The values are zero-filled but have their full length, 24 bytes for 0022 and four for
// 0101.
const QString IdentificationQuery = QStringLiteral("7E030178563412FF0100800102FF040300001B2200000000000000000"
                                                   "000000000000000000000000000000000070101000000000402"
                                                   "010048807E");

} // namespace

void SimServerTest::initTestCase()
{
    // A failure here stops the whole class, which is better than each test failing on its own for
    // want of a directory or of the simulator program.
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(SimProcess::program()), "TALVEX_BIN_DIR must name the folder of talvex-sim");
}

void SimServerTest::startUp()
{
    // Started without --quiet, because the login hints are read from the output.
    SimProcess sim;
    QVERIFY2(sim.start({}, m_dir.path()), qPrintable(sim.output));
    QVERIFY2(sim.output.startsWith(QLatin1String("listening on ")), qPrintable(sim.output));
    QVERIFY(sim.waitForLine(QStringLiteral("demo login: demo / demo")));
    QVERIFY(sim.waitForLine(QStringLiteral("demo login: admin / admin")));
    // The catalog is made in the working directory when missing.
    QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("LocalData.db"))));
}

void SimServerTest::loginResults_data()
{
    // Each reply repeats the code of its request, 09 for a login and 16 for a re-login, followed
    // by two result digits. The digits mean the same under both codes, so 04 is a wrong password
    // in either case.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");
    QTest::newRow("ordinary") << "*09demo;@demo*"
                              << "*0900*";
    QTest::newRow("super") << "*09admin;@admin*"
                           << "*0910*";
    QTest::newRow("suspended") << "*09paused;@paused*"
                               << "*0903*";
    QTest::newRow("wrong password") << "*09field;@demo*"
                                    << "*0904*";
    QTest::newRow("no such user") << "*09nobody;@x*"
                                  << "*0902*";
    QTest::newRow("no user name") << "*09;@demo*"
                                  << "*0901*";
    QTest::newRow("re-login") << "*16demo;@demo*"
                              << "*1600*";
    QTest::newRow("re-login, super") << "*16admin;@admin*"
                                     << "*1610*";
    QTest::newRow("re-login refused") << "*16demo;@x*"
                                      << "*1604*";
}

void SimServerTest::loginResults()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet")}, m_dir.path()));
    SimClient c;
    QVERIFY(c.connectTo(sim.port));
    // The code to wait for is cut from the expected reply: "*0903*" gives "09". The reply is then
    // put together again with its stars, so that code and result are compared in one step.
    const auto r = c.ask(request, reply.mid(1, 2));
    QVERIFY(r);
    QCOMPARE(QStringLiteral("*%1%2*").arg(r->code, r->body), reply);
}

void SimServerTest::listFormats()
{
    SimProcess sim;
    // An unusual value on purpose: the site state list repeats it after its '#', so the check for
    // ",#250" below shows that the option reached the reply.
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--max-package"), QStringLiteral("250")},
                      m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));

    auto r = c.ask("*10demo*", "10");
    QVERIFY(r);
    const auto rows = ListRows(r->body);
    QCOMPARE(rows.size(), 24);
    for (const auto &row : rows)
        QCOMPARE(row.size(), 7);
    // The columns are user name, folder, booster code, booster name, address, time added and type.
    // A folder row fills only the first two of the columns checked below and leaves code and name
    // empty.
    QCOMPARE(rows[0], QStringList({"demo", "", "NV01-100101", "Lobby Stratt5", "12 Harbor Road, ground floor",
                                   "2023-03-01 09:15:00", "01"}));
    QCOMPARE(rows[2].mid(0, 4), QStringList({"demo", "North Campus", "", ""})); // a folder row

    // The reply to request 00 comes under code 12. Its body is a list of items such as
    // "NV01-100101@01&01", each ended by a comma, then '#' and the package size. The last comma
    // would give an empty item, hence SkipEmptyParts. Folder rows have no booster code, so there
    // are fewer items than the 24 rows of the list.
    r = c.ask("*0000demo*", "12");
    QVERIFY(r);
    QVERIFY(r->body.endsWith(QLatin1String(",#250")));
    const QStringList items = r->body.section('#', 0, 0).split(',', Qt::SkipEmptyParts);
    QCOMPARE(items.size(), 22);
    QCOMPARE(items.first(), QStringLiteral("NV01-100101@01&01"));

    r = c.ask("*0Ddemo*", "0D");
    QVERIFY(r);
    QCOMPARE(ListRows(r->body), QList<QStringList>({{"Old Kiosk Stratt5", "NV01-100190", "Downtown",
                                                     "Market Square kiosk", "2023-02-28 17:45:00", "01"}}));

    // Another account's lists and the all-accounts lists are not for demo.
    c.send("*10field*");
    c.send("*1501*");
    c.send("*0000field*");
    // Refused requests get no reply at all. sync() makes sure that the simulator has dealt with
    // them, so an empty list of received replies means refusal and not merely a slow answer.
    QVERIFY(c.sync());
    QVERIFY(c.received().isEmpty());

    SimClient admin;
    QVERIFY(loginAs(admin, sim.port, "admin"));
    r = admin.ask("*1501*", "15");
    QVERIFY(r && r->body.startsWith(QLatin1String("01")));
    // The body starts with the two digits of the list asked for, 01 or 02. They have to be cut
    // off, or they would become part of the first column of the first row.
    const auto all = ListRows(r->body.mid(2));
    QCOMPARE(all.size(), 24 + 1 + 4);
    r = admin.ask("*1502*", "15");
    QVERIFY(r && r->body.startsWith(QLatin1String("02")));
    const auto accounts = ListRows(r->body.mid(2));
    // List 02 puts the columns in another order: user name, a digit, folder, booster name, booster
    // code, type and address. The digit is 1 for paused, whose login is refused as suspended, and
    // 0 for field.
    QVERIFY(accounts.contains(
        QStringList({"paused", "1", "", "Shop Stratt5", "NV01-200201", "01", "77 Mill Road"})));
    QVERIFY(accounts.contains(QStringList({"field", "0", "Site Survey", "", "", "", ""})));
    QVERIFY(!accounts.contains(QStringList({"field", "0", "Site Survey", "Survey Van Stratt7", "NV09-300301",
                                            "09", "Mobile unit 1"}))); // filed boosters are in list 01 only
    r = admin.ask("*0001admin*", "12");
    QVERIFY(r);
    QCOMPARE(r->body.section('#', 0, 0).split(',', Qt::SkipEmptyParts).size(), 26);
    // Requests before a login are refused.
    SimClient anonymous;
    QVERIFY(anonymous.connectTo(sim.port));
    anonymous.send("*10demo*");
    QVERIFY(anonymous.sync());
    QVERIFY(anonymous.received().isEmpty());
}

void SimServerTest::accountRequests()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet")}, m_dir.path()));
    SimClient c;
    QVERIFY(c.connectTo(sim.port));
    // The steps build on each other and must keep their order: newbie is registered first, then
    // logs in, changes password and profile, and adds a folder and a booster. The results show the
    // first reason for refusal: 01 for a user name already taken, 02 for an e-mail address already
    // taken.
    auto r = c.ask("*0Enewbie;@secret;@newbie@example.com;@555-1;@1;@Corner Shop*", "0E");
    QVERIFY(r);
    QCOMPARE(r->body, QStringLiteral("00"));
    QCOMPARE(c.ask("*0Enewbie;@x;@other@example.com;@;@0;@*", "0E")->body, QStringLiteral("01"));
    QCOMPARE(c.ask("*0Eother;@x;@demo@example.com;@;@0;@*", "0E")->body, QStringLiteral("02"));
    // Request 04 is answered under code 14 with the user name and one digit: 0 when the address
    // belongs to that user, 1 when it does not.
    QCOMPARE(c.ask("*04newbie%@%newbie@example.com*", "14")->body, QStringLiteral("newbie%@%0"));
    QCOMPARE(c.ask("*04newbie%@%demo@example.com*", "14")->body, QStringLiteral("newbie%@%1"));
    QCOMPARE(c.ask("*09newbie;@secret*", "09")->body, QStringLiteral("00"));
    // The refused change comes first. The next line still succeeds with the old password, which
    // shows that the refusal left it as it was.
    QCOMPARE(c.ask("*0Bnewbie;@wrong;@better*", "0B")->body, QStringLiteral("01"));
    QCOMPARE(c.ask("*0Bnewbie;@secret;@better*", "0B")->body, QStringLiteral("00"));
    QCOMPARE(c.ask("*0Cnewbie;@field@example.com;@;@0;@*", "0C")->body, QStringLiteral("01"));
    QCOMPARE(c.ask("*0Cnewbie;@n2@example.com;@555-2;@0;@*", "0C")->body, QStringLiteral("00"));
    // The old password given is the right one, so the result 02 comes from the ownership of the
    // account and not from the password.
    QCOMPARE(c.ask("*0Bdemo;@demo;@owned*", "0B")->body, QStringLiteral("02")); // not its account
    QCOMPARE(c.ask("*07newbie;@Home*", "07")->body, QStringLiteral("00Home"));
    QCOMPARE(c.ask("*07newbie;@Home*", "07")->body, QStringLiteral("01"));
    // The three results of adding a booster: 01 and a booster name when the code is already in
    // use, here by another account, 00 on success, and 02 when the account already has a booster
    // of that name. The last one uses a new code and another folder, so only the name "Mine"
    // collides.
    QCOMPARE(c.ask("*08newbie;@Home;@NV05-100105;@Mine;@Here*", "08")->body,
             QStringLiteral("01Dorm A Tertra-A"));
    QCOMPARE(c.ask("*08newbie;@Home;@NEW-0001;@Mine;@Here*", "08")->body, QStringLiteral("00"));
    QCOMPARE(c.ask("*08newbie;@;@NEW-0002;@Mine;@There*", "08")->body, QStringLiteral("02"));
    // Changes name and address of the booster; the list below must show the new texts with the
    // code and the folder unchanged.
    QCOMPARE(c.ask("*0Anewbie;@NEW-0001;@Yours;@Elsewhere*", "0A")->body, QStringLiteral("00"));
    r = c.ask("*10newbie*", "10");
    QVERIFY(r);
    const auto rows = ListRows(r->body);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].mid(1, 4), QStringList({"Home", "NEW-0001", "Yours", "Elsewhere"}));
    QCOMPARE(rows[1][6].size(), 2); // the new booster has a type
    // It answers at once.
    r = c.ask("*01NEW-0001@02" + object("0003", "00") + "#Yours*", "01");
    QVERIFY(r);
    const Frame f = relayFrame(r->body);
    QVERIFY(f.crcOk);
    // The list writes the type as two upper-case hex digits, while object 0003 holds it as one
    // byte. A byte of 13 becomes "d", then "0d", then "0D" before the comparison.
    QCOMPARE(QString::number(quint8(f.values.value(3).at(0)), 16).rightJustified(2, '0').toUpper(),
             rows[1][6]);
    QCOMPARE(c.ask("*501*", "50")->body, QStringLiteral("01"));
    QCOMPARE(c.ask(Keep, "41")->body, QStringLiteral("9B979709236D"));
    // Suspending is for the super account only.
    c.send("*0201demo*");
    SimClient admin;
    QVERIFY(loginAs(admin, sim.port, "admin"));
    // 0201 suspends an account and 0200 resumes it. Neither is answered, so the sync() is what
    // guarantees that the change is in force before another connection tries to log in.
    admin.send("*0201field*");
    QVERIFY(admin.sync());
    SimClient f2;
    QVERIFY(f2.connectTo(sim.port));
    QCOMPARE(f2.ask("*09field;@field*", "09")->body, QStringLiteral("03"));
    QCOMPARE(f2.ask("*09demo;@demo*", "09")->body, QStringLiteral("00"));
    admin.send("*0200field*");
    QVERIFY(admin.sync());
    QCOMPARE(f2.ask("*09field;@field*", "09")->body, QStringLiteral("00"));
}

void SimServerTest::statementSafety()
{
    SimProcess sim;
    QVERIFY(sim.start({}, m_dir.path()));
    // Two connections under different accounts: demo sends the statements, field looks at its own
    // data. Started without --quiet, because the refusals are read from the log.
    SimClient field, demo;
    QVERIFY(loginAs(field, sim.port, "field"));
    QVERIFY(loginAs(demo, sim.port, "demo"));
    const auto before = field.ask("*10field*", "10");
    QVERIFY(before);
    const auto binBefore = field.ask("*0Dfield*", "0D");
    QVERIFY(binBefore);
    const auto demoBefore = demo.ask("*10demo*", "10");
    QVERIFY(demoBefore);
    // Statements aimed at field's rows, sent by demo.
    const QStringList attacks = {
        "*05update UserEquipment set EquipmentName='HACK' where UserName='field'*",
        "*05delete from UserEquipment where UserName='field' or 1=1*",
        "*05insert into UserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName) values "
        "('field','','EVIL-1','Evil')*",
        "*05update UserEquipment set UserName='field' where UserName='demo'*",
        "*05delete from StoredEquipment*",
        "*05attach database 'x.db' as x*",
        "*05insert into RecycleUserEquipment (UserName, EquipmentCode) select 'field', EquipmentCode from "
        "UserEquipment*",
        "*06UserName='field' and (EquipmentName='Depot Corva5' or EquipmentName='Survey Van Stratt7')*",
    };
    for (const QString &a : attacks)
        demo.send(a);
    // The lists are read over another connection, and only the order within one connection is
    // given. Without this sync() field could get its list before the last statement was handled,
    // and the comparison would prove nothing.
    QVERIFY(demo.sync());
    QVERIFY(sim.waitForLine(QStringLiteral("refused 05: nothing changed")));
    QVERIFY(sim.waitForLine(QStringLiteral("refused 06: order unchanged")));
    const auto after = field.ask("*10field*", "10");
    QVERIFY(after);
    // Whole bodies are compared, so a changed order of rows counts as a difference too, not only
    // changed texts or missing rows.
    QCOMPARE(after->body, before->body);
    QCOMPARE(field.ask("*0Dfield*", "0D")->body, binBefore->body);
    // None of them is a statement of the client: demo's own rows stay too.
    QCOMPARE(demo.ask("*10demo*", "10")->body, demoBefore->body);
}

void SimServerTest::statementsAndReorderShowInLists()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet")}, m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));
    // Move a booster out of its folder, exchange two items, delete a booster into the bin.
    c.send("*05update UserEquipment set FolderClassify='' where UserName='demo' and "
           "EquipmentCode='NV04-100104'*");
    // Request 06 names two items of the list that change places. The list begins with Lobby
    // Stratt5, Warehouse Corva5 and the folder North Campus, so afterwards Warehouse Corva5 is
    // first and Lobby Stratt5 second.
    c.send("*06UserName='demo' and (EquipmentName='Lobby Stratt5' or EquipmentName='Warehouse Corva5')*");
    // Three statements in one request, separated by ";@". The first clears an older bin entry of
    // the same booster, the second copies the row into the bin with the time of deletion, the
    // third takes it out of the list. The copy has to come before the final delete, which removes
    // its source.
    c.send("*05delete from RecycleUserEquipment where UserName='demo' and "
           "EquipmentCode='NV02-100102';@insert into "
           "RecycleUserEquipment (UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, "
           "AddTime, "
           "DelTime, EquipmentType) select UserName, FolderClassify, EquipmentCode, EquipmentName, "
           "InstallAddress, "
           "AddTime, '2024-05-06 07:08:09', EquipmentType from UserEquipment where UserName='demo' and "
           "EquipmentCode='NV02-100102';@delete from UserEquipment where UserName='demo' and "
           "EquipmentCode='NV02-100102'*");
    const auto r = c.ask("*10demo*", "10");
    QVERIFY(r);
    const auto rows = ListRows(r->body);
    // One of 24 rows is gone. With Warehouse Corva5 deleted from the first place, Lobby Stratt5
    // moves up to row 0 and the folder from row 2 to row 1.
    QCOMPARE(rows.size(), 23);
    QCOMPARE(rows[0][3], QStringLiteral("Lobby Stratt5"));
    QCOMPARE(rows[1][0] + rows[1][1], QStringLiteral("demoNorth Campus"));
    bool moved = false;
    for (const auto &row : rows)
        if (row[2] == QLatin1String("NV04-100104"))
            moved = row[1].isEmpty();
    QVERIFY(moved);
    const auto bin = ListRows(c.ask("*0Ddemo*", "0D")->body);
    // The bin held one entry before, Old Kiosk Stratt5; the new one is added at the end. Its
    // columns are name, code, folder, address, time of deletion and type.
    QCOMPARE(bin.size(), 2);
    QCOMPARE(bin.last(), QStringList({"Warehouse Corva5", "NV02-100102", "", "40 Dock Street, bay 3",
                                      "2024-05-06 07:08:09", "02"}));
    // Exchanged the other way: the first two swap back.
    c.send("*06UserName='demo' and (EquipmentName='Lobby Stratt5' or (EquipmentName='' and "
           "FolderClassify='North Campus'))*");
    const auto rows2 = ListRows(c.ask("*10demo*", "10")->body);
    QCOMPARE(rows2[0][1], QStringLiteral("North Campus"));
    QCOMPARE(rows2[1][3], QStringLiteral("Lobby Stratt5"));
}

void SimServerTest::relayAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QList<int>>("expected"); // codes answered without error
    // The type in the row name is hex, while the booster code starts with the same number in
    // decimal: type 0A is NV10, type 12 is NV18 and type 13 is NV19. The values sent are
    // zero-filled and have the length of the answer, such as 24 bytes for 0022.
    QTest::newRow("type 01, gains and bands")
        << "NV01-100101"
        << "Lobby Stratt5"
        << object("0003", "00") + object("0544", "00") + object("0418", "00") + object("0350", "00")
        << QList<int>{0x0003, 0x0544, 0x0418, 0x0350};
    QTest::newRow("type 0A, power bias")
        << "NV10-100110"
        << "Tunnel Bastor 3QR"
        << object("0320", "0000") + object("0510", "0000") + object("0022", QString(48, '0'))
        << QList<int>{0x0320, 0x0510, 0x0022};
    QTest::newRow("type 13, frequency plan")
        << "NV19-100119"
        << "Stadium BastorA" << object("0200", "00000000") + object("06F0", "00") + object("0620", "00")
        << QList<int>{0x0200, 0x06F0, 0x0620};
    QTest::newRow("type 12, 28G") << "NV18-100118"
                                  << "Rooftop Solvan 28G"
                                  << object("0404", "00") + object("0309", "00") + object("0470", "00")
                                  << QList<int>{0x0404, 0x0309, 0x0470};
}

void SimServerTest::relayAnswers()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, objects);
    QFETCH(QList<int>, expected);
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet")}, m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));
    // The body is the booster code, '@', the command 02 for a query, the objects and, after '#',
    // the booster name. The reply puts the address and port between '@' and '^' and gives the name
    // back unchanged.
    const auto r = c.ask(QStringLiteral("*01%1@02%2#%3*").arg(code, objects, name), "01");
    QVERIFY(r);
    QVERIFY(r->body.startsWith(code + QLatin1Char('@')));
    QCOMPARE(r->body.section('#', 1), name);
    QVERIFY(r->body.section('@', 1).section('&', 0, 0).startsWith(QLatin1String("10.20.")));
    const Frame f = relayFrame(r->body);
    QVERIFY(f.crcOk);
    QCOMPARE(f.np, quint8(0x00));
    QCOMPARE(f.command, quint8(0x02));
    QCOMPARE(f.response, quint8(0x00));
    // Replies stay below 0x8000; reports that the simulator sends of its own accord use 0x8000 to
    // 0x8FFF, as periodicMessages() checks.
    QVERIFY(f.serial <= 0x7FFF);
    for (int e : expected) {
        // errors.value() gives 0 for a code that is missing altogether, so presence has to be
        // checked before the error digit means anything.
        QVERIFY2(f.values.contains(quint16(e)), qPrintable(QString::number(e, 16)));
        QCOMPARE(f.errors.value(quint16(e)), 0);
    }
}

void SimServerTest::relaySetAndReadBack()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet")}, m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));
    // Common start of all requests to this booster. The command follows directly: 03 sets values,
    // 02 reads them.
    const QString head = QStringLiteral("*01NV20-100120@");
    // 0200 = 772.5 MHz, 0470 = 9 dB; 0200 = 780 MHz is outside the catalog's range.
    auto r =
        c.ask(head + "03" + object("0200", "20A30B2E") + object("0470", "09") + "#Airport BastorAB*", "01");
    QVERIFY(r);
    Frame f = relayFrame(r->body);
    QVERIFY(f.crcOk);
    QCOMPARE(f.command, quint8(0x03));
    QCOMPARE(f.errors.value(0x0200), 0);
    QCOMPARE(f.values.value(0x0200), hexBytes("20A30B2E"));
    r = c.ask(head + "03" + object("0200", "00E37E2E") + "#Airport BastorAB*", "01");
    QVERIFY(r);
    // Error digit 2 marks the value as out of range. The frame itself is still a regular reply;
    // the refusal is noted per object.
    QCOMPARE(relayFrame(r->body).errors.value(0x0200), 2);
    r = c.ask(head + "02" + object("0200", "00000000") + object("0470", "00") + "#Airport BastorAB*", "01");
    QVERIFY(r);
    f = relayFrame(r->body);
    // The read comes after the refused set, so getting the first value back shows two things: the
    // accepted value was stored, and the refused one did not replace it.
    QCOMPARE(f.values.value(0x0200), hexBytes("20A30B2E"));
    QCOMPARE(f.values.value(0x0470), hexBytes("09"));
}

void SimServerTest::periodicMessages()
{
    SimProcess sim;
    // Short intervals keep the test quick. Each kind of message is awaited by its code, so it does
    // not matter in which order they arrive.
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--site-interval"), QStringLiteral("0.2"),
                       QStringLiteral("--report-interval"), QStringLiteral("0.2"),
                       QStringLiteral("--notice-interval"), QStringLiteral("0.2"),
                       QStringLiteral("--notice-text"), QStringLiteral("Maintenance at noon"),
                       QStringLiteral("--churn"), QStringLiteral("0.2")},
                      m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "field"));
    // Asking for the site states is also what makes this connection a watcher, which receives
    // further state lists and the reports without asking.
    QVERIFY(c.ask("*0000field*", "12"));
    QVERIFY(c.waitFor("12")); // again, unasked
    const auto notice = c.waitFor("21");
    QVERIFY(notice);
    QCOMPARE(notice->body, QStringLiteral("Maintenance at noon"));
    // A report of one of field's boosters: command 01, serial 0x8000..0x8FFF, Report Type first.
    const auto report = c.waitFor("01");
    QVERIFY(report);
    QVERIFY(report->body.startsWith(QLatin1String("NV")));
    const Frame f = relayFrame(report->body);
    QVERIFY(f.crcOk);
    QCOMPARE(f.command, quint8(0x01));
    QCOMPARE(f.np, quint8(0x80));
    QCOMPARE(f.response, quint8(0xFF));
    QVERIFY(f.serial >= 0x8000 && f.serial <= 0x8FFF);
    QVERIFY(f.values.contains(0x0141));
    // Churn: some site state turns to off line.
    const QDeadlineTimer deadline(10000);
    bool offline = false;
    while (!offline && !deadline.hasExpired()) {
        const auto states = c.waitFor("12", int(deadline.remainingTime()));
        // An item ends in '&' and two digits, such as "@01&01,". The digits 00 stand for off line,
        // and the comma ties the match to the end of an item. It may take several lists until such
        // an item turns up, hence the loop.
        offline = states && states->body.contains(QLatin1String("&00,"));
    }
    QVERIFY(offline);
}

// SIGUSR1 sends --burst reports to the connections that watch site states, and only to them.
void SimServerTest::reportBurst()
{
    SimProcess sim;
    // With the periodic site states off and no report interval set, the reports counted below come
    // from the burst alone.
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--site-interval"), QStringLiteral("0"),
                       QStringLiteral("--burst"), QStringLiteral("1000")},
                      m_dir.path()));
    SimClient watcher, other;
    // The order of the logins fixes the numbers in the log: watcher is #1 and other is #2. Only
    // watcher asks for the site states.
    QVERIFY(loginAs(watcher, sim.port, "field"));
    QVERIFY(loginAs(other, sim.port, "demo"));
    const auto states = watcher.ask("*0000field*", "12");
    QVERIFY(states);
    // Brings in whatever is still on its way before the list is cleared, so that the count starts
    // from nothing.
    QVERIFY(watcher.sync());
    watcher.received().clear();

    QCOMPARE(::kill(pid_t(sim.process.processId()), SIGUSR1), 0);
    QVERIFY2(sim.waitForLine(QStringLiteral("burst of 1000 reports to #1 sent at")), qPrintable(sim.output));
    for (int i = 0; i < 1000; ++i) {
        const auto report = watcher.waitFor("01");
        QVERIFY2(report, qPrintable(QStringLiteral("report %1 missing").arg(i)));
        const QString code = report->body.section(QLatin1Char('@'), 0, 0);
        // Each report must be about a booster in the state list of this account, not merely about
        // some booster of the catalog.
        QVERIFY2(code.startsWith(QLatin1String("NV")) && states->body.contains(code), qPrintable(code));
        const Frame f = relayFrame(report->body);
        QVERIFY(f.crcOk);
        QCOMPARE(f.command, quint8(0x01));
        QCOMPARE(f.response, quint8(0xFF));
        QVERIFY(f.values.contains(0x0141));
    }
    // Both connections are brought up to date before the absence of reports is checked; a report
    // too many could otherwise still be on its way.
    QVERIFY(watcher.sync());
    QVERIFY(other.sync());
    const auto reportIn = [](const QList<Reply> &replies) {
        return std::any_of(replies.cbegin(), replies.cend(),
                           [](const Reply &r) { return r.code == QLatin1String("01"); });
    };
    QVERIFY(!reportIn(watcher.received())); // exactly 1000
    QVERIFY(!reportIn(other.received()));
    QVERIFY(!sim.output.contains(QLatin1String("#2 sent")));
}

void SimServerTest::encoding_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("folder"); // "Büro" as the client's code page writes it
    // The letter ü is the two bytes C3 BC in UTF-8 and the single byte FC in Latin-1, so a wrong
    // code page shows up in the bytes.
    QTest::newRow("UTF-8 by default") << QStringList{} << QByteArray("B\xc3\xbcro");
    QTest::newRow("Latin-1") << QStringList{"--encoding", "Latin1"} << QByteArray("B\xfcro");
}

void SimServerTest::encoding()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, folder);
    SimProcess sim;
    QVERIFY(sim.start(arguments << QStringLiteral("--quiet"), m_dir.path()));
    // A plain socket, because the test is about the raw bytes; the comparison needs them before
    // any decoding into text.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), sim.port);
    QVERIFY(s.waitForConnected(5000));
    // Three requests in one write, with the closing star of one next to the opening star of the
    // next. The simulator has to separate them itself.
    s.write("*09demo;@demo**07demo;@" + folder + "**10demo*");
    QByteArray received;
    const QDeadlineTimer deadline(5000);
    // The list is asked for last, so "*10" marks the start of the final reply and a star at the
    // end of the buffer its end. The login reply "*0900*" also ends in a star but does not contain
    // "*10".
    while (!received.contains("*10") || !received.endsWith('*')) {
        QVERIFY(!deadline.hasExpired());
        s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        received += s.readAll();
    }
    // The folder must come back in the same bytes twice: in the reply that confirms it, and as a
    // folder row of the list, where the columns after it are empty.
    QVERIFY2(received.contains("*0700" + folder + "*"), received.constData());
    QVERIFY(received.contains(";@" + folder + ";@;@;@;@"));
}

void SimServerTest::faults_data()
{
    // Each option is tried alone and then both together with a delay. The checks are the same for
    // all rows: the client must still get the complete list and a relay frame with a correct CRC.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("split") << QStringList{"--split"};
    QTest::newRow("garbage") << QStringList{"--garbage"};
    QTest::newRow("split and garbage, delayed") << QStringList{"--split", "--garbage", "--delay", "30"};
}

void SimServerTest::faults()
{
    QFETCH(QStringList, arguments);
    SimProcess sim;
    QVERIFY(sim.start(arguments << QStringLiteral("--quiet"), m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));
    const auto r = c.ask("*10demo*", "10");
    QVERIFY(r);
    QCOMPARE(ListRows(r->body).size(), 24);
    const auto relay = c.ask("*01NV01-100101@02" + object("0003", "00") + "#Lobby Stratt5*", "01");
    QVERIFY(relay);
    QVERIFY(relayFrame(relay->body).crcOk);
}

void SimServerTest::dropAfter()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--drop-after"), QStringLiteral("2")},
                      m_dir.path()));
    SimClient c;
    // The login already counts as a reply, so the option's 2 is reached by the very next request.
    QVERIFY(loginAs(c, sim.port, "demo")); // reply 1
    QVERIFY(c.ask(Keep, "41"));            // reply 2, then the server hangs up
    QVERIFY(c.waitForDisconnect());
    // A new connection is served again.
    SimClient again;
    QVERIFY(loginAs(again, sim.port, "demo"));
}

void SimServerTest::silentBooster()
{
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--silent"), QStringLiteral("NV03-100103")},
                      m_dir.path()));
    SimClient c;
    QVERIFY(loginAs(c, sim.port, "demo"));
    c.send("*01NV03-100103@02" + object("0003", "00") + "#Library DualStratt*");
    // The simulator gives no sign of a silent booster, so the test needs proof that the request
    // was handled: sync() succeeds and nothing else has arrived. The last line shows that the
    // silence is limited to the booster named in the option.
    QVERIFY(c.sync());
    QVERIFY(c.received().isEmpty());
    QVERIFY(c.ask("*01NV04-100104@02" + object("0003", "00") + "#Lab Tertra-T*", "01"));
}

void SimServerTest::serialIdentification()
{
    const QString link = m_dir.filePath(QStringLiteral("ttyBooster"));
    {
        SimProcess sim;
        QVERIFY(sim.start({QStringLiteral("--quiet"), QStringLiteral("--serial"), link,
                           QStringLiteral("--serial-type"), QStringLiteral("13"),
                           QStringLiteral("--baud-pacing")},
                          m_dir.path()));
        QVERIFY(QFileInfo(link).isSymLink());
        Line line(link);
        QVERIFY(line.isOpen());
        line.write(hexBytes(IdentificationQuery));
        const Frame f = parse(line.readFrame(5000));
        QVERIFY(f.crcOk);
        QCOMPARE(f.np, quint8(0x00));
        QCOMPARE(f.command, quint8(0x02));
        // The option takes a decimal number, so 13 comes back as the byte 0D and as NV13 in the
        // booster code. The value of 0022 is longer than the code, hence only its first 11
        // characters are compared.
        QCOMPARE(f.values.value(0x0003), hexBytes("0D"));
        QCOMPARE(f.values.value(0x0022).left(11), QByteArray("NV13-900001"));
        QCOMPARE(f.values.value(0x0101).size(), 4);
        QCOMPARE(f.values.value(0x0102), hexBytes("01"));

        // A query addressed to it with the identified station and equipment number.
        const QByteArray site = f.values.value(0x0101);
        // The same layout that parse() reads: two fixed bytes, the four station bytes, equipment
        // number 01, serial number 1 with its low byte first, NP 80, then 01, command 02, response
        // FF and the object.
        QByteArray inner = hexBytes("0101") + site +
                           hexBytes("01"
                                    "0100"
                                    "80"
                                    "01"
                                    "02"
                                    "FF") +
                           hexBytes(object("0544", "00"));
        // The CRC is computed before escaping, since the receiver removes the escapes before it
        // checks. It goes out low byte first.
        const quint16 crc = crc16(inner);
        QByteArray frame = char(0x7E) + inner + char(crc & 0xFF) + char(crc >> 8) + char(0x7E);
        // Escape the inside as a client does.
        QByteArray escaped;
        escaped.append(char(0x7E));
        // Only the inside is escaped, the two flags are not. The CRC bytes are included, because
        // either of them may happen to be 7E or 5E and would then end or distort the frame.
        for (char ch : frame.mid(1, frame.size() - 2)) {
            if (quint8(ch) == 0x7E || quint8(ch) == 0x5E)
                escaped.append(char(0x5E)).append(char(quint8(ch) == 0x7E ? 0x7D : 0x5D));
            else
                escaped.append(ch);
        }
        escaped.append(char(0x7E));
        line.write(escaped);
        const Frame q = parse(line.readFrame(5000));
        QVERIFY(q.crcOk);
        QVERIFY(q.values.contains(0x0544));
        QCOMPARE(q.errors.value(0x0544), 0);
    }
    // The link goes with the simulator.
    QVERIFY(!QFileInfo(link).isSymLink());
}

void SimServerTest::serialReportConfirmation()
{
    const QString link = m_dir.filePath(QStringLiteral("ttyReports"));
    SimProcess sim;
    QVERIFY(sim.start(
        {QStringLiteral("--serial"), link, QStringLiteral("--report-interval"), QStringLiteral("0.3")},
        m_dir.path()));
    Line line(link);
    QVERIFY(line.isOpen());
    const QByteArray report = line.readFrame(5000);
    const Frame f = parse(report);
    QVERIFY(f.crcOk);
    QCOMPARE(f.command, quint8(0x01));
    QVERIFY(f.serial >= 0x8000 && f.serial <= 0x8FFF);
    QCOMPARE(f.values.value(0x0141), hexBytes("01")); // asks for a confirmation
    // The confirmation: the report's serial number, NP 00, command 01, response 00, no object.
    const QByteArray b = unescape(report);
    // Bytes 1 to 9 are copied from the report: the address part and the serial number. The four
    // bytes that follow are NP 00, 01, command 01 and response 00.
    QByteArray inner = b.mid(1, 9) + hexBytes("00010100");
    const quint16 crc = crc16(inner);
    line.write(char(0x7E) + inner + char(crc & 0xFF) + char(crc >> 8) + char(0x7E));
    // The log shows the serial number in the order of the wire, low byte first: 0x8012 appears as
    // 1280. That is why the two bytes are taken from the frame and not from f.serial.
    const QString serial = QString::fromLatin1(b.mid(8, 2).toHex().toUpper());
    QVERIFY2(sim.waitForLine(QStringLiteral("serial: report %1 confirmed").arg(serial)), qPrintable(serial));
}

void SimServerTest::generate()
{
    const QString data = m_dir.filePath(QStringLiteral("scale.db"));
    {
        SimProcess gen;
        // The numbers are accounts, folders per account and boosters per account. The accounts are
        // named scale and a four-digit number, up to scale0020, and share the password given. Each
        // list thus has 2 + 10 = 12 rows.
        QVERIFY(gen.start({QStringLiteral("--data"), data, QStringLiteral("--generate"),
                           QStringLiteral("20:2:10"), QStringLiteral("--generate-password"),
                           QStringLiteral("pw")},
                          m_dir.path()));
        QVERIFY(gen.waitForLine(QStringLiteral("generated 20 accounts")));
        SimClient c;
        QVERIFY(c.connectTo(gen.port));
        QCOMPARE(c.ask("*09scale0020;@pw*", "09")->body, QStringLiteral("00"));
        const auto rows = ListRows(c.ask("*10scale0020*", "10")->body);
        QCOMPARE(rows.size(), 12);
        // The last row of the list is a booster, so its third column is a code that can be asked.
        // The answer shows that generated boosters are simulated, not just listed.
        QVERIFY(c.ask("*01" + rows.last()[2] + "@02" + object("0003", "00") + "#x*", "01"));
    }
    // The data file keeps it: a second start serves the same accounts.
    SimProcess again;
    // The first process has ended with its block. This start has no --generate, so a successful
    // login can only come from the data file.
    QVERIFY(again.start({QStringLiteral("--quiet"), QStringLiteral("--data"), data}, m_dir.path()));
    SimClient c;
    QVERIFY(c.connectTo(again.port));
    QCOMPARE(c.ask("*09scale0001;@pw*", "09")->body, QStringLiteral("00"));
}

void SimServerTest::resourceLimits_data()
{
    // Each attack makes the simulator act on one limit (one log line); a second client is served
    // all the while: one connected before the attack, and one connecting after it.
    QTest::addColumn<QStringList>("options");
    // A key that selects the branch of resourceLimits() which brings the simulator to the limit.
    QTest::addColumn<QString>("attack");
    QTest::addColumn<QString>("logged");
    QTest::newRow("connections over the cap") << QStringList{"--max-connections", "3"} << "cap"
                                              << "refused: 3 connections open (--max-connections)";
    QTest::newRow("silent and unfinished peers") << QStringList{"--idle-timeout", "0.5"} << "idle"
                                                 << "no complete request for 0.5 s (--idle-timeout)";
    QTest::newRow("unfinished request over 1 MiB") << QStringList{} << "unfinished"
                                                   << "larger than 1 MiB";
    QTest::newRow("complete request over 1 MiB") << QStringList{} << "complete"
                                                 << "larger than 1 MiB";
    QTest::newRow("peer that does not read") << QStringList{"--max-unsent", "1"} << "unread"
                                             << "the peer does not take its replies";
    QTest::newRow("input of all connections") << QStringList{"--max-input", "2"} << "input"
                                              << "all connections together hold";
    QTest::newRow("NUL in statements and exchange") << QStringList{} << "nul"
                                                    << "refused 06: NUL character in the request";
    QTest::newRow("probe statements") << QStringList{} << "probe"
                                      << "refused 05: nothing changed";
}

void SimServerTest::resourceLimits()
{
    QFETCH(QStringList, options);
    QFETCH(QString, attack);
    QFETCH(QString, logged);
    SimProcess sim;
    // Request lines would show in the log; the limits speak even when quiet.
    const bool quiet =
        attack != QLatin1String("nul") && attack != QLatin1String("probe") && attack != QLatin1String("cap");
    QVERIFY2(sim.start(options + (quiet ? QStringList{"--quiet"} : QStringList{}), m_dir.path()),
             qPrintable(sim.output));
    const auto served = [&](SimClient &c) {
        const auto r = c.ask("*10demo*", "10");
        return r && ListRows(r->body).size() == 24 && c.sync();
    };
    // Stays empty in the idle case: with a time limit of 0.5 s this connection would be closed as
    // well while the test waits for the others.
    std::unique_ptr<SimClient> before;
    if (attack != QLatin1String("idle")) {
        before = std::make_unique<SimClient>();
        QVERIFY(loginAs(*before, sim.port, "demo"));
    }
    // Held by pointer, so the plain pointers handed out by attacker() stay valid when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<SimClient>> attackers;
    const auto attacker = [&] {
        attackers.push_back(std::make_unique<SimClient>());
        return attackers.back().get();
    };
    // 1,048,592 bytes, 16 more than 1 MiB, so the content alone is already over the limit whether
    // or not the closing star follows.
    const QByteArray big(1024 * 1024 + 16, 'x');
    if (attack == QLatin1String("cap")) {
        QVERIFY(loginAs(*attacker(), sim.port, "field"));
        QVERIFY(loginAs(*attacker(), sim.port, "field"));
        // The first client and the two logins above fill the three places. Connecting still
        // succeeds, since the system completes it; the refusal shows as a disconnect.
        SimClient *over = attacker();
        QVERIFY(over->connectTo(sim.port));
        QVERIFY(over->waitForDisconnect());
    } else if (attack == QLatin1String("idle")) {
        QVERIFY(attacker()->connectTo(sim.port));
        SimClient *unfinished = attacker();
        QVERIFY(unfinished->connectTo(sim.port));
        // A request without its closing star. It must not count as activity that keeps the
        // connection open.
        unfinished->send("*10de");
        for (auto &a : attackers)
            QVERIFY(a->waitForDisconnect());
    } else if (attack == QLatin1String("unfinished") || attack == QLatin1String("complete")) {
        SimClient *a = attacker();
        QVERIFY(loginAs(*a, sim.port, "field"));
        a->socket().write("*05" + big + (attack == QLatin1String("complete") ? "*" : ""));
        QVERIFY(a->waitForDisconnect(10000));
    } else if (attack == QLatin1String("unread")) {
        SimClient *a = attacker();
        QVERIFY(loginAs(*a, sim.port, "admin"));
        // With only 4 KiB buffered on this side, the socket soon stops taking data and the replies
        // pile up in the simulator. The 12,000 requests are just 72,000 bytes, far below the limit
        // on input.
        a->socket().setReadBufferSize(4096);
        a->socket().write(QByteArray("*1501*").repeated(12000));
        a->socket().flush();
    } else if (attack == QLatin1String("input")) {
        // 0.9 MiB each: the third takes the total over 2 MiB.
        for (int i = 0; i < 3; ++i) {
            SimClient *a = attacker();
            QVERIFY(a->connectTo(sim.port));
            a->socket().write("*05" + QByteArray(900 * 1024, 'y'));
            a->socket().flush();
        }
    } else if (attack == QLatin1String("nul")) {
        SimClient *a = attacker();
        QVERIFY(loginAs(*a, sim.port, "demo"));
        // Added as a single character because a string literal converted to QByteArray would end
        // at the NUL. The text after it has to reach the simulator, which must refuse the request
        // as a whole and not act on the part before the NUL.
        const char nul = '\0';
        a->socket().write(QByteArray("*05") + nul + "*");
        a->socket().write(
            QByteArray("*05update UserEquipment set FolderClassify='' where UserName='demo' and "
                       "EquipmentCode='NV04-100104'") +
            nul + " or 1=1*");
        a->socket().write(QByteArray("*06UserName='demo' and (EquipmentName='Lobby Stratt5'") + nul +
                          " or EquipmentName='Warehouse Corva5')*");
        QVERIFY(a->sync());
    } else if (attack == QLatin1String("probe")) {
        SimClient *a = attacker();
        QVERIFY(loginAs(*a, sim.port, "demo"));
        // Both statements must be refused without being run. The first would count every
        // combination of seven copies of a table, about 17 billion for 29 rows, and the second
        // would build a text of almost a billion characters. sync() returning shows that the
        // simulator is not busy with them.
        a->send("*05update UserEquipment set InstallAddress=(select count(*) from UserEquipment a, "
                "UserEquipment b, "
                "UserEquipment c, UserEquipment d, UserEquipment e, UserEquipment f, UserEquipment g) where "
                "UserName='demo' and EquipmentCode='NV01-100101'*");
        a->send(
            "*05update UserEquipment set InstallAddress=printf('%999999999c','x') where UserName='demo' and "
            "EquipmentCode='NV01-100101'*");
        QVERIFY(a->sync());
    }
    QVERIFY2(sim.waitForLine(logged, 20000), qPrintable(sim.output.right(2000)));
    if (before)
        QVERIFY(served(*before));
    SimClient after;
    if (attack == QLatin1String("cap")) {
        // The front element is the second connection, after the one made at the start, hence #2 in
        // the log. The vector keeps an empty pointer in its place. Waiting for the log line
        // matters: a login sent sooner could still meet a full house.
        attackers.front().reset(); // a place for the newcomer, once the simulator has seen it go
        QVERIFY(sim.waitForLine(QStringLiteral("#2 disconnected")));
    }
    QVERIFY(loginAs(after, sim.port, "demo"));
    QVERIFY(served(after));
    if (attack == QLatin1String("input")) {
        // Which connection is closed is left open; at least one must be. A socket already seen as
        // closed counts at once, the others get 100 ms each.
        int closed = 0;
        for (auto &a : attackers)
            closed += a->socket().state() != QAbstractSocket::ConnectedState || a->waitForDisconnect(100);
        QVERIFY(closed >= 1);
    }
    if (attack == QLatin1String("nul") || attack == QLatin1String("probe")) {
        // Nothing changed: the booster is still in its folder and has its address.
        const auto rows = ListRows(after.ask("*10demo*", "10")->body);
        for (const auto &row : rows) {
            if (row[2] == QLatin1String("NV04-100104"))
                QCOMPARE(row[1], QStringLiteral("North Campus"));
            if (row[2] == QLatin1String("NV01-100101"))
                QCOMPARE(row[4], QStringLiteral("12 Harbor Road, ground floor"));
        }
    }
}

void SimServerTest::acceptFailuresPause()
{
    // Few file handles: the simulator cannot accept every connection, pauses instead of
    // spinning, and serves again once handles are free.
#ifdef TALVEX_SANITIZED
    QSKIP("The sanitizer runtime probes memory through file handles of its own, which this case "
          "uses up; it runs in the plain build.");
#endif
    // Started through a shell and not with SimProcess, because the limit on file handles has to be
    // set before the simulator runs.
    QProcess sim;
    sim.setWorkingDirectory(m_dir.path());
    sim.setProcessChannelMode(QProcess::MergedChannels);
    // The shell takes the first argument after the script as $0, so the path needs no quoting of
    // its own. exec replaces the shell, so terminate() at the end reaches the simulator directly.
    sim.start(QStringLiteral("/bin/sh"),
              {"-c", "ulimit -n 40 && exec \"$0\" --port 0 --quiet", SimProcess::program()});
    QVERIFY(sim.waitForStarted());
    QString output;
    const auto waitFor = [&](const QString &text) {
        const QDeadlineTimer deadline(20000);
        while (!output.contains(text)) {
            if (deadline.hasExpired() || sim.state() != QProcess::Running)
                return false;
            sim.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            output += QString::fromUtf8(sim.readAll());
        }
        return true;
    };
    // The port is taken from the same output afterwards, so the listening line must have come by
    // the time this line appears. With --port 0 the system picks a free port.
    QVERIFY2(waitFor(QStringLiteral("limits:")), qPrintable(output));
    static const QRegularExpression listening(QStringLiteral("listening on (\\d+)"));
    const quint16 port = quint16(listening.match(output).captured(1).toUInt());
    QVERIFY(port > 0);
    SimClient before;
    QVERIFY(loginAs(before, port, "demo"));
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    // 60 connections against 40 handles. waitForConnected() succeeds for those not accepted as
    // well, because the system completes them and keeps them in the queue of the listening socket.
    for (int i = 0; i < 60; ++i) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), port);
        QVERIFY(crowd.back()->waitForConnected(5000));
    }
    QVERIFY2(waitFor(QStringLiteral("accepting failed")), qPrintable(output));
    // The connection it has keeps being served while it cannot accept.
    QVERIFY(before.ask("*10demo*", "10"));
    QVERIFY(before.sync());
    // Closing the crowd lets the simulator release its handles, which is what makes the login
    // below possible.
    crowd.clear();
    SimClient after;
    QVERIFY(loginAs(after, port, "demo"));
    QVERIFY(waitFor(QStringLiteral("accepting again")));
    // One line per series of failed tries (the crowd's queued connections may make a second
    // series when the first ones leave), each ended by a success.
    output += QString::fromUtf8(sim.readAll());
    QCOMPARE(output.count(QStringLiteral("accepting failed")),
             output.count(QStringLiteral("accepting again")));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

void SimServerTest::loginTimeout_data()
{
    // What a connection does first; whether it keeps sending keep-alives until a later silent
    // connection has been closed; whether it is still served then.
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("keepAlives");
    QTest::addColumn<bool>("served");
    QTest::newRow("silent") << QStringList{} << false << false;
    QTest::newRow("keep-alives only") << QStringList{} << true << false;
    // Both requests are answered before a login, but they do not count as one, so the time keeps
    // running.
    QTest::newRow("registration and find password")
        << QStringList{"*0Enewbie;@pw;@newbie@example.com;@;@0;@*", "*04demo%@%demo@example.com*"} << true
        << false;
    QTest::newRow("wrong password") << QStringList{"*09demo;@wrong*"} << true << false;
    QTest::newRow("logged in") << QStringList{"*09demo;@demo*"} << false << true;
    // A refused re-login does not undo the login that came before it, so the connection stays.
    QTest::newRow("logged in, then re-login refused")
        << QStringList{"*09demo;@demo*", "*16demo;@wrong*"} << true << false;
}

void SimServerTest::loginTimeout()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, keepAlives);
    QFETCH(bool, served);
    SimProcess sim;
    QVERIFY(sim.start({"--quiet", "--login-timeout", "0.5"}, m_dir.path()));
    SimClient c;
    QVERIFY(c.connectTo(sim.port));
    for (const QString &r : requests)
        c.send(r);
    // All requests are handled before the second connection is made, so the log numbers are
    // certain: c is #1 and later is #2.
    QVERIFY(c.sync());
    // Connected after c, so c's time is up too once this one is closed for its silence.
    SimClient later;
    QVERIFY(later.connectTo(sim.port));
    const QDeadlineTimer deadline(10000);
    while (later.socket().state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // While c is still open, its sync() takes the place of a pause and serves as the traffic
        // that must not extend the time. Once c is closed, the loop just waits for the other
        // connection.
        if (keepAlives && c.socket().state() == QAbstractSocket::ConnectedState)
            c.sync(1000);
        else
            later.waitForDisconnect(1000);
    }
    QVERIFY(later.socket().state() != QAbstractSocket::ConnectedState);
    QVERIFY(sim.waitForLine(QStringLiteral("#2 closed: not logged in within 0.5 s (--login-timeout)")));
    if (served) {
        const auto r = c.ask("*10demo*", "10");
        QVERIFY(r);
        QCOMPARE(ListRows(r->body).size(), 24);
    } else {
        QVERIFY(c.waitForDisconnect());
        QVERIFY(sim.waitForLine(QStringLiteral("#1 closed: not logged in within 0.5 s (--login-timeout)")));
    }
}

void SimServerTest::loginBesideIdleCrowd()
{
    SessionState session;
    // More connections than the simulator takes (256 by default), none of which logs in, all of
    // them sending keep-alives: the client's own login code still gets in, at once.
    SimProcess sim;
    QVERIFY(sim.start({"--quiet", "--site-interval", "0"}, m_dir.path()));
    // One deadline for everything from the first connection to the list. The login must not only
    // succeed but do so while the crowd is there, without waiting for its connections to time out.
    const QDeadlineTimer deadline(12000);
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), sim.port);
        QVERIFY(crowd.back()->waitForConnected(5000));
        crowd.back()->write(Keep.toLatin1());
    }
    // Proves that the limit was reached and places are being cleared before the real client tries
    // to get in.
    QVERIFY2(sim.waitForLine(QStringLiteral("not logged in, makes room for a new connection")),
             qPrintable(sim.output.right(2000)));

    session.ServerPort = sim.port;
    ServerLink link(session, QStringLiteral("UTF-8"));
    link.timRecPackage->setInterval(5);
    QStringList logins;
    QList<ServerMessages::EquipmentRow> rows;
    // The handlers are in place before the connection is made, so no reply can arrive without one.
    link.registerHandler(0x09, [&](const QString &p) { logins << p; });
    link.registerHandler(0x10, [&](const QString &p) { rows = ServerMessages::ParseEquipmentRows(p); });
    QVERIFY(connectAndWait(link, QStringLiteral("127.0.0.1")));
    link.timRecPackage->start();
    link.SendText(ServerMessages::Login(QStringLiteral("demo"), QStringLiteral("demo")).text);
    // This macro keeps the event loop running while it waits, which the link needs in order to
    // receive anything.
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 1, int(qMax<qint64>(1, deadline.remainingTime())));
    QCOMPARE(ServerMessages::ParseLoginResult(logins.first()), ServerMessages::LoginResult::Ordinary);
    link.SendText(ServerMessages::EquipmentList(QStringLiteral("demo")).text);
    QTRY_COMPARE_WITH_TIMEOUT(rows.size(), 24, int(qMax<qint64>(1, deadline.remainingTime())));
    QVERIFY(link.isConnected());
}

void SimServerTest::suspensionEndsSessions()
{
    SimProcess sim;
    QVERIFY(sim.start({"--quiet", "--site-interval", "0"}, m_dir.path()));
    // The order of the logins gives the numbers used in the log lines below: first is #1, second
    // #2, demo #3 and admin #4.
    SimClient first, second, demo, admin;
    QVERIFY(loginAs(first, sim.port, "field"));
    QVERIFY(loginAs(second, sim.port, "field"));
    QVERIFY(loginAs(demo, sim.port, "demo"));
    QVERIFY(loginAs(admin, sim.port, "admin"));
    QVERIFY(second.ask("*10field*", "10"));
    admin.send("*0201field*");
    QVERIFY(admin.sync());
    // Both of field's connections are closed and get no list any more.
    for (SimClient *c : {&first, &second}) {
        c->send("*10field*");
        QVERIFY(!c->waitFor("10"));
        QVERIFY(c->waitForDisconnect());
    }
    QVERIFY(sim.waitForLine(QStringLiteral("#1 closed: account field suspended by #4")));
    QVERIFY(sim.waitForLine(QStringLiteral("#2 closed: account field suspended by #4")));
    // Other accounts go on; a new login of field is refused until it is resumed.
    QCOMPARE(ListRows(demo.ask("*10demo*", "10")->body).size(), 24);
    SimClient again;
    QVERIFY(again.connectTo(sim.port));
    // A refused login leaves the connection open, so the same one can try again after the account
    // is resumed.
    QCOMPARE(again.ask("*09field;@field*", "09")->body, QStringLiteral("03"));
    admin.send("*0200field*");
    QVERIFY(admin.sync());
    QCOMPARE(again.ask("*09field;@field*", "09")->body, QStringLiteral("00"));
    QVERIFY(again.ask("*10field*", "10"));
}

void SimServerTest::listLargerThanUnsentLimit()
{
    // 125,000 boosters: the first all-accounts list is about 12 MiB, far over the limit and more
    // than the system's socket buffers take.
    SimProcess sim;
    // 2500 accounts with 5 folders and 50 boosters each. Making them takes a while, hence the
    // start timeout of 60 seconds. The log is not quiet, since the arrival of the request is read
    // from it.
    QVERIFY(sim.start({"--max-unsent", "1", "--site-interval", "0", "--generate", "2500:5:50",
                       "--generate-password", "pw"},
                      m_dir.path(), 60000));
    SimClient reader, other;
    QVERIFY(loginAs(reader, sim.port, "admin"));
    QVERIFY(loginAs(other, sim.port, "demo"));
    // The reader takes nothing at first, so the list waits at the simulator, far over the limit,
    // while another connection is served twice over.
    reader.socket().setReadBufferSize(4096);
    reader.send("*1501*");
    QVERIFY(sim.waitForLine(QStringLiteral("#1 <- *1501"), 20000));
    QVERIFY(other.ask("*10demo*", "10"));
    QVERIFY(other.sync());
    // 0 means no limit, so from here on the reader takes the list as fast as it comes.
    reader.socket().setReadBufferSize(0);
    const auto list = reader.waitFor("15", 30000);
    QVERIFY2(list, qPrintable(sim.output.right(2000)));
    QVERIFY(list->body.startsWith(QLatin1String("01")));
    QVERIFY(list->body.size() > 12 * 1000 * 1000);
    const QList<QStringList> rows = ListRows(list->body.mid(2));
    // Folder rows are counted too: 2500 × (5 + 50) = 137,500 rows. The rows of the built-in
    // accounts are left out by the prefix.
    QCOMPARE(std::count_if(rows.begin(), rows.end(),
                           [](const QStringList &r) { return r.first().startsWith(QLatin1String("scale")); }),
             2500 * 55);
    QCOMPARE(rows.last().size(), 7);
    QVERIFY(reader.sync());

    // A peer that asks for the list and more but reads nothing is still dropped, once more than
    // the limit beyond the list waits for it (each second list is about 2.5 MiB).
    SimClient deaf;
    QVERIFY(loginAs(deaf, sim.port, "admin"));
    deaf.socket().setReadBufferSize(4096);
    // One list 01 is tolerated however long it is. Four lists 02 of about 2.5 MiB each put about
    // 10 MiB behind it, well over the limit of 1.
    deaf.send("*1501*" + QStringLiteral("*1502*").repeated(4));
    QVERIFY2(sim.waitForLine(QStringLiteral("#3 closed: the peer does not take its replies"), 30000),
             qPrintable(sim.output.right(2000)));
    QVERIFY(reader.ask("*10demo*", "10"));
    QVERIFY(!sim.output.contains(QLatin1String("#1 closed")));
}

void SimServerTest::noSecretInLog()
{
    // Every request kind, well formed and not, with passwords no other text contains.
    SimProcess sim;
    QVERIFY(sim.start({}, m_dir.path()));
    // The last one contains the field separator, so a request with it has one field too many and
    // the password falls into two parts.
    const QStringList secrets = {"Qx7-first-pass", "Qx7-second-pass", "Qx7-third-pass", "Qx7-wrong-pass",
                                 "Qx7;@split-pass"};
    SimClient c;
    QVERIFY(c.connectTo(sim.port));
    // The malformed requests have fields missing or in excess, so a password may stand where
    // another field is expected. The order counts for the well-formed ones: registration, login,
    // change of password, then a login with the second password.
    const QStringList requests = {
        "*0Bnewbie;@Qx7-first-pass;@Qx7-second-pass*", // before any login
        "*0Bnewbie;@Qx7-first-pass;@Qx7-second-pass;@Qx7-third-pass*",
        "*0Enewbie;@Qx7-first-pass;@newbie@example.com;@555;@1;@Shop*",
        "*0Eother;@Qx7;@split-pass;@other@example.com;@;@0;@*",
        "*0Eshort;@Qx7-third-pass*",
        "*0EQx7-third-pass*",
        "*09newbie;@Qx7-wrong-pass*",
        "*09Qx7-wrong-pass*",
        "*16newbie;@Qx7-wrong-pass*",
        "*09newbie;@Qx7-first-pass*",
        "*16newbie;@Qx7-first-pass*",
        "*0Bnewbie;@Qx7-wrong-pass;@Qx7-second-pass*",
        "*0Bnewbie;@Qx7-first-pass*",
        "*0BQx7-first-pass*",
        "*0Bnewbie;@Qx7-first-pass;@Qx7-second-pass*",
        "*09newbie;@Qx7-second-pass*",
        "*0Cnewbie;@n@example.com;@1;@0;@*",
        "*0Cnewbie*",
        "*04newbie%@%n@example.com*",
        "*04newbie*",
        "*10newbie**0Dnewbie**07newbie;@F**0Anewbie;@X;@Y;@Z**08newbie;@;@C1;@N;@A*",
        "*05garbage**06garbage**0201newbie**1501**00newbie**01X@02#Y**5001**1116**7F*",
    };
    for (const QString &r : requests)
        c.send(r);
    QVERIFY(c.sync());
    // The log is read through another channel than the replies. Once the line of the sync request
    // is there, the lines of all requests before it have been read too.
    QVERIFY(sim.waitForLine(QStringLiteral("SYNC")));
    // Shows that requests are logged at all, with the password replaced. Without it the search
    // below would also succeed on an empty log.
    QVERIFY(sim.output.contains(QStringLiteral("#1 -> *09newbie;@(hidden)*")));
    for (const QString &secret : secrets)
        for (const QString &part : secret.split(QStringLiteral(";@")))
            QVERIFY2(!sim.output.contains(part), qPrintable(part));
    // The second password took effect: the registration and the change went through.
    SimClient again;
    QVERIFY(again.connectTo(sim.port));
    QCOMPARE(again.ask("*09newbie;@Qx7-second-pass*", "09")->body, QStringLiteral("00"));
}

TALVEX_TEST_CLASS(SimServerTest)
