// Screen tests: GoogleTest inside a QApplication on the offscreen platform, in the
// Turkish locale the program uses.

#include <gtest/gtest.h>

#include "ui/Application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ortelan::ui::Application app(argc, argv);
    ortelan::ui::Application::useTurkishLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
