// Value display, clearing and the grid layout routines.

#include "tst_Pages.h"

#include "Controls.h"
#include "DevicePage.h"
#include "DockPanel.h"
#include "PageBinding.h"
#include "PickList.h"
#include "RoundLamp.h"
#include "TestSupport.h"
#include "TfrmDIFrequency.h"
#include "ValueDisplay.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace
{

// What the display may reach: the control's containers are shown (tab pages: their tab is).
bool reachable(QWidget *w, QWidget *root)
{
    // Climbs from the parent up to the root, which itself is not tested. The control's own hidden
    // flag is left to the caller, because lamps stay hidden until a value lights them.
    for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        // A widget whose parent is the stack inside a QTabWidget is a tab page. The stack hides
        // the pages behind the front one, so the page's hidden flag says nothing; what counts is
        // whether its tab is visible.
        if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget())) {
            auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
            if (tabs && !tabs->isTabVisible(tabs->indexOf(p)))
                return false;
            continue;
        }
        if (qobject_cast<QStackedWidget *>(p) || p->objectName().endsWith("Box"))
            continue; // tab stack and scroll box content
        // isHidden() looks at the widget's own flag and not at its parents, so the walk also works
        // for a page that is not on screen. Direct children of a scroll area, such as its
        // viewport, are let through.
        if (p->isHidden() && !qobject_cast<QScrollArea *>(p->parentWidget()))
            return false;
    }
    return true;
}

// Meant for the levels 0 to 2 that displayEveryPage() hands out. Here anything above 1 is yellow,
// whereas the display leaves the colour alone for a level it does not know, see lampColours().
QColor levelColour(int level)
{
    return QColor::fromRgb(level == 0   ? LampColour::Green
                           : level == 1 ? LampColour::Red
                                        : LampColour::Yellow);
}

} // namespace

void ValueDisplayTest::initTestCase()
{
    m_catalog = ShippedCatalog();
    m_registry = std::make_unique<PageRegistry>(m_catalog);
    m_registry->LoadTypeForm();
}

void ValueDisplayTest::cleanupTestCase()
{
    m_registry.reset();
}

void ValueDisplayTest::displayEveryPage_data()
{
    QTest::addColumn<int>("entry");
    // The row names come from the pages, so the registry has to exist by now; Qt Test runs
    // initTestCase() before it asks for the rows. Entries 10 and 19 are left out.
    for (int e = 0; e < 20; ++e)
        if (e != 10 && e != 19)
            QTest::newRow(qPrintable(m_registry->page(e)->objectName())) << e;
}

void ValueDisplayTest::displayEveryPage()
{
    // One reply naming every code of the page: each reachable control shows its own code's item.
    QFETCH(int, entry);
    DevicePage *page = m_registry->page(entry);
    // The page is shared, so values from an earlier test are wiped first; the unreachable controls
    // are expected to be empty below.
    UsualTextClear(page->pnParam1, false);
    std::vector<ItemRow> rows;
    QHash<QString, int> levels;
    for (QWidget *w : boundControls(page->pnParam1)) {
        // The code is the four characters after the three-letter prefix, so "edt0470" and its copy
        // "edt0470b" both give 0470 and share one item.
        const QString code = w->objectName().mid(3, 4);
        if (levels.contains(code))
            continue;
        // Levels go round 0, 1, 2 in the order the codes turn up, so the fourth code has level 0
        // again. The map keeps them for the second pass.
        levels.insert(code, int(rows.size() % 3));
        // The blanks around the text are there to be trimmed: " v0470 " has to show as "v0470".
        rows.push_back({code, " v" + code + " ", int(rows.size() % 3)});
    }
    WindowValueShow(page->pnParam1, makeItems(rows), QString());
    int shown = 0;
    for (QWidget *w : boundControls(page->pnParam1)) {
        const QString name = w->objectName();
        const QString code = name.mid(3, 4);
        // Lamps are exempt from the hidden check, since being hidden is their normal state before
        // a value comes.
        const bool reach = reachable(w, page->pnParam1) && (qobject_cast<RoundLamp *>(w) || !w->isHidden());
        if (auto *lamp = qobject_cast<RoundLamp *>(w)) {
            // A lamp with a tag of 3 or more stays hidden and white even where it can be reached.
            const bool coloured = reach && controlTag(lamp) < 3;
            QCOMPARE(!lamp->isHidden(), coloured);
            QCOMPARE(lamp->brushColor(), coloured ? levelColour(levels[code]) : QColor(Qt::white));
        } else if (auto *chk = qobject_cast<QCheckBox *>(w)) {
            // The text is "v" and the code, not "1", so no box may end up checked.
            QVERIFY(!chk->isChecked());
        } else {
            QCOMPARE(controlText(w), reach ? "v" + code : QString());
            if (reach)
                QCOMPARE(fontColour(w), FontColour::Normal);
        }
        shown += reach;
    }
    // Keeps the test from passing on a page where the loop found nothing, or next to nothing, to
    // compare.
    QVERIFY(shown > 10);
}

