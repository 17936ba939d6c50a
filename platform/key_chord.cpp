/*
 * Turns a written key combination into modifier bits and an X keysym, and writes it back in one
 * fixed spelling. ParseKeyChord cuts the text at each '+', reads every part but the last through
 * ModifierNamed and the last through KeyNamed, and then checks that the key may stand with those
 * modifiers. Text goes the other way, and what it writes for a parsed chord parses to an equal
 * chord.
 */
#include "platform/key_chord.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

struct NamedKey {
    const char* name;
    std::uint32_t keysym;
    bool needsModifier; // a key other programs use unmodified
};

constexpr std::array<NamedKey, 11> kNamedKeys{{
    {"Pause", 0xFF13, false},
    {"ScrollLock", 0xFF14, false},
    {"Insert", 0xFF63, true},
    {"Delete", 0xFFFF, true},
    {"Home", 0xFF50, true},
    {"End", 0xFF57, true},
    {"PageUp", 0xFF55, true},
    {"PageDown", 0xFF56, true},
    {"Escape", 0xFF1B, true},
    {"Space", 0x0020, true},
    {"Tab", 0xFF09, true},
}};

constexpr std::uint32_t kKeysymF1 = 0xFFBE;

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Expects lower-case text. Spellings of one modifier share a bit, so the caller sees
// "Ctrl+Control+S" as a repeat.
std::optional<unsigned> ModifierNamed(const std::string& lower) {
    if (lower == "ctrl" || lower == "control")
        return KeyChord::kControl;
    if (lower == "alt")
        return KeyChord::kAlt;
    if (lower == "shift")
        return KeyChord::kShift;
    if (lower == "super" || lower == "win" || lower == "meta")
        return KeyChord::kSuper;
    return std::nullopt;
}

// The key's canonical name, its keysym and whether it needs Ctrl, Alt or Super.
std::optional<NamedKey> KeyNamed(const std::string& text, std::string& name) {
    // A letter's or digit's keysym is its ASCII code, taken in lower case: "s" gives the name "S"
    // and the keysym 0x73. A lone "f" ends here too, never as a function key.
    if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        name = std::string(1, c);
        return NamedKey{"", static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(c))), true};
    }
    const std::string lower = Lower(text);
    // At most two digits reach stoi, so it can neither throw nor overflow.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' &&
        std::all_of(lower.begin() + 1, lower.end(), [](char c) { return std::isdigit(c); })) {
        const int n = std::stoi(lower.substr(1));
        // Refuses F0, F25 and a leading zero such as "F01", so each function key has one spelling.
        // F9 becomes 0xFFBE + 8 = 0xFFC6.
        if (n < 1 || n > 24 || lower[1] == '0')
            return std::nullopt;
        name = 'F' + std::to_string(n);
        return NamedKey{"", kKeysymF1 + static_cast<std::uint32_t>(n - 1), true};
    }
    for (const NamedKey& k : kNamedKeys)
        if (Lower(k.name) == lower) {
            name = k.name;
            return k;
        }
    return std::nullopt;
}

} // namespace

std::string KeyChord::Text() const {
    std::string out;
    const std::pair<unsigned, const char*> order[] = {
        {kControl, "Ctrl"}, {kAlt, "Alt"}, {kShift, "Shift"}, {kSuper, "Super"}};
    for (const auto& [bit, name] : order)
        if (modifiers & bit)
            out += std::string(name) + "+";
    return out + key;
}

std::optional<KeyChord> ParseKeyChord(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        // The last part has no '+' after it; npos as the length takes the rest of the text. Empty
        // text still yields one empty part, so parts.back() below has something to read.
        parts.push_back(Trim(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    KeyChord chord;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto bit = ModifierNamed(Lower(parts[i]));
        // An empty part, as in "Ctrl++S", names no modifier and is refused here, as is a modifier
        // given twice.
        if (!bit || (chord.modifiers & *bit))
            return std::nullopt;
        chord.modifiers |= *bit;
    }
    const auto key = KeyNamed(parts.back(), chord.key);
    if (!key)
        return std::nullopt;
    chord.keysym = key->keysym;
    // Shift does not count as strong: "Shift+S" is refused, while "Shift+Pause" passes because
    // Pause needs no modifier.
    const unsigned strong = KeyChord::kControl | KeyChord::kAlt | KeyChord::kSuper;
    if (key->needsModifier && !(chord.modifiers & strong))
        return std::nullopt;
    return chord;
}
