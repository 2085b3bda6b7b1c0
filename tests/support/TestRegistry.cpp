/*
 * Keeps a list of test classes, each a name with a function that makes the object, and runs them
 * through QTest. Static initialisers fill the list before main, and runRegisteredTests() then
 * reads the arguments and lists, checks or runs the entries.
 */
#include "TestRegistry.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
struct Entry {
    QByteArray name;
    std::function<QObject *()> make;
};

std::vector<Entry> &entries()
{
    // A local static is built on first use, so registration from another source file's static
    // initialiser works whatever order those run in.
    static std::vector<Entry> list;
    return list;
}

QSet<QByteArray> registeredNames()
{
    QSet<QByteArray> names;
    for (const Entry &e : entries())
        names.insert(e.name);
    return names;
}

int checkClasses(const QSet<QByteArray> &listed)
{
    const QSet<QByteArray> registered = registeredNames();
    int wrong = 0;
    // Differences are taken both ways: with A and B registered but B and C listed, A and C are
    // reported and the result is 2.
    for (const QByteArray &name : registered - listed) {
        std::fprintf(stderr, "%s is registered but not in the program's CLASSES\n", name.constData());
        ++wrong;
    }
    for (const QByteArray &name : listed - registered) {
        std::fprintf(stderr, "%s is in CLASSES but not registered (TALVEX_TEST_CLASS)\n", name.constData());
        ++wrong;
    }
    return wrong;
}
} // namespace

int registerTestClass(const char *name, std::function<QObject *()> make)
{
    entries().push_back({name, std::move(make)});
    return int(entries().size());
}

int runRegisteredTests(int argc, char **argv)
{
    QByteArray only;
    QList<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-class" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--list-classes") {
            for (const Entry &e : entries())
                std::printf("%s\n", e.name.constData());
            return 0;
        } else if (arg == "--check-classes") {
            QSet<QByteArray> listed;
            while (++i < argc)
                listed.insert(argv[i]);
            return checkClasses(listed);
        } else {
            args.append(argv[i]);
        }
    }
    // Without this test a mistyped class name would run nothing and end with status 0, which reads
    // as success.
    if (!only.isEmpty() && !registeredNames().contains(only)) {
        std::fprintf(stderr, "no test class %s\n", only.constData());
        return 1;
    }
    int failed = 0;
    for (const Entry &e : entries()) {
        if (!only.isEmpty() && e.name != only)
            continue;
        std::unique_ptr<QObject> test(e.make());
        // QTest returns the number of failed tests; the comparison turns that into one per class.
        failed += QTest::qExec(test.get(), int(args.size()), args.data()) != 0;
    }
    return failed;
}
