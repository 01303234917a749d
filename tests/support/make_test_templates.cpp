// Builds the databases every test copies, once per CTest run (the fixture that all
// tests require):  ortelan-test-templates FOLDER

#include <QCoreApplication>
#include <cstdio>

#include "TestDatabases.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ortelan-test-templates FOLDER\n");
        return 2;
    }
    try {
        ortelan::test::TestDatabases::buildTemplates(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
