#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A key together with the modifiers held with it, as a user writes it: "Ctrl+Alt+S", "Super+F9", "Pause".
struct KeyChord {
    enum Modifier : unsigned {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kSuper = 8,
    };

    unsigned modifiers = 0;
    std::string key;          // the key's name as Text() writes it: "S", "7", "F9", "Pause"
    std::uint32_t keysym = 0; // the X keysym of the key (the lower-case one for a letter)

    // "Ctrl+Alt+S": the modifiers in a fixed order, then the key.
    std::string Text() const;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// Reads a chord: modifiers (Ctrl or Control, Alt, Shift, Super, Win or Meta) and one key (a letter, a
// digit, F1..F24, Pause, ScrollLock, Insert, Delete, Home, End, PageUp, PageDown, Escape, Space, Tab),
// joined by '+', in any case and with blanks around the parts. Empty when the text is no such chord,
// or when it has no Ctrl, Alt or Super and its key is not Pause or ScrollLock: a grabbed key is taken
// from every other program on the desktop, and those two are the only ones they leave alone.
std::optional<KeyChord> ParseKeyChord(std::string_view text);
