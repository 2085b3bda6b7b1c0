// Runs every test class of the session folder in one program.
#include <QApplication>
#include <QTest>

#include "SessionTests.h"

namespace
{

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about every fixed-size window; that says nothing about the code.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Talvex");
    QApplication::setApplicationName("talvex-client-tests");
    return runSessionTests(argc, argv);
}
