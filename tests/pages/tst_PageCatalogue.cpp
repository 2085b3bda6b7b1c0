// The page catalogue: registry, structure, and above all the refresh query of every page.

#include "tst_Pages.h"

#include "Catalog.h"
#include "Controls.h"
#include "DevicePage.h"
#include "DevicePages.h"
#include "PageRegistry.h"
#include "ParameterCollect.h"
#include "PickList.h"
#include "TestSupport.h"
#include "TfrmDIFrequency.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace
{

// The template lines of the band slots, written out: Attenuation, Manual Attenuation, AGC
// Attenuation, Gain, Output Power (uplink) / Outside Signal Strength (downlink), Uplink/Downlink
// Status, Band On/Off, Over Power, Oscillation, Manual Shut Off.
const QString S0U = "046E 053B 053D 0534 0531 053A 040F 0344 0348 034C";
// From one slot to the next the first code rises by 2, the seventh by 1 and the others by 0x10:
// 046F, 053C and 0417 here become 0471, 054C and 0418 in S1D. The uplink strings follow the same
// steps, which helps in spotting a mistyped code.
const QString S0D = "046F 053C 053E 0535 0532 0539 0417 0340 034A 034D";
const QString S1U = "0470 054B 054D 0544 0541 054A 0410 0354 0358 035C";
const QString S1D = "0471 054C 054E 0545 0542 0549 0418 0350 035A 035D";
const QString S2U = "0472 055B 055D 0554 0551 055A 0411 0364 0368 036C";
const QString S2D = "0473 055C 055E 0555 0552 0559 0419 0360 036A 036D";
const QString S3U = "0474 056B 056D 0564 0561 056A 0412 0374 0378 037C";
const QString S3D = "0475 056C 056E 0565 0562 0569 041A 0370 037A 037D";
const QString S4U = "0476 057B 057D 0574 0571 057A 0413 0384 0388 038C";
const QString S4D = "0477 057C 057E 0575 0572 0579 041B 0380 038A 038D";
const QString S5U = "0478 058B 058D 0584 0581 058A 0414 0394 0398 039C";
const QString S5D = "0479 058C 058E 0585 0582 0589 041C 0390 039A 039D";
const QString S6U = "047A 059B 059D 0594 0591 059A 0415 03A4 03A8 03AC";
const QString S6D = "047B 059C 059E 0595 0592 0599 041D 03A0 03AA 03AD";
// Public-safety lines add Operation Power and Current Status.
const QString P1U = S1U + " 05C0 035E";
const QString P1D = S1D + " 05C1 035F";
// No expected list holds slot 2's uplink with the public-safety codes, so there is no P2U.
const QString P2D = S2D + " 05C3 036F";
const QString P3U = S3U + " 05C4 037E";
const QString P3D = S3D + " 05C5 037F";

QString join(const QStringList &parts)
{
    return parts.join(' ');
}

// Slot 2 has only its uplink here, since these pages do not query its downlink codes. Strings at
// this level are set up in the order they are written, so this line must stay below the ones it
// joins.
const QString Corva5Rows = join({S1U, S1D, S2U, S3U, S3D, S4U, S4D, S5U, S5D});

QString difBandTab()
{
    QStringList c;
    // Codes run channel by channel, not group by group: channel 0 gives 0200 0220 0240 0260 0280
    // 02A0, then channel 1 starts at 0201. Hex digits are padded to four, as 0x200 would otherwise
    // read 200.
    for (int i = 0; i < 32; ++i)
        for (int base : {0x0200, 0x0220, 0x0240, 0x0260, 0x0280, 0x02A0})
            c << QString::number(base + i, 16).toUpper().rightJustified(4, '0');
    // 02F0 stands twice because more than one control shows it and the query keeps repeats. With
    // the 192 channel codes this makes 200.
    return join(c) + " 02F0 02F1 02F2 02F3 02F4 02F5 02F6 02F0";
}

void doubleClick(QWidget *w)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

void PageCatalogueTest::initTestCase()
{
    // The catalog has to be filled before the registry and its pages are built on it. All tests
    // share these pages, so whatever a test opens, types or hides can show up in a later one.
    m_catalog = ShippedCatalog();
    m_registry = std::make_unique<PageRegistry>(m_catalog);
    m_registry->LoadTypeForm();
}

void PageCatalogueTest::cleanupTestCase()
{
    m_registry.reset();
}

void PageCatalogueTest::registry_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("tag");
    // The position is the meaning: the first name is type 01, the twentieth type 14 in hex. A name
    // that appears twice stands for one shared page.
    const char *names[] = {"TfrmStratt5",      "TfrmCorva5",      "TfrmDualStratt",  "TfrmTertraT",
                           "TfrmTertraA",      "TfrmTertraV",     "TfrmCorva7",      "TfrmFPublic",
                           "TfrmStratt7",      "TfrmFPublicNfpa", "TfrmStratt7",     "TfrmFPublicNfpa2",
                           "TfrmPublicDouble", "TfrmEUCorva2",    "TfrmCorva5X",     "TfrmPublicPADouble",
                           "TfrmStratt8",      "TfrmSolvan",      "TfrmDIFrequency", "TfrmDIFrequency"};
    for (int n = 1; n <= 20; ++n) {
        // Shared pages carry the entry of their first occurrence.
        const int tag = n == 11 ? 8 : n == 20 ? 18 : n - 1;
        const QString type = QString::number(n, 16).toUpper().rightJustified(2, '0');
        QTest::newRow(qPrintable("type " + type)) << type << names[n - 1] << tag;
    }
}

