// The position notation as the command line reads it (moves, search, hint): any text either reads as a
// position or gives a reason, a position writes back as text that reads as the same position, and the
// rules and a bounded search take any position read.
#include "model/position_text.h"

#include "fuzz/fuzz_support.h"
#include "solver/twinfold_solver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto position = ParsePosition(text, &error);
    if (!position) {
        Require(!error.empty());
        return 0;
    }
    const std::string written = FormatPosition(*position);
    const auto again = ParsePosition(written);
    Require(again && *again == *position);

    const TwinfoldSolver solver;
    const SearchOptions options{position->cellAvailable, true, true, 20000};
    const MoveList moves = solver.EnumerateMoves(position->state, nullptr, options, true);
    Require(moves.GetSize() <= MoveList::kCapacity);
    std::vector<MoveData> line;
    SearchStats stats;
    solver.Search(position->state, line, 0, 3, options, &stats);
    Require(stats.nodes <= options.nodeBudget + 3 * TwinfoldSolver::kMaxCandidates);
    return 0;
}
