/*
 * Checks the news ticker from the text of its file to the characters on the bar: reading dates and
 * records, choosing the texts to show at a moment, measuring how much fits, and scrolling the
 * rest. The reading, selecting and fitting tests walk tables of cases, so a new case there is a
 * new row. Calendar and Fields translate between readable dates and std::tm, and Record builds
 * selection input without the parser. One test joins parser and selector, to show that both agree
 * on the same times.
 */
#include "news/ticker_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Takes the year and month as people write them and applies std::tm's offsets: 2019 and 3 become
// tm_year 119 and tm_mon 2. Seconds and tm_isdst stay 0 from the value initialisation.
std::tm Calendar(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Undoes the offsets of Calendar. Seconds and tm_isdst are left out, so the date test checks the
// latter itself. The 4 in %04d is a minimum width, so the year -1000000 is printed whole.
std::string Fields(const std::tm& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return text;
}

struct DateCase {
    const char* line;
    bool read;
    const char* expected; // year-month-day hour:minute
};

// With a suffix the hour runs from 1 to 12: 5 PM is 5 + 12 = 17, while 12 PM stays 12 and 12 AM
// becomes 0. Without one it stands as written.
const DateCase kDateCases[] = {
    {"3/15/2019 5:30 PM", true, "2019-03-15 17:30"},
    {"3/15/2019-17:30", true, "2019-03-15 17:30"},
    {"3/15/2019 5:30", true, "2019-03-15 05:30"},
    {"3/15/2019  - -5:30PM", true, "2019-03-15 17:30"}, // blanks and dashes before the time are skipped
    {"12/31/2020 12:15 PM", true, "2020-12-31 12:15"},  // noon stays noon
    {"12/31/2020 12:15 AM", true, "2020-12-31 00:15"},
    {"1/2/2021 9:05 am", true, "2021-01-02 09:05"},          // only a capital M marks the afternoon
    {"1/1/-99999999999 0:00", true, "-1000000-01-01 00:00"}, // held far out, without overflowing
    {"3/15/2019", false, ""},                                // neither blank nor dash: the file ends here
    {"", false, ""},
};

TEST(TickerDate, ReadsMonthDayYearAndATwelveOrTwentyFourHourTime) {
    for (const auto& c : kDateCases) {
        SCOPED_TRACE(c.line);
        std::tm t{};
        // A wrong result ends the test here, later rows included, since the fields mean something
        // only after a successful read.
        ASSERT_EQ(ParseTickerDate(c.line, t), c.read);
        if (c.read) {
            EXPECT_EQ(Fields(t), c.expected);
            EXPECT_EQ(t.tm_isdst, 0);
        }
    }
}

struct ParseCase {
    const char* name;
    // A std::string rather than a char pointer, so that a case can hold a NUL byte with more text
    // behind it.
    std::string text;
    std::vector<std::string> texts; // the records' texts, in order
};

// One whole record: start, end, seconds, category, text. It must stay above the table, whose rows
// are built from it when the program starts.
const std::string kOne = "3/15/2019 5:30 PM\n3/16/2019 5:30 PM\n60\nALL\nFirst\n";

// Two kinds of bad date differ here: a line without blank or dash stops the reading, so even a
// good record after it is lost, while a date out of range costs its own five lines and the next
// record is still read.
const ParseCase kParseCases[] = {
    {"one record", kOne, {"First"}},
    {"seven lines: the last two ignored", kOne + "3/15/2019 5:30 PM\n3/16/2019 5:30 PM\n", {"First"}},
    {"blank lines and mixed line ends",
     "\r\n3/15/2019 5:30 PM\r\r\n\n3/16/2019 5:30 PM\r60\n\nALL\r\nFirst",
     {"First"}},
    {"two records", kOne + kOne, {"First", "First"}},
    {"a date line without blank or dash ends the file",
     kOne + "3/15/2019\n3/16/2019 5:30 PM\n60\nALL\nSecond\n" + kOne,
     {"First"}},
    {"an end date without blank or dash ends it too",
     kOne + "3/15/2019 1:00\n3/16/2019\n1\nALL\nX\n",
     {"First"}},
    {"text after a NUL byte is not read", kOne + std::string("\0", 1) + kOne, {"First"}},
    {"dates out of range leave their record out",
     "13/15/2019 5:30 PM\n3/16/2019 5:30 PM\n60\nALL\nMonth 13\n"
     "3/15/2019 25:61\n3/16/2019 5:30 PM\n60\nALL\n25:61\n"
     "2/29/2019 5:30 PM\n3/16/2019 5:30 PM\n60\nALL\nNo leap day\n"
     "3/15/2019 5:30 PM\n3/0/2020 5:30 PM\n60\nALL\nDay 0\n"
     "2/29/2020 11:59 PM\n12/31/2020 0:00\n60\nALL\nLeap day\n",
     {"Leap day"}},
    {"empty file", "", {}},
    {"nothing but line ends", "\r\n\r\n\n\r", {}},
};

TEST(TickerFile, RecordsOfFiveNonEmptyLines) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const auto& r : ParseTickerText(c.text))
            texts.push_back(r.text);
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(TickerFile, FieldsOfARecord) {
    const auto records =
        ParseTickerText("3/15/2019 5:30 PM\n4/1/2020-8:05\n 42s\nSOLITAIRE\n  New tables! \n");
    // Fatal on purpose: the lines below index records[0], which an empty vector does not have.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0].start), "2019-03-15 17:30");
    EXPECT_EQ(Fields(records[0].end), "2020-04-01 08:05");
    EXPECT_EQ(records[0].durationSeconds, 42); // read as a number up to its first non-digit
    EXPECT_EQ(records[0].category, "SOLITAIRE");
    EXPECT_EQ(records[0].text, "  New tables! "); // taken as it stands
}

