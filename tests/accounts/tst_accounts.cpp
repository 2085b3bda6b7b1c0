// The account windows: every field check in its order, the requests, and the replies.
#include "IAccountHost.h"
#include "MainFixture.h"
#include "ServerLink.h"
#include "TfrmFindPassword.h"
#include "TfrmModifyPassword.h"
#include "TfrmRegist.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace
{
// The account windows' host without a main window: records what they send.
struct RecordingAccountHost : IAccountHost {
    // Kept in sending order, so a test can compare the whole list and also notice a request too
    // many.
    QStringList sent;
    void sendServerText(const QString &text) override { sent << text; }
};

// Uses the window's own record of its focus widget, which is there even when the window is not the
// active one. The caret checks therefore do not depend on the desktop giving the test window the
// keyboard. The name is empty when no widget in the window has had the focus.
QString focusName(QWidget *window)
{
    return window->focusWidget() ? window->focusWidget()->objectName() : QString();
}

// What a press led to: the one box shown ("kind: text") or the request sent.
QString outcome(const RecordingDialogs &dialogs, const QStringList &sent)
{
    // A box takes precedence over a request, and only the first of either is returned. A test that
    // must rule out a second box, or a box followed by a request, has to count both lists as well.
    // With neither, value(0) gives an empty string, which is how the reply tests express "nothing
    // happened".
    if (!dialogs.calls.isEmpty())
        return dialogs.calls.first().kind + QStringLiteral(": ") + dialogs.calls.first().text;
    return sent.value(0);
}
} // namespace

// Qt Test runs a slot once for each row its _data partner adds, with init() before and cleanup()
// after each run. All tests share the fixture f, while the account windows are local to a test and
// so are gone before cleanup() releases the fixture they refer to.
class TestAccounts : public QObject
{
    Q_OBJECT
    MainFixture f;

    // The columns shared by the three tables of field checks. "expected" is compared with what
    // outcome() returns, and an empty "caret" means that the focus is not checked for that row. As
    // this is no slot, Qt Test does not take it for a test.
    void addCheckColumns()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("caret");
    }

