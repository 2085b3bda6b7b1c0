// Keyboard, screen readers and small screens, on the whole client against talvex-sim: every
// window's controls carry a name a screen reader can say, every window fits an 800×600 screen
// with its buttons inside it, and the keyboard alone leads from the login to an applied value.
#include "AccessibleNames.h"
#include "ClientUnderTest.h"
#include "Controls.h"
#include "E2eSupport.h"
#include "EquipmentTree.h"
#include "Named.h"
#include "PublicU.h"
#include "SimProcess.h"
#include "TfrmLogin.h"
#include "TfrmMain.h"
#include "WindowAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Whether a booster node under parent shows other than off line.
bool AnyBoosterOnline(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    for (int r = 0, n = model.rowCount(parent); r < n; ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        if ((IsBoosterNode(node) && NodeImage(node) != imgOffline) || AnyBoosterOnline(model, node))
            return true;
    }
    return false;
}

// The windows an operator can open: every top-level widget but pop-ups and the page objects,
// whose panels live in the main window.
QList<QWidget *> OperatorWindows()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(w) || (w->windowFlags() & Qt::Popup) == Qt::Popup ||
            w->windowType() == Qt::ToolTip || w->inherits("DevicePage") ||
            w->inherits("QComboBoxPrivateContainer"))
            continue;
        out.append(w);
    }
    return out;
}

QString Describe(QWidget *w)
{
    QStringList path;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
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
            // Enter presses a dialog's default button (Esc cancels any dialog).
            if (qobject_cast<QDialog *>(w)) {
                bool hasDefault = false, hasButtons = false;
                for (QPushButton *b : w->findChildren<QPushButton *>())
                    if (b->window() == w && !b->isHidden()) {
                        hasButtons = true;
                        hasDefault = hasDefault || b->isDefault();
                    }
                if (hasButtons && !hasDefault)
                    faults << QStringLiteral("no default button: ") + w->objectName();
            }
            if (wasHidden)
                w->hide();
        }
        for (const QString &f : std::as_const(faults))
            qWarning("%s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A radio button checked through the accessibility interface (no click) arranges the login
    // window as a click does, both ways.
    void modeThroughAccessibility()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet"}), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        bool localArranged = false, remoteArranged = false;
        QVERIFY(client.showAndLogin([&](TfrmLogin &l) {
            const auto toggle = [](QWidget *button) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
                if (iface && iface->actionInterface())
                    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            };
            toggle(l.rdoLocal);
            localArranged = l.rdoLocal->isChecked() && !client.session().RemoteMode &&
                            !l.cboCom->isHidden() && l.edtUserName->isHidden();
            toggle(l.rdoRemote);
            remoteArranged = l.rdoRemote->isChecked() && client.session().RemoteMode &&
                             l.cboCom->isHidden() && !l.edtUserName->isHidden();
            QTest::keyClicks(l.edtPassword, "demo");
            QTest::keyClick(l.edtPassword, Qt::Key_Return);
        }));
        QVERIFY(localArranged);
        QVERIFY(remoteArranged);
    }

    // Login, tree, the booster's pop-up, the page and Apply, with keys alone.
    void keyboardWalk()
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--quiet"}), qPrintable(sim.output));
        ClientUnderTest client(dir.path());
        client.startDemo(sim.port);
        QString loginFocus;
        QVERIFY(client.showAndLogin([&](TfrmLogin &l) {
            // A stored user name: the caret waits in the password box.
            QWidget *focus = l.focusWidget();
            loginFocus = focus ? focus->objectName() : QString();
            if (!focus)
                return;
            QTest::keyClicks(focus, "demo");
            QTest::keyClick(focus, Qt::Key_Return);
        }));
        QCOMPARE(loginFocus, QStringLiteral("edtPassword"));
        TfrmMain &main = client.main();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));

        // The tree: the first booster on line, chosen with the arrow keys.
        EquipmentTree *tree = main.treeView();
        tree->setFocus(Qt::OtherFocusReason);
        // The site states that follow the tree say who is on line.
        QTRY_VERIFY_WITH_TIMEOUT(AnyBoosterOnline(tree->fleet()), 15000);
        QTest::keyClick(tree, Qt::Key_Home);
        auto onlineBooster = [&] {
            const QModelIndex node = tree->currentNode();
            return node.isValid() && IsBoosterNode(node) && NodeImage(node) != imgOffline;
        };
        for (int i = 0; i < 40 && !onlineBooster(); ++i)
            QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(onlineBooster());
        const QString code = client.session().OperateEquipmentCode;
        QVERIFY(!code.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(client.shownValues() > 0, 10000);

        // Shift+F10 opens the booster's pop-up at the booster, with its entries.
        // Answers arriving meanwhile leave the focus in the tree.
        QCOMPARE(main.focusWidget(), static_cast<QWidget *>(tree));
        QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(),
                     static_cast<QWidget *>(named<QMenu>(main, "PopupMenu1")));
        QVERIFY(named<QAction>(main, "miModifyEquipment")->isVisible());
        QCOMPARE(named<QAction>(main, "miModifyEquipment")->text(), QStringLiteral("Edit Booster Info"));
        QTest::keyClick(named<QMenu>(main, "PopupMenu1"), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // Tab leads from the tree into the page, to a box that takes a value.
        auto editable = [&] {
            auto *e = qobject_cast<QLineEdit *>(main.focusWidget());
            return e && named<QFrame>(main, "pnParam1")->isAncestorOf(e) && !e->isReadOnly() ? e : nullptr;
        };
        for (int i = 0; i < 80 && !editable(); ++i)
            QTest::keyClick(main.focusWidget(), Qt::Key_Tab);
        QLineEdit *box = editable();
        QVERIFY2(box,
                 qPrintable(main.focusWidget() ? main.focusWidget()->objectName() : QString("no focus")));
        const QString value = box->text() == QLatin1String("3") ? QStringLiteral("4") : QStringLiteral("3");
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, value);
        QCOMPARE(box->text(), value);

        // Ctrl+S applies the page: a set command for the booster goes out; F5 queries again.
        const auto sentFor = [&](const QString &unit) {
            return int(std::count_if(client.sent.cbegin(), client.sent.cend(), [&](const QString &m) {
                return m.startsWith("*01" + code + "@" + unit);
            }));
        };
        const int queries = sentFor("02");
        QPushButton *apply = main.shownPageButton(QStringLiteral("btnSet2"));
        QVERIFY(apply && apply->isEnabled());
        QVERIFY(isEdited(box));
        QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(sentFor("03"), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(main.shownPageButton(QStringLiteral("btnQuery2"))->isEnabled(), 5000);
        QTest::keyClick(tree, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(sentFor("02") > queries, 5000);
    }
};

TALVEX_TEST_CLASS(TestAccess)

#include "tst_Access.moc"
