// The saved game: the board and score written on pause, resume, quit and home, read back (and deleted)
// when the board scene is created again, through the real store file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/log.h"
#include "engine/particles.h"
#include "engine/store.h"
#include "engine/widgets.h"
#include "board/board_fixture.h"
#include "game/store_codec.h"

using boardtest::BoardFixture;

namespace {

using Entries = std::map<std::string, std::string>;

/// The saved-board entries of a mode, key -> text.
Entries boardEntries(const engine::KeyValueStore& store, int mode) {
    Entries out;
    const std::string prefix = "GridTile" + std::to_string(mode);
    for (const auto& [key, value] : store.entries())
        if (key.rfind(prefix, 0) == 0)
            out[key] = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "<int>";
    return out;
}

/// What is on disk right now, read through a second store on the same file.
Entries boardEntriesOnDisk(const std::string& path, int mode) {
    engine::Log log;
    engine::KeyValueStore second(log);
    second.open(path);
    return boardEntries(second, mode);
}

std::string cellName(int row, int col) { return "Cell_" + std::to_string(row) + "_" + std::to_string(col); }

/// A store folder of its own, removed at the end.
struct TempStore {
    std::filesystem::path dir;
    TempStore() {
        dir = std::filesystem::temp_directory_path() /
              ("dicefuse-saved-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    ~TempStore() { std::filesystem::remove_all(dir); }
    std::string path() const { return (dir / "store.sqlite").string(); }
};

int countObjectsNamed(engine::World& w, const std::string& name) {
    int n = 0;
    for (engine::Object* o : w.objects())
        if (o->name() == name && !o->destroying()) ++n;
    return n;
}

// ---------------------------------------------------------------- saving

TEST(SavedGame, PauseWritesExactlyTheEntriesOfTheWorkedExample) {
    // Cells 0, 5 and 17 of the 7 x 7 board: row 0 columns 0 and 5, row 2 column 3.
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setInt(savedScoreKey(1), 26); });
    f.settle();
    const struct {
        int row, col, value;
    } drops[] = {{0, 0, 3}, {0, 5, 5}, {2, 3, 2}};
    for (const auto& d : drops) {
        f.replacePiece({d.value});
        f.dropAndWait(d.row, d.col);
    }
    ASSERT_EQ(f.value(0, 0), 3);
    ASSERT_EQ(f.value(2, 3), 2);

    f.rt().pause();

    const Entries expected{{"GridTile10", cellName(0, 0) + ",3"},
                           {"GridTile15", cellName(0, 5) + ",5"},
                           {"GridTile117", cellName(2, 3) + ",2"}};
    EXPECT_EQ(boardEntries(f.world().store(), 1), expected);
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(1), -1), 26);
    // Flushed as part of the save: on disk before anything else can happen to the process.
    EXPECT_FALSE(f.world().store().dirty());
    EXPECT_EQ(boardEntriesOnDisk(f.rt().storePath(), 1), expected);
}

TEST(SavedGame, PauseThenResumeWritesTheSameStoreTwice) {
    BoardFixture f(2);
    f.placeBoard({"......", "......", "..4...", "......", ".7....", "12...."});
    f.settle();
    f.rt().pause();
    const auto first = f.world().store().entries();
    EXPECT_EQ(boardEntries(f.world().store(), 2).size(), 4u);
    f.rt().resume();
    EXPECT_EQ(f.world().store().entries(), first);
    // Resuming restores nothing: the same dice objects still stand, and no second die appeared anywhere.
    EXPECT_EQ(f.picture(), (std::vector<std::string>{"......", "......", "..4...", "......", ".7....", "12...."}));
    f.frames(2);
    for (int r = 0; r < f.size(); ++r)
        for (int c = 0; c < f.size(); ++c) EXPECT_LE(f.cellObject(r, c).childCount(), 1u);
}

TEST(SavedGame, AnEmptyBoardSavesNoEntriesAndScoreZero) {
    // A stale saved board of this mode and a score carried from an earlier game.
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) { s.setInt(savedScoreKey(3), 40); });
    f.settle();
    ASSERT_EQ(f.gm().NewSCore, 40);
    f.rt().quit();
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 0);
    EXPECT_FALSE(f.world().store().dirty());
}