void PageCatalogueTest::registry()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    QFETCH(int, tag);
    QCOMPARE(int(m_registry->lstTypeForm.size()), 20);
    DevicePage *page = m_registry->pageOfType(type);
    QVERIFY(page);
    QCOMPARE(QString(page->metaObject()->className()), className);
    QCOMPARE(page->pnParam1->objectName(), QString("pnParam1"));
    QCOMPARE(controlTag(page->btnQuery2), tag);
    QCOMPARE(controlTag(page->btnSet2), tag);
    QVERIFY(page->pnParam1->isHidden());
}

void PageCatalogueTest::registryEdges()
{
    // Pages are compared as pointers, so the two entries must give the same object, not two of one
    // class. Two shared entries out of 20 leave 18 pages.
    QCOMPARE(m_registry->page(8), m_registry->page(10));
    QCOMPARE(m_registry->page(18), m_registry->page(19));
    QCOMPARE(int(m_registry->pages().size()), 18);
    // 00 and 15 lie just outside the valid types 01 to 14, which are hex; FF is far outside and zz
    // is no number. The lookup has to answer with null.
    for (const char *type : {"00", "15", "FF", "zz", ""})
        QVERIFY2(!m_registry->pageOfType(type), type);
    // A second registration (the main window shown again) adds nothing.
    m_registry->LoadTypeForm();
    QCOMPARE(int(m_registry->lstTypeForm.size()), 20);
}

// The expected codes stand in the order the page's controls are walked, so moving a control on a
// page changes them. Repeats count, as a copied control can be queried a second time.
void PageCatalogueTest::refreshQuery_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("codes");
    const QString sv = "000A", cs = "0308";
    QTest::newRow("Stratt5") << 0 << join({S1U, S1D, S2U, S3U, S3D, S4U, S4D, S5U, S5D, sv, cs, "0170"});
    QTest::newRow("Corva5") << 1 << join({Corva5Rows, sv, cs});
    QTest::newRow("DualStratt") << 2 << join({S3U, S3D, S4U, S4D, sv, cs});
    QTest::newRow("TertraT") << 3 << join({S3U, S3D, S4U, S4D, S5U, S5D, sv, cs});
    QTest::newRow("TertraA") << 4 << join({S1U, S1D, S3U, S3D, S4U, S4D, sv, cs});
    QTest::newRow("TertraV") << 5 << join({S2U, S2D, S3U, S3D, S4U, S4D, sv, cs});
    QTest::newRow("Corva7") << 6
                            << join({Corva5Rows, "047B 059C", "047B 059C 059E 0595 0592", "047D 05AC", sv,
                                     cs});
    // PS800's uplink copies PS700's with "b": queried a second time.
    QTest::newRow("FPublic") << 7 << join({P1U, P1D, P1U, P2D, P3U, P3D, "0510 030E", sv, cs});
    // 0599 041D is queried twice in a row here, so a query that dropped repeats would fail this
    // row.
    QTest::newRow("Stratt7") << 8
                             << join({Corva5Rows, "0599 041D 0599 041D",
                                      "047D 05AC 05AE 05A5 05A2 05A9 041E 03B0 03BA 03BD", sv, cs});
    QTest::newRow("FPublicNfpa") << 9 << join({P1U, P1D, P2D, P3U, P3D, sv, "0510 030E 0317 0314 031D 031E"});
    QTest::newRow("FPublicNfpa2") << 11 << join({P1U, P1D, sv, "030E 0317 0314 031D 031E"});
    QTest::newRow("PublicDouble") << 12 << join({P1U, P1D, P2D, sv, "030E 0317 0314 031D 031E"});
    QTest::newRow("EUCorva2") << 13 << join({S4U, S4D, S5U, S5D, sv, cs});
    QTest::newRow("Corva5X") << 14 << join({Corva5Rows, sv, cs});
    // The RF Type list is hidden unless a type-20 booster is selected.
    QTest::newRow("PublicPADouble") << 15 << join({P1U, P1D, P2D, sv, "030E 0317 0318 031D 031E"});
    // ESMR shows copies of Cellular only; LTE-V's downlink copies LTE-A's.
    QTest::newRow("Stratt8") << 16
                             << join({S0U, S0D, S1U, S1D, S2U, S3U, S3D, S4U, S4D, S5U, S5D, S6U, S6D, sv, cs,
                                      "0170 0309"});
    QTest::newRow("Solvan") << 17
                            << join({"0470 054D 0544 0541 054A 0404 0354 0358",
                                     "0471 054E 0545 0542 0549 0350 035A", sv, "0309"});
    QTest::newRow("DIFrequency 700MHz tab") << 18 << difBandTab();
}

