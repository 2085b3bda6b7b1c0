// Runs every end-to-end test class in one program; "-class Name" runs only that one.
#include "E2eSupport.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvex"));
    QApplication::setApplicationName(QStringLiteral("talvex-client-e2e"));
    return runRegisteredTests(argc, argv);
}
