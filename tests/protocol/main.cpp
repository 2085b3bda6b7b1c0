// Runs every protocol test class; the status is the number of classes that failed.

#include <QCoreApplication>
#include <QTest>

int runCodecTests(int argc, char **argv);
int runValueConvertTests(int argc, char **argv);
int runParamTypeTests(int argc, char **argv);
int runFrameModelTests(int argc, char **argv);
int runRoundTripTests(int argc, char **argv);
int runRobustnessTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (auto run : {runCodecTests, runValueConvertTests, runParamTypeTests, runFrameModelTests,
                     runRoundTripTests, runRobustnessTests})
        failed += run(argc, argv) != 0;
    return failed;
}
