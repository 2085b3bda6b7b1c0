/*
 * Puts Qt's modal message, text input and file boxes behind virtual methods, which callers reach
 * through one shared pointer that starts at a built-in default object.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace
{
Dialogs defaultDialogs;
Dialogs *current = &defaultDialogs;
} // namespace

void Dialogs::information(QWidget *parent, const QString &text, const QString &title)
{
    QMessageBox::information(parent, title, text);
}

void Dialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), text);
}

bool Dialogs::confirm(QWidget *parent, const QString &text)
{
    // Closing the box without choosing a button does not give Yes, so it counts as a refusal.
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool Dialogs::askContinue(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

bool Dialogs::textInput(QWidget *parent, const QString &title, const QString &label, QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    // The caller's proposal is overwritten only on OK; a cancelled box leaves value as it was.
    if (ok)
        value = text;
    return ok;
}

QString Dialogs::openFile(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

Dialogs &Dialogs::instance()
{
    return *current;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    // current is never null, so instance() can dereference it unchecked. An installed object is
    // not owned here and must outlive its use.
    current = dialogs ? dialogs : &defaultDialogs;
}
