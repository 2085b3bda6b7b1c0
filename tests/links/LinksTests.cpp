#include "LinksTests.h"

#include "FrameCodec.h"

#include <QTest>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<const char *, std::function<QObject *()>>> &registry()
{
    static std::vector<std::pair<const char *, std::function<QObject *()>>> r;
    return r;
}
} // namespace

int registerLinksTest(const char *name, std::function<QObject *()> make)
{
    registry().emplace_back(name, std::move(make));
    return int(registry().size());
}

int runLinksTests(int argc, char **argv)
{
    // "-class Name" runs one class; every other argument goes to QTest.
    QString only;
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "-class" && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args << QString::fromLocal8Bit(argv[i]);
    }
    int failed = 0;
    for (auto &[name, make] : registry()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), args);
    }
    return failed;
}

QString MakeTrueFrame(const TFrameFields &s)
{
    const QString serial = QStringLiteral("%1%2")
                               .arg(s.serial & 0xFF, 2, 16, QLatin1Char('0'))
                               .arg((s.serial >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                               .toUpper();
    const QString body = s.protocol + QStringLiteral("01") + s.site + s.equipment + serial + s.np +
                         QStringLiteral("01") + s.cmd + s.response + s.objects;
    const QString crc = GetCRC16(body);
    return QStringLiteral("7E") + body + crc.mid(2, 2) + crc.left(2) + QStringLiteral("7E");
}

QString MakeWireFrame(const TFrameFields &fields)
{
    return BytesToHex(SendTransFormatBytes(MakeTrueFrame(fields)));
}