TEST(SavedGame, ASaveCalledByNameIsOnDiskAtOnce) {
    // The pause dialog's home button saves by name in the middle of a frame; the process may be gone
    // before that frame ends.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "..6..", ".....", "....."});
    f.settle();
    ASSERT_TRUE(f.gm().callMethod("SaveGamePlayValue"));
    EXPECT_EQ(boardEntriesOnDisk(f.rt().storePath(), 3), (Entries{{"GridTile312", cellName(2, 2) + ",6"}}));
}

TEST(SavedGame, TheScoreIsSavedUnderTheBoardsOwnModeAfterTheNextModeWasChosen) {
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) {
        s.setInt(savedScoreKey(1), 14);
        s.setInt(savedScoreKey(3), 77);
    });
    f.placeBoard({".......", ".......", ".......", ".......", ".......", ".......", "3......"});
    f.settle();
    GameManager::currentMode_ID(f.world()) = 3;  // a difficulty was chosen; the new board loads a moment later
    f.rt().pause();
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(1), -1), 14);
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 77);
    EXPECT_EQ(boardEntries(f.world().store(), 1), (Entries{{"GridTile10", cellName(0, 0) + ",3"}}));
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
}

TEST(SavedGame, APauseDuringACollapseSavesTheMergedDieNotTheLeavingOnes) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    // The collapse is under way once the landing cell holds the leaving 2 and the new 3 side by side.
    ASSERT_GT(f.framesUntil([&] { return f.cellObject(0, 2).childCount() == 2; }), 0);
    f.rt().pause();
    EXPECT_EQ(boardEntries(f.world().store(), 3), (Entries{{"GridTile32", cellName(0, 2) + ",3"}}));
}

TEST(SavedGame, APauseWhileTheScoreCountsUpSavesThePointsStillBeingCounted) {
    TempStore tmp;
    {
        BoardFixture f(3, 1, {}, tmp.path());
        f.placeBoard({".....", ".....", ".....", ".....", "22..."});
        f.settle();
        f.replacePiece({2});
        ASSERT_TRUE(f.dropAt(0, 2));
        // The collapse of three 2s counts 6 points up, one per 0.03 s: pause with 2 of them shown.
        ASSERT_GT(f.framesUntil([&] { return f.gm().NewSCore == 2; }, 60), 0);
        f.rt().pause();
        EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 6) << "the collapse's points are all saved";
        EXPECT_EQ(boardEntries(f.world().store(), 3), (Entries{{"GridTile32", cellName(0, 2) + ",3"}}));
        // The count-up goes on where the player sees it; a save after it writes the same score.
        EXPECT_EQ(f.gm().NewScoreText_TopField->text, "2");
        f.frames(3);
        EXPECT_GT(f.gm().NewSCore, 2);
        EXPECT_LT(f.gm().NewSCore, 6);
        f.advance(0.5);
        EXPECT_EQ(f.gm().NewSCore, 6);
        f.rt().resume();
        EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 6);
        // Killed while counting: the last save is what a new process finds.
        f.replacePiece({2});
        f.dropAndWait(4, 4);
        f.placeDie(4, 2, 5);
        f.placeDie(4, 3, 5);
        f.replacePiece({5});
        ASSERT_TRUE(f.dropAt(4, 1));
        ASSERT_GT(f.framesUntil([&] { return f.gm().NewSCore == 7; }, 60), 0);
        f.rt().pause();
    }
    engine::HeadlessRuntime rt(tmp.path(), 2);
    GameManager::currentMode_ID(rt.world()) = 3;
    registerScenes(rt.world());
    rt.world().loadSceneNow(rt.world().sceneIndex("GamePlay"));
    GameManager* gm = rt.world().findComponent<GameManager>();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->NewSCore, 12) << "both collapses complete";
    EXPECT_EQ(gm->NewScoreText_TopField->text, "12");
    EXPECT_EQ(gm->GridAll_CellsObjList.at(4 * 5 + 1)->getComponent<GridCells>()->dieOnCell()->DiceNumber, 6);
}

