// One program for the pages layer: every test class runs in turn.

#include "RecordingDialogs.h"
#include "tst_Pages.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RecordingDialogs dialogs;
    Dialogs::setInstance(&dialogs);
    int status = 0;
    auto run = [&](QObject &&test) { status |= QTest::qExec(&test, argc, argv); };
    run(PageCatalogueTest());
    run(ValueDisplayTest());
    run(PageFlowsTest());
    run(FrequencyPageTest());
    run(TestParamPanelTest());
    run(PageControllerTest());
    run(RangeRefusalTest());
    Dialogs::setInstance(nullptr);
    return status;
}
