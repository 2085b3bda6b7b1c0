// talvex-agent: the fleet for the monitoring tools operators already run.

#include "AgentOptions.h"
#include "AgentSession.h"
#include "WebhookQueue.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

// SIGTERM (systemd) and SIGINT end the event loop, so the history is written to the end.
void quitOnStopSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_stopPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Talvex"));
    QCoreApplication::setApplicationName(QStringLiteral("talvex-agent"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALVEX_VERSION));

    AgentOptions options;
    const AgentOptionsResult parsed =
        parseAgentOptions(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(), options);
    // Nothing started later inherits the password.
    ::unsetenv("TALVEX_PASSWORD");
    if (parsed.outcome != AgentOptionsResult::Outcome::Run) {
        const bool ok = parsed.outcome == AgentOptionsResult::Outcome::Exit;
        std::fprintf(ok ? stdout : stderr, "%s\n", parsed.message.toLocal8Bit().constData());
        return ok ? 0 : 2;
    }

    NetworkWebhookTransport transport;
    AgentSession session(options, transport);
    QString error;
    if (!session.start(&error)) {
        std::fprintf(stderr, "talvex-agent: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // The bound port first, flushed, so a script that asked for port 0 can read it.
    std::printf("listening on %u\n", unsigned(session.httpPort()));
    std::fflush(stdout);
    quitOnStopSignals(app);
    return app.exec();
}
