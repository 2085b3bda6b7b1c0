// The program of the pages layer: its test classes, with a recorder answering every dialog.

#include "tst_Pages.h"
#include "RecordingDialogs.h"
#include "TestRegistry.h"

#include <QApplication>
#include <QStandardPaths>

TALVEX_TEST_CLASS(PageCatalogueTest)
TALVEX_TEST_CLASS(ValueDisplayTest)
TALVEX_TEST_CLASS(PageFlowsTest)
TALVEX_TEST_CLASS(FrequencyPageTest)
TALVEX_TEST_CLASS(TestParamPanelTest)
TALVEX_TEST_CLASS(PageControllerTest)
TALVEX_TEST_CLASS(RangeRefusalTest)
TALVEX_TEST_CLASS(PageStateTest)

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Per-user files (history, settings) go to the test locations, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    RecordingDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    const int failed = runRegisteredTests(argc, argv);
    Dialogs::setInstance(nullptr);
    return failed;
}
