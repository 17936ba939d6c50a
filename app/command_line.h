#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The program's command-line interface. Returns the process exit status: 0 success, 1 a failed run,
// 2 bad input (a usage error, a bad position or option).
// What a command says when the machine (or a limit set on the program) has no more memory for it, and
// its exit status.
inline constexpr const char* kOutOfMemory = "not enough memory for this command";
inline constexpr int kOutOfMemoryStatus = 2;

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The program's version, as --version prints it after the name.
std::string ProgramVersion();

// What `recognise PICTURE` prints, error lines included; for the bug report's copy of that reading.
std::string RecogniseText(const std::string& picturePath);

// True when the arguments open the main window instead of running a command: there are none, or they
// begin with one of the window's options (--start, --trace).
bool OpensWindow(const std::vector<std::string>& args);
