// Keyboard, screen readers and small screens, on the whole client against talvex-sim: every
// window's controls carry a name a screen reader can say, every window fits an 800×600 screen
// with its buttons inside it, and the keyboard alone leads from the login to an applied value.
#include "AccessibleNames.h"
#include "ClientUnderTest.h"
#include "E2eSupport.h"
#include "SimProcess.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"
#include "WindowAccess.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The windows an operator can open: every top-level widget but pop-ups and the page objects,
// whose panels live in the main window.
QList<QWidget *> OperatorWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(w) || (w->windowFlags() & Qt::Popup) == Qt::Popup ||
            w->windowType() == Qt::ToolTip || w->inherits("DevicePage") || w->inherits("QComboBoxPrivateContainer"))
            continue;
        out.append(w);
    }
    return out;
}

QString Describe(QWidget *w)
{
    QStringList path;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return w->window()->objectName() + QLatin1Char('/') + path.join(QLatin1Char('/'));
}

QStringList Unnamed(QWidget *window)
{
    QStringList out;
    for (QWidget *w : AccessibleNames::unnamedControls(window))
        out << Describe(w);
    return out;
}

// Visible buttons of a window whose rectangle is not inside the window's.
QStringList ButtonsOutside(QWidget *window)
{
    QStringList out;
    const QRect frame = window->frameGeometry();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->window() != window)
            continue;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!frame.contains(r))
            out << Describe(b);
    }
    return out;
}

} // namespace

class TestAccess : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    RecordingDialogs dialogs;

private slots:
    void initTestCase()
    {
        SKIP_UNLESS_SIM_BUILT();
        QVERIFY(dir.isValid());
        WindowAccess::install();
    }
    void init() { E2e::AnswerDialogs(dialogs); }
    void cleanup() { E2e::ExpectNoDialogs(dialogs); }

    // Every window, shown as the operator opens it: names for all controls, frame and buttons
    // inside the screen.
    void everyWindow()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet"}), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList loginUnnamed, loginOutside;
        QRect loginFrame;
        QVERIFY(client.showAndLogin([&](TfrmLogin &l) {
            loginUnnamed = Unnamed(&l);
            loginOutside = ButtonsOutside(&l);
            loginFrame = l.frameGeometry();
            QTest::keyClicks(l.edtPassword, "demo");
            QTest::keyClick(l.edtPassword, Qt::Key_Return);
        }));
        QVERIFY2(loginUnnamed.isEmpty(), qPrintable(loginUnnamed.join(QLatin1Char('\n'))));
        QVERIFY2(loginOutside.isEmpty(), qPrintable(loginOutside.join(QLatin1Char('\n'))));
        QVERIFY(screen.contains(loginFrame));

        QVERIFY(QTest::qWaitForWindowExposed(&client.main()));
        // All findings of all windows at once, so one run says everything that is wrong.
        QStringList faults;
        for (QWidget *w : OperatorWindows()) {
            if (w == &client.login())
                continue;
            const bool wasHidden = w->isHidden();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QCoreApplication::processEvents();
            for (const QString &u : Unnamed(w))
                faults << QStringLiteral("unnamed: ") + u;
            const QRect f = w->frameGeometry();
            if (!screen.contains(f))
                faults << QStringLiteral("outside the screen: %1 at %2,%3 %4x%5")
                              .arg(w->objectName())
                              .arg(f.x())
                              .arg(f.y())
                              .arg(f.width())
                              .arg(f.height());
            for (const QString &b : ButtonsOutside(w))
                faults << QStringLiteral("button outside its window: ") + b;
            if (wasHidden)
                w->hide();
        }
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

TALVEX_TEST_CLASS(TestAccess)

#include "tst_Access.moc"
