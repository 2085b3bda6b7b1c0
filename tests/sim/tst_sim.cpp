// Tests of talvex-sim: the core directly, then the built program through its TCP port and its
// pseudo-terminal.

#include "SimCoreTest.h"
#include "SimServerTest.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    {
        SimCoreTest core;
        failed += QTest::qExec(&core, argc, argv);
    }
    {
        SimServerTest server;
        failed += QTest::qExec(&server, argc, argv);
    }
    return failed;
}