void ValueDisplayTest::copiesShowTheirCode()
{
    // Stratt8: 0374 lights the Cellular over-power lamp and the ESMR copy; queried once.
    DevicePage *page = m_registry->page(16);
    UsualTextClear(page->pnParam1, false);
    WindowValueShow(page->pnParam1, makeItems({{"0374", "  Alert", 1}}), QString());
    for (const char *name : {"shp0374", "shp0374ff"}) {
        auto *lamp = page->component<RoundLamp>(name);
        QVERIFY2(lamp && !lamp->isHidden(), name);
        QCOMPARE(lamp->brushColor(), QColor(255, 0, 0));
        QCOMPARE(lamp->penColor(), QColor(255, 0, 0));
    }
    QCOMPARE(controlText(page->component("lbl0374ff")), QString("Alert"));
    // Two lamps and a label share the code, yet the refresh asks for it a single time.
    QCOMPARE(refreshCodes(m_catalog, page->pnParam1).count("0374"), 1);
    // A one-letter copy is displayed and queried again (FPublic's PS800 uplink).
    DevicePage *pub = m_registry->page(7);
    WindowValueShow(pub->pnParam1, makeItems({{"0470", "12"}}), QString());
    QCOMPARE(controlText(pub->component("edt0470")), QString("12"));
    QCOMPARE(controlText(pub->component("edt0470b")), QString("12"));
}

void ValueDisplayTest::errorHidesPanel()
{
    DevicePage *page = m_registry->page(16);
    auto *chk = page->component<QCheckBox>("chk0170");
    // Checked beforehand, so that the unchecking below can be seen.
    chk->setChecked(true);
    const QString error = "Monitoring object labeling does not recognize";
    const CommPackList items =
        makeItems({{"0470", "7"}, {"0170", "0!", 0, error}, {"0309", "ATT", 0, error}});
    const QString hide = HidePanelList(items);
    // Each item with an error adds "pn" and its code, run together without a separator. 0470 has
    // no error and is missing; 0309 is listed although no such panel encloses its list.
    QCOMPARE(hide, QString("pn0170pn0309"));
    WindowValueShow(page->pnParam1, items, hide);
    QVERIFY(page->component("pn0170")->isHidden());
    // The check box is brought up to date although its panel is hidden: "0!" is not "1", so it is
    // unchecked, and it gets the red colour and the hint.
    QVERIFY(!chk->isChecked());
    QCOMPARE(fontColour(chk), FontColour::Red);
    QCOMPARE(chk->toolTip(), error);
    // A list outside any hide panel shows its value in red with the error as hint.
    QCOMPARE(controlText(page->component("cbo0309")), QString("ATT"));
    QCOMPARE(fontColour(page->component("cbo0309")), FontColour::Red);
    QCOMPARE(page->component("edt0470")->toolTip(), QString());
    // The panel stays hidden for the rest of the run and leaves the query.
    WindowValueShow(page->pnParam1, makeItems({{"0170", "1"}}), QString());
    // A later good value for 0170 does not bring the panel back, nor does the clearing further
    // down.
    QVERIFY(page->component("pn0170")->isHidden());
    QVERIFY(!refreshCodes(m_catalog, page->pnParam1).contains("0170"));
    UsualTextClear(page->pnParam1, false);
    QVERIFY(page->component("pn0170")->isHidden());
    page->component("pn0170")->show(); // leave the shared page as built
}

