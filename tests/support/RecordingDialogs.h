#pragma once
// A Dialogs that records every call and answers from queues, for the window tests.

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

class RecordingDialogs : public Dialogs
{
public:
    struct Call {
        QString kind;  // "information", "error", "confirm", "askContinue", "textInput", "openFile"
        QString text;  // text inputs: the prompt
        QString title; // information boxes and text inputs
    };
    QList<Call> calls;
    QList<bool> confirmAnswers; // confirm and askContinue, taken from the front; empty: Yes
    QStringList textAnswers;    // taken from the front; empty: cancelled
    QStringList fileAnswers;    // taken from the front; empty: cancelled

    using Dialogs::information;
    void information(QWidget *, const QString &text, const QString &title) override;
    void error(QWidget *, const QString &text) override;
    bool confirm(QWidget *, const QString &text) override;
    bool askContinue(QWidget *, const QString &text) override;
    bool textInput(QWidget *, const QString &title, const QString &label, QString &value) override;
    QString openFile(QWidget *, const QString &title, const QString &) override;

    // The texts of the calls of one kind, in order.
    QStringList texts(const QString &kind) const;
};
