#pragma once
// The one message-box and input service every window uses, so tests can answer it.

#include <QString>
#include <QStringList>

class QWidget;

class Dialogs {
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
    // Text input; false when cancelled. value holds the proposal on entry.
    virtual bool textInput(QWidget *parent, const QString &title, const QString &label, QString &value);
    // Picture/file choice; empty when cancelled.
    virtual QString openFile(QWidget *parent, const QString &title, const QString &filter);

    // The service in use; tests install their own and restore the default with nullptr.
    static Dialogs &instance();
    static void setInstance(Dialogs *dialogs);
};

// A Dialogs that records every call and answers from queues (tests).
class RecordingDialogs : public Dialogs {
public:
    struct Call {
        QString kind; // "information", "error", "confirm", "textInput", "openFile"
        QString text;
        QString title; // information boxes
    };
    QList<Call> calls;
    QList<bool> confirmAnswers;   // taken from the front; empty: Yes
    QStringList textAnswers;      // taken from the front; empty: cancelled
    QStringList fileAnswers;      // taken from the front; empty: cancelled

    using Dialogs::information;
    void information(QWidget *, const QString &text, const QString &title) override
    {
        calls.append({"information", text, title});
    }
    void error(QWidget *, const QString &text) override { calls.append({"error", text, {}}); }
    bool confirm(QWidget *, const QString &text) override
    {
        calls.append({"confirm", text, {}});
        return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
    }
    bool textInput(QWidget *, const QString &, const QString &label, QString &value) override
    {
        calls.append({"textInput", label, {}});
        if (textAnswers.isEmpty())
            return false;
        value = textAnswers.takeFirst();
        return true;
    }
    QString openFile(QWidget *, const QString &title, const QString &) override
    {
        calls.append({"openFile", title, {}});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Call &c : calls)
            if (c.kind == kind)
                out << c.text;
        return out;
    }
};