TEST(SavedGame, TheFinalDieAndDiceFlyingOffAreNotSaved) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "77..."});
    f.settle();
    f.replacePiece({7});
    ASSERT_TRUE(f.dropAt(0, 2));
    // The 7s leave while the final die spins in their place; then the final die stands there alone.
    ASSERT_GT(f.framesUntil([&] { return f.cellObject(0, 2).childCount() == 2; }), 0);
    f.rt().pause();
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 0);
    ASSERT_GT(f.framesUntil([&] { return f.cellObject(0, 2).childCount() == 1 && f.value(0, 2) == 8; }), 0);
    f.rt().pause();
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
}

TEST(SavedGame, TheHomeButtonClicksSavesAndGoesToTheMainMenu) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({4});
    f.dropAndWait(3, 3);
    // The board's home button in the top bar, tapped through the touch path.
    engine::Object* home = f.world().find("BoardHomeBtn");
    ASSERT_NE(home, nullptr);
    const engine::Vec3 at = home->position();
    const int clicks = f.plays("click");
    f.rt().touchDown(at);
    f.frames(1);
    f.rt().touchUp(at);
    f.frames(1);  // the tap acts in this frame; the scene changes at its end
    EXPECT_EQ(f.plays("click"), clicks + 1);
    EXPECT_EQ(f.world().activeScene(), "MainMenue");
    EXPECT_EQ(boardEntriesOnDisk(f.rt().storePath(), 1), (Entries{{"GridTile124", cellName(3, 3) + ",4"}}));
}

// ---------------------------------------------------------------- restoring

