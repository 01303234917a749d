#pragma once

#include <QString>
#include <functional>

namespace ortelan::app {

class TFRMANAFORM;

// The program from its title to the end of the event loop, then the database client's
// orderly shutdown. Call Application::blockTerminationSignals() before it. `whenShown`
// runs right after the main window is shown (tests drive the window with it); an empty
// `programFolder` is the folder of the program file.
int runProgram(int& argc, char** argv, const QString& programFolder = {},
               const std::function<void(TFRMANAFORM&)>& whenShown = {});

}  // namespace ortelan::app
