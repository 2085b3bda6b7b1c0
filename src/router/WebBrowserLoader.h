#pragma once
// Loads the browser module on first use. The widget has the slots back(), forward(), reload(),
// the property "url" and the signals linkHovered(QString) and newWindowRequested(QUrl).
#include <QString>
#include <QStringList>

class QWidget;

// What the browser engine looks at when it starts.
struct BrowserStartConditions {
    bool root = false;          // effective user 0
    bool sandboxEnvSet = false; // QTWEBENGINE_DISABLE_SANDBOX is set (the engine reads any value)
    QString chromiumFlags;      // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;      // the program's command line
};

BrowserStartConditions CurrentBrowserStartConditions();

// Why the engine would refuse to start: it aborts the whole process when it runs as root with its
// sandbox on. Empty when it may start.
QString BrowserStartRefusal(const BrowserStartConditions &conditions);

// The browser, or nullptr with the reason in *error when it cannot start here (refused
// conditions, module missing or broken). Nothing of the engine is loaded on refusal.
QWidget *CreateWebBrowser(QWidget *parent, QString *error);
using WebBrowserFactory = QWidget *(*)(QWidget *parent, QString *error);

// Where the module is looked for: beside the program, then in its library folder.
QStringList WebBrowserModulePaths();
