#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct GameRecord;

// `stats [--since DATE] [--until DATE] [--csv]`: the recorded games. A summary (games, wins, win rate and
// time played today, this week and in all, by the local calendar), the records of the games from the
// first DATE to the end of the second (YYYY-MM-DD, local; default all) and one line per game of them;
// with --csv only those games, as comma-separated values with a header.
int CommandStats(const std::vector<std::string>& args, std::ostream& out);

// The summary and the lines for `games`, as `stats` prints them, with `nowMs` as the present.
void PrintStats(const std::vector<GameRecord>& games, std::int64_t nowMs, std::int64_t sinceMs, bool csv,
                std::ostream& out);
