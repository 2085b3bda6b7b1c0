#pragma once
// The test classes of the pages layer; tst_pages.cpp runs them in one program.

#include "TPageRegistry.h"

#include <QObject>
#include <memory>

class PageCatalogueTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registry_data();
    void registry();
    void registryEdges();
    void refreshQuery_data();
    void refreshQuery();
    void queryObjects();
    void offsetColumn_data();
    void offsetColumn();
    void hiddenBandRow();
    void gridStructure_data();
    void gridStructure();
    void boundControlsMatchCatalog();
    void displayOnlyLists();
    void difStructure();

private:
    std::unique_ptr<TPageRegistry> m_registry;
};
