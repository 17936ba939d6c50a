/*
 * Reads ticker records from plain text, picks those to show at a given moment and scrolls a text
 * too wide for its bar. ParseTickerText groups the non-empty lines in fives; TickerSchedule
 * filters the records by keyword and duration and converts their times once, so that TextAt has
 * just numbers to compare. CharactersThatFit finds how much of a text the bar holds, and
 * TickerScroller::Frame uses such a count, keeping its place between calls.
 */
#include "news/ticker_text.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::string_view kSeparator = " ... ";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an integer the way scanf's %d does (blanks, a sign, digits), saturating instead of overflowing.
// Advances `text` past what was read; false (and `text` untouched) when no digit follows.
bool ReadInt(std::string_view& text, int& out) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    long long value = 0;
    // Capping after each digit keeps the next value * 10 + 9 within long long, while the surplus
    // digits are still consumed.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    out = static_cast<int>(negative ? -value : value);
    text.remove_prefix(i);
    return true;
}

bool Expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

int ReadIntOrZero(std::string_view text) {
    int value = 0;
    return ReadInt(text, value) ? value : 0;
}

// The views point into the given text, which must outlive them. Blank lines vanish, as does the
// empty piece between a carriage return and a line feed, so they do not count towards the five
// lines of a record.
std::vector<std::string_view> NonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A date and time that names a moment as written: the calendar arithmetic would carry month 13 or
// 25:61 into the next year or day, and show a record at a time its writer never meant.
bool IsCalendarTime(const std::tm& t) {
    if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_hour < 0 || t.tm_hour > 23 || t.tm_min < 0 || t.tm_min > 59)
        return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const long long year = t.tm_year + 1900LL;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = t.tm_mon == 1 && !leap ? 28 : kDays[t.tm_mon];
    return t.tm_mday >= 1 && t.tm_mday <= days;
}

} // namespace

// Returns false when the line has neither a blank nor a dash to set off the time. Numbers that
// cannot be read stay 0 instead: a missing month still returns true, with tm_mon at -1, which
// IsCalendarTime turns down.
bool ParseTickerDate(std::string_view line, std::tm& out) {
    std::size_t timeStart = line.find(' ');
    if (timeStart == std::string_view::npos)
        timeStart = line.find('-');
    if (timeStart == std::string_view::npos)
        return false;
    while (timeStart < line.size() && (line[timeStart] == ' ' || line[timeStart] == '-'))
        ++timeStart;

    out = std::tm{};
    int month = 0, day = 0, year = 0;
    std::string_view date = line;
    if (ReadInt(date, month) && Expect(date, '/') && ReadInt(date, day) && Expect(date, '/'))
        ReadInt(date, year);
    int hours = 0, minutes = 0;
    std::string_view time = line.substr(std::min(timeStart, line.size()));
    if (ReadInt(time, hours) && Expect(time, ':'))
        ReadInt(time, minutes);

    // A twelve-hour clock: "12:30 PM" is half past noon and "12:30 AM" half past midnight.
    const std::size_t m = line.find('M', timeStart);
    if (m != std::string_view::npos && m > 0) {
        if (line[m - 1] == 'P' && hours < 12)
            hours += 12;
        else if (line[m - 1] == 'A' && hours == 12)
            hours = 0;
    }
    // Numbers far out of range are held where the arithmetic here and mktime's cannot overflow; such a
    // date is never current either way.
    static constexpr int kCalendarLimit = 1'000'000;
    auto bounded = [](int v) { return std::clamp(v, -kCalendarLimit, kCalendarLimit); };
    out.tm_min = bounded(minutes);
    out.tm_hour = bounded(hours);
    out.tm_mday = bounded(day);
    out.tm_mon = bounded(month) - 1;
    out.tm_year = bounded(year) - 1900;
    out.tm_isdst = 0;
    return true;
}

