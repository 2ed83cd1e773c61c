#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs the event loop until the condition holds or the limit ends the wait;
// the condition's answer. What a program driven as a user would drive it
// waits on: a screen that opens, a worker's result shown.
inline bool QVXWaitFor(const std::function<bool()>& condition, int limitMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]
                     {
                         if (condition())
                             loop.quit();
                     });
    poll.start(5);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}
