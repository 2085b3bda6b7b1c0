#pragma once
// The main of a benchmark program that builds windows: an offscreen application and the shipped
// catalog around its benchmarks; before() runs once both exist.

#include "BenchMain.h"

#include <QApplication>

template <class Before>
int runWindowBenchmarks(int argc, char **argv, Before before)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchCatalog();
    before();
    return runBenchmarks(argc, argv);
}

inline int runWindowBenchmarks(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv, [] {});
}
