#pragma once
// Lets every test class of a folder run in that folder's one test program.

#include <QObject>
#include <functional>

int registerTestClass(const char *name, std::function<QObject *()> make);
// Runs every registered class, or only the one named by "-class Name"; the status counts the
// classes that failed.
int runRegisteredTests(int argc, char **argv);

#define TALVEX_TEST_CLASS(Class)                                                                             \
    static const int Class##Registered = registerTestClass(#Class, [] { return new Class; });