void PageCatalogueTest::refreshQuery()
{
    QFETCH(int, entry);
    QFETCH(QString, codes);
    // The page roots are hidden at this point, but the query still lists their controls. Panels
    // hidden inside the root, such as the offset column, are left out.
    QCOMPARE(refreshCodes(m_catalog, m_registry->page(entry)->pnParam1), codes);
}

void PageCatalogueTest::queryObjects()
{
    // Objects carry the catalog length, the code low byte first and Len - 3 zero bytes.
    QString d;
    EParameterSum(m_catalog, m_registry->page(17)->pnParam1, d);
    // 04700400 reads as length 4, code 0470 and one zero byte, because 4 - 3 is 1. The code 000A
    // has length 0x17, or 23, so 20 zero bytes follow, written as 40 digits.
    QVERIFY(d.startsWith("04700400"
                         "044D0500"));
    QVERIFY(d.endsWith("170A00" + QString(40, '0') + "04090300"));
}

// Same pages with the offset column open. The band slots' offset codes start at 044E and rise by 2
// a slot, uplink first: slot 1 has 0450 and 0451, slot 6 has 045A and 045B. Where a row has no
// downlink codes of its own, as slot 2 on the grid pages, only 0452 is added.
void PageCatalogueTest::offsetColumn_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("codes");
    const QString sv = "000A", cs = "0308";
    // Grid pages: each row's offset panel follows its lines.
    QTest::newRow("Stratt8") << 16 << join({S0U, S0D,         "044E 044F", S1U, S1D,         "0450 0451",
                                            S2U, "0452",      S3U,         S3D, "0454 0455", S4U,
                                            S4D, "0456 0457", S5U,         S5D, "0458 0459", S6U,
                                            S6D, "045A 045B", sv,          cs,  "0170 0309"});
    QTest::newRow("Corva5X") << 14
                             << join({S1U, S1D, "0450 0451", S2U, "0452", S3U, S3D, "0454 0455", S4U, S4D,
                                      "0456 0457", S5U, S5D, "0458 0459", sv, cs});
    QTest::newRow("EUCorva2") << 13 << join({S4U, S4D, "0456 0457", S5U, S5D, "0458 0459", sv, cs});
    QTest::newRow("Stratt5") << 0
                             << join({S1U, S1D, "0450 0451", S2U, "0452", S3U, S3D, "0454 0455", S4U, S4D,
                                      "0456 0457", S5U, S5D, "0458 0459", sv, cs, "0170"});
    QTest::newRow("Corva5") << 1
                            << join({S1U, S1D, "0450 0451", S2U, "0452", S3U, S3D, "0454 0455", S4U, S4D,
                                     "0456 0457", S5U, S5D, "0458 0459", sv, cs});
    // Flat pages: pnPowerOffset after the table.
    QTest::newRow("DualStratt") << 2 << join({S3U, S3D, S4U, S4D, "0454 0455 0456 0457", sv, cs});
    QTest::newRow("TertraA") << 4
                             << join({S1U, S1D, S3U, S3D, S4U, S4D, "0450 0451 0454 0455 0456 0457", sv, cs});
    QTest::newRow("TertraV") << 5
                             << join({S2U, S2D, S3U, S3D, S4U, S4D, "0452 0453 0454 0455 0456 0457", sv, cs});
    // Offsets come in one block after the tables. There is no 0453, in line with slot 2's missing
    // downlink in Corva5Rows.
    QTest::newRow("Stratt7") << 8
                             << join({Corva5Rows, "0599 041D 0599 041D",
                                      "047D 05AC 05AE 05A5 05A2 05A9 041E 03B0 03BA 03BD",
                                      "0450 0451 0452 0454 0455 0456 0457 0458 0459 045D", sv, cs});
    QTest::newRow("FPublicNfpa2") << 11
                                  << join({P1U, P1D, "0450 0460 0320 0451 0461 0321", sv,
                                           "030E 0317 0314 031D 031E"});
    QTest::newRow("PublicDouble") << 12
                                  << join({P1U, P1D, P2D, "0450 0460 0320 0451 0461 0321 0453 0463 0323", sv,
                                           "030E 0317 0314 031D 031E"});
    QTest::newRow("PublicPADouble") << 15
                                    << join({P1U, P1D, P2D, "0450 0460 0451 0461 0453 0463", sv,
                                             "030E 0317 0318 031D 031E"});
    QTest::newRow("TertraT") << 3
                             << join({S3U, S3D, S4U, S4D, S5U, S5D, "0454 0455 0456 0457 0458 0459", sv, cs});
    QTest::newRow("Corva7") << 6
                            << join({Corva5Rows, "047B 059C", "047B 059C 059E 0595 0592", "047D 05AC",
                                     "0450 0451 0452 0454 0455 0456 0457 0458 0459 045B", sv, cs});
    // 0450 0460 comes twice because the second uplink copies the first, just as P1U does in the
    // tables.
    QTest::newRow("FPublic") << 7
                             << join({P1U, P1D, P1U, P2D, P3U, P3D,
                                      "0450 0460 0451 0461 0450 0460 0453 0463 0454 0464 0455 0465",
                                      "0510 030E", sv, cs});
    QTest::newRow("FPublicNfpa")
        << 9
        << join({P1U, P1D, P2D, P3U, P3D,
                 "0450 0460 0320 0451 0461 0321 0453 0463 0323 0454 0464 0324 0455 0465 0325", sv,
                 "0510 030E 0317 0314 031D 031E"});
    // Solvan's column brings in 054B and 054C, which stand in the band lines S1U and S1D on other
    // pages, so here they are queried only while the column is open.
    QTest::newRow("Solvan") << 17
                            << join({"0470 054D 0544 0541 054A 0404 0354 0358",
                                     "0471 054E 0545 0542 0549 0350 035A",
                                     "054B 0450 05A3 05A6 054C 0451 05A4 05A7", sv, "0309"});
}

