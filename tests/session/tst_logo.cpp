// The login logo's editing: the unlock gesture and its password, the picture stored through
// the exclusive-or file and the sizing frame.

#include "Catalog.h"
#include "ClientSettings.h"
#include "DeviceDispatch.h"
#include "FakeLoginBackend.h"
#include "LinkLoginBackend.h"
#include "LoginLogo.h"
#include "LogoPassword.h"
#include "PublicU.h"
#include "ServerLink.h"
#include "SessionTests.h"
#include "TSizerControl.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestLoginLogo : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    FakeLoginBackend backend;
    // Made anew for every test function, with the window that reads it.
    std::unique_ptr<SessionState> session;
    ClientSettings settings;
    // Declared after backend, which its constructor receives, so the window is destroyed first
    // even without cleanup().
    std::unique_ptr<TfrmLogin> login;

    QString iniPath() const { return dir.filePath("ClientConfig.ini"); }
    TfrmLogin &make()
    {
        login = std::make_unique<TfrmLogin>(*session, backend, settings);
        login->exitProgram = [] {};
        login->LogoFolder = dir.path();
        login->show();
        return *login;
    }
    QString todaysPassword() { return LogoPassword(LogoKeySetting(settings), QDate::currentDate()); }
    static QString picturePath(const QTemporaryDir &d, const char *name, const QSize &size,
                               const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 40));
        const QString path = d.filePath(QString::fromLatin1(name));
        image.save(path, format);
        return path;
    }