TEST(SavedGame, RoundTripThroughTheStoreFileIntoANewRuntime) {
    TempStore tmp;
    std::vector<std::string> before;
    int score = 0;
    {
        BoardFixture f(1, 7, {}, tmp.path());
        f.placeBoard({".......", ".......", ".......", ".......", ".......", "11.....", "5......"});
        f.settle();
        // Two real drops: a 1 that collapses the 1s into a 2 (points), and a 7 somewhere quiet.
        f.replacePiece({1});
        f.dropAndWait(1, 2, 3.0);
        f.replacePiece({7});
        f.dropAndWait(4, 4);
        ASSERT_GT(f.gm().NewSCore, 0);
        before = f.picture();
        score = f.gm().NewSCore;
        f.rt().pause();
    }
    // A new process on the same file.
    engine::HeadlessRuntime rt(tmp.path(), 9);
    registerScenes(rt.world());
    rt.world().loadSceneNow(rt.world().sceneIndex("GamePlay"));
    GameManager* gm = rt.world().findComponent<GameManager>();
    ASSERT_NE(gm, nullptr);

    std::vector<std::string> after;
    for (int row = 6; row >= 0; --row) {
        std::string line;
        for (int c = 0; c < 7; ++c) {
            engine::Object* cell = gm->GridAll_CellsObjList.at(size_t(row * 7 + c)).get();
            auto* g = cell->getComponent<GridCells>();
            auto* d = g->dieOnCell();
            line += d ? char('0' + d->DiceNumber) : '.';
            EXPECT_EQ(g->occupied(), d != nullptr);
            EXPECT_EQ(cell->getComponent<engine::Collider>()->enabled(), d == nullptr);
        }
        after.push_back(line);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(gm->NewSCore, score);
    EXPECT_EQ(gm->NewScoreText_TopField->text, std::to_string(score));
    // Consumed: the entries are gone until the next save, the score key stays.
    EXPECT_TRUE(boardEntries(rt.world().store(), 1).empty());
    EXPECT_EQ(rt.world().store().getInt(savedScoreKey(1), -1), score);
    // A restore is silent, makes no new-die sparks, and the 7 has its glow.
    rt.frames(30);
    for (const auto& play : rt.sounds())
        EXPECT_TRUE(play.clip != "newdie" && play.clip != "placed" && play.clip != "merge") << play.clip;
    EXPECT_EQ(countObjectsNamed(rt.world(), "NewDiceSparks"), 0);
    engine::Object* seven = gm->GridAll_CellsObjList.at(4 * 7 + 4)->child(0);
    ASSERT_NE(seven, nullptr);
    engine::Object* glow = seven->findChild("DiceNo7Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->getComponent<engine::ParticleEffect>()->isPlaying());
    EXPECT_EQ(countObjectsNamed(rt.world(), "DiceNo7Glow"), 1);
    // A fresh piece, and no undo records: the undo button stays disabled.
    ASSERT_NE(gm->TilePlaceHolder->child(0), nullptr);
    EXPECT_TRUE(gm->DiceNoLenght.empty());
    EXPECT_FALSE(gm->UndoBtn->getComponent<engine::Button>()->interactable);
}

struct Damaged {
    const char* what;
    std::function<void(engine::KeyValueStore&)> write;
};

class DamagedEntry : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedEntry, IsSkippedDeletedAndLoggedWhileTheRestComesBack) {
    const Damaged& c = GetParam();
    BoardFixture f(1, 1, [&](engine::KeyValueStore& s) {
        c.write(s);                                      // GridTile10: the damaged one
        s.setString(savedCellKey(1, 1), cellName(0, 1) + ",4");  // a good one after it
    });
    EXPECT_EQ(f.value(0, 0), 0) << c.what;
    EXPECT_FALSE(f.cell(0, 0).occupied());
    EXPECT_EQ(f.value(0, 1), 4);
    EXPECT_FALSE(f.world().store().hasKey(savedCellKey(1, 0)));
    EXPECT_FALSE(f.world().store().hasKey(savedCellKey(1, 1)));
    EXPECT_TRUE(f.world().log().contains("saved board: GridTile10")) << c.what;
    f.frames(2);  // and the board plays on
    EXPECT_NE(f.piece(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedEntry,
    ::testing::Values(
        Damaged{"no comma", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0"); }},
        Damaged{"not a number", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0,three"); }},
        Damaged{"value 0", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0,0"); }},
        Damaged{"value 8", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0,8"); }},
        Damaged{"negative value", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0,-2"); }},
        Damaged{"extra part", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_0_0,3,3"); }},
        Damaged{"empty text", [](auto& s) { s.setString(savedCellKey(1, 0), ""); }},
        Damaged{"stored as a number", [](auto& s) { s.setInt(savedCellKey(1, 0), 3); }},
        Damaged{"names another cell", [](auto& s) { s.setString(savedCellKey(1, 0), "Cell_3_3,5"); }}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SavedGame, ANameFromAnotherCellRestoresNothingAnywhere) {
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setString(savedCellKey(1, 0), "Cell_3_3,5"); });
    for (int r = 0; r < f.size(); ++r)
        for (int c = 0; c < f.size(); ++c) EXPECT_EQ(f.value(r, c), 0);
}

TEST(SavedGame, TheSavedBoardsOfModesOneAndThreeAreIndependent) {
    auto prepare = [](engine::KeyValueStore& s) {
        s.setString(savedCellKey(1, 0), cellName(0, 0) + ",2");
        s.setInt(savedScoreKey(1), 12);
        s.setString(savedCellKey(3, 0), cellName(0, 0) + ",6");
        s.setString(savedCellKey(3, 24), cellName(4, 4) + ",1");
        s.setInt(savedScoreKey(3), 30);
    };
    BoardFixture f(3, 1, prepare);
    EXPECT_EQ(f.picture(), (std::vector<std::string>{"....1", ".....", ".....", ".....", "6...."}));
    EXPECT_EQ(f.gm().NewSCore, 30);
    // Mode 1's game is untouched by restoring, and by saving, mode 3.
    f.settle();
    f.rt().pause();
    EXPECT_EQ(boardEntries(f.world().store(), 1), (Entries{{"GridTile10", cellName(0, 0) + ",2"}}));
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(1), -1), 12);
}

TEST(SavedGame, GameOverDeletesTheSavedBoardAndALaterPauseSavesScoreZero) {
    BoardFixture f(3);
    f.settle();  // the first piece's own game-over test has passed on the empty board
    // A full board without a single pair of equal neighbours: the next piece fits nowhere.
    f.placeBoard({"12121", "21212", "12121", "21212", "12121"});
    f.rt().pause();
    ASSERT_EQ(boardEntries(f.world().store(), 3).size(), 25u);
    f.replacePiece({3});
    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 900), 0);
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
    f.gm().NewSCore = 50;
    f.rt().pause();
    EXPECT_TRUE(boardEntries(f.world().store(), 3).empty());
    EXPECT_EQ(f.world().store().getInt(savedScoreKey(3), -1), 0);
}

// ---------------------------------------------------------------- a kill after a restore

/// What a process killed right now leaves for the next one: the store file and its write-ahead log as they are
/// on disk, copied to `to` (the original stays with the live process).
void copyAsKilled(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    for (const char* suffix : {"", "-wal"})
        if (std::filesystem::exists(from + suffix))
            std::filesystem::copy_file(from + suffix, to + suffix, std::filesystem::copy_options::overwrite_existing);
}

// A saved board of 36 dice with score 30, as a player left it. The restore takes the entries out of the store at
// once; until a save writes the board again, a kill must leave that game on disk (it used to leave the score
// of a board that was gone). Killed at several moments of the first second and a half, after a collapse too.
TEST(SavedGame, AKillAtAnyMomentAfterARestoreLeavesTheRestoredGameOnDisk) {
    TempStore tmp;
    std::filesystem::create_directories(tmp.dir);
    std::filesystem::copy_file(std::filesystem::path(DF_SOURCE_DIR) / "tests/data/kill_after_restore_store.sqlite",
                               tmp.path());
    std::vector<std::pair<std::string, std::string>> kills;  // moment, copy of the store
    std::vector<std::string> restored;
    {
        BoardFixture f(1, 7, {}, tmp.path());
        restored = f.picture();
        ASSERT_EQ(f.gm().NewSCore, 30);
        auto kill = [&](const std::string& moment) {
            const std::string copy = (tmp.dir / ("killed-" + std::to_string(kills.size())) / "store.sqlite").string();
            copyAsKilled(tmp.path(), copy);
            kills.emplace_back(moment, copy);
        };
        f.frames(1);
        kill("the frame of the restore has ended");
        f.frames(1);
        kill("the next frame");
        f.advance(1.5);
        kill("1.5 s later");
        // Cell 3 (row 0) is free between a 2 and nothing; a 2 beside the 2s of cells 2 and 9 would collapse.
        f.replacePiece({2});
        f.advance(0.5);
        f.dropAndWait(0, 3, 2.0);
        ASSERT_GT(f.gm().NewSCore, 30) << "the drop collapses";
        kill("after a collapse, before any save");
    }
    for (const auto& [moment, copy] : kills) {
        SCOPED_TRACE(moment);
        BoardFixture next(1, 7, {}, copy);
        EXPECT_EQ(next.picture(), restored);
        EXPECT_EQ(next.gm().NewSCore, 30);
    }
}

// ---------------------------------------------------------------- the piece on offer

TEST(SavedGame, ThePieceOnOfferIsSavedWithTheBoardAndOfferedAgainOnRestore) {
    TempStore tmp;
    {
        BoardFixture f(2, 1, {}, tmp.path());
        f.placeBoard({"......", "......", "..4...", "......", "......", "1....."});
        f.settle();
        f.replacePiece({2, 5});
        f.rt().pause();
        EXPECT_EQ(f.world().store().getString(savedPieceKey(2)), "2,5,");
    }
    const std::string killed = (tmp.dir / "killed" / "store.sqlite").string();
    {
        BoardFixture next(2, 99, {}, tmp.path());
        next.settle();
        EXPECT_EQ(next.pieceValues(), (std::vector<int>{2, 5})) << "the same pair, not a new draw";
        EXPECT_EQ(next.value(3, 2), 4);
        EXPECT_FALSE(next.world().store().hasKey(savedPieceKey(2))) << "consumed by the restore, like the board";
        copyAsKilled(tmp.path(), killed);
    }
    // Killed after the restore, before any save: the file still holds the board with its piece.
    BoardFixture again(2, 42, {}, killed);
    again.settle();
    EXPECT_EQ(again.pieceValues(), (std::vector<int>{2, 5}));
    EXPECT_EQ(again.value(3, 2), 4);
}

// The power-up takes its charge at the tap and offers the die 0.7 s later. The die is saved at once, with
// the board: a process killed any time after leaves a store where the charge spent bought the die.
TEST(SavedGame, APaidPowerUpDieSurvivesAKillBeforeTheNextSave) {
    TempStore tmp;
    std::string killed;
    {
        BoardFixture f(3, 1, {}, tmp.path());
        f.placeBoard({".....", ".....", "..3..", ".....", "....."});
        f.settle();
        f.gm().PowerButton(6);
        f.advance(0.8);
        ASSERT_EQ(f.pieceValues(), std::vector<int>{6});
        killed = (tmp.dir / "killed" / "store.sqlite").string();
        copyAsKilled(tmp.path(), killed);
    }
    BoardFixture next(3, 5, {}, killed);
    next.settle();
    EXPECT_EQ(next.pieceValues(), std::vector<int>{6});
    EXPECT_EQ(next.value(2, 2), 3);
    EXPECT_EQ(next.gm().powerUpCounter, 1);
}

TEST(SavedGame, WhatEndsTheSavedGameDropsItsPieceToo) {
    struct Case {
        const char* what;
        std::function<void(BoardFixture&)> act;
    };
    const Case cases[] = {
        {"game over opens its dialog", [](BoardFixture& f) { f.gm().InvokeToGameOverDB(); }},
        {"the saved board is deleted (restart, another difficulty)",
         [](BoardFixture& f) { f.gm().DeleteGridTilePrefKey(); }},
        {"a save while the game is ending", [](BoardFixture& f) {
             f.gm().gameEnding = true;
             f.rt().pause();
         }},
        {"a save after the piece was dropped, before the next one", [](BoardFixture& f) {
             f.dropAt(0, 0);
             f.rt().pause();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardFixture f(1);
        f.settle();
        f.replacePiece({4});
        f.rt().pause();
        ASSERT_EQ(f.world().store().getString(savedPieceKey(1)), "4,");
        c.act(f);
        EXPECT_FALSE(f.world().store().hasKey(savedPieceKey(1)));
    }
}

TEST(SavedGame, ADamagedSavedPieceIsLoggedDeletedAndANewPieceDrawn) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) {
        s.setString(savedCellKey(3, 12), "Cell_2_2,6");
        s.setString(savedPieceKey(3), "9,");
    });
    f.settle();
    EXPECT_EQ(f.value(2, 2), 6) << "the board is restored all the same";
    EXPECT_FALSE(f.world().store().hasKey(savedPieceKey(3)));
    EXPECT_TRUE(f.world().log().contains("saved board: 3NextPiece holds \"9,\""));
    EXPECT_FALSE(f.pieceValues().empty()) << "a piece is offered all the same";
}

// Entries under indexes the board does not have (a 7 x 7 board's under the 5 x 5 one's mode) are never read,
// so nothing would ever delete them: the restore deletes them, one log line each.
TEST(SavedGame, StrayEntriesOfAnotherBoardSizeAreLoggedAndDeleted) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) {
        s.setString(savedCellKey(3, 24), "Cell_4_4,2");
        s.setString(savedCellKey(3, 25), "Cell_5_0,3");
        s.setString(savedCellKey(3, 48), "Cell_6_6,1");
        s.setString(savedCellKey(1, 48), "Cell_6_6,1");  // mode 1's own last cell
        s.setString("GridTile3x", "not ours");
    });
    EXPECT_EQ(f.value(4, 4), 2);
    const auto& store = f.world().store();
    EXPECT_FALSE(store.hasKey(savedCellKey(3, 25)));
    EXPECT_FALSE(store.hasKey(savedCellKey(3, 48)));
    EXPECT_EQ(store.getString(savedCellKey(1, 48)), "Cell_6_6,1");
    EXPECT_EQ(store.getString("GridTile3x"), "not ours") << "not a saved-board key";
    for (const std::string& key : {savedCellKey(3, 25), savedCellKey(3, 48)})
        EXPECT_TRUE(f.world().log().contains("saved board: " + key)) << key;
    EXPECT_EQ(f.world().log().lines().size(), 2u);
    f.frames(1);
    EXPECT_FALSE(boardEntriesOnDisk(f.rt().storePath(), 3).count(savedCellKey(3, 48))) << "deleted on disk too";
}

}  // namespace
