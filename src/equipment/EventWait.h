#pragma once
// A wait that lets events run: returns as soon as the condition holds after a signal of sender,
// or when the time is up. Replies, timers and repaints go on meanwhile.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// True when the condition held before the time was up.
template <class Sender, class Signal, class Condition>
bool WaitForSignal(const Sender *sender, Signal signal, Condition satisfied, int timeoutMs)
{
    if (satisfied())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&loop, &satisfied] {
        if (satisfied())
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return satisfied();
}