private slots:
    void init()
    {
        login.reset();
        session = std::make_unique<SessionState>();
        session->CanvasSelect = 1;
        QFile::remove(iniPath());
        settings.open(*session, iniPath());
        dialogs = RecordingDialogs();
        Dialogs::setInstance(&dialogs);
        backend.reset();
        backend.session = session.get();
    }
    void cleanup()
    {
        login.reset();
        Dialogs::setInstance(nullptr);
        settings.release();
    }

    // The expected passwords are texts of eight digits, not numbers, because a leading zero
    // belongs to them.
    void passwordOfAFixedDate_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("password");
        // Figures from an independent HMAC-SHA256 implementation with the same truncation.
        QTest::newRow("short key") << QByteArray("abc") << QDate(2026, 12, 21) << "33640109";
        QTest::newRow("next day") << QByteArray("abc") << QDate(2026, 12, 22) << "02319077";
        QTest::newRow("leading zero kept") << QByteArray("key") << QDate(2026, 1, 5) << "03142314";
        // "0f" repeated 32 times gives 64 hex digits, the length that
        // keyIsGeneratedOnceAndStored() expects of a generated key. The date is a leap day.
        QTest::newRow("stored key form") << QByteArray("0f").repeated(32) << QDate(2024, 2, 29) << "46779266";
    }
    void passwordOfAFixedDate()
    {
        QFETCH(QByteArray, key);
        QFETCH(QDate, date);
        QTEST(LogoPassword(key, date), "password");
    }

    // The rows differ at the first place, at the last place and in length. A comparison over the
    // typed length alone would accept "3364010" and the empty text, and one over the expected
    // length alone would accept "336401090".
    void secretsCompared_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "33640109"
                               << "33640109" << true;
        QTest::newRow("last digit") << "33640108"
                                    << "33640109" << false;
        QTest::newRow("first digit") << "43640109"
                                     << "33640109" << false;
        QTest::newRow("prefix") << "3364010"
                                << "33640109" << false;
        QTest::newRow("longer") << "336401090"
                                << "33640109" << false;
        QTest::newRow("empty") << ""
                               << "33640109" << false;
    }
    void secretsCompared()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QTEST(SameSecret(typed, expected), "same");
    }

    void keyIsGeneratedOnceAndStored()
    {
        QVERIFY(settings.read("LogoKey", QString()).isEmpty());
        const QByteArray key = LogoKeySetting(settings);
        QCOMPARE(key.size(), 64);
        QVERIFY(QByteArray::fromHex(key).toHex() == key);
        QCOMPARE(LogoKeySetting(settings), key);
        settings.release();
        settings.open(*session, iniPath());
        QCOMPARE(settings.read("LogoKey", QString()).toUtf8(), key);
        // Another installation gets a key of its own.
        QFile::remove(iniPath());
        settings.open(*session, iniPath());
        QVERIFY(LogoKeySetting(settings) != key);
    }

    // Four double clicks lead to one prompt and the count then starts over: with a wrong first
    // answer, 7 clicks give one prompt with 3 left over, and 8 give two prompts.
    void unlockCount_data()
    {
        QTest::addColumn<int>("doubleClicks");
        QTest::addColumn<QStringList>("answers"); // "right" for today's password
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("three do nothing") << 3 << QStringList{"right"} << 0 << false;
        QTest::newRow("the fourth asks, right password") << 4 << QStringList{"right"} << 1 << true;
        QTest::newRow("wrong password") << 4 << QStringList{"12345678"} << 1 << false;
        // An empty answer list acts as a cancelled prompt.
        QTest::newRow("cancelled prompt") << 4 << QStringList{} << 1 << false;
        QTest::newRow("count restarts after a wrong one") << 7 << QStringList{"0", "right"} << 1 << false;
        QTest::newRow("eighth asks again") << 8 << QStringList{"0", "right"} << 2 << true;
    }
    void unlockCount()
    {
        QFETCH(int, doubleClicks);
        QFETCH(QStringList, answers);
        QFETCH(int, prompts);
        QFETCH(bool, unlocked);
        TfrmLogin &w = make();
        // Filled in here and not in the data function, because init() removes the ini file before
        // each row and the password depends on the key made after that.
        for (QString &a : answers)
            if (a == "right")
                a = todaysPassword();
        dialogs.textAnswers = answers;
        for (int i = 0; i < doubleClicks; ++i)
            QTest::mouseDClick(w.imgLogoPic1, Qt::LeftButton);
        const QStringList asked = dialogs.texts("textInput");
        QCOMPARE(asked.size(), prompts);
        for (const QString &text : asked)
            QCOMPARE(text, QStringLiteral("Change the Logo verification password:"));
        QCOMPARE(w.CanModifyLogo, unlocked);
        // Unlocking goes straight on to the picture choice (cancelled here: the logo stays).
        QCOMPARE(dialogs.texts("openFile").size(), unlocked ? 1 : 0);
        QVERIFY(LogoHoldsPicture(w.imgLogoPic1));
    }

    void pictureRoundTrip()
    {
        QTemporaryDir pictures;
        const QString png = picturePath(pictures, "Site logo.PNG", QSize(30, 12), "PNG");
        const QString bmp = picturePath(pictures, "other.bmp", QSize(16, 16), "BMP");
        TfrmLogin &w = make();
        w.CanModifyLogo = true;

        dialogs.fileAnswers = {png};
        w.SaveLogoPic(w.imgLogoPic1);
        QCOMPARE(w.FileExtName, QStringLiteral(".png"));
        QFile stored(dir.filePath("loginlogo.png"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QByteArray bytes = stored.readAll();
        stored.close();
        QFile source(png);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        QCOMPARE(bytes.size(), original.size());
        QVERIFY(bytes != original);
        for (char &c : bytes)
            c = char(uchar(c) ^ LogoFileKey);
        QCOMPARE(bytes, original);
        QCOMPARE(w.imgLogoPic1->pixmap().size(), QSize(30, 12));

        // Read back as the next showing does.
        QLabel again;
        QString ext;
        LoadLogoPic(&again, dir.path(), QString(), ext);
        QCOMPARE(again.pixmap().size(), QSize(30, 12));
        QCOMPARE(again.pixmap().toImage().pixelColor(3, 3), QColor(200, 30, 40));

        // A picture of another kind replaces the file: one logo file remains.
        dialogs.fileAnswers = {bmp};
        w.SaveLogoPic(w.imgLogoPic1);
        QCOMPARE(QDir(dir.path()).entryList({"loginlogo*"}, QDir::Files), QStringList{"loginlogo.bmp"});
        QCOMPARE(w.imgLogoPic1->pixmap().size(), QSize(16, 16));

        // A cancelled choice changes nothing.
        w.SaveLogoPic(w.imgLogoPic1);
        QCOMPARE(QDir(dir.path()).entryList({"loginlogo*"}, QDir::Files), QStringList{"loginlogo.bmp"});
    }

    void sizerHandles()
    {
        QWidget parent;
        QLabel logo(&parent);
        logo.setGeometry(45, 25, 192, 52);
        parent.show();
        // Declared last and so destroyed first, before the logo it frames and the parent widget.
        TSizerControl sizer(&logo);
        // The frame lies 2 pixels outside the logo on each side: 45 - 2 = 43, 25 - 2 = 23, 192 + 4
        // = 196, 52 + 4 = 56.
        QCOMPARE(sizer.geometry(), QRect(43, 23, 196, 56));
        const int w = 196, h = 56;
        // Eight squares of 5 pixels, clockwise from the top-left corner; the order counts, as
        // sizerMovesAndResizes() takes index 4 for the bottom-right one. The middle ones start at
        // 196 / 2 - 3 = 95 across and 56 / 2 - 3 = 25 down.
        const QList<QRect> expected{QRect(0, 0, 5, 5),         QRect(w / 2 - 3, 0, 5, 5),
                                    QRect(w - 5, 0, 5, 5),     QRect(w - 5, h / 2 - 3, 5, 5),
                                    QRect(w - 5, h - 5, 5, 5), QRect(w / 2 - 3, h - 5, 5, 5),
                                    QRect(0, h - 5, 5, 5),     QRect(0, h / 2 - 3, 5, 5)};
        QCOMPARE(sizer.FRectList, expected);
        // Drawn: black handles, the rest left to what lies beneath.
        const QImage drawn = sizer.grab().toImage();
        QCOMPARE(drawn.pixelColor(2, 2), QColor(Qt::black));
        // The point 195, 28 lies in the right middle handle, which covers 191 to 195 across and 25
        // to 29 down. The centre checked next lies in no handle.
        QCOMPARE(drawn.pixelColor(w - 1, h / 2), QColor(Qt::black));
        QVERIFY(drawn.pixelColor(w / 2, h / 2) != QColor(Qt::black));
    }

    // The starting point decides what is dragged: inside a handle it resizes, elsewhere it moves.
    // Corner handles follow both directions, edge handles ignore the movement along their edge.
    void sizerMovesAndResizes_data()
    {
        QTest::addColumn<QPoint>("from"); // in the frame
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<QRect>("logo");
        // Logo at 45, 25, 192 x 52: the frame is 196 x 56 at 43, 23.
        QTest::newRow("move") << QPoint(60, 30) << QPoint(10, -5) << QRect(55, 20, 192, 52);
        QTest::newRow("bottom-right corner") << QPoint(194, 54) << QPoint(20, 8) << QRect(45, 25, 212, 60);
        // The opposite corner stays put: the left goes from 45 to 40 and the width from 192 to
        // 197, so the right side remains at 237.
        QTest::newRow("top-left corner") << QPoint(2, 2) << QPoint(-5, -4) << QRect(40, 21, 197, 56);
        QTest::newRow("right edge only widens") << QPoint(194, 27) << QPoint(7, 30) << QRect(45, 25, 199, 52);
        QTest::newRow("top edge only heightens")
            << QPoint(96, 2) << QPoint(40, -10) << QRect(45, 15, 192, 62);
        QTest::newRow("left edge shrinks") << QPoint(2, 27) << QPoint(12, 0) << QRect(57, 25, 180, 52);
    }
    void sizerMovesAndResizes()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, by);
        QFETCH(QRect, logo);
        // The order is width, height, top, left. It has to be set before make(), because the
        // geometry is expected as soon as the window is shown.
        backend.logoPosition = "192 52 25 45";
        TfrmLogin &w = make();
        // The frame needs the keyboard focus, which a widget gets only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLabel *picture = w.imgLogoPic1;
        QCOMPARE(picture->geometry(), QRect(45, 25, 192, 52));

        // Locked: a press does nothing.
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.findChild<TSizerControl *>());

        w.CanModifyLogo = true;
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(5, 5));
        auto *sizer = w.findChild<TSizerControl *>();
        QVERIFY(sizer);
        QTRY_VERIFY(sizer->hasFocus());

        QTest::mousePress(sizer, Qt::LeftButton, {}, from);
        QTest::mouseMove(sizer, from + by);
        // In the rows that shift the frame, the same local point now lies elsewhere on the screen.
        // The expected geometry demands that the release adds no further movement.
        QTest::mouseRelease(sizer, Qt::LeftButton, {}, from + by);
        QCOMPARE(picture->geometry(), logo);
        QCOMPARE(sizer->geometry(), logo.adjusted(-2, -2, 2, 2));
        // The handles must be worked out again for the new size, or the next drag would look for
        // them in the old places.
        QCOMPARE(sizer->FRectList.at(4), QRect(sizer->width() - 5, sizer->height() - 5, 5, 5));

        // Clicking elsewhere ends the frame; the logo keeps its place, and that place is stored.
        QPointer<TSizerControl> gone(sizer);
        w.edtUserName->setFocus();
        // Retried, since this lets pending events run until the frame is gone.
        QTRY_VERIFY(gone.isNull());
        QCOMPARE(picture->geometry(), logo);
        w.storeLogoGeometry();
        QCOMPARE(backend.logoWrites.last(), LogoPositionText(picture));
        // Spelled out as well, so the order of the four numbers is checked apart from
        // LogoPositionText(). The "move" row gives "192 52 20 55".
        QCOMPARE(backend.logoWrites.last(), QStringLiteral("%1 %2 %3 %4")
                                                .arg(logo.width())
                                                .arg(logo.height())
                                                .arg(logo.top())
                                                .arg(logo.left()));
    }

    // The client's backend keeps the position in its catalog's store; before that store is
    // open it reads nothing and writes nothing.
    void positionInTheCatalogsStore()
    {
        SessionState session;
        Catalog catalog;
        ServerLink link(session);
        DeviceDispatch dispatch(session, catalog);
        ClientSettings settings;
        LinkLoginBackend client(session, catalog, settings, link, dispatch);
        QCOMPARE(client.readLogoPosition(), QString());
        client.writeLogoPosition("1 2 3 4");
        const QString path = dir.filePath("LocalData.db");
        QVERIFY(!QFile::exists(path));
        QVERIFY(catalog.dmNet.DataModuleCreate(path));
        QCOMPARE(client.readLogoPosition(), QStringLiteral("192 52 25 45")); // the seed's
        client.writeLogoPosition("10 20 30 40");
        TdmNet other;
        QVERIFY(other.DataModuleCreate(path));
        QCOMPARE(other.ReadNormalParam("LogoPosition"), QStringLiteral("10 20 30 40"));
    }

    void aSecondFrameEndsTheFirst()
    {
        TfrmLogin &w = make();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.CanModifyLogo = true;
        // Calls the handler directly, so the second press reaches the logo even though a frame
        // already surrounds it.
        w.logoMousePress(w.imgLogoPic1);
        QPointer<TSizerControl> first(w.findChild<TSizerControl *>());
        QVERIFY(first);
        w.logoMousePress(w.imgLogoPic1);
        // Waited for before counting, as findChildren() would still list the first frame until it
        // is destroyed.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(w.findChildren<TSizerControl *>().size(), 1);
    }
};

TALVEX_TEST_CLASS(TestLoginLogo)
#include "tst_logo.moc"
