#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace ortelan::test {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets queued work run for a while (to show that something does NOT arrive).
inline void settle(int ms = 400) {
    waitUntil([] { return false; }, ms);
}

}  // namespace ortelan::test
