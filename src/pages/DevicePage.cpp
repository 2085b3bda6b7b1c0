#include "DevicePage.h"

#include "Controls.h"
#include "DockPanel.h"
#include "PageBinding.h"
#include "PageBuilder.h"
#include "PageDef.h"
#include "PickList.h"
#include "ValueDisplay.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace
{
// Anchored at the start only, so a suffix is allowed: "edt0A1F" and "edt0A1F_2" match, "edt0a1f"
// does not.
const QRegularExpression kBoundName(QStringLiteral("^(edt|cbo|chk)[0-9A-F]{4}"));
}

// Only the address of def is kept, so it must outlive the page.
DevicePage::DevicePage(const PageDef &def, QWidget *parent) : QWidget(parent), m_def(&def)
{
    setObjectName(def.className);
    PageBuilder::buildPage(*this, def);
    bindHandlers();
}

// Builds and connects nothing; pnParam1 has to be set before bindHandlers is called.
DevicePage::DevicePage(QWidget *parent) : QWidget(parent) {}

DevicePage::~DevicePage()
{
    // The root panel lives in the main window's page area; it goes with its page.
    delete m_root.data();
}

QWidget *DevicePage::component(const QString &name) const
{
    if (!pnParam1)
        return nullptr;
    // findChild looks at descendants only, so the root panel is compared first.
    if (pnParam1->objectName() == name)
        return pnParam1;
    return pnParam1->findChild<QWidget *>(name);
}

void DevicePage::bindHandlers()
{
    m_root = pnParam1;
    for (QWidget *w : pnParam1->findChildren<QWidget *>()) {
        if (controlTag(w) == 0 || !kBoundName.match(w->objectName()).hasMatch() || neverEdited(w))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->isReadOnly())
                connect(e, &QLineEdit::textChanged, this, [e] { markEdited(e); });
        } else if (auto *c = qobject_cast<PickList *>(w)) {
            connect(c, &PickList::textChanged, this, [c] { markEdited(c); });
            // Picking the item already shown is a change too.
            connect(c, &QComboBox::activated, this, [c] { markEdited(c); });
        } else if (auto *k = qobject_cast<QCheckBox *>(w)) {
            // Toggled: a key or a screen reader changes it as a click does (the display resets it).
            connect(k, &QCheckBox::toggled, this, [k] { markEdited(k); });
        }
    }
    if (btnQuery2)
        connect(btnQuery2, &QPushButton::clicked, this, &DevicePage::btnQuery2Click);
    if (btnSet2)
        connect(btnSet2, &QPushButton::clicked, this, &DevicePage::btnSet2Click);
    if (sbCheck)
        connect(sbCheck, &QToolButton::clicked, this, &DevicePage::sbCheckClick);
    if (SpeedButton2)
        connect(SpeedButton2, &QToolButton::clicked, this, &DevicePage::hideBandSelect);
    if (pnBandSelect)
        for (QCheckBox *chk : pnBandSelect->findChildren<QCheckBox *>())
            connect(chk, &QCheckBox::toggled, this, [this, chk] { bandCheckClick(chk); });
    if (Label74)
        Label74->installEventFilter(this);
    pnParam1->installEventFilter(this);
    if (pnQuerySet)
        pnQuerySet->installEventFilter(this);
}

void DevicePage::btnQuery2Click()
{
    emit queryRequested(controlTag(btnQuery2));
}

void DevicePage::btnSet2Click()
{
    // Uses the query button's tag, so both requests carry the same value.
    emit setRequested(controlTag(btnQuery2));
}

void DevicePage::placeOffsetTarget()
{
    // The geometry below is comparable only between widgets with the same parent.
    if (!Label74 || !pnPowerOffset || Label74->parentWidget() != pnPowerOffset->parentWidget())
        return;
    const QRect offset = pnPowerOffset->geometry();
    // QRect::right() is left + width - 1: a panel at 100, 50 wide, puts the label at 151 when
    // shown and at 102 when hidden.
    Label74->move((pnPowerOffset->isHidden() ? offset.left() : offset.right()) + 2, Label74->y());
    PageBuilder::updateNeededSize(pnParam1);
}

void DevicePage::Label74DblClick()
{
    if (!m_def)
        return;
    switch (m_def->layout) {
    case PageLayout::GridScroll:
        ClickToShowOffset(pnGrid);
        break;
    case PageLayout::GridFixed: {
        // The rows follow the heading's offset panel.
        pnHead2->setHidden(!pnHead2->isHidden());
        // A row's offset panel is its direct child named after the row plus "2"; rows without one
        // are passed over.
        for (QWidget *row : childControls(pnGrid))
            if (row != pnHead)
                if (QWidget *off =
                        row->findChild<QWidget *>(row->objectName() + "2", Qt::FindDirectChildrenOnly))
                    off->setHidden(pnHead2->isHidden());
        break;
    }
    case PageLayout::Flat:
        pnPowerOffset->setHidden(!pnPowerOffset->isHidden());
        if (m_def->clearOffsetOnToggle)
            UsualTextClear(pnPowerOffset, false);
        // Comes after the toggle, whose hidden flag it reads, and before the signal, so that
        // listeners find the updated size.
        placeOffsetTarget();
        emit neededSizeChanged();
        break;
    }
}

void DevicePage::sbCheckClick()
{
    if (!pnBandSelect)
        return;
    if (m_def && m_def->layout == PageLayout::GridFixed) {
        // The boxes are matched to the current rows at each opening, by swapping the three-letter
        // prefix: "chkAB" stands for row "pnAB". setChecked emits no clicked, so bandCheckClick
        // does not run.
        for (QCheckBox *chk : pnBandSelect->findChildren<QCheckBox *>())
            if (QWidget *row =
                    pnGrid->findChild<QWidget *>("pn" + chk->objectName().mid(3), Qt::FindDirectChildrenOnly))
                chk->setChecked(!row->isHidden());
    }
    pnBandSelect->show();
    pnBandSelect->raise();
}

void DevicePage::hideBandSelect()
{
    if (pnBandSelect)
        pnBandSelect->hide();
}

void DevicePage::bandCheckClick(QCheckBox *chk)
{
    // Only the scrolling grid reacts to the click at once.
    if (m_def && m_def->layout == PageLayout::GridScroll)
        ChkToShowBand(pnGrid, chk);
}

bool DevicePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label74 && event->type() == QEvent::MouseButtonDblClick) {
        Label74DblClick();
        // Consumes the double-click; the other watched events are still passed on.
        return true;
    }
    if (watched == pnParam1) {
        // A press on a child arrives here only if the child did not accept it.
        if (event->type() == QEvent::MouseButtonPress)
            hideBandSelect();
        else if (event->type() == QEvent::Resize && m_def && m_def->layout == PageLayout::GridScroll)
            pnAlignSize(pnParam1);
    }
    if (watched == pnQuerySet && event->type() == QEvent::Enter)
        hideBandSelect();
    return QWidget::eventFilter(watched, event);
}
