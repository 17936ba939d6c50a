#pragma once

#include "board/position_text.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Helpers shared by the commands of the command line.

// A mistake in the command line; reported as "twinfold-aide: <text>" with exit status 2.
class UsageError {
public:
    explicit UsageError(std::string message) : m_message(std::move(message)) {}
    const std::string& What() const { return m_message; }

private:
    std::string m_message;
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
// A position in the one-line notation; throws UsageError saying what is wrong and where.
Position ReadPosition(const std::string& text);
