#pragma once
// Shared set-up of the main window tests: the shipped catalog, answered dialogs, and a main
// window whose server messages are recorded instead of sent.

#include "Catalog.h"
#include "Controls.h"
#include "PublicU.h"
#include "RecordingDialogs.h"
#include "ServerRows.h"
#include "ShippedCatalog.h"
#include "TestRegistry.h"
#include "TfrmMain.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <memory>

struct MainFixture {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    std::unique_ptr<TfrmMain> w;
    QStringList sent;

    // A fresh window and session for every test function.
    void fresh()
    {
        ResetSessionState();
        dialogs.calls.clear();
        dialogs.confirmAnswers.clear();
        dialogs.textAnswers.clear();
        Dialogs::setInstance(&dialogs);
        loadShippedCatalog();
        w = std::make_unique<TfrmMain>();
        sent.clear();
        w->sendText = [this](const QString &t) { sent << t; };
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

inline QTreeWidgetItem *FindNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
