// The router page's browser as a module of its own: the client loads it only when "Router
// Operate" opens, because the browser library costs tens of megabytes in every process that
// links it, with or without a page shown.
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace
{

class ModuleBrowser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit ModuleBrowser(QWidget *parent) : QWebEngineView(parent)
    {
        connect(page(), &QWebEnginePage::linkHovered, this, &ModuleBrowser::linkHovered);
        connect(page(), &QWebEnginePage::newWindowRequested, this,
                [this](QWebEngineNewWindowRequest &request) { emit newWindowRequested(request.requestedUrl()); });
    }

signals:
    // The link under the pointer (empty when it leaves one).
    void linkHovered(const QString &url);
    // A page asked for a new window; the address may be empty. Nothing opens unless the
    // window receiving this navigates.
    void newWindowRequested(const QUrl &url);
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget *talvexCreateWebBrowser(QWidget *parent)
{
    return new ModuleBrowser(parent);
}

#include "WebBrowserModule.moc"
