// Accessible names from labels, layouts and table headings; windows fitted into the screen;
// keyboard pop-ups; lamps' states in words; narrow labels and buttons; the shortcuts list.

#include "AccessibleNames.h"
#include "Controls.h"
#include "NarrowControls.h"
#include "RoundLamp.h"
#include "ShortcutsWindow.h"
#include "TestRegistry.h"
#include "WindowAccess.h"

#include <QAction>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

// Builds small windows from real widgets, runs the naming, window and shortcut helpers on them,
// and compares what a user or an assistive tool would then get. Slots ending in _data feed rows to
// the slot of the same name, which runs once per row. Each test makes its own widgets, so the
// tests share only application-wide state: the palette, which one test swaps and puts back, and
// the window handling that the second class installs before its tests. Results that arrive through
// the event loop are polled with the QTRY macros, the rest are compared at once.
class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    // The first column picks a branch in fromLayouts(); an empty expected name means the box must
    // stay unnamed and be reported as such.
    void fromLayouts_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("expected");
        QTest::newRow("form row") << "form"
                                  << "User name";
        QTest::newRow("grid, label left") << "grid"
                                          << "User name";
        QTest::newRow("grid, row and column headings") << "table"
                                                       << "Uplink Gain";
        QTest::newRow("row, label before") << "row"
                                           << "User name";
        QTest::newRow("row, another box between") << "blocked"
                                                  << "";
        QTest::newRow("column, label above") << "column"
                                             << "User name";
    }
    void fromLayouts()
    {
        QFETCH(QString, layout);
        QFETCH(QString, expected);
        QWidget window;
        auto *box = new QLineEdit;
        // The mnemonic mark and the closing colon must both go: "&User name:" is expected back as
        // "User name".
        auto *label = new QLabel(QStringLiteral("&User name:"));
        if (layout == "form") {
            auto *form = new QFormLayout(&window);
            form->addRow(label, box);
        } else if (layout == "grid") {
            auto *grid = new QGridLayout(&window);
            grid->addWidget(label, 0, 0);
            grid->addWidget(box, 0, 1);
        } else if (layout == "table") {
            auto *grid = new QGridLayout(&window);
            grid->addWidget(label, 0, 0);
            grid->addWidget(new QLabel(QStringLiteral("Gain")), 0, 2);
            grid->addWidget(new QLabel(QStringLiteral("Uplink")), 1, 0);
            // This box sits between "Uplink" and the box under test, which must still become
            // "Uplink Gain": row heading from column 0, then column heading from row 0.
            grid->addWidget(new QLineEdit, 1, 1);
            grid->addWidget(box, 1, 2);
        } else if (layout == "row" || layout == "blocked") {
            auto *row = new QHBoxLayout(&window);
            row->addWidget(label);
            // The spin box is now the label's direct neighbour, so the label must not be carried
            // past it to the second box.
            if (layout == "blocked")
                row->addWidget(new QSpinBox);
            row->addWidget(box);
        } else {
            // Any layout string not matched above also lands here, so a mistyped row would be
            // tested as a column.
            auto *column = new QVBoxLayout(&window);
            column->addWidget(label);
            column->addWidget(box);
        }
        AccessibleNames::nameControls(&window);
        QCOMPARE(AccessibleNames::nameOf(box), expected);
        // Both queries must agree: the box is listed as unnamed exactly when no name is expected.
        QCOMPARE(AccessibleNames::unnamedControls(&window).contains(box), expected.isEmpty());
    }

    // Hand-placed tables: "<row headings> <column heading>"; items beside their caption.
    void fromPlacement()
    {
        QWidget page;
        // The parent is set before the geometry because setParent() moves a widget to (0, 0) of
        // its new parent. The page has no layout, so these coordinates stay as given.
        auto place = [&](QWidget *w, int x, int y, int width, int height) {
            w->setParent(&page);
            w->setGeometry(x, y, width, height);
            return w;
        };
        auto caption = [&](const QString &text, int x, int y, int w, int h) {
            return static_cast<QLabel *>(place(new QLabel(text), x, y, w, h));
        };
        AccessibleNames::markColumnHeading(caption(QStringLiteral("Attenuation"), 200, 0, 60, 30));
        // The line break must read as a space, giving "Manual Attenuation". This heading spans x
        // 260 to 320, over the box and the lamp placed at x 262.
        AccessibleNames::markColumnHeading(caption(QStringLiteral("Manual\nAttenuation"), 260, 0, 60, 30));
        // Spans y 40 to 100 and so covers both rows of boxes (40 to 64 and 72 to 96), while
        // "Uplink" and "Downlink" cover one each. That is how two row headings join, outer one
        // first, as in "LTE-A Uplink".
        AccessibleNames::markRowHeading(caption(QStringLiteral("LTE-A"), 0, 40, 80, 60));
        AccessibleNames::markRowHeading(caption(QStringLiteral("Uplink"), 90, 40, 50, 24));
        // Not marked as a heading: it is the text nearest to the uplink boxes on their left, yet
        // it must not appear in their names.
        caption(QStringLiteral("698-716M"), 140, 40, 55, 24);
        AccessibleNames::markRowHeading(caption(QStringLiteral("Downlink"), 90, 72, 50, 24));
        auto *ulAtt = place(new QLineEdit, 202, 40, 50, 24);
        auto *ulManual = place(new QLineEdit, 262, 40, 50, 24);
        auto *dlAtt = place(new QLineEdit, 202, 72, 50, 24);
        // At y 76 to 92 the lamp lies within the "Downlink" row without sharing its top edge, so
        // rows have to be matched by overlap rather than by equal y.
        auto *lamp = place(new RoundLamp, 262, 76, 16, 16);
        setControlTag(ulAtt, 1);
        // An unmarked caption that ends at x 110, just where its box begins, is enough to name
        // that box.
        caption(QStringLiteral("Software Version"), 0, 140, 110, 24);
        auto *version = place(new QLineEdit, 110, 140, 100, 24);
        // Right of every column heading and below every caption, so nothing may name it.
        auto *loose = place(new QComboBox, 400, 300, 80, 24);
        AccessibleNames::nameControls(&page);
        QCOMPARE(AccessibleNames::nameOf(ulAtt), QStringLiteral("LTE-A Uplink Attenuation"));
        QCOMPARE(AccessibleNames::nameOf(ulManual), QStringLiteral("LTE-A Uplink Manual Attenuation"));
        QCOMPARE(AccessibleNames::nameOf(dlAtt), QStringLiteral("LTE-A Downlink Attenuation"));
        QCOMPARE(AccessibleNames::nameOf(lamp), QStringLiteral("LTE-A Downlink Manual Attenuation"));
        QCOMPARE(AccessibleNames::nameOf(version), QStringLiteral("Software Version"));
        // The exact list also proves that the other boxes and the lamp got names and that plain
        // labels are not reported.
        QCOMPARE(AccessibleNames::unnamedControls(&page), QList<QWidget *>{loose});
    }

    // Names given in code stay; names the helper gave follow their captions.
    void keepsAndRenews()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        auto *label = new QLabel(QStringLiteral("Port"));
        auto *combo = new QComboBox;
        auto *fixed = new QLineEdit;
        // Set before the first naming run; the "Other" label beside this box would otherwise offer
        // a name.
        fixed->setAccessibleName(QStringLiteral("Given"));
        grid->addWidget(label, 0, 0);
        grid->addWidget(combo, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Other")), 1, 0);
        grid->addWidget(fixed, 1, 1);
        AccessibleNames::nameControls(&window);
        QCOMPARE(AccessibleNames::nameOf(combo), QStringLiteral("Port"));
        // The drop-down list is a widget of its own, so it needs the name as well as the combo
        // box.
        QCOMPARE(combo->view()->accessibleName(), QStringLiteral("Port"));
        // The second run has to tell its own earlier "Port", which it may replace, from "Given",
        // which it may not.
        label->setText(QStringLiteral("Serial Port"));
        AccessibleNames::nameControls(&window);
        QCOMPARE(AccessibleNames::nameOf(combo), QStringLiteral("Serial Port"));
        QCOMPARE(AccessibleNames::nameOf(fixed), QStringLiteral("Given"));
    }

    // Edited values are set apart by more than blue, and the marks stay readable on dark boxes.
    void editedMarkBeyondColour()
    {
        QLineEdit box;
        setFontColour(&box, FontColour::Blue);
        QVERIFY(box.font().italic());
        setFontColour(&box, FontColour::Normal);
        QVERIFY(!box.font().italic());
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        for (FontColour mark : {FontColour::Red, FontColour::Blue}) {
            setFontColour(&box, mark);
            // Lightness runs from 0 to 255. Pure blue has about 127 and would fail here, so a dark
            // box needs a paler shade.
            QVERIFY(box.palette().color(QPalette::Text).lightness() > 150);
        }
        QApplication::setPalette(saved);
        // The mark is set again after the palette is restored, so the check doesn't depend on a
        // box following a palette change by itself.
        setFontColour(&box, FontColour::Blue);
        QVERIFY(box.palette().color(QPalette::Text).lightness() < 150);
    }

    void lampStates_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("description");
        QTest::newRow("normal") << QColor(0x008000) << "Normal";
        QTest::newRow("alarm") << QColor(0xFF0000) << "Alarm";
        QTest::newRow("asleep") << QColor(0xFFFF00) << "Asleep";
        QTest::newRow("not current") << QColor(0xA0A0A0) << "Not current";
        QTest::newRow("cleared") << QColor(0xFFFFFF) << "No value";
    }
    void lampStates()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, description);
        RoundLamp lamp;
        // This colour is in none of the rows, so the row's colour is a real change even if the
        // lamp starts out with it.
        lamp.setBrushColor(QColor(0x123456));
        lamp.setBrushColor(colour);
        QCOMPARE(lamp.accessibleDescription(), description);
    }
};