void ValueDisplayTest::firstOccurrenceWins()
{
    DevicePage *page = m_registry->page(3);
    // Both codes come twice. The edit keeps 5, not 9, and the lamp takes level 0 and turns green,
    // so the red level 1 of the second item is passed over.
    WindowValueShow(page->pnParam1,
                    makeItems({{"0474", "5"}, {"0474", "9"}, {"0374", "  Normal", 0}, {"0374", "x", 1}}),
                    QString());
    QCOMPARE(controlText(page->component("edt0474")), QString("5"));
    QCOMPARE(page->component<RoundLamp>("shp0374")->brushColor(), QColor(0, 128, 0));
    QCOMPARE(controlText(page->component("lbl0374")), QString("Normal"));
}

void ValueDisplayTest::lampTags()
{
    // A lamp tagged 3 or more is never shown by the display; a tag-4 label still is.
    QWidget box;
    // A small panel is built by hand because the test picks its own tags. The widgets are children
    // of box and are deleted with it at the end.
    auto *panel = new DockPanel(&box, "pnTest", 1);
    auto *hidden = new RoundLamp(panel);
    hidden->setObjectName("shp054E");
    setControlTag(hidden, 4);
    hidden->hide();
    auto *lamp = new RoundLamp(panel);
    lamp->setObjectName("shp0549");
    setControlTag(lamp, 1);
    lamp->hide();
    auto *label = new QLabel(panel);
    label->setObjectName("lbl0549");
    setControlTag(label, 4);
    auto *ignored = new QLabel(panel);
    ignored->setObjectName("lbl054E");
    // Both codes get an item, so a control that stays untouched does so because of its tag and not
    // for want of a value.
    WindowValueShow(&box, makeItems({{"054E", "3", 1}, {"0549", "  Normal", 0}}), QString());
    QVERIFY(hidden->isHidden());
    QCOMPARE(hidden->brushColor(), QColor(Qt::white));
    QVERIFY(!lamp->isHidden());
    QCOMPARE(lamp->brushColor(), QColor(0, 128, 0));
    QCOMPARE(label->text(), QString("Normal"));
    QCOMPARE(ignored->text(), QString()); // tag 0: not bound
}

void ValueDisplayTest::lampColours_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("normal") << 0 << QColor(0, 128, 0);
    QTest::newRow("alarm") << 1 << QColor(255, 0, 0);
    QTest::newRow("asleep") << 2 << QColor(255, 255, 0);
    QTest::newRow("unknown level keeps colour") << 7 << QColor(0, 0, 255);
}

void ValueDisplayTest::lampColours()
{
    QFETCH(int, level);
    QFETCH(QColor, colour);
    DevicePage *page = m_registry->page(2);
    auto *lamp = page->component<RoundLamp>("shp0569");
    // No level stands for blue, so any level the display knows has to replace it. Level 7 leaves
    // it in place, yet the lamp is still shown.
    lamp->setBrushColor(Qt::blue);
    lamp->setPenColor(Qt::blue);
    lamp->hide();
    WindowValueShow(page->pnParam1, makeItems({{"0569", "x", level}}), QString());
    QVERIFY(!lamp->isHidden());
    QCOMPARE(lamp->brushColor(), colour);
    QCOMPARE(lamp->penColor(), colour);
}

// The trimmed text is compared, not its numeric value: "1 " checks the box, while "01" and "ON" do
// not.
void ValueDisplayTest::checkBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("1 with trailing blank") << "1 " << true;
    QTest::newRow("01") << "01" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("ON") << "ON" << false;
}

void ValueDisplayTest::checkBoxText()
{
    QFETCH(QString, text);
    QFETCH(bool, checked);
    DevicePage *page = m_registry->page(0);
    auto *chk = page->component<QCheckBox>("chk0170");
    // Starts from the opposite state, so the comparison cannot pass unless the display has set the
    // box.
    chk->setChecked(!checked);
    WindowValueShow(page->pnParam1, makeItems({{"0170", text}}), QString());
    QCOMPARE(chk->isChecked(), checked);
    // Values set by the display do not count as the user's edits; otherwise the next apply would
    // send them back.
    QVERIFY(!isEdited(chk));
}

