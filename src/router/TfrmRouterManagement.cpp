/*
 * Lets the operator edit the stored router list through a list on the left and three fields on the
 * right. Handlers that need stored data load the file afresh into a local RouterFile and find
 * their router by the selected name, so the widgets are only a view of the file. A change is
 * checked, applied and written, and the widgets follow only once the write has succeeded. Either
 * the list or the fields take input, depending on which panel is enabled. The owner learns what to
 * display through routerShown and routersEmptied.
 */
#include "TfrmRouterManagement.h"

#include "Dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Builds and wires the widgets only; the router file is not read until showEvent fills the list.
TfrmRouterManagement::TfrmRouterManagement(const QString &routerFilePath, QWidget *parent)
    : QDialog(parent), m_path(routerFilePath)
{
    setObjectName(QStringLiteral("TfrmRouterManagement"));
    setWindowTitle(QStringLiteral("Router Configuration"));
    setModal(true);
    resize(560, 320);

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    Panel1 = named(new QFrame(this), "Panel1");
    lstRouter = named(new QListWidget(Panel1), "lstRouter");
    lstRouter->setUniformItemSizes(true);
    lstRouter->setContextMenuPolicy(Qt::CustomContextMenu);
    btnAdd = named(new QPushButton(QStringLiteral("Add"), Panel1), "btnAdd");
    auto *listLayout = new QVBoxLayout(Panel1);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(lstRouter, 1);
    listLayout->addWidget(btnAdd);

    Panel2 = named(new QFrame(this), "Panel2");
    edtName = named(new QLineEdit(Panel2), "edtName");
    edtHost = named(new QLineEdit(Panel2), "edtHost");
    edtDescribe = named(new QLineEdit(Panel2), "edtDescribe");
    btnSave = named(new QPushButton(QStringLiteral("Save"), Panel2), "btnSave");
    btnModify = named(new QPushButton(QStringLiteral("Modify"), Panel2), "btnModify");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), Panel2), "btnCancel");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Host"), edtHost);
    form->addRow(QStringLiteral("Describe"), edtDescribe);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnModify);
    buttons->addWidget(btnCancel);
    auto *editLayout = new QVBoxLayout(Panel2);
    editLayout->addLayout(form);
    editLayout->addStretch();
    editLayout->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Panel1, 2);
    layout->addWidget(Panel2, 3);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    miSelectHost = named(PopupMenu1->addAction(QStringLiteral("Select Host")), "miSelectHost");
    PopupMenu1->addSeparator();
    miModify = named(PopupMenu1->addAction(QStringLiteral("Modify")), "miModify");
    miDelete = named(PopupMenu1->addAction(QStringLiteral("Delete")), "miDelete");

    connect(lstRouter, &QListWidget::itemClicked, this, &TfrmRouterManagement::lstRouterClick);
    connect(lstRouter, &QListWidget::itemDoubleClicked, this, &TfrmRouterManagement::miSelectHostClick);
    // The entries are set before the menu appears, since their visibility depends on the selection
    // at that moment. For a scroll area such as this list the position is in viewport coordinates,
    // hence the mapping through the viewport.
    connect(lstRouter, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(lstRouter->viewport()->mapToGlobal(pos));
    });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmRouterManagement::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRouterManagement::btnSaveClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmRouterManagement::btnModifyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRouterManagement::btnCancelClick);
    connect(miSelectHost, &QAction::triggered, this, &TfrmRouterManagement::miSelectHostClick);
    connect(miModify, &QAction::triggered, this, &TfrmRouterManagement::miModifyClick);
    connect(miDelete, &QAction::triggered, this, &TfrmRouterManagement::miDeleteClick);

    normalState();
}

// A spontaneous show comes from the window system, as when a minimised window is restored. It must
// not reach the reset below, which would throw away text being typed.
void TfrmRouterManagement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // A window closed in the middle of an add or modify opens again in the normal state.
    normalState();
    fillList();
}

// The result of load is ignored because a missing file gives no routers, which leaves the list and
// fields empty.
void TfrmRouterManagement::fillList()
{
    lstRouter->clear();
    clearEdits();
    RouterFile file(m_path);
    file.load();
    const QList<RouterLine> routers = file.routers();
    for (const RouterLine &r : routers)
        addListItem(r);
    if (!routers.isEmpty()) {
        // Setting the row in code does not emit itemClicked, so lstRouterClick does not run and
        // the fields are filled here.
        lstRouter->setCurrentRow(0);
        showFields(routers.first());
    }
}

QListWidgetItem *TfrmRouterManagement::addListItem(const RouterLine &router)
{
    auto *item = new QListWidgetItem(router.name + (router.current ? CurrentMark : QString()), lstRouter);
    item->setSizeHint(QSize(0, 18));
    return item;
}

void TfrmRouterManagement::normalState()
{
    btnSave->hide();
    btnModify->hide();
    btnCancel->hide();
    Panel1->setEnabled(true);
    Panel2->setEnabled(false);
}

void TfrmRouterManagement::showFields(const RouterLine &router)
{
    edtName->setText(router.name);
    edtHost->setText(router.host);
    edtDescribe->setText(router.description);
}

void TfrmRouterManagement::clearEdits()
{
    edtName->clear();
    edtHost->clear();
    edtDescribe->clear();
}

// The item text is what links a row to its line in the file, so the mark has to come off before a
// lookup: "Main √" gives "Main". The isSelected test matters because clearSelection leaves the
// current item in place.
QString TfrmRouterManagement::selectedName() const
{
    const QListWidgetItem *item = lstRouter->currentItem();
    if (!item || !item->isSelected())
        return {};
    QString name = item->text();
    if (name.endsWith(CurrentMark))
        name.chop(CurrentMark.size());
    return name;
}