void PageCatalogueTest::offsetColumn()
{
    QFETCH(int, entry);
    QFETCH(QString, codes);
    DevicePage *page = m_registry->page(entry);
    // The closed list is read from the page itself, so the last check compares the page with its
    // own earlier state. Toggling twice also hands the shared page on with the column closed.
    const QString closed = refreshCodes(m_catalog, page->pnParam1);
    doubleClick(page->Label74);
    QCOMPARE(refreshCodes(m_catalog, page->pnParam1), codes);
    // A second double-click returns the page to its previous layout.
    doubleClick(page->Label74);
    QCOMPARE(refreshCodes(m_catalog, page->pnParam1), closed);
}

void PageCatalogueTest::solvanOffsetClears()
{
    // Solvan empties its offset panel whenever the column is toggled; other pages keep it.
    DevicePage *solvan = m_registry->page(17);
    auto *bias = solvan->component<QLineEdit>("edt054B");
    bias->setText("5");
    doubleClick(solvan->Label74);
    // Opening the column has already emptied the box, and the 6 set next shows that closing does
    // the same.
    QCOMPARE(bias->text(), QString());
    QVERIFY(!isEdited(bias));
    bias->setText("6");
    doubleClick(solvan->Label74);
    QCOMPARE(bias->text(), QString());
    DevicePage *tertra = m_registry->page(3);
    auto *offset = tertra->component<QLineEdit>("edt0454");
    offset->setText("2");
    doubleClick(tertra->Label74);
    doubleClick(tertra->Label74);
    QCOMPARE(offset->text(), QString("2"));
    offset->clear();
}