void ValueDisplayTest::displayReplacesEditedMark()
{
    DevicePage *page = m_registry->page(3);
    auto *edit = page->component<QLineEdit>("edt0474");
    QTest::keyClicks(edit, "3");
    QVERIFY(isEdited(edit));
    QCOMPARE(fontColour(edit), FontColour::Blue);
    // The value from the booster overrides what was typed and takes away the edited mark and its
    // blue colour.
    WindowValueShow(page->pnParam1, makeItems({{"0474", "4"}}), QString());
    QCOMPARE(edit->text(), QString("4"));
    QVERIFY(!isEdited(edit));
    QCOMPARE(fontColour(edit), FontColour::Normal);
    // A control whose code is not in the reply keeps what it showed.
    edit->setText("8");
    WindowValueShow(page->pnParam1, makeItems({{"0475", "1"}}), QString());
    QCOMPARE(edit->text(), QString("8"));
    // setText() marks the box as edited just as typing does, and a reply without its code leaves
    // that mark alone.
    QVERIFY(isEdited(edit));
}

void ValueDisplayTest::clearRules()
{
    DevicePage *page = m_registry->page(0);
    WindowValueShow(
        page->pnParam1,
        makeItems({{"058D", "11"}, {"0478", "9"}, {"0354", "  Alert", 1}, {"0170", "1"}, {"0410", "ON"}}),
        QString());
    auto *list = page->component<PickList>("cbo0410");
    // Choosing an entry from code marks the list as edited, which gives the clearing a mark to
    // remove.
    list->setCurrentIndex(1);
    QVERIFY(isEdited(list));
    UsualTextClear(page->pnParam1, false);
    QCOMPARE(controlText(page->component("edt058D")), QString("11")); // tag 11 keeps its text
    QCOMPARE(controlText(page->component("edt0478")), QString());
    QCOMPARE(list->text(), QString());
    QVERIFY(!isEdited(list));
    auto *lamp = page->component<RoundLamp>("shp0354");
    QVERIFY(lamp->isHidden());
    QCOMPARE(lamp->brushColor(), QColor(Qt::white));
    QVERIFY(!page->component<QCheckBox>("chk0170")->isChecked());
    // The clearing spares this box, so it is emptied by hand for the tests that use the shared
    // page later.
    page->component<QLineEdit>("edt058D")->clear();
}

void ValueDisplayTest::clearCurrentTab()
{
    auto *dif = qobject_cast<TfrmDIFrequency *>(m_registry->page(18));
    auto *e700 = dif->component<QLineEdit>("edt0200");
    auto *e800 = dif->component<QLineEdit>("edt0600");
    auto *rf = dif->component<QLineEdit>("edt0470");
    // Run before each of the two clearings, so both start from three filled boxes.
    const auto fill = [&] {
        e700->setText("770");
        e800->setText("852");
        rf->setText("3");
    };
    fill();
    dif->PageControl1->setCurrentIndex(1);
    // With true, the clearing is limited to the front tab: the 800 MHz box on tab 1 is emptied,
    // while the 700 MHz box on tab 0 and edt0470, which is not on the front tab, keep their text.
    UsualTextClear(dif->pnParam1, true);
    QCOMPARE(e700->text(), QString("770"));
    QCOMPARE(e800->text(), QString());
    QCOMPARE(rf->text(), QString("3"));
    fill();
    UsualTextClear(dif->pnParam1, false);
    // The joined text is empty only if all three boxes are.
    QCOMPARE(e700->text() + e800->text() + rf->text(), QString());
    // The display reaches every visible tab, whatever is in front.
    WindowValueShow(dif->pnParam1, makeItems({{"0200", "770.000000"}, {"0600", "851.000000"}, {"0470", "4"}}),
                    QString());
    QCOMPARE(e700->text(), QString("770.000000"));
    QCOMPARE(e800->text(), QString("851.000000"));
    QCOMPARE(rf->text(), QString("4"));
    UsualTextClear(dif->pnParam1, false);
    // Back to the first tab, as the page is shared.
    dif->PageControl1->setCurrentIndex(0);
}

