// Runs every end-to-end test class in one program; "-class Name" runs only that one.
#include "E2eSupport.h"

#include <QApplication>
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

int E2e::registerTest(const char *name, std::function<QObject *()> make)
{
    entries().push_back({name, std::move(make)});
    return int(entries().size());
}

int E2e::runTests(int argc, char **argv)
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
        failed += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failed;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Talvex"));
    QApplication::setApplicationName(QStringLiteral("talvex-client-e2e"));
    return E2e::runTests(argc, argv);
}
