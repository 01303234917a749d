// Test programs run GoogleTest inside a Qt application, so database events can be
// delivered through the event loop as in the program.

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
