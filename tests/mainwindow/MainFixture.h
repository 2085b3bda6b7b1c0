#pragma once
// Shared set-up of the main window tests: a shipped catalog of their own, answered dialogs, a main window
// whose server messages are recorded instead of sent, and its host.

#include "Catalog.h"
#include "Controls.h"
#include "LinkConnect.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ServerLink.h"
#include "ServerRows.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"
#include "TfrmMain.h"
#include "TreeNodes.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Records the server messages, or sends them over the real link when recording is off.
class RecordingMain : public TfrmMain
{
public:
    RecordingMain(SessionState &session, const Catalog &catalog, QStringList &sent)
        : TfrmMain(session, catalog), m_sent(sent)
    {
    }
    bool recording = true;
    void SendServerText(const QString &text) override
    {
        if (recording)
            m_sent << text;
        else
            TfrmMain::SendServerText(text);
    }

private:
    QStringList &m_sent;
};

// Answers the main window from the values the test puts here and records what it writes.
struct FixtureHost : IMainHost {
    QHash<QString, QString> settings; // a key not here reads as its default
    QStringList written;              // "key=value"
    QString serverAddress;
    QString comPort;

    QString readSetting(const QString &key, const QString &def) const override
    {
        return settings.value(key, def);
    }
    void writeSetting(const QString &key, const QString &value) override { written << key + '=' + value; }
    QString loginServerAddress() const override { return serverAddress; }
    QString loginComPort() const override { return comPort; }
};

struct MainFixture {
    QTemporaryDir dir;
    Catalog catalog = ShippedCatalog();
    RecordingDialogs dialogs;
    FixtureHost host;
    QStringList sent;
    // The window's session; made anew with the window.
    std::unique_ptr<SessionState> session;
    std::unique_ptr<RecordingMain> w;

    // A fresh window and session for every test function.
    void fresh()
    {
        w.reset();
        session = std::make_unique<SessionState>();
        dialogs.calls.clear();
        dialogs.confirmAnswers.clear();
        dialogs.textAnswers.clear();
        Dialogs::setInstance(&dialogs);
        sent.clear();
        host = FixtureHost();
        w = std::make_unique<RecordingMain>(*session, catalog, sent);
        w->setHost(&host);
    }
    void release()
    {
        w.reset();
        Dialogs::setInstance(nullptr);
    }

    // Logs in over the window's real link to a server on this machine; result is the login
    // reply's body. False when no connection or no reply came.
    bool login(const QString &user, const QString &password, QString &result)
    {
        result.clear();
        w->serverLink().registerHandler(0x09, [&result](const QString &r) { result = r; });
        if (!w->serverLink().isConnected() && !connectAndWait(w->serverLink(), QStringLiteral("127.0.0.1")))
            return false;
        w->SendServerText(QStringLiteral("*09") + user + QStringLiteral(";@") + password + QStringLiteral("*"));
        return QTest::qWaitFor([&] { return !result.isEmpty(); }, 10000);
    }
};

// The all-accounts tree of the lists, as reply 15 builds it.
inline void BuildAllTree(TfrmMain *w, const QList<TEquipmentRegisterField> &accounts,
                         const QList<TUserEquipmentField> &boosters)
{
    w->fleet().reload(FleetModel::buildAll(ToFleetRows(accounts), ToFleetRows(boosters)));
}
