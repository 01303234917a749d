// ortelan-report: one printed document from the command line, written to a file.
#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "ReportCommand.h"
#include "db/Database.h"
#include "ui/Application.h"
#include "ui/Product.h"

namespace {

// Standard error carries the command's own Turkish messages; the toolkit's notes about its
// surroundings (no runtime folder, no screen) would only bury them.
void keepToolkitQuiet(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
}

}  // namespace

int main(int argc, char** argv) {
    // Pages are laid out and drawn without a screen; no window ever opens.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepToolkitQuiet);
    int result = 0;
    {
        QApplication app(argc, argv);
        app.setApplicationName(ortelan::product::kApplicationTitle);
        ortelan::ui::Application::useTurkishLocale();
        QTextStream errors(stderr);
        result = ortelan::app::runReportCommand(app.arguments().mid(1),
                                                QCoreApplication::applicationDirPath(), errors,
                                                ortelan::app::askPasswordOnTerminal);
    }
    ortelan::db::shutdownClient();
    return result;
}
