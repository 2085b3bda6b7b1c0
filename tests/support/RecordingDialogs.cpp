/*
 * Each override first appends what it was asked to calls, then returns at once without opening a
 * window. A test fills the answer queues before it triggers the code, then reads calls or texts()
 * to see which dialogs came up.
 */
#include "RecordingDialogs.h"

void RecordingDialogs::information(QWidget *, const QString &text, const QString &title)
{
    calls.append({QStringLiteral("information"), text, title});
}

void RecordingDialogs::error(QWidget *, const QString &text)
{
    calls.append({QStringLiteral("error"), text, {}});
}

bool RecordingDialogs::confirm(QWidget *, const QString &text)
{
    calls.append({QStringLiteral("confirm"), text, {}});
    // askContinue() draws on the same queue, so answers must follow the order of both kinds of
    // question: with {false}, the first gets No and the second, finding the queue empty, Yes.
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

bool RecordingDialogs::askContinue(QWidget *, const QString &text)
{
    calls.append({QStringLiteral("askContinue"), text, {}});
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

bool RecordingDialogs::textInput(QWidget *, const QString &title, const QString &label, QString &value)
{
    calls.append({QStringLiteral("textInput"), label, title});
    // On a cancel, value keeps what the caller put in it.
    if (textAnswers.isEmpty())
        return false;
    value = textAnswers.takeFirst();
    return true;
}

QString RecordingDialogs::openFile(QWidget *, const QString &title, const QString &)
{
    calls.append({QStringLiteral("openFile"), title, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QStringList RecordingDialogs::texts(const QString &kind) const
{
    QStringList out;
    for (const Call &c : calls)
        if (c.kind == kind)
            out << c.text;
    return out;
}
