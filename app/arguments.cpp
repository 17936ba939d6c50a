/*
 * Splits one command's arguments into words, flags and valued options, and turns text into
 * numbers, desktop kinds and positions. A command builds an Arguments from its own lists of option
 * names, then asks it for what it needs. Input that does not fit is thrown as a UsageError, so a
 * command carries on only with usable input.
 */
#include "app/arguments.h"

#include <algorithm>
#include <charconv>

Arguments::Arguments(const std::vector<std::string>& args, std::size_t first,
                     const std::vector<std::string>& flags, const std::vector<std::string>& valued) {
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            m_words.push_back(a);
            continue;
        }
        // The next argument is taken as the value whatever it looks like: in "--trace --hint",
        // "--hint" becomes the trace file and is not seen as a flag. An option given twice keeps
        // the later value.
        if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            m_values[a] = args[++i];
        } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            m_flags.push_back(a);
        } else {
            throw UsageError("unknown option " + a);
        }
    }
}

const std::string& Arguments::Word(std::size_t i, const char* what) const {
    if (i >= m_words.size())
        throw UsageError(std::string("missing ") + what);
    return m_words[i];
}

void Arguments::ExpectWords(std::size_t n) const {
    if (m_words.size() > n)
        throw UsageError("unexpected argument \"" + m_words[n] + "\"");
}

bool Arguments::Flag(const std::string& name) const {
    return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
    const auto it = m_values.find(name);
    return it == m_values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

long ParseInteger(const std::string& text, const std::string& what, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end is compared too:
    // "12x" yields 12 but is refused. Empty text and "+5" fail through ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        throw UsageError(what + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

DesktopKind ReadDesktopKind(const std::optional<std::string>& word) {
    if (!word)
        return DesktopKind::Automatic;
    if (const auto kind = ParseDesktopKind(*word))
        return *kind;
    throw UsageError("--desktop must be x11, wayland, portal or auto, not \"" + *word + "\"");
}

Position ReadPosition(const std::string& text) {
    std::string error;
    auto position = ParsePosition(text, &error);
    if (!position)
        throw UsageError("cannot read position \"" + text + "\" " + error);
    return *position;
}
