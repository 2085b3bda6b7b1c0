/*
 * Declares the Qt Test fixture that main runs after the core tests; QTest::qExec calls its private
 * slots in declaration order, and one with a _data partner once per data row.
 */
#pragma once
// End-to-end tests of the built talvex-sim through its TCP port and its pseudo-terminal.

#include <QObject>
#include <QTemporaryDir>

class SimServerTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the first test; if it fails, QTest executes none of them.
    void initTestCase();

    void startUp();
    void loginResults_data();
    void loginResults();
    void listFormats();
    void accountRequests();
    void statementSafety();
    void statementsAndReorderShowInLists();
    void relayAnswers_data();
    void relayAnswers();
    void relaySetAndReadBack();
    void periodicMessages();
    void reportBurst();
    void encoding_data();
    void encoding();
    void faults_data();
    void faults();
    void dropAfter();
    void silentBooster();
    void serialIdentification();
    void serialReportConfirmation();
    void generate();
    void resourceLimits_data();
    void resourceLimits();
    void acceptFailuresPause();
    void loginTimeout_data();
    void loginTimeout();
    void loginBesideIdleCrowd();
    void suspensionEndsSessions();
    void listLargerThanUnsentLimit();
    void noSecretInLog();

private:
    // Lives as long as the fixture, so tests share it; by default its destructor deletes the
    // directory.
    QTemporaryDir m_dir;
};
