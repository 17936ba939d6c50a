// The chosen lines of a fixed set of positions at depth 3, as stored in tests/golden/search_depth3.txt,
// so that any change in the order of moves or in the ranking shows. Set TWINFOLD_UPDATE_GOLDEN=1 to
// rewrite the file after an intended change.
#include "model/deal.h"
#include "solver/twinfold_solver.h"
#include "support/positions.h"
#include "support/search_options.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string kGoldenFile = std::string(TWINFOLD_SOURCE_DIR) + "/tests/golden/search_depth3.txt";

// Each dealt game and the positions reached by following its own depth-3 lines.
std::string Transcript() {
    std::ostringstream out;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Position p = Deal(seed, seed % 4 == 0 ? 1 : 2);
        const TwinfoldSolver solver;
        for (int step = 0; step < 6; ++step) {
            std::vector<MoveData> line;
            const int result = solver.Search(p.state, line, 0, 3, OptionsFor(p, true, false));
            out << FormatPosition(p) << " => " << result << " : " << FormatMoves(line) << '\n';
            if (line.empty())
                break;
            for (const MoveData& m : line)
                p.state.ApplyMove(m);
        }
    }
    return out.str();
}

TEST(SearchGolden, DepthThreeLines) {
    const std::string actual = Transcript();
    if (std::getenv("TWINFOLD_UPDATE_GOLDEN")) {
        std::ofstream(kGoldenFile) << actual;
        GTEST_SKIP() << "rewrote " << kGoldenFile;
    }
    std::ifstream in(kGoldenFile);
    ASSERT_TRUE(in) << "missing " << kGoldenFile;
    std::stringstream expected;
    expected << in.rdbuf();
    std::istringstream a(actual), e(expected.str());
    std::string lineA, lineE;
    int n = 0;
    while (std::getline(e, lineE)) {
        ++n;
        ASSERT_TRUE(std::getline(a, lineA)) << "transcript ends before golden line " << n;
        EXPECT_EQ(lineA, lineE) << "golden line " << n;
    }
    EXPECT_FALSE(std::getline(a, lineA)) << "transcript longer than the golden file";
}

} // namespace
