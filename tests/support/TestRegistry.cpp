#include "TestRegistry.h"

#include <QByteArray>
#include <QList>
#include <QTest>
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
    static std::vector<Entry> list;
    return list;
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
        if (QByteArray(argv[i]) == "-class" && i + 1 < argc)
            only = argv[++i];
        else
            args.append(argv[i]);
    }
    int failed = 0;
    for (const Entry &e : entries()) {
        if (!only.isEmpty() && e.name != only)
            continue;
        std::unique_ptr<QObject> test(e.make());
        failed += QTest::qExec(test.get(), int(args.size()), args.data()) != 0;
    }
    return failed;
}
