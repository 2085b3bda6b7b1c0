#pragma once
// A window's control found by its object name, as an operator's tool finds it. A name the window
// no longer has ends the program: the test would otherwise pass over nothing.

#include <QObject>
#include <QString>
#include <QtGlobal>

template <class T> T *named(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()), T::staticMetaObject.className(),
               name);
    return found;
}
