/*
 * Lends a page's root panel to a shown window and takes it back, builds reply items, and turns the
 * hex query lists that EParameterSum collects into codes a test can compare as plain text.
 */
#include "TestSupport.h"

#include "Catalog.h"
#include "DevicePage.h"
#include "ParameterCollect.h"

#include <QRegularExpression>
#include <QtTest>

RootOnScreen::RootOnScreen(DevicePage *page, QWidget *host) : m_page(page)
{
    page->pnParam1->setParent(host);
    page->pnParam1->show();
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

RootOnScreen::~RootOnScreen()
{
    // The panel goes back to its page before the host dies, since a QWidget deletes its children;
    // declare the host before this object.
    m_page->pnParam1->hide();
    m_page->pnParam1->setParent(m_page);
}

QString codesOf(const QString &d)
{
    QStringList out;
    int i = 0;
    // 04700400 gives length 4 and code 0470, low byte first; the length counts bytes, so the next
    // object is 8 digits on. A length of 0 ends the loop, which could not advance.
    while (i + 6 <= d.size()) {
        const int len = d.mid(i, 2).toInt(nullptr, 16);
        out << d.mid(i + 4, 2) + d.mid(i + 2, 2);
        if (len <= 0)
            break;
        i += 2 * len;
    }
    return out.join(QLatin1Char(' '));
}

QString refreshCodes(const Catalog &catalog, QWidget *root)
{
    QString d;
    EParameterSum(catalog, root, d);
    return codesOf(d);
}

CommPackList makeItems(const std::vector<ItemRow> &rows)
{
    CommPackList list;
    for (const ItemRow &r : rows)
        list.append({.ParamCode = r.code,
                     .SourceContent = r.raw,
                     .DestContent = r.text,
                     .AlertLevel = uint8_t(r.level),
                     .ErrorHint = r.error});
    return list;
}

QList<QWidget *> boundControls(QWidget *root)
{
    static const QRegularExpression bound(QStringLiteral("^(edt|cbo|lbl|chk|shp)[0-9A-F]{4}"));
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->property("tag").toInt() != 0 && bound.match(w->objectName()).hasMatch())
            out << w;
    return out;
}
