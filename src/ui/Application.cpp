#include "Application.h"

#include "MessageService.h"
#include "db/DbError.h"

#include <QLocale>
#include <QWidget>

namespace ortelan::ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        showException(activeWindow(), e.message());
    } catch (const std::exception& e) {
        showException(activeWindow(), QString::fromUtf8(e.what()));
    }
    return true;
}

void Application::useTurkishLocale() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

}  // namespace ortelan::ui
