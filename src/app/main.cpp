#include "TFRMANAFORM.h"
#include "ui/Application.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    ortelan::ui::Application app(argc, argv);
    const QString title = QStringLiteral("Dravik Ortelan  1.0.2");
    app.setApplicationName(title);
    ortelan::ui::Application::useTurkishLocale();
    app.closeWindowsOnTermination();
    ortelan::app::TFRMANAFORM window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
