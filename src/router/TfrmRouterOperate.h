#pragma once
// The router page window ("Router Operate"): the current router's web page in an embedded browser.

#include "RouterFile.h"
#include "WebBrowserLoader.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TfrmRouterManagement;

class TfrmRouterOperate : public QDialog
{
    Q_OBJECT
public:
    // routerFilePath empty: RouterFile.txt in the client files folder.
    explicit TfrmRouterOperate(QWidget *parent = nullptr, const QString &routerFilePath = QString(),
                               WebBrowserFactory createBrowser = CreateWebBrowser);

    // The browser (loaded as a module when this window is first made), or, when it cannot start
    // here, a label saying why.
    QWidget *WebBrowser1 = nullptr;
    bool hasBrowser() const { return m_hasBrowser; }
    QLabel *lblRouterInfo = nullptr;
    QPushButton *btnAddRouter = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnForward = nullptr;
    QPushButton *btnRefresh = nullptr;
    // The browser's last status text: the link under the pointer.
    QString NewURL;

    TfrmRouterManagement *routerManagement() const { return m_management; }
    QString routerFilePath() const { return m_path; }

    void btnBackClick();
    void btnForwardClick();
    void btnRefreshClick();
    void btnAddRouterClick();

public slots:
    void WebBrowser1StatusTextChange(const QString &Text);
    // A page asked for a new window (requested may be empty): it opens here instead.
    void WebBrowser1NewWindow2(const QUrl &requested);
    // Opens the router's host and shows its caption.
    void showRouter(const RouterLine &router);
    // No router left: a blank page and no caption.
    void clearRouter();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_path;
    TfrmRouterManagement *m_management = nullptr;
    bool m_hasBrowser = false;
};