void PageCatalogueTest::hiddenBandRow()
{
    // Hiding LTE-V on Stratt8 drops its own codes, not the LTE-A downlink its copies show.
    DevicePage *page = m_registry->page(16);
    auto *chk = page->pnBandSelect->findChild<QCheckBox *>("chk3");
    QVERIFY(chk);
    QCOMPARE(chk->text(), QString("LTE-V"));
    // Unchecking the box hides pn3. On this page that row belongs to slot 2, so only S2U leaves
    // the query, while S1D stays because the LTE-A row still queries it.
    chk->click();
    QVERIFY(page->component("pn3")->isHidden());
    QCOMPARE(refreshCodes(m_catalog, page->pnParam1),
             join({S0U, S0D, S1U, S1D, S3U, S3D, S4U, S4D, S5U, S5D, S6U, S6D, "000A 0308 0170 0309"}));
    chk->click();
    QVERIFY(!page->component("pn3")->isHidden());
    QVERIFY(refreshCodes(m_catalog, page->pnParam1).contains(S2U));
}

// Row numbers need not start at 1: EUCorva2 has only pn4 and pn5. The rows and bands lists must be
// equally long, as they are read by the same index.
void PageCatalogueTest::gridStructure_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<bool>("scrollBox");
    QTest::newRow("Stratt5") << 0 << QStringList{"pn1", "pn2", "pn3", "pn4", "pn5"}
                             << QStringList{"LTE-A", "LTE-V", "Cellular", "PCS", "AWS"} << true;
    QTest::newRow("Stratt8") << 16 << QStringList{"pn1", "pn2", "pn3", "pn4", "pn5", "pn6", "pn7", "pn8"}
                             << QStringList{"5G", "LTE-A", "LTE-V", "ESMR", "Cellular", "EPCS", "EAWS", "WCS"}
                             << true;
    QTest::newRow("Corva5X") << 14 << QStringList{"pn1", "pn2", "pn3", "pn4", "pn5"}
                             << QStringList{"LTE-A", "LTE-V", "Cellular", "PCS", "AWS"} << false;
    QTest::newRow("EUCorva2") << 13 << QStringList{"pn4", "pn5"} << QStringList{"PCS", "LTE2600"} << false;
}

void PageCatalogueTest::gridStructure()
{
    QFETCH(int, entry);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, bands);
    QFETCH(bool, scrollBox);
    DevicePage *page = m_registry->page(entry);
    QCOMPARE(controlTag(page->pnGrid), 1);
    QCOMPARE(controlTag(page->pnHead), 0);
    QCOMPARE(controlTag(page->pnQuerySet), 3);
    QCOMPARE(controlTag(page->pnBandSelect), 0);
    QVERIFY(page->pnBandSelect->isHidden());
    QVERIFY(page->pnHead2->isHidden());
    QCOMPARE(page->pnHead2->parentWidget(), page->pnHead);
    QCOMPARE(bool(page->sbGrid), scrollBox);
    for (int i = 0; i < rows.size(); ++i) {
        QWidget *row = page->component(rows[i]);
        QVERIFY2(row, qPrintable(rows[i]));
        // One number ties the parts of a row together: pn4 has tag 4, its offset panel is pn42 and
        // its check box is chk4, also with tag 4.
        const int tag = rows[i].mid(2).toInt();
        QCOMPARE(controlTag(row), tag);
        QWidget *off = row->findChild<QWidget *>(rows[i] + "2", Qt::FindDirectChildrenOnly);
        QVERIFY(off && off->isHidden());
        auto *chk = page->pnBandSelect->findChild<QCheckBox *>("chk" + QString::number(tag));
        QVERIFY(chk);
        QCOMPARE(chk->text(), bands[i]);
        QCOMPARE(controlTag(chk), tag);
        QVERIFY(chk->isChecked());
    }
}

void PageCatalogueTest::boundControlsMatchCatalog()
{
    // Every bound control names a catalogued code; copies are read-only or display-only.
    for (const auto &page : m_registry->pages()) {
        for (QWidget *w : boundControls(page->pnParam1)) {
            const QString name = w->objectName();
            // Names are a three-letter prefix, four hex digits and an optional suffix, so edt0454
            // gives 0454. The suffix may follow directly, as in cbo041Db.
            QVERIFY2(m_catalog.lstParamProperty.contains(name.mid(3, 4)),
                     qPrintable(page->objectName() + " " + name));
            // More than seven characters means a suffix and thus a copy, except for captions. A
            // copied edit box must be read-only unless its suffix ends in a, and a copied list
            // must be in the simple style that takes no input.
            if (name.size() > 7 && !name.endsWith("Caption")) {
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    QVERIFY2(e->isReadOnly() || name.endsWith('a'), qPrintable(name));
                if (auto *c = qobject_cast<PickList *>(w))
                    QVERIFY2(c->simpleStyle(), qPrintable(name));
            }
        }
    }
}

