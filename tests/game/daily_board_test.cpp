// Where the board's game begins (game/board_start.h) and the day's own save slot, on the real board scene.
#include <gtest/gtest.h>

#include <map>

#include "board/board_fixture.h"
#include "engine/random.h"
#include "game/board_start.h"
#include "game/store_codec.h"

using boardtest::BoardFixture;

namespace {

std::map<std::string, std::string> textsWithPrefix(const engine::KeyValueStore& store, const std::string& prefix) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : store.entries())
        if (key.rfind(prefix, 0) == 0)
            out[key] = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::to_string(std::get<int>(value));
    return out;
}

/// The board scene opened again, beginning from `start` when given.
void reopenBoard(BoardFixture& f, const std::optional<platform::IssuedStart>& start) {
    if (start) setNextBoardStart(f.world(), *start);
    f.world().loadSceneNow(f.world().sceneIndex("GamePlay"));
    f.settle();
}

std::vector<int> pieceValues(BoardFixture& f) { return f.gm().SpawnDiceNumberlist; }

TEST(BoardStart, AnIssuedStartDealsTheSameGameWhateverTheRunsOwnRandomSourceAndKeepsItsId) {
    const platform::IssuedStart start{"game-1", 987654321, "Default", 2, ""};
    struct Run {
        uint64_t runSeed;
        std::vector<int> piece;
        std::string state;
    };
    std::vector<Run> runs;
    for (const uint64_t runSeed : {1ull, 2ull, 77ull}) {
        BoardFixture f(2, runSeed);
        f.settle();
        reopenBoard(f, start);
        EXPECT_EQ(f.world().store().getString(gameIdKey(2)), "game-1") << "the record's head finds it there";
        EXPECT_FALSE(hasNextBoardStart(f.world())) << "taken once";
        runs.push_back({runSeed, pieceValues(f), f.world().random().state()});
    }
    for (const Run& r : runs) {
        EXPECT_EQ(r.piece, runs[0].piece) << "run seed " << r.runSeed;
        EXPECT_EQ(r.state, runs[0].state) << "run seed " << r.runSeed;
    }
    // Without the start, two runs of other seeds go their own ways.
    BoardFixture a(2, 1), b(2, 77);
    EXPECT_NE(a.world().random().state(), b.world().random().state());
}

TEST(BoardStart, ASavedGameGoesOnAsTheGameItBeganAsAndANewGameWithoutAStartHasNoId) {
    BoardFixture f(3);
    f.settle();
    reopenBoard(f, platform::IssuedStart{"first", 5, "Default", 3, ""});
    f.replacePiece({2});
    f.dropAndWait(0, 0);
    f.rt().pause();
    // A start asked for meanwhile (another button, a late answer) is not the saved game's.
    reopenBoard(f, platform::IssuedStart{"second", 6, "Default", 3, ""});
    EXPECT_EQ(f.value(0, 0), 2) << "the saved game was restored";
    EXPECT_EQ(f.world().store().getString(gameIdKey(3)), "first");
    EXPECT_FALSE(hasNextBoardStart(f.world()));
    EXPECT_NE(f.world().random().state(), engine::Random(6).state());

    // The game is given up for a new one begun without a start: no id is carried over to it.
    f.gm().DeleteGridTilePrefKey();
    f.world().store().setInt(savedScoreKey(3), 0);
    reopenBoard(f, std::nullopt);
    EXPECT_FALSE(f.world().store().hasKey(gameIdKey(3)));
}

TEST(DailySlot, TheDaysGameIsSavedInASlotOfItsOwnAndLeavesTheModesGameBestAndContinueAlone) {
    BoardFixture f(2, 1, [](engine::KeyValueStore& s) {
        // An ordinary medium game in progress, and the day's game about to open on the medium board.
        s.setString(savedCellKey(2, 7), "Cell_1_1,4");
        s.setInt(savedScoreKey(2), 50);
        s.setInt(kLastPlayedModeKey, 1);
        s.setInt(kDailyPlayingKey, 1);
        s.setInt(kDailyModeKey, 2);
        s.setString(kDailyKindKey, kDailyKindPractice);
    });
    f.settle();
    EXPECT_TRUE(f.gm().playingDailyGame());
    EXPECT_EQ(f.gm().NewSCore, 0) << "not the medium game's score";
    EXPECT_EQ(f.value(1, 1), 0) << "not the medium game's board";
    f.replacePiece({3});
    f.dropAndWait(0, 0);
    f.rt().pause();
    const auto& store = f.world().store();
    EXPECT_EQ(textsWithPrefix(store, "GridTile4"), (std::map<std::string, std::string>{{"GridTile40", "Cell_0_0,3"}}));
    EXPECT_EQ(textsWithPrefix(store, "GridTile2"), (std::map<std::string, std::string>{{"GridTile27", "Cell_1_1,4"}}));
    EXPECT_EQ(store.getInt(savedScoreKey(2)), 50);
    EXPECT_EQ(store.getInt(kLastPlayedModeKey), 1) << "the menu's Continue still goes to the ordinary game";
    EXPECT_TRUE(GameManager::hasSavedGame(store, kDailySlot));
    EXPECT_EQ(GameManager::modeToContinue(store), 2);

    // Back on the day's board later: the day's game, where it was.
    reopenBoard(f, std::nullopt);
    EXPECT_EQ(f.value(0, 0), 3);
    EXPECT_EQ(f.value(1, 1), 0);
}

TEST(DailyRankText, ReadsBackWhatItWritesAndRefusesAnythingElse) {
    for (const DailyRank& r : {DailyRank{"2027-01-01", 1, 1}, DailyRank{"2027-12-31", 12, 0}, DailyRank{"2028-02-29", 3, 40}}) {
        const auto back = parseDailyRank(formatDailyRank(r));
        ASSERT_TRUE(back) << formatDailyRank(r);
        EXPECT_EQ(back->day, r.day);
        EXPECT_EQ(back->rank, r.rank);
        EXPECT_EQ(back->of, r.of);
    }
    for (const char* bad : {"", "2027-01-01", "2027-01-01 1", "2027-01-01 0 3", "2027-01-01 -1 3", "2027-01-01 x 3",
                            " 1 2", "2027-01-01 1 -2"})
        EXPECT_FALSE(parseDailyRank(bad)) << bad;
}

}  // namespace
