#include "Program.h"

#include <QCoreApplication>

#include "TFRMANAFORM.h"
#include "db/Database.h"
#include "ui/Application.h"
#include "ui/Product.h"

namespace ortelan::app {

int runProgram(int& argc, char** argv, const QString& programFolder,
               const std::function<void(TFRMANAFORM&)>& whenShown) {
    int result = 0;
    {
        ui::Application app(argc, argv);
        app.setApplicationName(product::kApplicationTitle);
        ui::Application::useTurkishLocale();
        app.closeWindowsOnTermination();
        TFRMANAFORM window(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : programFolder);
        window.show();
        if (whenShown) whenShown(window);
        result = app.exec();
    }
    // Every attachment is closed by now; the client's threads end before exit() runs the
    // library's own clean-up.
    db::shutdownClient();
    return result;
}

}  // namespace ortelan::app