RouterLine TfrmRouterManagement::typedRouter() const
{
    RouterLine r;
    r.name = edtName->text();
    r.host = edtHost->text();
    r.description = edtDescribe->text();
    return r;
}

bool TfrmRouterManagement::refused(RouterFile::Refusal refusal)
{
    using R = RouterFile::Refusal;
    if (refusal == R::Ok)
        return false;
    const QString text = RouterFile::refusalText(refusal);
    if (refusal == R::EmptyName || refusal == R::EmptyHost)
        Dialogs::instance().information(this, text);
    else
        Dialogs::instance().error(this, text);
    QLineEdit *field = edtName;
    if (refusal == R::EmptyHost || refusal == R::SameHost || refusal == R::BadHost)
        field = edtHost;
    else if (refusal == R::BadDescription)
        field = edtDescribe;
    field->setFocus();
    return true;
}

// Callers return on false before touching the list, so the window goes on showing what was stored
// before.
bool TfrmRouterManagement::write(const RouterFile &file)
{
    QString why;
    if (file.save(&why))
        return true;
    Dialogs::instance().error(this, QStringLiteral("Cannot write %1: %2").arg(file.path(), why));
    return false;
}

void TfrmRouterManagement::lstRouterClick()
{
    RouterFile file(m_path);
    file.load();
    if (const auto r = file.routerAt(file.indexOf(selectedName())))
        showFields(*r);
}

void TfrmRouterManagement::PopupMenu1Popup()
{
    const bool selected = !selectedName().isEmpty();
    miSelectHost->setVisible(selected);
    miModify->setVisible(selected);
    miDelete->setVisible(selected);
}

void TfrmRouterManagement::btnAddClick()
{
    clearEdits();
    btnSave->show();
    btnCancel->show();
    btnModify->hide();
    Panel2->setEnabled(true);
    // Dropping the selection makes selectedName empty, so a later Cancel has no router to restore
    // and leaves the fields blank.
    lstRouter->clearSelection();
    Panel1->setEnabled(false);
    // Qt ignores setFocus on a disabled widget, so this has to follow enabling Panel2.
    edtName->setFocus();
}

// The selection is kept, because btnModifyClick uses it to find the line to replace.
void TfrmRouterManagement::miModifyClick()
{
    btnModify->show();
    btnCancel->show();
    btnSave->hide();
    Panel2->setEnabled(true);
    Panel1->setEnabled(false);
}

void TfrmRouterManagement::btnSaveClick()
{
    RouterFile file(m_path);
    file.load();
    const RouterLine router = typedRouter();
    if (refused(file.check(router)))
        return;
    file.append(router);
    if (!write(file))
        return;
    Dialogs::instance().information(this, QStringLiteral("Save successfully."));
    lstRouter->setCurrentItem(addListItem(router));
    normalState();
}

// The router is looked up by its old name, still in the list, while the fields may hold a new one.
// Passing the index to check keeps the router from clashing with its own line when, say, only the
// description changed.
void TfrmRouterManagement::btnModifyClick()
{
    RouterFile file(m_path);
    file.load();
    const int index = file.indexOf(selectedName());
    if (index < 0)
        return;
    RouterLine router = typedRouter();
    if (refused(file.check(router, index)))
        return;
    file.replace(index, router);
    if (!write(file))
        return;
    Dialogs::instance().information(this, QStringLiteral("Modify successfully."));
    // typedRouter leaves current false, but replace keeps the stored mark, so the line is read
    // back to learn whether the page window must be told.
    router = *file.routerAt(index);
    lstRouter->currentItem()->setText(router.name + (router.current ? CurrentMark : QString()));
    if (router.current)
        emit routerShown(router);
    normalState();
    accept();
}

void TfrmRouterManagement::btnCancelClick()
{
    clearEdits();
    RouterFile file(m_path);
    file.load();
    if (const auto r = file.routerAt(file.indexOf(selectedName())))
        showFields(*r);
    normalState();
}

void TfrmRouterManagement::miDeleteClick()
{
    RouterFile file(m_path);
    file.load();
    const int index = file.indexOf(selectedName());
    if (index < 0 || !Dialogs::instance().confirm(this, QStringLiteral("Delete Router?")))
        return;
    // Read before remove, after which index refers to another line or none.
    const bool wasCurrent = file.routerAt(index)->current;
    file.remove(index);
    int first = -1;
    for (int i = 0; i < file.lines().size() && first < 0; ++i)
        if (file.routerAt(i))
            first = i;
    // Deleting the current router passes the mark to the first one left, in the same write as the
    // removal.
    if (wasCurrent && first >= 0)
        file.select(first);
    if (!write(file))
        return;
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete lstRouter->takeItem(lstRouter->currentRow());
    Dialogs::instance().information(this, QStringLiteral("Delete successfully."));

    if (first < 0) {
        clearEdits();
        emit routersEmptied();
        return;
    }
    const RouterLine router = *file.routerAt(first);
    lstRouter->setCurrentRow(0);
    showFields(router);
    if (wasCurrent) {
        lstRouter->item(0)->setText(router.name + CurrentMark);
        emit routerShown(router);
    }
}

// Also runs on a double click. The marks in the list are not moved, since the window closes here
// and fillList rebuilds the rows at the next show.
void TfrmRouterManagement::miSelectHostClick()
{
    RouterFile file(m_path);
    file.load();
    const int index = file.indexOf(selectedName());
    if (index < 0)
        return;
    file.select(index);
    if (!write(file))
        return;
    emit routerShown(*file.routerAt(index));
    accept();
}
