// The session tests' main: application names, as in the client, that keep the per-user folder
// apart from the installed client's.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "SessionTests.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Per-user files (history, settings) go to the test locations, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName("Talvex");
    QApplication::setApplicationName("talvex-client-tests");
    return runRegisteredTests(argc, argv);
}
