#pragma once
// What the three account windows share: their boxes, the "Purchased Extension" pair and the
// field checks that stop at the first failure.

#include <QString>
#include <initializer_list>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace AccountForm
{
// A box named name; password boxes are masked with "*".
QLineEdit *newBox(QWidget *parent, const QString &name, bool password = false, int maxLength = 0);
// Ticking enables the box, shows it white and puts the caret in it; unticking disables it and
// shows it light grey. Its text stays either way.
void bindPurchased(QCheckBox *check, QLineEdit *from);
void setPurchasedState(QCheckBox *check, QLineEdit *from);

// One check: when failed, the box (error or information) with the text, and the caret.
struct Check {
    bool failed;
    bool error; // error box; information otherwise
    QString text;
    QWidget *caret;
};
// The refusal for a text holding a part that would break the message; empty when none.
QString forbidden(const QString &field, const QString &text);
Check forbiddenCheck(const QString &field, const QString &text, QWidget *caret);
bool validEmail(const QString &text); // not empty, holds "@"
// Shows the first failed check's box and puts its caret; true when none failed.
bool passChecks(QWidget *window, std::initializer_list<Check> checks);
} // namespace AccountForm
