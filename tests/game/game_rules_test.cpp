/*
 * Checks which pieces the game may offer for a given highest die on the board, and how often. The
 * first test pins the row that nextPieceRow picks, as its list of singles and list of pairs. The
 * later tests feed such rows to drawNextPiece with a fixed-seed generator, so a failure repeats
 * exactly. Their second argument true stands for a nearly full board and rules pairs out; with
 * false, singles and pairs each take half of the draws.
 */
#include "game/game_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/random.h"

namespace {

using Pairs = std::vector<std::vector<int>>;

TEST(NextPieceTables, RowsExactlyAsTheGameOffersThem) {
    struct Case {
        std::vector<int> maxima;
        std::vector<int> singles;
        Pairs pairs;
    };
    const Case cases[] = {
        {{0, 1, 2}, {1, 2}, {{1, 2}}},
        {{3}, {1, 2, 3}, {{1, 2}, {1, 3}, {2, 3}}},
        {{4}, {1, 2, 3, 4}, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}},
        {{5},
         {1, 2, 3, 4, 5},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}},
        {{6, 7},
         {1, 2, 3, 4, 5, 6, 7},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 4}, {3, 5}, {3, 6}, {4, 5},
          {4, 6}, {5, 6}}},
    };
    for (const auto& c : cases)
        for (int m : c.maxima) {
            SCOPED_TRACE("board maximum " + std::to_string(m));
            EXPECT_EQ(nextPieceRow(m).singles, c.singles);
            EXPECT_EQ(nextPieceRow(m).pairs, c.pairs);
        }
    // A final die (value 8) spinning on the board reads as the top row.
    EXPECT_EQ(nextPieceRow(8).singles, cases[4].singles);
}

// Each of these rows holds pairs, so a draw that ignored the flag would return two values about
// half the time and fail within a few of the 500 tries.
TEST(NextPieceDraw, NearlyFullBoardsOnlyGetSingles) {
    engine::Random rnd(7);
    for (int m : {0, 3, 5, 6}) {
        for (int i = 0; i < 500; ++i) {
            const auto v = drawNextPiece(nextPieceRow(m), true, rnd);
            ASSERT_EQ(v.size(), 1u);
        }
    }
}

TEST(NextPieceDraw, PairsListTheSmallerValueFirst) {
    engine::Random rnd(11);
    for (int i = 0; i < 2000; ++i) {
        const auto v = drawNextPiece(nextPieceRow(6), false, rnd);
        if (v.size() == 2) {
            ASSERT_LT(v[0], v[1]);
        }
    }
}

/// Frequencies over many seeded draws against the table's probabilities. The bound (4.5 standard
/// deviations, or at least 0.004) is loose enough never to flake and tight enough to catch a wrong row, a
/// missing value or a biased single/pair choice.
void expectDistribution(int boardMax, const std::map<std::vector<int>, double>& want) {
    engine::Random rnd(20240601 + uint64_t(boardMax));
    const int n = 120000;
    std::map<std::vector<int>, int> seen;
    // The whole piece is the map key, so a reversed pair {2, 1} would count apart from {1, 2} and
    // show up as unexpected.
    for (int i = 0; i < n; ++i) ++seen[drawNextPiece(nextPieceRow(boardMax), false, rnd)];
    for (const auto& [piece, count] : seen) EXPECT_TRUE(want.count(piece)) << "unexpected piece of " << piece.size();
    for (const auto& [piece, p] : want) {
        // A piece that was never drawn gets a zero entry here, so its frequency of 0 misses p by
        // more than the tolerance.
        const double got = double(seen[piece]) / n;
        // For p = 0.25 the deviation is 0.00125, giving a tolerance of about 0.0056; for p = 1/30
        // the 0.004 floor applies.
        const double tol = std::max(0.004, 4.5 * std::sqrt(p * (1 - p) / n));
        EXPECT_NEAR(got, p, tol) << "board maximum " << boardMax << ", piece starting " << piece[0];
    }
}

TEST(NextPieceDraw, EmptyBoardGivesSingleOneOrTwoOrThePairOneTwo) {
    expectDistribution(0, {{{1}, 0.25}, {{2}, 0.25}, {{1, 2}, 0.5}});
}

TEST(NextPieceDraw, MaximumFourGivesEachSingleOneEighthAndEachPairOneTwelfth) {
    std::map<std::vector<int>, double> want;
    for (int v = 1; v <= 4; ++v) want[{v}] = 1.0 / 8;
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b) want[{a, b}] = 1.0 / 12;
    expectDistribution(4, want);
}

TEST(NextPieceDraw, MaximumSixGivesASingleSevenButNeverAPairWithOne) {
    std::map<std::vector<int>, double> want;
    // Half of the draws spread over 7 singles gives 1/14 each; the other half over 15 pairs gives
    // 1/30.
    for (int v = 1; v <= 7; ++v) want[{v}] = 1.0 / 14;
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b) want[{a, b}] = 1.0 / 30;
    expectDistribution(6, want);
}

TEST(NextPieceDraw, NearlyFullSevenComesOneTimeInSeven) {
    engine::Random rnd(99);
    const int n = 70000;
    int sevens = 0;
    for (int i = 0; i < n; ++i) sevens += drawNextPiece(nextPieceRow(7), true, rnd)[0] == 7;
    // One standard deviation is about 0.0013 here, so 0.006 is again roughly 4.5 of them.
    EXPECT_NEAR(double(sevens) / n, 1.0 / 7, 0.006);
}

}  // namespace
