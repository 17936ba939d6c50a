#pragma once

// A small history for the summaries, the Statistics window and its picture: six games around one
// Sunday, read with local time set to UTC. One game runs across midnight, one ends before it began (the
// clock was set back) and a session is still running, its game not yet written.
#include "history/history_store.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace history_fixture {

// 2026-12-13 is a Sunday; its week began on Monday 2026-12-07.
inline constexpr std::int64_t kDec13 = 1797120000000; // 2026-12-13 00:00 UTC
inline constexpr std::int64_t kHour = 3600000;
inline constexpr std::int64_t kMinute = 60000;
inline constexpr std::int64_t kDay = 24 * kHour;
inline constexpr std::int64_t kNow = kDec13 + 12 * kHour;

inline GameRecord Game(std::int64_t start, std::int64_t minutes, GameResult result, int moves, int left,
                       const char* deal) {
    GameRecord g;
    g.startMs = start;
    g.endMs = start + minutes * kMinute;
    g.result = result;
    g.moves = moves;
    g.cardsLeft = left;
    g.hints = 1;
    g.level = 2;
    g.version = "0.1.0";
    g.deal = deal;
    return g;
}

inline std::vector<GameRecord> Games() {
    return {
        Game(kDec13 - 13 * kDay, 1, GameResult::Lost, 9, 12, "A2/3Q/-/-/-/-/-/K .. 58 0"), // week before
        Game(kDec13 - 5 * kDay + 9 * kHour, 10, GameResult::Cleared, 40, 0,
             "K/-/-/-/-/-/-/- .. - 0"), // Tuesday
        Game(kDec13 - 2 * kMinute, 4, GameResult::Cleared, 35, 0,
             "QA/-/-/-/-/-/-/- .. - 0"), // across midnight
        Game(kDec13 + 10 * kHour, 5, GameResult::Cleared, 38, 0, "JJ/2/-/-/-/-/-/- .. - 0"),
        Game(kDec13 + 10 * kHour + 30 * kMinute, 3, GameResult::StoppedByUser, 7, 30,
             "5/8/-/-/-/-/-/- .. - 0"),
        Game(kDec13 + 11 * kHour, -1, GameResult::Lost, 12, 4, "7/7/-/-/-/-/-/- .. - 0"), // clock set back
    };
}

// Writes the games and leaves a session open, as a program still playing would.
inline bool Write(HistoryStore& store) {
    for (const GameRecord& g : Games())
        if (!store.AddGame(g))
            return false;
    return store.BeginSession(kDec13 + 11 * kHour + 30 * kMinute) != 0;
}

// An environment variable set while one lives, then put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Local time is `zone` (UTC unless told) while one lives, so that days and weeks fall where the
// fixture says.
class LocalZone {
public:
    explicit LocalZone(const char* zone = "UTC") : m_tz(std::in_place, "TZ", zone) { tzset(); }
    ~LocalZone() {
        m_tz.reset();
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::optional<ScopedVariable> m_tz;
};

} // namespace history_fixture
