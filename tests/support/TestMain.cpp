// The main of every test program that needs no program-wide set-up of its own.
#include "TestRegistry.h"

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
    return runRegisteredTests(argc, argv);
}
