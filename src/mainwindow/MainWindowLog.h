#pragma once
// The main window's developer log, category "talvex.mainwindow": server replies and tree steps
// it dropped (QT_LOGGING_RULES filters it).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
