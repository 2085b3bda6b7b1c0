// The main window's log leaving the window: "Save as pcapng…" and the --log-file copy.

#include "Catalog.h"
#include "LogCapture.h"
#include "Named.h"
#include "PublicU.h"
#include "TestRegistry.h"
#include "TfrmMain.h"

#include <QAction>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtEndian>
#include <QtTest>

namespace
{

// Stays hex text because the log lines carry frames that way; the pcapng test turns its 42 digits
// into 21 bytes before comparing.
const QString kQuery = QStringLiteral("7E010178563412010100800102FF04030000523F7E");

// The packets of a pcapng file: data and comment of each enhanced packet block.
QList<QPair<QByteArray, QString>> packets(const QByteArray &file)
{
    QList<QPair<QByteArray, QString>> out;
    // Each block opens with its type and total length, and 12 bytes is the smallest block there
    // can be. The loop steps by that length, so a value below 12 has to end it: a 0 would never
    // advance. A bad length gives an empty list, which then fails the count check instead of
    // passing half a file.
    for (qsizetype at = 0; at + 12 <= file.size();) {
        const char *b = file.constData() + at;
        const quint32 type = qFromLittleEndian<quint32>(b);
        const quint32 len = qFromLittleEndian<quint32>(b + 4);
        if (len < 12 || at + len > file.size())
            return {};
        if (type == 6) {
            const quint32 captured = qFromLittleEndian<quint32>(b + 20);
            const QByteArray data(b + 28, captured);
            // Packet data is padded to a multiple of four, so options begin after the padding: 21
            // captured bytes round up to 24. Only the first option is looked at, and it is taken
            // as the comment when its code is 1.
            const char *opt = b + 28 + ((captured + 3) & ~3u);
            QString comment;
            if (qFromLittleEndian<quint16>(opt) == 1)
                comment = QString::fromUtf8(opt + 4, qFromLittleEndian<quint16>(opt + 2));
            out.append({data, comment});
        }
        at += len;
    }
    return out;
}

} // namespace

class TestLogWindow : public QObject
{
    Q_OBJECT
    const Catalog m_catalog; // empty: nothing here reads catalog names

private slots:
    // The log file is set by a static call, not on one window, so it would outlive the test.
    // QtTest runs this after a failed test as well.
    void cleanup()
    {
        TfrmMain::setCommLogFile(QString());
    }

    void savePcapng()
    {
        SessionState session;
        TfrmMain w(session, m_catalog);
        session.DictateTest = true;
        w.CommInfoHint(QStringLiteral("Server Connected"));
        w.PopupMenu2Popup();
        QVERIFY(!named<QAction>(w, "miCommSavePcapng")->isVisible()); // no frame logged yet

        w.CommInfoHint(QStringLiteral("Client->Server (Norvane ID Code:A1  StationNo.:0x12345678)\r") +
                       kQuery);
        // The note behind the frame must not end up in the packet's comment, which stops at the
        // text before the \r.
        w.CommInfoHint(QStringLiteral("Receive (Equipment:Roof)\r") + kQuery +
                       QStringLiteral("  Check code error"));
        w.PopupMenu2Popup();
        QVERIFY(named<QAction>(w, "miCommSavePcapng")->isVisible());
        QCOMPARE(named<QAction>(w, "miCommSavePcapng")->text(), QStringLiteral("Save as pcapng…"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.pcapng"));
        QString error;
        QVERIFY2(w.saveLogAsPcapng(path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto got = packets(f.readAll());
        // Three lines were logged, but Server Connected carries no frame and gives no packet.
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].first, QByteArray::fromHex(kQuery.toLatin1()));
        QCOMPARE(got[0].second,
                 QStringLiteral("sent: Client->Server (Norvane ID Code:A1  StationNo.:0x12345678)"));
        QCOMPARE(got[1].second, QStringLiteral("received: Receive (Equipment:Roof)"));

        // The folder does not exist, so the save has to return false and fill in the reason.
        QVERIFY(!w.saveLogAsPcapng(dir.filePath(QStringLiteral("missing/folder/log.pcapng")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The file takes every line with its date, also while the pane is off.
    void logFileWhilePaneOff()
    {
        SessionState session;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comm.log"));
        TfrmMain::setCommLogFile(path);
        TfrmMain w(session, m_catalog);
        session.DictateTest = false;
        // The same line goes to the talvex.comm category when it is switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("talvex.comm.info=true"));
        // Has to come before the call that logs. QtTest fails a test whose expected message never
        // arrives, so this also checks the category output, where the \r has become a space.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Receive (Equipment:Roof) ") + kQuery));
        w.CommInfoHint(QStringLiteral("Receive (Equipment:Roof)\r") + kQuery);
        // Reset ahead of the checks, because a failing one leaves the function at once.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(named<QTextEdit>(w, "mmoCommInfo")->document()->isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}->Receive "
                                              "\\(Equipment:Roof\\) ") +
                               kQuery + QStringLiteral("\n$"))
                .match(text)
                .hasMatch(),
            qPrintable(text));
    }
};

TALVEX_TEST_CLASS(TestLogWindow)
#include "tst_logwindow.moc"
