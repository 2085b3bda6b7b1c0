// The main of every test program that needs no program-wide set-up of its own.
#include "TestRegistry.h"

#include <QStandardPaths>

#ifdef TALVEX_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char **argv)
{
#ifdef TALVEX_TEST_GUI
    QApplication app(argc, argv);
    // As QTEST_MAIN does: layouts and fonts measured alike on every machine.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
#else
    QCoreApplication app(argc, argv);
#endif
    // Per-user files (history, settings) go to the test locations, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    return runRegisteredTests(argc, argv);
}
