#include "WebBrowserLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QStringList>

namespace
{
using Factory = QWidget *(*)(QWidget *);
const char kModule[] = "libtalvex_webbrowser.so";
} // namespace

QStringList WebBrowserModulePaths()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QString::fromLatin1(kModule)),
            QDir::cleanPath(program.filePath(QStringLiteral("../lib/talvex/")) + QLatin1Char('/') +
                            QString::fromLatin1(kModule))};
}

QWidget *CreateWebBrowser(QWidget *parent, QString *error)
{
    QString why = QStringLiteral("not found in %1").arg(WebBrowserModulePaths().join(QStringLiteral(", ")));
    for (const QString &path : WebBrowserModulePaths()) {
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for the rest of the run: the widget's code lives in it.
        auto *library = new QLibrary(path, QCoreApplication::instance());
        if (auto create = reinterpret_cast<Factory>(library->resolve("talvexCreateWebBrowser")))
            return create(parent);
        why = library->errorString();
        break;
    }
    if (error)
        *error = why;
    auto *label = new QLabel(QStringLiteral("The web browser module could not be loaded (%1).").arg(why), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