class TestWindowAccess : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test of the class, so all the tests below run with
    // it installed.
    void initTestCase() { WindowAccess::install(); }

    // A window larger than the screen opens inside it, its buttons visible.
    void fitsTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The stretch of 1 gives spare height to the tree, so a shorter window takes it from the
        // tree and not from the button.
        layout->addWidget(new QTreeWidget, 1);
        auto *button = new QPushButton(QStringLiteral("Close"));
        layout->addWidget(button);
        // With the offset of 50 set next, the window would reach 430 pixels past the right edge
        // and 250 past the bottom, before counting its frame.
        window.resize(screen.width() + 380, screen.height() + 200);
        window.move(screen.topLeft() + QPoint(50, 50));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(screen.contains(window.frameGeometry()));
        // The button's rectangle is mapped to screen coordinates to match the frame's. As the
        // frame is on the screen, a button inside it is too.
        QVERIFY(window.frameGeometry().contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    }

    // Shift+F10 opens the focused view's pop-up at its current item.
    void shiftF10OpensThePopup()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *tree = new QTreeWidget;
        layout->addWidget(tree);
        for (const char *name : {"first", "second", "third"})
            new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(name)});
        // The last item is made current so that a pop-up placed at the view's top corner would hit
        // "first" and fail the check.
        tree->setCurrentItem(tree->topLevelItem(2));
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu menu(&window);
        menu.addAction(QStringLiteral("Edit"));
        QTreeWidgetItem *at = nullptr;
        // For an item view the position is in viewport coordinates, which itemAt() expects and
        // which must be mapped through the viewport. popup() returns at once, where exec() would
        // hold up the key click.
        connect(tree, &QWidget::customContextMenuRequested, &menu, [&](const QPoint &pos) {
            at = tree->itemAt(pos);
            menu.popup(tree->viewport()->mapToGlobal(pos));
        });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(&menu));
        QCOMPARE(at, tree->topLevelItem(2));
        menu.close();
    }

    void narrowControls()
    {
        QWidget window;
        auto *label = new ElidedLabel(QStringLiteral("Values of 17:09:36, a long heading text"), &window);
        auto *button = new NarrowButton(QIcon(QPixmap(16, 16)), QStringLiteral("Create Folder"), &window);
        label->setGeometry(0, 0, 60, 20);
        button->setGeometry(0, 30, 30, 26);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(label->elided());
        QCOMPARE(label->toolTip(), label->text());
        QVERIFY(button->iconOnly());
        // The text is no longer drawn at this width, but an assistive tool must still read it.
        QCOMPARE(AccessibleNames::nameOf(button), QStringLiteral("Create Folder"));
        // Growing again must undo everything: full text, no tool tip, and the button's caption
        // back.
        label->resize(2000, 20);
        button->resize(400, 26);
        QTRY_VERIFY(!label->elided());
        QVERIFY(label->toolTip().isEmpty());
        QVERIFY(!button->iconOnly());
    }

    // An assistive tool's press on a menu entry returns before the entry's handler runs, even
    // when the handler holds a modal window open; what the tool reads is the menu's own.
    void menuEntryPressReturnsFirst()
    {
        QWidget window;
        QMenu menu(&window);
        // A single ampersand marks the mnemonic and is dropped, a doubled one stands for a real
        // "&", hence "Change & Log In".
        QAction *ask = menu.addAction(QStringLiteral("&Change && Log In"));
        ask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        QAction *off = menu.addAction(QStringLiteral("Off"));
        off->setEnabled(false);
        menu.addSeparator();
        QMenu *sub = menu.addMenu(QStringLiteral("More"));
        sub->addAction(QStringLiteral("Inner"));
        bool dialogWasOpen = false;
        connect(ask, &QAction::triggered, &window, [&] {
            QDialog modal(&window);
            // Queued before exec(), the timer fires inside the dialog's own event loop. It notes
            // that the dialog is open and closes it; without it exec() would not return.
            QTimer::singleShot(0, &modal, [&] {
                dialogWasOpen = modal.isVisible();
                modal.accept();
            });
            modal.exec();
        });
        // Connected after the handler above, so the spy counts a trigger only once that handler
        // has returned. When the count reaches 1, dialogWasOpen is settled.
        QSignalSpy asked(ask, &QAction::triggered);
        QSignalSpy offTriggered(off, &QAction::triggered);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&menu);
        QVERIFY(list);
        // Two entries, the separator and the submenu: separators count, so they shift the indexes
        // used below.
        QCOMPARE(list->childCount(), 4);
        QAccessibleInterface *entry = list->child(0);
        QVERIFY(entry);
        QCOMPARE(entry->object(), ask);
        QCOMPARE(entry->role(), QAccessible::MenuItem);
        QCOMPARE(entry->text(QAccessible::Name), QStringLiteral("Change & Log In"));
        QCOMPARE(entry->text(QAccessible::Accelerator),
                 QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText));
        QCOMPARE(entry->parent()->object(), &menu);
        QCOMPARE(list->indexOfChild(entry), 0);
        // The menu is closed: its entries are off screen, not gone; a hidden entry is invisible.
        QVERIFY(!entry->state().invisible);
        QVERIFY(entry->state().offscreen);
        // A hidden entry keeps its index, so child(1) is still "Off". It is shown again for the
        // disabled check that follows.
        off->setVisible(false);
        QVERIFY(list->child(1)->state().invisible);
        off->setVisible(true);
        QAccessibleActionInterface *press = entry->actionInterface();
        QVERIFY(press);
        QCOMPARE(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

        // A disabled entry does nothing; pressed first, anything it queued would run first.
        QAccessibleInterface *disabled = list->child(1);
        QVERIFY(disabled->state().disabled);
        QVERIFY(disabled->actionInterface()->actionNames().isEmpty());
        disabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

        press->doAction(QAccessibleActionInterface::pressAction());
        // Still 0 straight after the press: the trigger waits for the event loop, which the next
        // line runs.
        QCOMPARE(asked.count(), 0);
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(dialogWasOpen);
        QCOMPARE(offTriggered.count(), 0);

        QCOMPARE(list->child(2)->role(), QAccessible::Separator);
        QAccessibleInterface *more = list->child(3);
        // The submenu hangs below its entry as a single child, and the entry offers to show it
        // rather than to be pressed.
        QCOMPARE(more->childCount(), 1);
        QCOMPARE(more->child(0)->object(), sub);
        QCOMPARE(more->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::showMenuAction()});
    }

    // The list comes from the actions as they are when it opens.
    void shortcutsFromActions()
    {
        QWidget window;
        QMenu menu(&window);
        QAction *refresh = menu.addAction(QStringLiteral("&Refresh Page"));
        refresh->setShortcut(Qt::Key_F5);
        menu.addAction(QStringLiteral("No key"));
        QAction *own = new QAction(QStringLiteral("Alarms…"), &window);
        own->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
        // Being the action's parent is not enough; the window lists an action only after
        // addAction().
        window.addAction(own);
        ShortcutsWindow list;
        list.addSource(&window);
        list.addFixed(QStringLiteral("Pop-up menu"), QKeySequence(Qt::SHIFT | Qt::Key_F10));
        using Rows = QList<QPair<QString, QString>>;
        // Native key text differs between platforms, so the expected text is built the same way
        // and not spelled out.
        const QString ctrlShiftA =
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A).toString(QKeySequence::NativeText);
        const QString shiftF10 = QKeySequence(Qt::SHIFT | Qt::Key_F10).toString(QKeySequence::NativeText);
        // Entries from actions come sorted, without mnemonic or ellipsis, and "No key" is left
        // out. Fixed entries follow them, so "Pop-up menu" stands after "Refresh Page".
        QCOMPARE(list.rows(),
                 (Rows{{"Alarms", ctrlShiftA}, {"Refresh Page", "F5"}, {"Pop-up menu", shiftF10}}));
        refresh->setShortcut(Qt::Key_F6);
        list.refresh();
        // Row 1 is "Refresh Page" and column 1 holds its keys; the change shows up after
        // refresh().
        QCOMPARE(list.table()->item(1, 1)->text(), QStringLiteral("F6"));
    }
};

TALVEX_TEST_CLASS(TestAccessibleNames)
TALVEX_TEST_CLASS(TestWindowAccess)

#include "tst_access.moc"