// The default window, 2020 to 2030, holds kNoon, so rows about category or duration need no dates.
// The parameters are ordered for short calls; the braces follow TickerRecord's own order.
TickerRecord Record(const std::string& category, const std::string& text, int duration,
                    std::tm start = Calendar(2020, 1, 1, 0, 0), std::tm end = Calendar(2030, 1, 1, 0, 0)) {
    return {start, end, duration, category, text};
}

struct SelectCase {
    const char* name;
    std::vector<TickerRecord> records;
    std::tm now;
    long long elapsed;
    const char* expected;
};

const std::tm kNoon = Calendar(2025, 6, 1, 12, 0);

const SelectCase kSelectCases[] = {
    {"one current record", {Record("ALL", "A", 10)}, kNoon, 0, "A"},
    {"two joined in file order", {Record("CARD", "A", 10), Record("ZORVIK", "B", 10)}, kNoon, 0, "A ... B"},
    {"the category must match exactly",
     {Record("solitaire", "A", 10), Record("ALL ", "B", 10)},
     kNoon,
     0,
     ""},
    {"another product's category", {Record("POKER", "A", 10), Record("ALL", "B", 10)}, kNoon, 0, "B"},
    {"duration 0 is never shown", {Record("ALL", "A", 0)}, kNoon, 0, ""},
    {"shown while elapsed < duration", {Record("ALL", "A", 3)}, kNoon, 2, "A"},
    {"gone once elapsed reaches duration", {Record("ALL", "A", 3), Record("ALL", "B", 4)}, kNoon, 3, "B"},
    {"before the start",
     {Record("ALL", "A", 10, Calendar(2025, 6, 1, 12, 1), Calendar(2025, 6, 2, 0, 0))},
     kNoon,
     0,
     ""},
    {"at the start and at the end, both included",
     {Record("ALL", "A", 10, kNoon, Calendar(2025, 6, 2, 0, 0)), Record("ALL", "B", 10, kNoon, kNoon)},
     kNoon,
     0,
     "A ... B"},
    {"after the end",
     {Record("ALL", "A", 10, Calendar(2025, 1, 1, 0, 0), Calendar(2025, 6, 1, 11, 59))},
     kNoon,
     0,
     ""},
};