void ValueDisplayTest::bandRowsRestack()
{
    // Stratt8: every band unchecked, then WCS alone: one row at the top, the bar right under it
    // when the root is tall enough.
    DevicePage *page = m_registry->page(16);
    QWidget host;
    host.resize(1300, 600);
    const RootOnScreen onScreen(page, &host);
    // Exactly the head, one row and the bar: the smallest height at which the bar still fits right
    // under a single row.
    page->pnParam1->setGeometry(0, 0, 1300, kHeadHeight + kRowHeight + kQuerySetHeight);
    QList<QCheckBox *> checks;
    for (int t = 1; t <= 8; ++t)
        checks << page->pnBandSelect->findChild<QCheckBox *>("chk" + QString::number(t));
    // Each click flips a box, so this unchecks all of them only because every band starts out
    // checked.
    for (QCheckBox *chk : checks)
        chk->click();
    // The boxes are numbered from 1 and the list from 0, so checks[7] is "chk8" and belongs to row
    // "pn8".
    checks[7]->click();
    QWidget *wcs = page->component("pn8");
    QVERIFY(!wcs->isHidden());
    for (int t = 1; t <= 7; ++t)
        QVERIFY(page->component("pn" + QString::number(t))->isHidden());
    // The hidden rows leave no gap: the eighth row moves up to the top of its container.
    QCOMPARE(wcs->y(), 0);
    QCOMPARE(page->pnGrid->height(), kHeadHeight + kRowHeight);
    QCOMPARE(page->pnQuerySet->y(), kHeadHeight + kRowHeight);
    QCOMPARE(page->pnQuerySet->height(), kQuerySetHeight);

    // One pixel short: the bar docks at the bottom with its own height, the grid takes the rest.
    page->pnParam1->resize(1300, kHeadHeight + kRowHeight + kQuerySetHeight - 1);
    QCOMPARE(page->pnQuerySet->height(), kQuerySetHeight);
    QCOMPARE(page->pnQuerySet->y() + kQuerySetHeight, page->pnParam1->height());
    // The missing pixel is taken from the grid and not from the bar, so the bar stays whole at the
    // bottom edge.
    QCOMPARE(page->pnGrid->height(), page->pnParam1->height() - kQuerySetHeight);

    // All rows back, in tag order.
    for (int t = 0; t < 7; ++t)
        checks[t]->click();
    page->pnParam1->resize(1300, 900);
    // The eighth row was shown first but ends up last, at 7 * kRowHeight: the place follows the
    // tag and not the order of the clicks.
    for (int t = 1; t <= 8; ++t)
        QCOMPARE(page->component("pn" + QString::number(t))->y(), (t - 1) * kRowHeight);
    QCOMPARE(page->pnGrid->height(), kHeadHeight + 8 * kRowHeight);
}

void ValueDisplayTest::fixedGridBandChecks()
{
    // Corva5X: opening the band list mirrors the rows; its boxes change nothing.
    DevicePage *page = m_registry->page(14);
    QWidget *row = page->component("pn2");
    // Hidden before the list is opened, because the boxes take their state from the rows at that
    // moment.
    row->hide();
    page->sbCheck->click();
    QVERIFY(!page->pnBandSelect->isHidden());
    auto *chk2 = page->pnBandSelect->findChild<QCheckBox *>("chk2");
    QVERIFY(!chk2->isChecked());
    // The click checks the box, yet the row stays hidden; on the page in bandRowsRestack() the
    // same click would show it.
    chk2->click();
    QVERIFY(row->isHidden());
    // The row and the list are put back as they were, since the page is shared.
    row->show();
    page->hideBandSelect();
}

// Three things close the list: its own button, a click on the page's root panel and the pointer
// entering the query bar. It is opened anew before each, or the next check would pass on a list
// already closed.
void ValueDisplayTest::bandSelectPopup()
{
    DevicePage *page = m_registry->page(0);
    page->sbCheck->click();
    QVERIFY(!page->pnBandSelect->isHidden());
    page->SpeedButton2->click();
    QVERIFY(page->pnBandSelect->isHidden());
    page->sbCheck->click();
    QTest::mouseClick(page->pnParam1, Qt::LeftButton);
    QVERIFY(page->pnBandSelect->isHidden());
    page->sbCheck->click();
    // The event is made by hand and sent straight to the bar, so the real pointer plays no part.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(page->pnQuerySet, &enter);
    QVERIFY(page->pnBandSelect->isHidden());
}
