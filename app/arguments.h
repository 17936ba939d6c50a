#pragma once

#include "model/position_text.h"
#include "platform/open_desktop.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Helpers shared by the commands of the command line.

// What a command reports as "twinfold-aide: <text>", and the exit status that goes with it.
class CommandError {
public:
    CommandError(std::string message, int exitStatus)
        : m_message(std::move(message)), m_exitStatus(exitStatus) {}
    const std::string& What() const { return m_message; }
    int ExitStatus() const { return m_exitStatus; }

private:
    std::string m_message;
    int m_exitStatus;
};

// A mistake in the command line: exit status 2.
class UsageError : public CommandError {
public:
    explicit UsageError(std::string message) : CommandError(std::move(message), 2) {}
};

// A command that could not do its work (a file that cannot be read, a game that is not found): exit
// status 1.
class RunError : public CommandError {
public:
    explicit RunError(std::string message) : CommandError(std::move(message), 1) {}
};

// The arguments of one command: positional words and --flags, some of which take a value.
class Arguments {
public:
    // Reads args[first..]; throws UsageError for an unknown option or a missing value.
    Arguments(const std::vector<std::string>& args, std::size_t first, const std::vector<std::string>& flags,
              const std::vector<std::string>& valued);

    const std::string& Word(std::size_t i, const char* what) const;
    // Throws when more than `n` words were given.
    void ExpectWords(std::size_t n) const;
    bool Flag(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;

private:
    std::vector<std::string> m_words;
    std::vector<std::string> m_flags;
    std::map<std::string, std::string> m_values;
};

// A whole number in [low, high]; throws UsageError naming `what` otherwise.
long ParseInteger(const std::string& text, const std::string& what, long low, long high);
// The desktop `--desktop` names (x11 when it is not given); throws UsageError for any other word.
DesktopKind ReadDesktopKind(const std::optional<std::string>& word);
// A position in the one-line notation; throws UsageError saying what is wrong and where.
Position ReadPosition(const std::string& text);