TEST(TickerSelection, ByExactCategoryTimeWindowAndElapsedSeconds) {
    for (const auto& c : kSelectCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectTickerText(c.records, TickerKeywords(), TickerTimeToEpoch(c.now), c.elapsed),
                  c.expected);
    }
}

TEST(TickerSelection, AParsedFileAtItsOwnTimes) {
    const auto records = ParseTickerText("3/15/2019 5:30 PM\n3/15/2019-18:30\n5\nALL\nHello\n");
    // The window is one hour, both ends included: start + 3600 is 18:30 and still shows, a second
    // later does not. Elapsed 4 is the last second below the duration of 5.
    const std::time_t start = TickerTimeToEpoch(Calendar(2019, 3, 15, 17, 30));
    EXPECT_EQ(SelectTickerText(records, TickerKeywords(), start - 1, 0), "");
    EXPECT_EQ(SelectTickerText(records, TickerKeywords(), start, 0), "Hello");
    EXPECT_EQ(SelectTickerText(records, TickerKeywords(), start + 3600, 4), "Hello");
    EXPECT_EQ(SelectTickerText(records, TickerKeywords(), start + 3601, 0), "");
}

struct FitCase {
    const char* name;
    std::u32string text;
    int pixelsPerCharacter;
    std::size_t fits;
};

// On the 83 pixels the test gives, 13 characters of 6 take 78 and a fourteenth would make 84. With
// a width of 0 every length fits, so the cap alone decides.
const FitCase kFitCases[] = {
    {"a short text fits whole", U"Hello", 6, 5},
    {"a longer one as far as the bar reaches", std::u32string(100, U'x'), 6, 13},
    {"one wider than the bar fits nothing", U"W", 90, 0},
    {"the empty text", U"", 6, 0},
    {"zero-width spaces: no more than the cap", std::u32string(21000, U'\u200b'), 0, kMaxMeasuredCharacters},
};

TEST(TickerFit, FewMeasurementsOfBoundedLengthWhateverTheText) {
    for (const auto& c : kFitCases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::size_t measured = 0;
        // Counts its calls and the characters handed to it, so the test sees the cost as well as
        // the result. Trying one prefix after another would take 14 calls for the 13-character
        // case alone.
        const auto measure = [&](const std::u32string& prefix) {
            ++calls;
            measured += prefix.size();
            return static_cast<int>(prefix.size()) * c.pixelsPerCharacter;
        };
        EXPECT_EQ(CharactersThatFit(c.text, 83, measure), c.fits);
        // The window's thread measures this per text: bounded, however long or narrow the text.
        EXPECT_LE(calls, 10);
        EXPECT_LE(measured, 10 * kMaxMeasuredCharacters);
    }
}

TEST(TickerScroll, AFittingTextStandsStill) {
    TickerScroller s;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(s.Frame(U"Hello", 5), U"Hello");
}

TEST(TickerScroll, ALongerTextMovesOneCharacterAFrameAndRunsRound) {
    TickerScroller s;
    const std::u32string text = U"abcdefgh";
    // Of 8 characters 4 fit. Up to position 4 the rest still fills the bar; from position 5 on,
    // with 3 left, the separator and the text follow again.
    const std::u32string expected[] = {
        U"abcdefgh",         U"bcdefgh",         U"cdefgh",         U"defgh",    U"efgh",
        U"fgh ... abcdefgh", U"gh ... abcdefgh", U"h ... abcdefgh", U"abcdefgh", // back at the start after
                                                                                 // the last character
    };
    for (const auto& e : expected)
        EXPECT_EQ(s.Frame(text, 4), e);
}

TEST(TickerScroll, AShorterTextRestartsAtTheBeginning) {
    TickerScroller s;
    // Six frames advance the position from 0 to 6, past the end of the four-character text that
    // comes next.
    for (int frame = 0; frame < 6; ++frame)
        s.Frame(U"0123456789", 3);
    EXPECT_EQ(s.Frame(U"wxyz", 3), U"wxyz"); // position 6 lies beyond the new text
    EXPECT_EQ(s.Frame(U"wxyz", 3), U"xyz");
    EXPECT_EQ(s.Frame(U"wxyz", 3), U"yz ... wxyz");
}

} // namespace
