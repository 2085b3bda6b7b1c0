/*
 * Runs four groups of tests in turn under one QApplication and returns the sum of their results as
 * the exit code.
 */
#include <QApplication>
#include <QtTest>

int runTreeTests(int argc, char **argv);
int runSiteStateTests(int argc, char **argv);
int runWindowTests(int argc, char **argv);
int runSimulatorTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    failed += runTreeTests(argc, argv);
    failed += runSiteStateTests(argc, argv);
    failed += runWindowTests(argc, argv);
    failed += runSimulatorTests(argc, argv);
    return failed;
}