std::vector<TickerRecord> ParseTickerText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto lines = NonEmptyLines(text);
    std::vector<TickerRecord> records;
    for (std::size_t first = 0; first + 5 <= lines.size(); first += 5) {
        TickerRecord r;
        // Without a date where one belongs, the grouping in fives no longer holds, so reading ends
        // with the records found so far. An impossible date, tested next, costs just its own
        // record.
        if (!ParseTickerDate(lines[first], r.start) || !ParseTickerDate(lines[first + 1], r.end))
            break;
        if (!IsCalendarTime(r.start) || !IsCalendarTime(r.end))
            continue;
        // An unreadable duration becomes 0, and TickerSchedule leaves such a record out.
        r.durationSeconds = ReadIntOrZero(lines[first + 2]);
        r.category = std::string(lines[first + 3]);
        r.text = std::string(lines[first + 4]);
        records.push_back(std::move(r));
    }
    return records;
}

// Takes a copy because mktime rewrites the fields it is given. They are read as local time with
// daylight saving not in effect.
std::time_t TickerTimeToEpoch(std::tm calendar) {
    calendar.tm_isdst = 0;
    return std::mktime(&calendar);
}

std::string SelectTickerText(const std::vector<TickerRecord>& records,
                             const std::vector<std::string>& keywords, std::time_t now,
                             long long elapsedSeconds) {
    // Converts the times anew on each call; for repeated lookups, keep one TickerSchedule and call
    // TextAt.
    return TickerSchedule(records, keywords).TextAt(now, elapsedSeconds);
}

TickerSchedule::TickerSchedule(const std::vector<TickerRecord>& records,
                               const std::vector<std::string>& keywords) {
    for (const TickerRecord& r : records)
        if (r.durationSeconds > 0 &&
            std::find(keywords.begin(), keywords.end(), r.category) != keywords.end())
            m_entries.push_back(
                {TickerTimeToEpoch(r.start), TickerTimeToEpoch(r.end), r.durationSeconds, r.text});
}

std::string TickerSchedule::TextAt(std::time_t now, long long elapsedSeconds) const {
    std::string shown;
    bool first = true;
    for (const Entry& e : m_entries) {
        // Both ends of the period count as inside, but the duration's end does not: an entry of 30
        // seconds shows at 29 and is gone at 30.
        if (now < e.start || now > e.end || elapsedSeconds >= e.durationSeconds)
            continue;
        if (!first)
            shown += kSeparator;
        shown += e.text;
        first = false;
    }
    return shown;
}

std::size_t CharactersThatFit(const std::u32string& text, int width,
                              const std::function<int(const std::u32string&)>& measure) {
    // The largest prefix no wider than the bar; a longer prefix is taken as never narrower.
    std::size_t fits = 0;
    std::size_t tooMany = std::min(text.size(), kMaxMeasuredCharacters) + 1;
    // A prefix of fits characters is taken to fit; one of tooMany is too wide or past the limit.
    // If 6 of 10 characters fit and the limit allows 10, the pair goes (0, 11), (5, 11), (5, 8),
    // (6, 8), (6, 7). Empty text gives 0 without measuring.
    while (tooMany - fits > 1) {
        const std::size_t middle = fits + (tooMany - fits) / 2;
        if (measure(text.substr(0, middle)) <= width)
            fits = middle;
        else
            tooMany = middle;
    }
    return fits;
}

// Each call is one step of one character. With "ABCDEF" and room for 4, the first call returns the
// whole text and the fourth "DEF ... ABCDEF". The result can be longer than fits.
std::u32string TickerScroller::Frame(const std::u32string& text, std::size_t fits) {
    if (fits >= text.size()) {
        m_position = 0;
        return text;
    }
    // The text may be shorter than at the last call, and substr throws when its start lies past
    // the end.
    if (m_position >= text.size())
        m_position = 0;
    std::u32string shown = text.substr(m_position);
    if (shown.size() < fits) {
        shown += U" ... ";
        shown += text;
    }
    if (++m_position >= text.size())
        m_position = 0;
    return shown;
}

// Built on first use and kept for the life of the program. As keywords of a TickerSchedule they
// match a category only when it is spelled exactly so, capitals included.
const std::vector<std::string>& TickerKeywords() {
    static const std::vector<std::string> s_keywords{"ALL", "SOLITAIRE", "CARD", "ZORVIK"};
    return s_keywords;
}
