/*
 * Turns ini text into a list of classified lines, looks up and edits entries on that list, and
 * joins it back into text. The constructor splits at "\n", "\r\n" or a lone "\r" and classifies
 * each line once; listing and editing then walk the lines in order, with each section header
 * switching a flag on or off. An edit classifies the line it writes again, so the parsed fields
 * keep matching the text and several edits can follow one another before the text is joined.
 * PlainIniText skips the list and works on the raw text, with the same line splitting, so that
 * another parser sees the same lines.
 */
#include "settings/ini_text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Independent of the locale: bytes outside A to Z, such as those of UTF-8 letters, pass unchanged
// and must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool HasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

} // namespace

// The result points into `s`, so it must not outlive the text behind it.
std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string PlainIniText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    std::size_t pos = 0;
    bool firstLine = true;
    while (pos < text.size()) {
        auto end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (!IniText::IsBrokenHeader(line, firstLine))
            plain += line;
        const std::size_t eolLength = end == text.size() ? 0 : text.substr(end, 2) == "\r\n" ? 2 : 1;
        // The break is copied even when its line was dropped, so a broken header becomes an empty
        // line and the line count stays the same.
        plain += text.substr(end, eolLength);
        pos = end + eolLength;
        firstLine = false;
    }
    std::ranges::replace(plain, '\0', ' ');
    return plain;
}

bool IniText::IsBrokenHeader(std::string_view line, bool firstLine) {
    // The reader sees a NUL byte as a blank; so does this.
    std::size_t start = firstLine && line.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\0'))
        ++start;
    return start < line.size() && line[start] == '[' && line.find(']', start) == std::string_view::npos;
}

IniText::IniText(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            m_lines.push_back(Classify(std::string(text.substr(pos)), "", m_lines.empty()));
            break;
        }
        const std::size_t eolLength = text.substr(end, 2) == "\r\n" ? 2 : 1;
        m_lines.push_back(Classify(std::string(text.substr(pos, end - pos)),
                                   std::string(text.substr(end, eolLength)), m_lines.empty()));
        pos = end + eolLength;
    }
    // The first break found decides for new lines, even in a file that mixes them; with none, the
    // "\n" default stays.
    const auto withBreak = std::ranges::find_if(m_lines, [](const Line& l) { return !l.eol.empty(); });
    if (withBreak != m_lines.end())
        m_eol = withBreak->eol;
}

IniText::Line IniText::Classify(std::string text, std::string eol, bool firstLine) {
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);

    // The reader sees a NUL byte as a blank; so does this.
    std::string clean = line.text;
    // Each NUL is replaced by one blank, so offsets found in `clean` also hold in `line.text`,
    // which keeps its original bytes.
    std::ranges::replace(clean, '\0', ' ');
    std::string_view view = clean;
    std::size_t base = 0;
    if (firstLine && view.starts_with(kUtf8Bom))
        base = kUtf8Bom.size();

    const auto start = view.find_first_not_of(kBlanks, base);
    if (start == std::string_view::npos)
        return line;
    const char first = view[start];
    if (first == ';' || first == '#') {
        line.kind = Kind::Comment;
        return line;
    }
    if (first == '[') {
        const auto close = view.find(']', start);
        if (close == std::string_view::npos) {
            line.kind = Kind::Other;
            return line;
        }
        line.kind = Kind::Section;
        line.name = TrimBlanks(view.substr(start + 1, close - start - 1));
        return line;
    }

    line.kind = Kind::Entry;
    const auto equals = view.find('=', start);
    if (equals == std::string_view::npos) {
        line.name = TrimBlanks(view.substr(start));
        return line;
    }
    line.hasEquals = true;
    line.name = TrimBlanks(view.substr(start, equals - start));
    // For "Key = 5" the '=' is at 4 and the offset is 6, so SetValue keeps "Key = " and appends
    // the new value. With nothing but blanks after the '=', the offset is the line's end and those
    // blanks are kept too.
    line.valueOffset = view.find_first_not_of(kBlanks, equals + 1);
    if (line.valueOffset == std::string_view::npos)
        line.valueOffset = view.size();
    line.value = TrimBlanks(view.substr(line.valueOffset));
    return line;
}

std::vector<IniText::Entry> IniText::GetEntries(std::string_view section) const {
    section = TrimBlanks(section);
    std::vector<Entry> entries;
    bool inSection = false;
    for (const auto& line : m_lines) {
        // Only a complete header changes the flag: a "[" line without "]" leaves the current
        // section open, and a later section of the same name adds its entries to the list.
        if (line.kind == Kind::Section)
            inSection = EqualsNoCase(line.name, section);
        else if (inSection && line.kind == Kind::Entry)
            entries.push_back({line.name, line.value});
    }
    return entries;
}

bool IniText::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    using namespace std::string_view_literals;
    // The sv suffix keeps the NUL in these sets; as a plain C string each would end before it.
    if (section.empty() || HasAny(section, "]\r\n\0"sv) || key.empty() || HasAny(key, "=\r\n\0"sv) ||
        key.front() == '[' || key.front() == ';' || key.front() == '#')
        return false;
    value = value.substr(0, value.find_first_of("\r\n\0"sv));

    constexpr auto npos = std::string_view::npos;
    std::size_t firstSection = npos; // header of the first section of that name
    std::size_t insertAfter = npos;  // its last entry, or the header
    bool inSection = false;
    bool inFirstSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.kind == Kind::Section) {
            inSection = EqualsNoCase(line.name, section);
            inFirstSection = inSection && firstSection == npos;
            if (inFirstSection)
                firstSection = insertAfter = i;
            continue;
        }
        if (!inSection)
            continue;
        // A line that is only the key, without '=', does not match, so setting that key adds a new
        // line.
        if (line.kind == Kind::Entry && line.hasEquals && EqualsNoCase(line.name, key)) {
            // Keep the key as spelled, the '=' and the blanks after it; replace only the value.
            std::string text = line.text.substr(0, line.valueOffset);
            text += value;
            line = Classify(std::move(text), std::move(line.eol), i == 0);
            return true;
        }
        // Blank lines and comments do not move the insertion point, so a new key lands before the
        // gap that precedes the next header.
        if (inFirstSection && (line.kind == Kind::Entry || line.kind == Kind::Other))
            insertAfter = i;
    }

    std::string entry(key);
    entry.append("=").append(value);
    if (firstSection != npos) {
        // Without a break here the new entry would run on: "x=1" at the end of the file would
        // become "x=1y=2".
        if (m_lines[insertAfter].eol.empty())
            m_lines[insertAfter].eol = m_eol;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAfter) + 1,
                       Classify(std::move(entry), m_eol, false));
        return true;
    }
    if (!m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = m_eol;
    std::string header = "[";
    header.append(section).push_back(']');
    m_lines.push_back(Classify(std::move(header), m_eol, m_lines.empty()));
    m_lines.push_back(Classify(std::move(entry), m_eol, false));
    return true;
}

std::string IniText::ToString() const {
    std::string text;
    for (const auto& line : m_lines) {
        text += line.text;
        text += line.eol;
    }
    return text;
}

std::string IniText::ToPlainText() const {
    return PlainIniText(ToString());
}
