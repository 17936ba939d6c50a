#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Opens the main window on the X display and runs it until it is closed:
//   twinfold-aide [--start] [--trace FILE]
// Returns the exit status: 0 when the window was closed, 1 without a display, 2 for bad arguments
// (each failure said in one line on `err`).
int RunMainWindow(const std::vector<std::string>& args, int argc, char** argv, std::ostream& err);
