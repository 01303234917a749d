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

    // SIGTERM and SIGINT close the windows the normal way (so the company connection is
    // closed cleanly) instead of being swallowed by the embedded database engine.
    void closeWindowsOnTermination();
};

}  // namespace ortelan::ui
