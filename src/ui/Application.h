#pragma once

#include <QApplication>

namespace ortelan::ui {

// The one place where an error that escaped a screen is shown: Qt must never see an
// exception leave an event handler. The screen that raised it stays open with its
// pending work.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Turkish dates, numbers and collation whatever the environment says.
    static void useTurkishLocale();

    // SIGTERM and SIGINT stay blocked in every thread, so neither the database client's
    // own handlers nor a thread of its own ever sees them. Must run first in main(), before
    // anything starts a thread (the client library starts its own on first use).
    static void blockTerminationSignals();

    // Reads the blocked signals on this thread (signalfd) and ends the program the normal
    // way: open boxes are closed, then the windows (which disconnects the databases), then
    // the event loop.
    void closeWindowsOnTermination();

    // Set once a termination signal arrived: no message box is shown after that, so
    // nothing waits for a click on the way out.
    static bool isTerminating();

  private:
    void terminate();
};

}  // namespace ortelan::ui
