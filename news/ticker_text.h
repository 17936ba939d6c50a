#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One announcement of the ticker file: five non-empty lines, start, end, duration in seconds, category
// and text. Start and end are calendar times in local standard time (the file's writers give no zone).
struct TickerRecord {
    std::tm start{};
    std::tm end{};
    int durationSeconds = 0;
    std::string category;
    std::string text;
};

// The records of an announcement file in file order. Lines end at LF or CR; empty lines do not count;
// the text is taken up to its first NUL. Lines after the last complete record are ignored, and a date
// line with neither a space nor a '-' between date and time ends the file there. A record whose start
// or end is no calendar time (month 13, February 30, 25:61) is left out.
std::vector<TickerRecord> ParseTickerText(std::string_view text);

// A date line "M/D/Y h:mm", "M/D/Y h:mm PM" or "M/D/Y-h:mm". False for a line without a space or '-',
// which is where the parser stops; numbers that cannot be read count as 0.
bool ParseTickerDate(std::string_view line, std::tm& out);

// Seconds since the epoch of a calendar time read as local standard time.
std::time_t TickerTimeToEpoch(std::tm calendar);

// The text to show `elapsedSeconds` after the file was read, at `now`: the texts of the records whose
// category is one of `keywords` exactly, with `now` between start and end (both included), and whose
// duration is more than `elapsedSeconds`, in file order, joined by " ... ". Empty when none is current.
std::string SelectTickerText(const std::vector<TickerRecord>& records,
                             const std::vector<std::string>& keywords, std::time_t now,
                             long long elapsedSeconds);

// The records of one file ready for choosing a text every second: only this program's categories,
// their times turned into seconds once, so that a choice costs no calendar arithmetic.
class TickerSchedule {
public:
    TickerSchedule() = default;
    TickerSchedule(const std::vector<TickerRecord>& records, const std::vector<std::string>& keywords);
    bool Empty() const { return m_entries.empty(); }
    // What SelectTickerText gives for the same records and keywords.
    std::string TextAt(std::time_t now, long long elapsedSeconds) const;

private:
    struct Entry {
        std::time_t start;
        std::time_t end;
        int durationSeconds;
        std::string text;
    };
    std::vector<Entry> m_entries;
};

// The most characters the bar ever measures or shows of one text: far more than 83 pixels hold, and
// few enough that a text of characters without width (zero-width spaces, combining marks) costs no
// more to measure than an ordinary one.
inline constexpr std::size_t kMaxMeasuredCharacters = 256;

// How many characters of `text`, from its start, fit in `width` pixels as `measure` (the width of a
// text in pixels) tells, at most kMaxMeasuredCharacters. A few calls by halving, each on at most that
// many characters, whatever the text.
std::size_t CharactersThatFit(const std::u32string& text, int width,
                              const std::function<int(const std::u32string&)>& measure);

// What the bar shows of a text that does not fit: from the scroll position to the end, then, when
// that is shorter than the bar holds, " ... " and the whole text again, so that it runs round. Each
// frame moves one character on. A text that fits is shown whole and still.
class TickerScroller {
public:
    // `fits`: how many characters of the text the bar can show.
    std::u32string Frame(const std::u32string& text, std::size_t fits);
    std::size_t Position() const { return m_position; }

private:
    std::size_t m_position = 0;
};

// The keywords of this program's announcements, in the order they are tried.
const std::vector<std::string>& TickerKeywords();
