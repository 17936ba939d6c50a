/*
 * Hands the arguments to the main window or to the command line and returns that one's exit
 * status.
 */
#include "app/command_line.h"
#include "app/window_start.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (OpensWindow(args))
        return RunMainWindow(args, argc, argv, std::cerr);
    return RunCommandLine(args, std::cout, std::cerr);
}
