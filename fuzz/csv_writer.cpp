// Fuzz entry point for the CSV export: a history file may hold any text in a game's version and deal,
// and what the export writes must read back as the same fields, in one row, with no field a spreadsheet
// would take for a formula. The input is the version, a NUL, then the deal.
#include "fuzz/fuzz_support.h"
#include "history/history_summary.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kFormulaStarts = "=+-@\t\r";
constexpr std::size_t kFields = 9;
constexpr std::size_t kVersionField = 7;
constexpr std::size_t kDealField = 8;

// The rows of `text`, each its fields, read as a spreadsheet reads CSV: a quoted field may hold commas,
// quotes (doubled) and line breaks; a row ends at a line feed outside quotes.
std::vector<std::vector<std::string>> ReadCsv(std::string_view text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = rows.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back(1);
        } else {
            field += c;
        }
    }
    Require(!quoted);
    if (rows.back().size() == 1 && rows.back().front().empty())
        rows.pop_back();
    return rows;
}

// What the export should hold for a text field: the text, with an apostrophe before a formula's start.
std::string Expected(const std::string& text) {
    return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos ? "'" + text : text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    GameRecord game;
    game.startMs = 1765600000000;
    game.endMs = game.startMs + 60000;
    game.version = input.substr(0, split);
    game.deal = split == std::string::npos ? "" : input.substr(split + 1);
    std::ostringstream out;
    WriteGamesCsv({game}, out);
    const auto rows = ReadCsv(out.str());
    Require(rows.size() == 2);
    for (const auto& row : rows) {
        Require(row.size() == kFields);
        for (const std::string& field : row)
            Require(field.empty() || kFormulaStarts.find(field.front()) == std::string_view::npos);
    }
    Require(rows[1][kVersionField] == Expected(game.version));
    Require(rows[1][kDealField] == Expected(game.deal));
    return 0;
}
