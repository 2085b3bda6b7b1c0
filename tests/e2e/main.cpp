// The end-to-end tests' main: the client under test gets application names, as in the client,
// that keep its per-user folder apart from the installed client's.
#include "E2eSupport.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Per-user files (history, settings) go to the test locations, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setOrganizationName(QStringLiteral("Talvex"));
    QApplication::setApplicationName(QStringLiteral("talvex-client-e2e"));
    return runRegisteredTests(argc, argv);
}
