#pragma once
// What the three account windows share: their boxes, the "Purchased Extension" pair and the
// field checks that stop at the first failure.

#include "ServerMessages.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

class IAccountHost;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace AccountForm
{
// A box named name; password boxes are masked with "*".
QLineEdit *newBox(QWidget *parent, const QString &name, bool password = false, int maxLength = 0);
// Ticking enables the box, shows it white and puts the caret in it; unticking disables it and
// shows it light grey. Its text stays either way.
void bindPurchased(QCheckBox *check, QLineEdit *from);
void setPurchasedState(QCheckBox *check, QLineEdit *from);

// The labels of a window's rows with their captions, set again on every text display.
using Captions = QList<std::pair<QLabel *, const char *>>;
// Adds a form of the rows and, at its right below it, the button to layout. A row without a
// caption holds only its box.
void addForm(QWidget *window, QBoxLayout *layout,
             std::initializer_list<std::pair<QWidget *, const char *>> rows, QPushButton *button,
             Captions &captions);
void showCaptions(const Captions &captions);

// One check: when failed, the box (error or information) with the text, and the caret.
struct Check {
    bool failed;
    bool error; // error box; information otherwise
    QString text;
    QWidget *caret;
};
// Refuses a text holding one of parts: what would break the request it goes in
// (ServerMessages::FieldParts and the like).
Check partsCheck(const QString &field, const QString &text, const QStringList &parts, QWidget *caret);
// The password check that login shares (ServerMessages::PasswordRefusal).
Check passwordCheck(const QString &field, const QString &text, QWidget *caret);
bool validEmail(const QString &text); // not empty, holds "@"
// The e-mail, phone and "Purchased from" checks, in that order, of a ";@"-separated request;
// phoneField names the phone in the refusal of a forbidden part.
QList<Check> contactChecks(QLineEdit *email, QLineEdit *phone, const QString &phoneField,
                           QCheckBox *purchased, QLineEdit *from);
// Shows the first failed check's box and puts its caret; true when none failed.
bool passChecks(QWidget *window, const QList<Check> &checks);
// Sends the message through the host, or shows the error box saying why it could not be made.
void sendOrShowError(IAccountHost &host, QWidget *window, const ServerMessages::Message &message);

// A request sent before any login goes out over a connection of its own, made on submit: the
// server closes connections that stay without a login for long.
class FreshRequest
{
public:
    // Holds message and disables button until finish; false (nothing held) when one is held
    // already or message could not be made (its error box is shown).
    bool hold(QWidget *window, QPushButton *button, const ServerMessages::Message &message);
    // The connection asked for was made (or not): sends the held request or says why not.
    // Nothing happens when none is held (another window asked).
    void finish(IAccountHost &host, QWidget *window, QPushButton *button, bool connected);
    bool waiting() const { return !m_held.text.isEmpty(); }

private:
    ServerMessages::Message m_held;
};
} // namespace AccountForm
