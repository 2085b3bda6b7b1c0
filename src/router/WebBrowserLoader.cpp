#include "WebBrowserLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QStringList>
#include <unistd.h>

// The context every later one shares with; the browser needs one before it is loaded.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace
{
using Factory = QWidget *(*)(QWidget *);
const char kModule[] = "libtalvex_webbrowser.so";

// Made here rather than at start-up: a share context loads the OpenGL driver, which costs a
// software-rendering display some 50 MB and a thread per core whether a browser opens or not.
void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create(); // a context that fails leaves the browser to draw without one
    qt_gl_set_global_share_context(context);
}
} // namespace

BrowserStartConditions CurrentBrowserStartConditions()
{
    BrowserStartConditions c;
    c.root = geteuid() == 0;
    c.sandboxEnvSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    c.chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    c.arguments = QCoreApplication::arguments();
    return c;
}

QString BrowserStartRefusal(const BrowserStartConditions &conditions)
{
    if (!conditions.root || conditions.sandboxEnvSet)
        return {};
    const QString noSandbox = QStringLiteral("--no-sandbox");
    if (conditions.arguments.contains(noSandbox) ||
        conditions.chromiumFlags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(noSandbox))
        return {};
    return QStringLiteral("The embedded browser cannot run as root with its sandbox. Start the client as an "
                          "ordinary user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without.");
}

QStringList WebBrowserModulePaths()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QString::fromLatin1(kModule)),
            QDir::cleanPath(program.filePath(QStringLiteral("../lib/talvex/")) + QLatin1Char('/') +
                            QString::fromLatin1(kModule))};
}

QWidget *CreateWebBrowser(QWidget *parent, QString *error)
{
    const auto fail = [error](const QString &why) -> QWidget * {
        if (error)
            *error = why;
        return nullptr;
    };
    if (const QString refusal = BrowserStartRefusal(CurrentBrowserStartConditions()); !refusal.isEmpty())
        return fail(refusal);
    for (const QString &path : WebBrowserModulePaths()) {
        if (!QFileInfo::exists(path))
            continue;
        ensureShareContext();
        // Kept loaded for the rest of the run: the widget's code lives in it.
        auto *library = new QLibrary(path, QCoreApplication::instance());
        const auto create = reinterpret_cast<Factory>(library->resolve("talvexCreateWebBrowser"));
        if (!create)
            return fail(QStringLiteral("The web browser module could not be loaded (%1).")
                            .arg(library->errorString()));
        if (QWidget *browser = create(parent))
            return browser;
        return fail(QStringLiteral("The web browser could not be started."));
    }
    return fail(QStringLiteral("The web browser module could not be loaded (not found in %1).")
                    .arg(WebBrowserModulePaths().join(QStringLiteral(", "))));
}
