// Runs every test class of the links folder in one program.
#include "LinksTests.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runLinksTests(argc, argv);
}
