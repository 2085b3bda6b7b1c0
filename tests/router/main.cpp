// The router tests' main: the embedded browser needs its switches before the application exists.
#include "TestRegistry.h"

#include <QApplication>
#include <QStandardPaths>
#include <unistd.h>

int main(int argc, char **argv)
{
    // The browser's sandbox refuses to start for root, which test containers often are; outside
    // tests the sandbox stays on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Headless machines have no GPU: software rendering keeps the browser process alive.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-gpu-compositing");
    // No shared contexts asked for here: the client makes them when it loads the browser.
    QApplication app(argc, argv);
    // Per-user files (history, settings) go to the test locations, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    return runRegisteredTests(argc, argv);
}
