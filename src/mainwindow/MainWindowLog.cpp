/*
 * Defines the logging category that the main window's warnings use.
 */
#include "MainWindowLog.h"

Q_LOGGING_CATEGORY(lcMainWindow, "talvex.mainwindow")
