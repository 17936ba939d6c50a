#pragma once

// A long history made for the benchmarks, never kept: `games` games back from `nowMs`, one every 63 s
// (a million of them reach two years back), with the mix of endings, players and deals that unattended
// play gives. The store makes the file with its schema, then one statement fills it in one transaction.
#include "history/history_store.h"

#include <cstdint>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace generated_history {

inline constexpr std::int64_t kGameEveryMs = 63000;

// The history's path: <dataFolder>/twinfold-aide/history.sqlite, where `stats` looks with
// XDG_DATA_HOME=dataFolder.
inline std::string Make(const std::filesystem::path& dataFolder, int games, std::int64_t nowMs) {
    const std::string path = HistoryStore::PathIn(dataFolder.string());
    {
        HistoryStore store;
        if (!store.Open(path))
            throw std::runtime_error(store.Problem());
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Each game's deal differs from the next in its stock, as dealt games do; about a third are lost, a
    // few end by the round's time or are stopped.
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(games) +
        ") INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left, hints, level, version,"
        " free_cell) SELECT " +
        std::to_string(nowMs) + " - i * " + std::to_string(kGameEveryMs) + ", " + std::to_string(nowMs) +
        " - i * " + std::to_string(kGameEveryMs) +
        " + 30000 + i % 29000,"
        " 'Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 ' || (i % 4),"
        " CASE WHEN i % 3 = 0 THEN 'lost' WHEN i % 17 = 0 THEN 'time' WHEN i % 41 = 0 THEN 'stopped'"
        " ELSE 'cleared' END, 20 + i % 60, CASE WHEN i % 3 = 0 THEN 1 + i % 12 ELSE 0 END, i % 3,"
        " 1 + i % 2, '0.1.0', (i / 7) % 2 FROM n";
    char* error = nullptr;
    const int rc = sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &error);
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill the history: " + why);
    return path;
}

} // namespace generated_history