void PageCatalogueTest::displayOnlyLists()
{
    // Stratt7's WIFI and HDTV on/off lists show values but cannot be changed.
    DevicePage *page = m_registry->page(8);
    for (const char *name : {"cbo041D", "cbo041Db", "cbo041E"}) {
        auto *list = page->component<PickList>(name);
        QVERIFY2(list, name);
        QVERIFY(list->simpleStyle());
        list->setFocus();
        // Both an arrow key and typed text are tried, and neither may change or mark the list.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClicks(list, "ON");
        QCOMPARE(list->text(), QString());
        QVERIFY(!isEdited(list));
    }
    // An ordinary list takes no typing either, but a pick marks it.
    auto *onOff = page->component<PickList>("cbo0410");
    QTest::keyClicks(onOff, "OFF");
    QCOMPARE(onOff->text(), QString());
    // Setting the index stands in for a pick from the list. Index 1 is OFF; the mark also turns
    // the font blue.
    onOff->setCurrentIndex(1);
    QCOMPARE(onOff->text(), QString("OFF"));
    QVERIFY(isEdited(onOff));
    QCOMPARE(fontColour(onOff), FontColour::Blue);
}

void PageCatalogueTest::difStructure()
{
    auto *dif = qobject_cast<TfrmDIFrequency *>(m_registry->page(18));
    QVERIFY(dif);
    QTabWidget *tabs = dif->PageControl1;
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), QString(" 700MHz "));
    QCOMPARE(tabs->tabText(1), QString(" 800MHz "));
    QCOMPARE(tabs->tabText(2), QString("DIF State"));
    QCOMPARE(tabs->tabText(3), QString("RF State"));
    QVERIFY(!tabs->isTabVisible(2));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(dif->btnQuery2->isEnabled());
    QCOMPARE(dif->btnSet2->text(), QString("Set"));
    QCOMPARE(controlTag(dif->component("edt02F0")), 11);
    QVERIFY(dif->component("cbo02F0A0") && dif->component("cbo02F0BF") && dif->component("cbo06F0BF"));

    // The 800 MHz tab: codes + 0x400, no channel 33.
    tabs->setCurrentIndex(1);
    // \b limits the change to the start of a code: 0202 has to become 0602, where a plain replace
    // would give 0606.
    QString expected = difBandTab().replace(QRegularExpression("\\b02"), "06");
    // These six codes go with their leading space, which leaves the two 06F0 at the end one space
    // apart.
    expected.replace(" 06F1 06F2 06F3 06F4 06F5 06F6", "");
    // Only the tab in front is queried, so no 02xx code may appear.
    QCOMPARE(refreshCodes(m_catalog, dif->pnParam1), expected);
    QVERIFY(!dif->btnDefaultValue->isHidden());

    // RF State: the PublicPADouble table without Operation Power and Current Status.
    tabs->setCurrentIndex(3);
    QVERIFY(dif->btnDefaultValue->isHidden());
    // The band lines are the plain S strings, not the longer P ones. 0318 also moves to the end,
    // while PublicPADouble has it before 031D.
    QCOMPARE(refreshCodes(m_catalog, dif->pnParam1), join({S1U, S1D, S2D, "000A 030E 0317 031D 031E 0318"}));

    // Revealing DIF State and bringing it forward queries its fourteen codes only.
    doubleClick(dif->lblShowDIF);
    QVERIFY(tabs->isTabVisible(2));
    tabs->setCurrentIndex(2);
    QVERIFY(dif->btnDefaultValue->isHidden()); // tab 3 left it as it was
    QCOMPARE(refreshCodes(m_catalog, dif->pnParam1),
             QString("02E0 02E1 02E2 02E3 02E4 02E5 02E6 06E0 06E1 06E2 06E3 06E4 06E5 06E6"));
    doubleClick(dif->lblShowDIF);
    QVERIFY(!tabs->isTabVisible(2));
    // Hiding the DIF State tab while it is in front leaves the choice of the next tab to Qt, so
    // 700 MHz is selected outright. The refresh query of entry 18 expects that tab.
    tabs->setCurrentIndex(0);
    QVERIFY(!dif->btnDefaultValue->isHidden());
}
