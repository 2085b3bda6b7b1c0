#pragma once
// A device-type page: a form object that is never shown itself; its root panel pnParam1 goes
// into the main window's page area. Built from its PageDef by PageBuilder.

#include "DockPanel.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class PickList;
class ScrollBox;
struct PageDef;

class DevicePage : public QWidget
{
    Q_OBJECT
public:
    // Builds the page from its table entry.
    explicit DevicePage(const PageDef &def, QWidget *parent = nullptr);
    ~DevicePage() override;

    const PageDef *def() const { return m_def; }

    // The page's named parts (nullptr where a page has none).
    DockPanel *pnParam1 = nullptr;
    QPushButton *btnQuery2 = nullptr;
    QPushButton *btnSet2 = nullptr;
    QLabel *lbl031FCaption = nullptr;
    PickList *cbo031F = nullptr;
    QTabWidget *PageControl1 = nullptr;
    DockPanel *pnGrid = nullptr;
    DockPanel *pnHead = nullptr;
    DockPanel *pnHead2 = nullptr;
    ScrollBox *sbGrid = nullptr;
    DockPanel *pnQuerySet = nullptr;
    DockPanel *pnBandSelect = nullptr;
    DockPanel *pnPowerOffset = nullptr;
    QToolButton *sbCheck = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *Label74 = nullptr;

    // A part by its name: pnParam1 itself or any control inside it.
    QWidget *component(const QString &name) const;
    template <class T> T *component(const QString &name) const { return qobject_cast<T *>(component(name)); }

    // Page handlers.
    void btnQuery2Click();
    virtual void btnSet2Click();
    virtual void Label74DblClick();
    // Flat pages: the offset toggle stays at the right end of what the heading shows, so a
    // closed offset column needs no room.
    void placeOffsetTarget();
    void sbCheckClick();
    void hideBandSelect();
    void bandCheckClick(QCheckBox *chk);

signals:
    // Refresh and apply of this page, with its registry entry. Connected directly to the main
    // window: the click guard the handler starts is running when the click returns.
    void queryRequested(int entry);
    void setRequested(int entry);
    // The room the page needs changed (its offset column opened or closed).
    void neededSizeChanged();

protected:
    // For pages that build themselves (the frequency page).
    explicit DevicePage(QWidget *parent);
    // Connects the edited-mark handlers of every bound control under pnParam1 and the page's
    // own event handlers.
    void bindHandlers();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const PageDef *m_def = nullptr;
    QPointer<DockPanel> m_root;
};
