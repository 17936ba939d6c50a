#pragma once

#include <string>
#include <string_view>
#include <vector>

// `s` without leading and trailing blanks (spaces and tabs).
std::string_view TrimBlanks(std::string_view s);

// What IniText(text).ToPlainText() gives, in one pass and without keeping the lines: for reading a file
// whose every line need not be kept.
std::string PlainIniText(std::string_view text);

// The text of an ini file as lines kept byte for byte, so that changing one value rewrites one line
// and leaves every other line, comment and blank line as it was. Lines are classified exactly as the
// reader of Config classifies them: a section header is "[name]", a comment starts with ';' or '#',
// an entry is "key=value"; leading and trailing blanks around names and values do not count, names
// compare without regard to ASCII case, and sections of the same name count as one.
class IniText {
public:
    // One line of a section as it reads: the text before the first '=' and the text after it, both
    // trimmed; a line without '=' is all name.
    struct Entry {
        std::string name;
        std::string value;
    };

    explicit IniText(std::string_view text);

    // Every non-blank, non-comment line of the section, in file order.
    std::vector<Entry> GetEntries(std::string_view section) const;

    // Sets `key` of `section` to `value`: the first such key changes in place; a missing key goes
    // after the last entry of the first such section; a missing section is appended at the end.
    // The value ends at its first line break. Returns false, changing nothing, for a name that the
    // file cannot hold (empty, or with characters that would make it another kind of line).
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

    std::string ToString() const;

    // The text with nothing left that a line-by-line reading could take differently: NUL bytes as
    // blanks, and lines that are neither header, entry nor comment (a "[" without "]") blanked.
    std::string ToPlainText() const;

    // A line that starts (after blanks, and after the byte order mark on the first line) with '[' but
    // has no ']': neither header, entry nor comment.
    static bool IsBrokenHeader(std::string_view line, bool firstLine);

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };

    struct Line {
        std::string text; // without its line break
        std::string eol;  // "\n", "\r\n", "\r", or empty for a last line without one
        Kind kind = Kind::Blank;
        std::string name;            // section name, or the key of an entry
        std::string value;           // the value of an entry
        std::size_t valueOffset = 0; // where the value starts in `text`
        bool hasEquals = false;
    };

    static Line Classify(std::string text, std::string eol, bool firstLine);

    std::vector<Line> m_lines;
    std::string m_eol = "\n"; // for new lines: the file's own line break
};
