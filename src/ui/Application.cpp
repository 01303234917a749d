/*
 * Runs the program's event loop with three extra duties: turning exceptions thrown from event
 * handlers into message boxes, setting the Turkish locale, and ending the program in order on a
 * termination signal. The signals are blocked first, then read through a signalfd on the main
 * thread. The first signal sets the terminating flag, then modal boxes close, then the windows,
 * then the loop ends.
 */
#include "Application.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>

#include "MessageService.h"
#include "data/TerminationSignals.h"
#include "db/DbError.h"

namespace ortelan::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        // Reached only when a handler threw; the active window becomes the parent of the message.
        showDatabaseError(activeWindow(), e);
    } catch (const std::exception& e) {
        showException(activeWindow(), QString::fromUtf8(e.what()));
    }
    // Returning true marks the event as handled, so the loop carries on after the message.
    return true;
}

namespace {

bool terminating = false;

}  // namespace

void Application::blockTerminationSignals() { data::blockTerminationSignals(); }

bool Application::isTerminating() { return terminating; }

void Application::closeWindowsOnTermination() {
    const sigset_t set = data::terminationSignals();
    // Nonblocking, so the drain below stops at an empty queue instead of waiting; when signalfd
    // fails, no notifier is made and signals are not read here.
    const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] {
        signalfd_siginfo info;
        // Reads every queued signal, so several that arrive together start a single terminate()
        // and do not wake the notifier again.
        while (::read(fd, &info, sizeof info) == sizeof info) {
        }
        terminate();
    });
}

void Application::terminate() {
    // A second signal during shutdown does nothing.
    if (terminating) return;
    terminating = true;
    // A modal box runs a loop of its own: close it first, so that whatever opened it
    // returns, then close the windows from the main loop.
    for (QWidget *modal = activeModalWidget(), *previous = nullptr; modal && modal != previous;
         previous = modal, modal = activeModalWidget()) {
        // A box that refuses close() is hidden instead; the loop stops once the same widget stays
        // active, so a box that cannot be dismissed does not keep it spinning.
        if (!modal->close()) modal->hide();
    }
    QMetaObject::invokeMethod(
        this,
        [] {
            closeAllWindows();
            quit();
        },
        Qt::QueuedConnection);
}

void Application::useTurkishLocale() {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QLocale::setDefault(turkish);
    // Qt's own texts (text-box menus, standard dialogs) in Turkish too, where installed.
    auto* translator = new QTranslator(qApp);
    // Once installed, the translator is owned by qApp; it is deleted at once when no translation
    // is found.
    if (translator->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace ortelan::ui
