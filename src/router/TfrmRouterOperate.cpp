/*
 * Shows one router's web page under a bar of buttons and a caption, driving the browser widget
 * only through property, signal and slot names. The router to show comes either from the list
 * file, read again when the program shows the window, or from the signals of the management
 * dialog, which is given the same path. Both ways end in showRouter, which sets page and caption
 * together. Without a browser a label takes the widget's place, and m_hasBrowser keeps page loads
 * away from it.
 */
#include "TfrmRouterOperate.h"

#include "ClientPaths.h"
#include "TfrmRouterManagement.h"
#include "WebBrowserLoader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmRouterOperate::TfrmRouterOperate(QWidget *parent, const QString &routerFilePath,
                                     WebBrowserFactory createBrowser)
    : QDialog(parent),
      m_path(routerFilePath.isEmpty() ? ClientFilePath(RouterFile::FileName) : routerFilePath)
{
    setObjectName(QStringLiteral("TfrmRouterOperate"));
    setWindowTitle(QStringLiteral("Router Operate"));
    setModal(true);
    resize(1000, 700);

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    btnAddRouter = named(new QPushButton(QStringLiteral("+"), this), "btnAddRouter");
    btnAddRouter->setToolTip(QStringLiteral("Add Router"));
    btnAddRouter->setFixedWidth(32);
    btnBack = named(new QPushButton(QStringLiteral("<-Back"), this), "btnBack");
    btnForward = named(new QPushButton(QStringLiteral("Forward->"), this), "btnForward");
    btnRefresh = named(new QPushButton(QStringLiteral("Refresh"), this), "btnRefresh");
    lblRouterInfo = named(new QLabel(this), "lblRouterInfo");
    lblRouterInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString why;
    WebBrowser1 = createBrowser(this, &why);
    m_hasBrowser = WebBrowser1 != nullptr;
    if (!m_hasBrowser) {
        // The list can still be kept; the page buttons would have nothing to act on.
        auto *message = new QLabel(why, this);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        // The label goes into the same pointer, so the naming and the layout below serve either
        // widget. From here on WebBrowser1 is not null even without a browser, so code must test
        // m_hasBrowser, not the pointer.
        WebBrowser1 = message;
        for (QPushButton *b : {btnBack, btnForward, btnRefresh})
            b->setEnabled(false);
    }
    named(WebBrowser1, "WebBrowser1");

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnAddRouter);
    bar->addWidget(lblRouterInfo, 1);
    bar->addWidget(btnBack);
    bar->addWidget(btnForward);
    bar->addWidget(btnRefresh);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(WebBrowser1, 1);

    // Connected for the life of the window, so a choice made in the list changes the page behind
    // it while the list is still open.
    m_management = new TfrmRouterManagement(m_path, this);
    connect(m_management, &TfrmRouterManagement::routerShown, this, &TfrmRouterOperate::showRouter);
    connect(m_management, &TfrmRouterManagement::routersEmptied, this, &TfrmRouterOperate::clearRouter);

    connect(btnAddRouter, &QPushButton::clicked, this, &TfrmRouterOperate::btnAddRouterClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmRouterOperate::btnBackClick);
    connect(btnForward, &QPushButton::clicked, this, &TfrmRouterOperate::btnForwardClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmRouterOperate::btnRefreshClick);
    // By name: the browser's type lives in the module.
    if (m_hasBrowser) {
        // Signals and slots given as text are matched at run time: a renamed signal or another
        // parameter type still compiles, then logs a warning and leaves the connection unmade.
        connect(WebBrowser1, SIGNAL(linkHovered(QString)), this, SLOT(WebBrowser1StatusTextChange(QString)));
        connect(WebBrowser1, SIGNAL(newWindowRequested(QUrl)), this, SLOT(WebBrowser1NewWindow2(QUrl)));
    }
}

void TfrmRouterOperate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising. Loading
    // the router again then would throw the user off the page they had browsed to.
    if (event->spontaneous())
        return;
    RouterFile file(m_path);
    if (!file.load())
        return;
    // With no current router in the file, page and caption stay as they were.
    if (const auto current = file.routerAt(file.currentIndex()))
        showRouter(*current);
}

void TfrmRouterOperate::showRouter(const RouterLine &router)
{
    if (m_hasBrowser)
        WebBrowser1->setProperty("url", RouterUrl(router.host));
    lblRouterInfo->setText(RouterCaption(router));
}

void TfrmRouterOperate::clearRouter()
{
    if (m_hasBrowser)
        WebBrowser1->setProperty("url", QUrl(QStringLiteral("about:blank")));
    lblRouterInfo->clear();
}

// With no page to go to the browser does nothing, which is what the buttons want.
void TfrmRouterOperate::btnBackClick()
{
    // The slot is looked up by name at run time. On the message label there is none, so the call
    // returns false and changes nothing.
    QMetaObject::invokeMethod(WebBrowser1, "back");
}

void TfrmRouterOperate::btnForwardClick()
{
    QMetaObject::invokeMethod(WebBrowser1, "forward");
}

void TfrmRouterOperate::btnRefreshClick()
{
    QMetaObject::invokeMethod(WebBrowser1, "reload");
}

void TfrmRouterOperate::btnAddRouterClick()
{
    // Blocks until the list closes, while its signals are still delivered.
    m_management->exec();
}

void TfrmRouterOperate::WebBrowser1StatusTextChange(const QString &Text)
{
    // Leaving a link sends an empty text, which clears the remembered address too.
    NewURL = Text;
}

void TfrmRouterOperate::WebBrowser1NewWindow2(const QUrl &requested)
{
    // The request is refused by not opening it anywhere. Its own address beats the status text,
    // which is stale when the link was reached by keyboard or script rather than the pointer.
    const QUrl target = requested.isValid() && !requested.isEmpty() ? requested : QUrl(NewURL);
    // When a script asks for a window without an address and the pointer is over no link, both
    // sources are empty and the present page stays.
    if (m_hasBrowser && target.isValid() && !target.isEmpty())
        WebBrowser1->setProperty("url", target);
}
