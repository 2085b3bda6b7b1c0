#pragma once
// A small registry so every test class of this folder runs in the one test program.

#include <QObject>
#include <functional>

int registerSessionTest(const char *name, std::function<QObject *()> make);
// Runs every class, or only the one named by the first argument ("-class Name").
int runSessionTests(int argc, char **argv);

#define SESSION_TEST(Class)                                                                                  \
    static const int Class##Registered = registerSessionTest(#Class, [] { return new Class; });