private slots:
    void init()
    {
        f.fresh();
        // The password window shows this name and puts it first in its requests, which is why the
        // tables below expect texts such as *0Bann;@old;@new*.
        f.session->OperateUserName = QStringLiteral("ann");
    }
    void cleanup() { f.release(); }

    // fields: user name, password, confirmation, e-mail, phone, purchased from.
    void registrationChecks_data()
    {
        addCheckColumns();
        const QStringList good{"ann", "pw", "pw", "a@b", "123", "Shop"};
        // Copies the valid form and replaces one field, so that a refusal can be put down to that
        // field: with(4, "1*") gives ann, pw, pw, a@b, 1*, Shop.
        auto with = [&good](int i, const QString &v) {
            QStringList l = good;
            l[i] = v;
            return l;
        };
        // Nothing is filled in and the box is ticked, yet one message is expected: checking stops
        // at the first failure, and the user name comes first.
        QTest::newRow("user name empty, and more")
            << QStringList{"", "", "", "", "", ""} << true << "information: Please enter username."
            << "edtUserName";
        QTest::newRow("user name with star")
            << with(0, "a*") << false << "information: UserName cannot contain '*' char."
            << "edtUserName";
        // Only what would cut the name apart where it travels: requests, list rows, reply 14.
        QTest::newRow("user name with field separator")
            << with(0, "a;@b") << false << "information: UserName cannot contain ';@' char."
            << "edtUserName";
        QTest::newRow("user name with row separator")
            << with(0, "a#@b") << false << "information: UserName cannot contain '#@' char."
            << "edtUserName";
        // This separator stands between name and e-mail in the find-password request,
        // *04ann%@%a@b*, and between name and result in its reply, so a name containing it could
        // not be told apart there.
        QTest::newRow("user name with mail separator")
            << with(0, "a%@%b") << false << "information: UserName cannot contain '%@%' char."
            << "edtUserName";
        // Shows the layout of the request: *0E, then user name, password, e-mail, phone, the tick
        // as 0 or 1 and purchased from, parted by ;@ and closed by a star. The confirmation is
        // compared but not sent.
        QTest::newRow("user name with ampersand, comma and caret is sent")
            << with(0, "a&b,c^d") << false << "*0Ea&b,c^d;@pw;@a@b;@123;@0;@Shop*"
            << "";
        QTest::newRow("password empty") << with(1, "") << false << "information: Please enter password."
                                        << "edtPassword";
        QTest::newRow("password with star")
            << with(1, "p*") << false << "information: Password cannot contain '*' char."
            << "edtPassword";
        QTest::newRow("e-mail empty") << with(3, "") << false << "error: Enter a valid email address."
                                      << "edtEmail";
        QTest::newRow("e-mail without @")
            << with(3, "mail.example") << false << "error: Enter a valid email address."
            << "edtEmail";
        // The text has an @, so it gets past the address check and reaches the star check. The two
        // differ in the kind of box as well: an error for a bad address, an information for a
        // refused character.
        QTest::newRow("e-mail with star")
            << with(3, "a*@b") << false << "information: Email cannot contain '*' char."
            << "edtEmail";
        QTest::newRow("e-mail with field separator")
            << with(3, "a;@b@x") << false << "information: Email cannot contain ';@' char."
            << "edtEmail";
        QTest::newRow("e-mail with comma is sent")
            << with(3, "a,b@x") << false << "*0Eann;@pw;@a,b@x;@123;@0;@Shop*"
            << "";
        QTest::newRow("phone empty") << with(4, "") << false << "information: Enter User Phone Number"
                                     << "edtUserPhone";
        QTest::newRow("phone with star")
            << with(4, "1*") << false << "information: Phone cannot contain '*' char."
            << "edtUserPhone";
        QTest::newRow("phone with field separator")
            << with(4, "1;@2") << false << "information: Phone cannot contain ';@' char."
            << "edtUserPhone";
        QTest::newRow("phone with ampersand is sent")
            << with(4, "1&2") << false << "*0Eann;@pw;@a@b;@1&2;@0;@Shop*"
            << "";
        // Purchased from is required only while the box is ticked. The last row of this table has
        // the same empty field without the tick, and there the request goes out.
        QTest::newRow("ticked, purchased from empty")
            << with(5, "") << true << "information: Enter Purchased from"
            << "edtPurchased";
        QTest::newRow("ticked, purchased from with star")
            << with(5, "S*") << true << "information: Purchased cannot contain '*' char."
            << "edtPurchased";
        QTest::newRow("ticked, purchased from with field separator")
            << with(5, "S;@") << true << "information: Purchased cannot contain ';@' char."
            << "edtPurchased";
        // Everything but the confirmation is valid, "pw" against "other", and the box is ticked so
        // that the checks on purchased from run too. The caret goes to the confirmation, not to
        // the first password.
        QTest::newRow("passwords differ, checked last")
            << with(2, "other") << true << "error: Password and confirm password is not the same."
            << "edtConfirmPassword";
        QTest::newRow("unticked sends 0 and the disabled box's text")
            << good << false << "*0Eann;@pw;@a@b;@123;@0;@Shop*"
            << "";
        // An apostrophe is no separator and must arrive as typed, neither doubled nor removed.
        QTest::newRow("ticked sends 1") << with(0, "O'Brien") << true << "*0EO'Brien;@pw;@a@b;@123;@1;@Shop*"
                                        << "";
        // An empty last field still keeps its separator, so the request ends in ;@* and the number
        // of fields stays the same.
        QTest::newRow("unticked, empty purchased from")
            << with(5, "") << false << "*0Eann;@pw;@a@b;@123;@0;@*"
            << "";
    }
    void registrationChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, ticked);
        QFETCH(QString, expected);
        QFETCH(QString, caret);
        TfrmRegist w(f.w->accountHost(), f.w->serverLink());
        w.show();
        // The order must match the order of the fields in the table, because boxes[i] receives
        // fields[i].
        const QList<QLineEdit *> boxes{w.edtUserName, w.edtPassword,  w.edtConfirmPassword,
                                       w.edtEmail,    w.edtUserPhone, w.edtPurchased};
        for (int i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(fields[i]);
        // The texts are already in place when the tick is set. setText works on a disabled box
        // too, so unticked rows can carry "Shop", and the ticked rows need the tick to leave that
        // text alone.
        w.chkPurchased->setChecked(ticked);
        // Nothing listens to connectRequested in this test, and the request is expected right
        // after the click. With a listener, as in registrationConnectsOnSubmit, the window waits
        // for serverConnected instead.
        w.btnRegist->click();
        QCOMPARE(outcome(f.dialogs, f.sent), expected);
        // outcome() looks at one entry only. The sum makes sure that a press leads to exactly one
        // thing: a second box, or a box followed by a request, would give 2.
        QCOMPARE(f.dialogs.calls.size() + f.sent.size(), 1);
        if (!caret.isEmpty())
            QCOMPARE(focusName(&w), caret);
    }

    // Registration goes out over a connection made on submit, not over one opened earlier that
    // the server may have closed meanwhile.
    void registrationConnectsOnSubmit_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("expected");
        QTest::newRow("connected") << true << "*0Eann;@pw;@a@b;@123;@0;@*";
        QTest::newRow("no connection")
            << false << "error: Connection to server failed, Please verify the Server Address is correct.";
    }
    void registrationConnectsOnSubmit()
    {
        QFETCH(bool, connects);
        QFETCH(QString, expected);
        TfrmRegist w(f.w->accountHost(), f.w->serverLink());
        int requests = 0;
        // The listener counts and does not answer, which holds the window in its waiting state
        // until the test calls serverConnected itself.
        connect(&w, &TfrmRegist::connectRequested, &w, [&] { ++requests; });
        w.show();
        w.edtUserName->setText("ann");
        w.edtPassword->setText("pw");
        w.edtConfirmPassword->setText("pw");
        w.edtEmail->setText("a@b");
        w.edtUserPhone->setText("123");
        w.btnRegist->click();
        QCOMPARE(requests, 1);
        QVERIFY(f.sent.isEmpty() && f.dialogs.calls.isEmpty()); // waits for its connection
        QVERIFY(!w.btnRegist->isEnabled());
        w.btnRegist->click(); // disabled: no second connection
        QCOMPARE(requests, 1);
        // Plays the answer to the connection request. Success sends the request that was held
        // back; failure shows the error and drops it. Either way the button must be usable again,
        // so that the user can retry.
        w.serverConnected(connects);
        QCOMPARE(outcome(f.dialogs, f.sent), expected);
        QCOMPARE(f.dialogs.calls.size() + f.sent.size(), 1);
        QVERIFY(w.btnRegist->isEnabled());
        w.serverConnected(true); // another window's connection: nothing more is sent
        // After a failed attempt the count has to stay 0: a connection made later for some other
        // purpose must not send the old registration.
        QCOMPARE(f.sent.size(), connects ? 1 : 0);
    }

    void registrationReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("caret");
        // The first two codes concern one field, so the caret is expected to move there. The other
        // two concern no single field and leave the caret unchecked.
        QTest::newRow("name taken") << "01"
                                    << "error: Exist same user name."
                                    << "edtUserName";
        QTest::newRow("e-mail used") << "02"
                                     << "error: E-mail has been used."
                                     << "edtEmail";
        QTest::newRow("failure") << "03"
                                 << "error: Registration failed."
                                 << "";
        QTest::newRow("success") << "00"
                                 << "information: Registered successfully."
                                 << "";
    }
    void registrationReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QFETCH(QString, caret);
        TfrmRegist w(f.w->accountHost(), f.w->serverLink());
        QSignalSpy registered(&w, &TfrmRegist::registered);
        w.show();
        w.RegistWindowTextDisplay();
        QCOMPARE(w.windowTitle(), QStringLiteral("User Registration"));
        QCOMPARE(w.chkPurchased->text(), QStringLiteral("Purchased Extension"));
        w.edtUserName->setText(QStringLiteral("new"));
        w.edtPassword->setText(QStringLiteral("pw"));
        // Ticking enables the purchased-from box. Both are set away from their starting state so
        // that the reset after a success can be seen below.
        w.chkPurchased->setChecked(true);
        QVERIFY(w.edtPurchased->isEnabled());
        w.edtPurchased->setText(QStringLiteral("Shop"));
        // The focus starts away from the user name, so the row for a taken name passes only if the
        // reply moves it.
        w.edtEmail->setFocus();
        // Hands the reply over as its code and its body, with no server involved. It is handled
        // before dispatch returns, so the checks can follow directly.
        f.w->serverLink().dispatch({QStringLiteral("0E"), reply});
        QCOMPARE(outcome(f.dialogs, {}), expected);
        if (!caret.isEmpty())
            QCOMPARE(focusName(&w), caret);
        const bool success = reply == QLatin1String("00");
        QCOMPARE(w.isVisible(), !success);
        QCOMPARE(registered.size(), success ? 1 : 0);
        if (success) {
            // The signal has to carry the name that was typed, although the boxes are empty by the
            // time it is compared here; the spy keeps its own copy of the argument.
            QCOMPARE(registered.first().first().toString(), QStringLiteral("new"));
            QVERIFY(w.edtUserName->text().isEmpty());
            QVERIFY(w.edtPurchased->text().isEmpty());
            QVERIFY(!w.chkPurchased->isChecked());
            QVERIFY(!w.edtPurchased->isEnabled());
        } else {
            // After a refusal the window stays open with its text, so the user can correct one
            // field and try again.
            QCOMPARE(w.edtUserName->text(), QStringLiteral("new"));
        }
    }

    // fields: old password, new password, confirmation.
    void passwordChecks_data()
    {
        // The shared columns include the tick, so each row must give a value for it, although
        // passwordChecks does not fetch it.
        addCheckColumns();
        QTest::newRow("old empty") << QStringList{"", "", ""} << false
                                   << "information: Please enter old password."
                                   << "edtOldPassword";
        // The new password is empty here as well, but the star in the old one is reported: the old
        // password is checked completely before the new one is looked at.
        QTest::newRow("old with star")
            << QStringList{"o*", "", ""} << false << "information: Old Password cannot contain '*' char."
            << "edtOldPassword";
        // The confirmation already differs from the empty new password, so this row also fixes the
        // order: a missing password is reported before a mismatch.
        QTest::newRow("new empty") << QStringList{"old", "", "x"} << false
                                   << "information: Please enter new password."
                                   << "edtNewPassword";
        QTest::newRow("new with field separator") << QStringList{"old", "n;@w", "n;@w"} << false
                                                  << "information: New Password cannot contain ';@' char."
                                                  << "edtNewPassword";
        QTest::newRow("old with field separator") << QStringList{"o;@d", "new", "new"} << false
                                                  << "information: Old Password cannot contain ';@' char."
                                                  << "edtOldPassword";
        QTest::newRow("new with comma is sent")
            << QStringList{"old", "n,w", "n,w"} << false << "*0Bann;@old;@n,w*"
            << "";
        // Shows the layout of the password request: *0B, then user name, old password and new
        // password, parted by ;@ and closed by a star. As in the registration, the confirmation is
        // not sent.
        QTest::newRow("old with comma, ampersand and caret is sent")
            << QStringList{"o,&^d", "new", "new"} << false << "*0Bann;@o,&^d;@new*"
            << "";
        QTest::newRow("confirmation differs") << QStringList{"old", "new", "neu"} << false
                                              << "error: New password and confirm password is not the same."
                                              << "edtConfirmPassword";
        QTest::newRow("sent; the old one is the server's to judge")
            << QStringList{"old", "new", "new"} << false << "*0Bann;@old;@new*"
            << "";
    }
    void passwordChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        QFETCH(QString, caret);
        TfrmModifyPassword w(f.w->accountHost(), f.w->serverLink(), *f.session);
        // Must come before the boxes are filled, because showing this window empties them, as
        // modifyWindowOpensEmpty checks. The same holds for informationChecks.
        w.show();
        w.edtOldPassword->setText(fields[0]);
        w.edtNewPassword->setText(fields[1]);
        w.edtConfirmPassword->setText(fields[2]);
        w.btnModifyPassword->click();
        QCOMPARE(outcome(f.dialogs, f.sent), expected);
        if (!caret.isEmpty())
            QCOMPARE(focusName(&w), caret);
    }

    // fields: e-mail, phone, purchased from.
    void informationChecks_data()
    {
        addCheckColumns();
        // The phone is empty too, so this row also shows that the e-mail is checked first.
        QTest::newRow("e-mail empty")
            << QStringList{"", "", ""} << false << "error: Enter a valid email address."
            << "edtEmail";
        QTest::newRow("e-mail without @")
            << QStringList{"ab", "1", ""} << false << "error: Enter a valid email address."
            << "edtEmail";
        QTest::newRow("e-mail with star")
            << QStringList{"a@b*", "1", ""} << false << "information: Email cannot contain '*' char."
            << "edtEmail";
        QTest::newRow("phone empty") << QStringList{"a@b", "", ""} << false
                                     << "information: Enter User Phone Number"
                                     << "edtUserPhone";
        // This window calls the field "UserPhone" in its message, while the registration window
        // says "Phone". The texts must match to the letter, so expectations cannot be copied from
        // one table to the other.
        QTest::newRow("phone with star")
            << QStringList{"a@b", "1*", ""} << false << "information: UserPhone cannot contain '*' char."
            << "edtUserPhone";
        // The @ of the separator itself is enough to pass the address check, so the text gets as
        // far as the separator check.
        QTest::newRow("e-mail with field separator")
            << QStringList{"a;@b", "1", ""} << false << "information: Email cannot contain ';@' char."
            << "edtEmail";
        QTest::newRow("phone with field separator")
            << QStringList{"a@b", ";@", ""} << false << "information: UserPhone cannot contain ';@' char."
            << "edtUserPhone";
        // Shows the layout of the information request: *0C, then user name, e-mail, phone, the
        // tick as 0 or 1 and purchased from.
        QTest::newRow("e-mail with comma, caret and ampersand is sent")
            << QStringList{"a,b^c&d@x", "1", ""} << false << "*0Cann;@a,b^c&d@x;@1;@0;@*"
            << "";
        QTest::newRow("ticked, empty")
            << QStringList{"a@b", "1", ""} << true << "information: Enter Purchased from"
            << "edtPurchased";
        QTest::newRow("ticked, with star")
            << QStringList{"a@b", "1", "x*"} << true << "information: Purchased cannot contain '*' char."
            << "edtPurchased";
        QTest::newRow("ticked, sent") << QStringList{"a@b", "1", "Shop"} << true << "*0Cann;@a@b;@1;@1;@Shop*"
                                      << "";
        QTest::newRow("unticked, sent") << QStringList{"a@b", "1", ""} << false << "*0Cann;@a@b;@1;@0;@*"
                                        << "";
    }
    void informationChecks()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, ticked);
        QFETCH(QString, expected);
        QFETCH(QString, caret);
        TfrmModifyPassword w(f.w->accountHost(), f.w->serverLink(), *f.session);
        w.show();
        w.edtEmail->setText(fields[0]);
        w.edtUserPhone->setText(fields[1]);
        w.chkPurchased->setChecked(ticked);
        w.edtPurchased->setText(fields[2]);
        // The password boxes are empty at this point. The button for the information must not
        // check them, or each row would end in a message about the old password.
        w.btnModifyInfo->click();
        QCOMPARE(outcome(f.dialogs, f.sent), expected);
        if (!caret.isEmpty())
            QCOMPARE(focusName(&w), caret);
    }

    void modifyWindowOpensEmpty()
    {
        TfrmModifyPassword w(f.w->accountHost(), f.w->serverLink(), *f.session);
        // These leftovers are put in before the window is shown, so the checks below pass only if
        // showing it clears them.
        w.edtEmail->setText(QStringLiteral("left@over"));
        w.edtOldPassword->setText(QStringLiteral("left"));
        w.chkPurchased->setChecked(true);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Modify User Information"));
        QCOMPARE(w.edtUserName->text(), QStringLiteral("ann"));
        // The name identifies the account in both requests of this window, so it is shown from the
        // session and cannot be edited.
        QVERIFY(w.edtUserName->isReadOnly());
        QVERIFY(w.edtEmail->text().isEmpty());
        QVERIFY(w.edtOldPassword->text().isEmpty());
        QVERIFY(!w.chkPurchased->isChecked());
        QCOMPARE(w.edtNewPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(focusName(&w), QStringLiteral("edtOldPassword"));
    }

    void modifyReplies_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("closed");
        // The password the session must hold after the reply. It starts as "old", and "new" is
        // what the test types into the window.
        QTest::addColumn<QString>("password");
        QTest::newRow("0B old password wrong") << "0B"
                                               << "01"
                                               << "error: Old Password Error." << false << "old";
        QTest::newRow("0B failure") << "0B"
                                    << "02"
                                    << "error: Password modified failed." << false << "old";
        QTest::newRow("0B success") << "0B"
                                    << "00"
                                    << "information: Password modified successfully." << true << "new";
        QTest::newRow("0C e-mail used") << "0C"
                                        << "01"
                                        << "error: E-mail has been used." << false << "old";
        // Both kinds of success close the window, but this one must leave the session's password
        // alone even though a new one has been typed.
        QTest::newRow("0C success") << "0C"
                                    << "00"
                                    << "information: Info has been updated." << true << "old";
    }
    void modifyReplies()
    {
        QFETCH(QString, code);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QFETCH(bool, closed);
        QFETCH(QString, password);
        f.session->OperatePassword = QStringLiteral("old");
        TfrmModifyPassword w(f.w->accountHost(), f.w->serverLink(), *f.session);
        w.show();
        w.edtNewPassword->setText(QStringLiteral("new"));
        // No row expects the caret here, so each caret check below needs the reply to have moved
        // the focus.
        w.edtUserPhone->setFocus();
        f.w->serverLink().dispatch({code, reply});
        QCOMPARE(outcome(f.dialogs, {}), expected);
        QCOMPARE(!w.isVisible(), closed);
        QCOMPARE(f.session->OperatePassword, password);
        // Code 01 means something different for each request: a wrong old password for 0B, an
        // e-mail already in use for 0C. The caret follows that meaning.
        if (reply == QLatin1String("01"))
            QCOMPARE(focusName(&w), code == QLatin1String("0B") ? QStringLiteral("edtOldPassword")
                                                                : QStringLiteral("edtEmail"));
    }

    // The window needs no main window: its host's entry opens it, it shows and changes the
    // session it was given and sends through its host.
    void modifyWindowOnItsHost()
    {
        SessionState own;
        own.OperateUserName = QStringLiteral("bob");
        own.OperatePassword = QStringLiteral("old");
        // The two sessions hold different values, so that a window reading or changing the wrong
        // one shows up in the checks at the end.
        f.session->OperatePassword = QStringLiteral("main window's");
        // The host, the link and the session are declared before the window that refers to them,
        // so they are destroyed after it.
        RecordingAccountHost host;
        ServerLink link(own);
        TfrmModifyPassword w(host, link, own);
        QString shownUser;
        // The signal emitted below opens the window and does not return until it is closed. The
        // steps of the user therefore have to be queued beforehand; they run inside the window's
        // own event loop.
        QTimer::singleShot(0, &w, [&] {
            shownUser = w.edtUserName->text();
            w.edtOldPassword->setText(QStringLiteral("old"));
            w.edtNewPassword->setText(QStringLiteral("new"));
            w.edtConfirmPassword->setText(QStringLiteral("new"));
            w.btnModifyPassword->click();
            // The reply goes in through the link the window was given. Code 00 accepts and closes
            // the window, which lets the emit below return.
            link.dispatch({QStringLiteral("0B"), QStringLiteral("00")});
        });
        QTimer::singleShot(5000, &w, &QDialog::reject); // a window left open fails below
        emit host.modifyUserInfoRequested();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(shownUser, QStringLiteral("bob"));
        QCOMPARE(host.sent, QStringList{QStringLiteral("*0Bbob;@old;@new*")});
        // Nothing may go out through the main window's host: the one request belongs to the host
        // created here.
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(own.OperatePassword, QStringLiteral("new"));
        QCOMPARE(f.session->OperatePassword, QStringLiteral("main window's"));
    }

    // One password check for login, re-login, registration and password change: each refuses
    // what the others refuse, naming the same part, and sends the rest as typed.
    void samePasswordsEverywhere_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("part"); // the refused part; empty: accepted
        QTest::newRow("plain") << "secret"
                               << "";
        QTest::newRow("comma") << "a,b"
                               << "";
        QTest::newRow("ampersand and caret") << "a&b^c"
                                             << "";
        // A password may contain the row and mail separators, which a user name may not. Of the
        // three separators, ;@ alone is refused here.
        QTest::newRow("row and mail separators") << "a#@b%@%c"
                                                 << "";
        // The two characters are refused as a pair, not one by one.
        QTest::newRow("semicolon and at apart") << "a;b@c"
                                                << "";
        QTest::newRow("star") << "a*b"
                              << "*";
        QTest::newRow("field separator") << "a;@b"
                                         << ";@";
        // The separator comes first in the text, but the star is tested first, so the order of the
        // tests decides which part is named.
        QTest::newRow("separator before a star: the star is named") << ";@*"
                                                                    << "*";
    }
    void samePasswordsEverywhere()
    {
        QFETCH(QString, password);
        QFETCH(QString, part);
        // Builds the refusal that all four places must word alike, apart from the name of the
        // field. It is empty for an accepted password, which is also what the error of a good
        // message must be.
        auto refusal = [&](const QString &field) {
            return part.isEmpty() ? QString() : field + " cannot contain '" + part + "' char.";
        };
        // Clears both records before the press, because outcome() returns the first entry and
        // would otherwise report the previous press again.
        auto pressed = [&](QPushButton *button) {
            f.dialogs.calls.clear();
            f.sent.clear();
            button->click();
            return outcome(f.dialogs, f.sent);
        };
        auto shown = [&](const QString &field, const QString &request) {
            return part.isEmpty() ? request : "information: " + refusal(field);
        };

        for (const ServerMessages::Message &m :
             {ServerMessages::Login("ann", password), ServerMessages::ReLogin("ann", password)}) {
            // Login and re-login are checked on the message itself, without a window. Its field is
            // 1 for the password, which follows the user name counted from 0, and -1 when nothing
            // was refused.
            QCOMPARE(m.error, refusal("Password"));
            QCOMPARE(m.field, part.isEmpty() ? -1 : 1);
        }

        TfrmRegist regist(f.w->accountHost(), f.w->serverLink());
        regist.show();
        regist.edtUserName->setText("ann");
        regist.edtPassword->setText(password);
        regist.edtConfirmPassword->setText(password);
        regist.edtEmail->setText("a@b");
        regist.edtUserPhone->setText("1");
        QCOMPARE(pressed(regist.btnRegist), shown("Password", "*0Eann;@" + password + ";@a@b;@1;@0;@*"));
        regist.hide();

        TfrmModifyPassword change(f.w->accountHost(), f.w->serverLink(), *f.session);
        change.show();
        change.edtOldPassword->setText(password);
        change.edtNewPassword->setText("new");
        change.edtConfirmPassword->setText("new");
        QCOMPARE(pressed(change.btnModifyPassword), shown("Old Password", "*0Bann;@" + password + ";@new*"));
        // The old password is checked first, so a plain one has to replace the tested one;
        // otherwise the refusal would name "Old Password" again and the new one would not be
        // reached.
        change.edtOldPassword->setText("old");
        change.edtNewPassword->setText(password);
        change.edtConfirmPassword->setText(password);
        QCOMPARE(pressed(change.btnModifyPassword), shown("New Password", "*0Bann;@old;@" + password + "*"));
    }

    void findPasswordChecks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("email");
        // What the listener in the test answers when the window asks for a connection. Rows that
        // are refused beforehand do not get that far, so their value has no effect.
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user name empty") << ""
                                         << "" << true << "information: Please enter username.";
        QTest::newRow("e-mail empty") << "ann"
                                      << "" << true << "information: Please enter E-mail.";
        QTest::newRow("user name with field separator")
            << "a;@b"
            << "a@b" << true << "information: UserName cannot contain ';@' char.";
        QTest::newRow("user name with mail separator")
            << "a%@%b"
            << "a@b" << true << "information: UserName cannot contain '%@%' char.";
        QTest::newRow("user name with row separator")
            << "a#@b"
            << "a@b" << true << "information: UserName cannot contain '#@' char.";
        // The mail separator is refused in the e-mail as well, since it would add a further part
        // to the request. The separator contains an @ itself, so looking for an @ would not catch
        // this text.
        QTest::newRow("e-mail with mail separator")
            << "ann"
            << "a%@%b" << true << "information: Email cannot contain '%@%' char.";
        // Shows the layout of the request: *04, then user name and e-mail with %@% between them,
        // closed by a star. A comma or an ampersand does not disturb it.
        QTest::newRow("e-mail with comma and user name with ampersand are sent")
            << "a&b"
            << "a,b@x" << true << "*04a&b%@%a,b@x*";
        QTest::newRow("no connection")
            << "ann"
            << "a@b" << false
            << "error: Connection to server failed, Please verify the Server Address is "
               "correct.";
        QTest::newRow("sent") << "ann"
                              << "a@b" << true << "*04ann%@%a@b*";
    }
    void findPasswordChecks()
    {
        QFETCH(QString, user);
        QFETCH(QString, email);
        QFETCH(bool, connects);
        QFETCH(QString, expected);
        TfrmFindPassword w(f.w->accountHost(), f.w->serverLink());
        int connections = 0;
        // The answer comes from within the signal, so the window has to be ready for
        // serverConnected before its emit returns. In registrationConnectsOnSubmit the answer
        // comes later, after the click has been handled.
        connect(&w, &TfrmFindPassword::connectRequested, &w, [&] {
            ++connections;
            w.serverConnected(connects);
        });
        w.show();
        w.edtUserName->setText(user);
        w.edtEmail->setText(email);
        w.btnFind->click();
        QCOMPARE(outcome(f.dialogs, f.sent), expected);
        // The kind of box tells how far the press got. An information is a refused field, found
        // before any connection is asked for; an error here is the failed connection, and a sent
        // request needed one too.
        QCOMPARE(connections, expected.startsWith(QLatin1String("information")) ? 0 : 1);
    }

    void findPasswordCaret()
    {
        TfrmFindPassword w(f.w->accountHost(), f.w->serverLink());
        // Set before the window is shown, and it must survive that: unlike the password window,
        // this one keeps its text and puts the caret into the first empty box.
        w.edtUserName->setText(QStringLiteral("ann"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Find Password"));
        QCOMPARE(focusName(&w), QStringLiteral("edtEmail"));
        // Hiding and showing the same window again checks that the caret is chosen each time it
        // opens, not just the first time.
        w.hide();
        w.edtUserName->clear();
        w.show();
        QCOMPARE(focusName(&w), QStringLiteral("edtUserName"));
    }

    void findPasswordReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("closed");
        QTest::newRow("mailed") << "ann%@%0"
                                << "information: Your user name and password will be emailed to you." << true;
        // The blanks must be dropped before the result is read, so " 1 " counts as 1.
        QTest::newRow("mail failed, blanks around the digit") << "ann%@% 1 "
                                                              << "error: Email send password fail." << false;
        QTest::newRow("unknown") << "ann%@%2"
                                 << "error: Incorrect user name or E-mail." << false;
        // A number without a meaning of its own is passed over: no box is shown and the window
        // stays open.
        QTest::newRow("other result") << "ann%@%7"
                                      << "" << false;
        // The result is a success, but for another name than the one in the box, so this window
        // must not act on it.
        QTest::newRow("another user name") << "bob%@%0"
                                           << "" << false;
        // Qt's number conversion gives 0 when it fails, and 0 is the code for success here. Text
        // that is no number must therefore be told apart from a real 0.
        QTest::newRow("not a number") << "ann%@%x"
                                      << "" << false;
    }
    void findPasswordReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QFETCH(bool, closed);
        TfrmFindPassword w(f.w->accountHost(), f.w->serverLink());
        w.show();
        // The window compares the name in the reply with this box, so it has to be filled before
        // the reply is dispatched. No request needs to have been sent first.
        w.edtUserName->setText(QStringLiteral("ann"));
        f.w->serverLink().dispatch({QStringLiteral("14"), reply});
        QCOMPARE(outcome(f.dialogs, {}), expected);
        QCOMPARE(!w.isVisible(), closed);
    }
};

TALVEX_TEST_CLASS(TestAccounts)

#include "tst_accounts.moc"
