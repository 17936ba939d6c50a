#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command line as one table, from which --help and the Bash completion are both written, so that
// what the completion offers is always what --help says.

// One option: its name and, if it takes one, its value as --help shows it. A value of words joined by
// '|' ("1|2") is a choice, which the completion offers; FILE is a file's name.
struct OptionSpec {
    std::string_view name;
    std::string_view value = {};
    // Shown inside the brackets of the option before it: [--origin X,Y [--scale PERCENT]].
    bool withPrevious = false;
    // Shown without brackets: the command needs it.
    bool required = false;
};

struct CommandSpec {
    std::string_view name;
    // The words before the options ("POSITION"); a word that ends in a file's extension is a file.
    std::string_view words;
    std::vector<OptionSpec> options;
    // What --help says below the synopsis, each line indented as printed.
    std::string_view text;
};

// The window's options (the program without a command).
const std::vector<OptionSpec>& WindowOptions();
// The commands, in the order --help lists them.
const std::vector<CommandSpec>& Commands();
// --help and --version.
const std::vector<OptionSpec>& ProgramOptions();

// The whole of --help.
std::string UsageText();
// A Bash completion script for the program: the commands and the window's options first, then each
// command's options, the choices of an option's value, and file names where a file is taken.
std::string BashCompletion();
