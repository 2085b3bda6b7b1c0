#pragma once
// Shared set-up of the main window tests: the catalog in a scratch store, answered dialogs,
// a main window whose server messages are recorded instead of sent, and its host.

#include "Catalog.h"
#include "Controls.h"
#include "Dialogs.h"
#include "PublicU.h"
#include "TdmNet.h"
#include "TfrmMain.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <memory>

// Records the server messages, or sends them over the real link when recording is off.
class RecordingMain : public TfrmMain
{
public:
    explicit RecordingMain(QStringList &sent) : m_sent(sent) {}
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
    RecordingDialogs dialogs;
    FixtureHost host;
    QStringList sent;
    std::unique_ptr<RecordingMain> w;

    void loadCatalog() { LoadCatalogFile(dir.filePath(QStringLiteral("LocalData.db"))); }

    // A fresh window and session for every test function.
    void fresh()
    {
        ResetSessionState();
        dialogs.calls.clear();
        dialogs.confirmAnswers.clear();
        dialogs.textAnswers.clear();
        Dialogs::setInstance(&dialogs);
        if (lstParamProperty.isEmpty())
            loadCatalog();
        sent.clear();
        host = FixtureHost();
        w = std::make_unique<RecordingMain>(sent);
        w->setHost(&host);
    }
    void release()
    {
        w.reset();
        Dialogs::setInstance(nullptr);
    }
};

// The tree as lines: two blanks per level, text, image index in brackets.
inline void DumpTree(QTreeWidgetItem *item, int depth, QStringList &out)
{
    out << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QStringLiteral("[%1]").arg(NodeImage(item));
    for (int i = 0; i < item->childCount(); ++i)
        DumpTree(item->child(i), depth + 1, out);
}

inline QStringList TreeLines(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        DumpTree(tree->topLevelItem(i), 0, out);
    return out;
}

// One equipment row of replies 10 and 15/01.
inline QString EquipmentRow(const QString &user, const QString &folder, const QString &code,
                            const QString &name, const QString &type = QStringLiteral("03"),
                            const QString &address = QStringLiteral("Addr"))
{
    return QStringList{user, folder, code, name, address, QStringLiteral("2024-01-01"), type}.join(
               QStringLiteral(";@")) +
           QStringLiteral("##@@");
}

// One account row of reply 15/02.
inline QString AccountRow(const QString &user, int state, const QString &folder, const QString &name = {},
                          const QString &code = {}, const QString &type = {}, const QString &address = {})
{
    return QStringList{user, QString::number(state), folder, name, code, type, address}.join(
               QStringLiteral(";@")) +
           QStringLiteral("##@@");
}

inline QTreeWidgetItem *FindNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
