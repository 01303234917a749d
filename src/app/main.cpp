#include "Program.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    ortelan::ui::Application::blockTerminationSignals();  // before anything starts a thread
    return ortelan::app::runProgram(argc, argv);
}
