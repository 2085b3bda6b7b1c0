#pragma once
// Checks on a modal window while its exec() runs, for the equipment window tests.

#include <QDialog>
#include <QTimer>
#include <functional>

// Runs check once the next modal window is open; closes it afterwards when check left it open.
inline void WhileOpen(QDialog &dialog, std::function<void()> check)
{
    auto *poll = new QTimer(&dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, check] {
        if (!dialog.isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check();
        if (dialog.isVisible())
            dialog.reject();
    });
    poll->start();
}
