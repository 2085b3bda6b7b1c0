#pragma once
// The one test-class registry of every test program: a class registers with TALVEX_TEST_CLASS
// and the program runs all of them, or the one CTest names (see talvex_test in cmake/Talvex.cmake).

#include <QObject>
#include <functional>

int registerTestClass(const char *name, std::function<QObject *()> make);

// Runs every registered class in registration order, or only the one "-class Name" names; the
// status counts the classes that failed. Every other argument goes to QTest.
// "--list-classes" prints the registered names; "--check-classes A B ..." fails unless exactly
// these are registered, so a class cannot be left out of CTest.
int runRegisteredTests(int argc, char **argv);

#define TALVEX_TEST_CLASS(Class)                                                                             \
    static const int Class##Registered = registerTestClass(#Class, [] { return new Class; });
