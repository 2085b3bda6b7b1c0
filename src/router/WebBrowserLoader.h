#pragma once
// Loads the browser module on first use. The widget has the slots back(), forward(), reload(),
// the property "url" and the signals linkHovered(QString) and newWindowRequested(QUrl); without
// the module it is a label saying so.
#include <QString>

class QWidget;

QWidget *CreateWebBrowser(QWidget *parent, QString *error = nullptr);
// Where the module is looked for: beside the program, then in its library folder.
QStringList WebBrowserModulePaths();
