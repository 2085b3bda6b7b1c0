#pragma once
// The one message-box and input service every window uses, so tests can answer it.

#include <QString>

class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    void information(QWidget *parent, const QString &text)
    {
        information(parent, text, QStringLiteral("Information"));
    }
    virtual void information(QWidget *parent, const QString &text, const QString &title);
    virtual void error(QWidget *parent, const QString &text);
    // Yes/No; true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text);
    // Yes/Cancel, for walks the operator may stop; true for Yes.
    virtual bool askContinue(QWidget *parent, const QString &text);
    // Text input; false when cancelled. value holds the proposal on entry.
    virtual bool textInput(QWidget *parent, const QString &title, const QString &label, QString &value);
    // Picture/file choice; empty when cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &filter);

    // The service in use; tests install their own and restore the default with nullptr.
    static Dialogs &instance();
    static void setInstance(Dialogs *dialogs);
};
