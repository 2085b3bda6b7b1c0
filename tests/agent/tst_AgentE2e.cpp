// placeholder replaced below
#include "TestRegistry.h"
#include <QObject>
class TestAgentE2e : public QObject
{
    Q_OBJECT
};
TALVEX_TEST_CLASS(TestAgentE2e)
#include "tst_AgentE2e.moc"
