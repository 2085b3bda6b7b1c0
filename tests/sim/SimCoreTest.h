/*
 * Declares a Qt Test class whose private slots the framework runs as tests. initTestCase() runs
 * once before them, init() and cleanup() around each test function or data row, and a slot ending
 * in _data fills the table for the slot of the same name.
 */
#pragma once
// Unit tests of the simulator core, linked against talvex_simcore.

#include <QObject>
#include <QTemporaryDir>
#include <memory>

#include "Catalog.h"
#include "SimStore.h"

class SimCoreTest : public QObject
{
    Q_OBJECT
    Catalog m_catalog; // the test's own

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cutter_data();
    void cutter();
    void fields();
    void passwordsNotLogged_data();
    void passwordsNotLogged();

    void login_data();
    void login();
    void seededLists();
    void composedListsFollowChanges_data();
    void composedListsFollowChanges();
    void equipmentResults();

    void statementSafety_data();
    void statementSafety();
    void clientStatements();
    void exchangeOrder();
    void probeInputs_data();
    void probeInputs();
    void clientComposedTexts();
    void accountOperations();

    void boosterQuery();
    void boosterSet_data();
    void boosterSet();
    void everyType();
    void channelSpacing();
    void identification();
    void report();
    void handlerRelay();
    void relayObjectLists_data();
    void relayObjectLists();
    void loginTimeoutOption_data();
    void loginTimeoutOption();

private:
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, before the temporary directory is removed.
    std::unique_ptr<SimStore> m_store;
    int m_storeCount = 0;
};
