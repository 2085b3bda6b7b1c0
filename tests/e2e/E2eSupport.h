#pragma once
// Shared pieces of the end-to-end tests: the class registry, answered dialogs, list rows in wire
// form, the shape of relayed device queries and typing.

#include "RecordingDialogs.h"
#include "ServerRows.h"
#include "TestRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>

namespace E2e
{

// A relayed device command with its object list replaced by "<objects>": which objects a page
// collects is the pages' business; that a query for this booster went out is the point here.
inline QStringList Shaped(const QStringList &messages)
{
    static const QRegularExpression relay(QStringLiteral("^\\*01([^@*]*)@(0[23])([0-9A-F]*)#([^*]*)\\*$"));
    QStringList out;
    for (const QString &m : messages) {
        const auto match = relay.match(m);
        if (match.hasMatch() && !match.captured(3).isEmpty() && match.captured(3).size() % 2 == 0)
            out << QStringLiteral("*01") + match.captured(1) + QLatin1Char('@') + match.captured(2) +
                       QStringLiteral("<objects>#") + match.captured(4) + QLatin1Char('*');
        else
            out << m;
    }
    return out;
}

// Types text into a control key by key; characters beyond ASCII come as key events that carry
// only their text, as an input method delivers them.
inline void TypeText(QWidget *control, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(control, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control, &release);
    }
}

// Puts fresh recording dialogs in place for one test function.
inline void AnswerDialogs(RecordingDialogs &dialogs)
{
    dialogs = RecordingDialogs();
    Dialogs::setInstance(&dialogs);
}

// Takes the recording dialogs out again; fails the test, naming them, when any box showed.
inline void ExpectNoDialogs(const RecordingDialogs &dialogs)
{
    Dialogs::setInstance(nullptr);
    QStringList shown;
    for (const auto &c : dialogs.calls)
        shown << c.kind + ": " + c.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join("; ")));
}

} // namespace E2e
