// Runs every test class of the session folder in one program.
#include <QApplication>
#include <QTest>

#include "SessionTests.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Talvex");
    QApplication::setApplicationName("talvex-client-tests");
    return runRegisteredTests(argc, argv);
}
