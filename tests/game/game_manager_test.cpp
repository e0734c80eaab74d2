// Start-up of the board scene and next-piece generation, through the scene.
#include <gtest/gtest.h>

#include <set>

#include "engine/collider.h"
#include "board/board_fixture.h"
#include "game/store_codec.h"
#include "scenes/templates.h"

using boardtest::BoardFixture;

namespace {

TEST(StartUp, FirstStartOfTheProgram) {
    BoardFixture f(1);
    auto& gm = f.gm();
    auto& store = f.world().store();
    // The fallback of -1 comes back only when the key is absent, so reading 2 proves that start-up
    // wrote the first charges to the store and did not merely set the counters.
    EXPECT_EQ(store.getInt(kUndoChargesKey, -1), 2);
    EXPECT_EQ(store.getInt(kPowerUpChargesKey, -1), 2);
    EXPECT_EQ(gm.UndoCounter, 2);
    EXPECT_EQ(gm.powerUpCounter, 2);
    EXPECT_EQ(gm.UndoUseCounterText->text, "2");
    EXPECT_EQ(gm.powerUpCounterText->text, "2");
    EXPECT_FALSE(gm.watchAd_undo);
    EXPECT_FALSE(gm.watchAd_powerUp);
    EXPECT_FALSE(gm.UndoBtn->child(1)->activeSelf());
    EXPECT_FALSE(gm.powerUpBtn->child(1)->activeSelf());
    EXPECT_EQ(gm.NewSCore, 0);
    EXPECT_EQ(gm.NewScoreText_TopField->text, "0");
    EXPECT_EQ(gm.BestScoreTex_TopField->text, "0");
    EXPECT_TRUE(GameManager::instance(f.world()).get() == &gm);
}

TEST(StartUp, UsedUpAndNegativeChargesShowTheVideoBadge) {
    // The two seeded values cover the edge and what lies below it: 0 is shown as it is, while -3
    // must be shown as 0 and also corrected in the store.
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) {
        s.setInt(kUndoChargesKey, 0);
        s.setInt(kPowerUpChargesKey, -3);
    });
    auto& gm = f.gm();
    EXPECT_EQ(gm.UndoUseCounterText->text, "0");
    EXPECT_TRUE(gm.watchAd_undo);
    EXPECT_TRUE(gm.UndoBtn->child(1)->activeSelf());
    // The fallback 9 is neither the seeded -3 nor the expected 0, so a key that had been removed
    // instead of rewritten would fail here.
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, 9), 0) << "a negative count is rewritten as 0";
    EXPECT_EQ(gm.powerUpCounterText->text, "0");
    EXPECT_TRUE(gm.watchAd_powerUp);
    EXPECT_TRUE(gm.powerUpBtn->child(1)->activeSelf());
}

TEST(StartUp, ModeChoosesTheBoardWhoseFieldNamesRunAgainstTheWords) {
    struct Case {
        int mode;
        int size;
        const char* field;
    };
    for (const Case c : {Case{1, 7, "Hard"}, Case{2, 6, "Medium"}, Case{3, 5, "Easy"}}) {
        BoardFixture f(c.mode);
        auto& gm = f.gm();
        SCOPED_TRACE(c.field);
        // Mode 1 is the 7 x 7 board in the Hard field and mode 3 the 5 x 5 board in the Easy
        // field, so the mode number falls as the board grows.
        engine::Object* chosen = c.mode == 1 ? gm.HardGridParentObj.get()
                                 : c.mode == 2 ? gm.MediumGridParentObj.get()
                                               : gm.EasyGridParentObj.get();
        EXPECT_TRUE(chosen->activeSelf());
        EXPECT_EQ(chosen->childCount(), size_t(c.size * c.size));
        for (auto* other : {gm.HardGridParentObj.get(), gm.MediumGridParentObj.get(), gm.EasyGridParentObj.get()})
            if (other != chosen) {
                EXPECT_FALSE(other->activeSelf());
            }
        EXPECT_EQ(gm.gridRowsValue, c.size);
        EXPECT_EQ(gm.gridColumnsValue, c.size);
        EXPECT_EQ(gm.ModeId, c.mode);
        // The size must hold before the loop indexes both lists. The order matters too: saved
        // cells are keyed by their place in it, as with Cell_1_1 on the 6-wide board, which is
        // entry 1 * 6 + 1 = 7.
        ASSERT_EQ(gm.GridAll_CellsObjList.size(), size_t(c.size * c.size));
        for (size_t i = 0; i < gm.GridAll_CellsObjList.size(); ++i)
            EXPECT_TRUE(gm.GridAll_CellsObjList[i].get() == chosen->child(i));
    }
}

TEST(StartUp, StoredScoreAboveTheStoredBestBecomesTheCandidateAndTheBestShown) {
    BoardFixture f(2, 1, [](engine::KeyValueStore& s) {
        s.setInt(savedScoreKey(2), 140);
        s.setInt(bestScoreKey(2), 90);
        // Another mode's best, higher than both numbers of mode 2: if the best were read under the
        // wrong mode, 500 would show up instead of the larger of 140 and 90.
        s.setInt(bestScoreKey(1), 500);
    });
    EXPECT_EQ(f.gm().NewSCore, 140);
    EXPECT_EQ(f.gm().BestScore, 140);
    // The resumed game had passed the best: the top bar shows the best it made (the store keeps 90 until the
    // game ends).
    EXPECT_EQ(f.gm().BestScoreTex_TopField->text, "140");
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(2), 0), 90);
}

TEST(StartUp, ReloadingTheBoardRegistersTheNewController) {
    BoardFixture f(1);
    GameManager* first = &f.gm();
    EXPECT_TRUE(GameManager::instance(f.world()).get() == first);
    f.world().loadScene("GamePlay");
    f.frames(1);
    // Looked up afresh after the reload. The old pointer is neither followed nor compared, because
    // a new controller could be allocated at the same address.
    GameManager* second = f.world().findComponent<GameManager>();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(GameManager::instance(f.world()).get() == second);
}

TEST(StartUp, ThemeMatchesBackgroundAndCircle) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BoardFixture f(1, seed);
        const std::string bg = f.gm().BgObj->sprite, circle = f.gm().rotatedobj->sprite;
        // The prefix is nine characters long, so substr(9) is the theme's own suffix, which the
        // circle's sprite name must end with as well.
        ASSERT_EQ(bg.substr(0, 9), "theme.bg.");
        EXPECT_EQ(circle, "theme.circle." + bg.substr(9));
    }
}

// ---------------------------------------------------------------- next piece

TEST(NextPiece, FirstPieceComesWhenTheBoardIsFirstEnabled) {
    // The fixture has run no frame yet, so the holder is still empty; the single frame below is
    // what brings the first piece.
    BoardFixture f(1);
    EXPECT_EQ(f.piece(), nullptr);
    f.frames(1);
    ASSERT_NE(f.piece(), nullptr);
    EXPECT_EQ(f.piece()->localPosition(), engine::Vec3(0, 0, -1));
}

TEST(NextPiece, ScaleAndTouchRadiusByMode) {
    struct Case {
        int mode;
        float scale, radius;
    };
    // The radius grows as the piece shrinks: scale times radius is 0.7 * 1.7 = 1.19 and 0.8 * 1.5
    // = 1.2.
    for (const Case c : {Case{1, 0.7f, 1.7f}, Case{2, 0.8f, 1.5f}, Case{3, 1.0f, scenes::kPieceTouchRadius}}) {
        BoardFixture f(c.mode);
        f.frames(1);
        for (const std::vector<int>& values : {std::vector<int>{1}, std::vector<int>{1, 2}}) {
            f.replacePiece(values);
            engine::Object* p = f.piece();
            EXPECT_EQ(p->localScale(), engine::Vec3(c.scale, c.scale, c.scale));
            EXPECT_FLOAT_EQ(p->getComponent<engine::CircleArea>()->radius, c.radius);
        }
    }
}

TEST(NextPiece, ValuesLandOneTenthOfASecondApartAndTheDiceGlideIntoPlace) {
    BoardFixture f(1);
    f.settle();
    // The piece is made by hand here because about 0.4 s has passed when replacePiece returns, and
    // both values would have landed by then. The frame after destroy lets the old piece leave the
    // holder first.
    if (engine::Object* p = f.piece()) f.world().destroy(p);
    f.frames(1);
    f.gm().SpawnDiceNumberlist = {3, 6};
    f.gm().DiceInit_ToSpawnFun();
    engine::Object* p = f.piece();
    auto* d0 = p->child(0)->getComponent<DiceCells>();
    auto* d1 = p->child(1)->getComponent<DiceCells>();
    auto sprite = [](DiceCells* d) { return d->gameObject().getComponent<engine::SpriteRenderer>()->sprite; };
    EXPECT_EQ(d0->DiceNumber, 1);  // the template's face and value until they land
    // At 60 frames a second five frames are 0.083 s, just short of the first landing; the sixth
    // reaches 0.1 s.
    f.frames(5);
    EXPECT_EQ(d0->DiceNumber, 1);
    f.frames(1);  // 0.1 s
    EXPECT_EQ(d0->DiceNumber, 3);
    EXPECT_EQ(sprite(d0), "die.3");
    EXPECT_TRUE(d0->IsFoundMove);
    EXPECT_EQ(d1->DiceNumber, 1);
    f.frames(6);  // 0.2 s
    EXPECT_EQ(d1->DiceNumber, 6);
    EXPECT_EQ(sprite(d1), "die.6");
    EXPECT_TRUE(f.gm().SpawnDiceNumberlist.empty()) << "the list empties after the last value";
    f.frames(8);  // glides last 0.125 s
    EXPECT_FALSE(d1->IsFoundMove);
    // Despite its name, StartLerpPos is where the glide ends.
    EXPECT_EQ(d1->gameObject().localPosition(), d1->StartLerpPos);
    EXPECT_EQ(d1->gameObject().localScale(), engine::Vec3(0.9f, 0.9f, 0.9f));
}

TEST(NextPiece, APieceReplacedBeforeItsValuesLandGivesNothingToTheReplacement) {
    BoardFixture f(1);
    f.settle();
    if (engine::Object* p = f.piece()) f.world().destroy(p);
    f.frames(1);
    f.gm().SpawnDiceNumberlist = {3, 5};
    f.gm().DiceInit_ToSpawnFun();
    // Three frames are 0.05 s, so both values of the first piece are still on their way when it is
    // destroyed.
    f.frames(3);
    // Replaced at once (as undo or the power-up do).
    f.world().destroy(f.piece());
    f.gm().SpawnDiceNumberlist = {2, 4};
    f.gm().DiceInit_ToSpawnFun();
    // The destroyed piece remains child 0 until a frame has run, so the replacement is child 1 at
    // this moment.
    engine::Object* replacement = f.gm().TilePlaceHolder->child(1);
    std::set<int> seen0, seen1;
    // Thirty frames, 0.5 s, cover the landing times of both pieces. Looking after every frame also
    // catches a stray 3 or 5 that a later value would overwrite; the 1 in each set is the
    // template's value.
    for (int i = 0; i < 30; ++i) {
        f.frames(1);
        seen0.insert(replacement->child(0)->getComponent<DiceCells>()->DiceNumber);
        seen1.insert(replacement->child(1)->getComponent<DiceCells>()->DiceNumber);
    }
    EXPECT_EQ(seen0, (std::set<int>{1, 2}));
    EXPECT_EQ(seen1, (std::set<int>{1, 4}));
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(f.gm().SpawnDiceNumberlist.empty());
}

/// Values the controller draws for its board as it stands, many times.
std::vector<std::vector<int>> drawMany(BoardFixture& f, int n) {
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; ++i) {
        // Emptied before each draw so that every entry of the result holds the values of one draw
        // alone.
        f.gm().SpawnDiceNumberlist.clear();
        f.gm().CheckWhichDiceNeed_ToSpwan();
        out.push_back(f.gm().SpawnDiceNumberlist);
    }
    f.gm().SpawnDiceNumberlist.clear();
    return out;
}

TEST(NextPiece, ValuesFollowTheHighestDieOnTheBoard) {
    BoardFixture f(1);
    // The first string is the top row, and row 0 is the last string. The 3 is the highest die,
    // which caps the draws until the 6 is placed.
    f.placeBoard({".......", ".......", ".......", "...3...", ".......", ".1.....", "......."});
    f.frames(1);
    EXPECT_EQ(f.gm().GetGridCellHighistValue(), 3);
    for (const auto& v : drawMany(f, 600))
        for (int x : v) ASSERT_LE(x, 3);
    f.placeDie(0, 6, 6);
    bool single7 = false;
    for (const auto& v : drawMany(f, 600)) {
        if (v.size() == 2) {
            // Pairs come in strictly rising order, so checking the second value against 6 bounds
            // the first as well.
            ASSERT_LT(v[0], v[1]);
            ASSERT_LE(v[1], 6) << "a pair never carries a 7";
        }
        single7 |= v.size() == 1 && v[0] == 7;
    }
    EXPECT_TRUE(single7);
}

TEST(NextPiece, ThreeFreeCellsGiveOnlySinglesFourAllowPairs) {
    BoardFixture f(3);
    // 25 cells, 21 occupied: four free. Values 1 to 4 so no three equal touch.
    f.placeBoard({"1234.", "3412.", "1234.", "3412.", "12341"});
    f.frames(1);
    bool pair = false;
    for (const auto& v : drawMany(f, 200)) pair |= v.size() == 2;
    EXPECT_TRUE(pair);
    // Fills the top right cell, one of the four free ones. The pair seen above shows that four
    // free cells still allow pairs, so their absence now is due to this die.
    f.placeDie(4, 4, 2);  // three free now
    for (const auto& v : drawMany(f, 400)) ASSERT_EQ(v.size(), 1u);
}

TEST(NextPiece, NearlyFullReadsTheMarksAndTheMaximumReadsTheDice) {
    BoardFixture f(3);
    f.placeBoard({"1234.", "3412.", "1234.", "3412.", "12341"});
    f.frames(1);
    // A collapsing die keeps standing in a cell already marked free: it counts for the maximum only.
    f.placeDie(4, 4, 5);
    // Mark and die now disagree: the 5 still stands there and sets the maximum, while the marks
    // count four free cells.
    f.cell(4, 4).markFree();
    EXPECT_EQ(f.gm().GetGridCellHighistValue(), 5);
    // The result is true when the board is nearly full, not when it is empty: false with four
    // cells marked free, true with three.
    EXPECT_FALSE(f.gm().CheckNumberOfGridCellEmpty());
    f.cell(4, 4).markOccupied();
    EXPECT_TRUE(f.gm().CheckNumberOfGridCellEmpty());
}

TEST(NextPiece, EachDropBringsExactlyOnePieceEvenThroughAChain) {
    BoardFixture f(1);
    // Set up for a chain: a 1 dropped at row 0, column 3 joins the two 1s on its left, the 2s
    // stand above that cell and the 3s to its right, so a die rising by one there meets two equals
    // again.
    f.placeBoard({".......", ".......", ".......", ".......", "...2...", "...2...", ".11.33."});
    f.settle();
    f.replacePiece({1});
    int created = 0;
    ASSERT_TRUE(f.dropAt(0, 3));
    engine::Handle<engine::Object> last = f.piece();  // the dropped piece, empty until the hand-over
    for (int i = 0; i < 240; ++i) {
        f.frames(1);
        EXPECT_LE(f.gm().TilePlaceHolder->childCount(), 1u);
        engine::Handle<engine::Object> now = f.piece();
        // Only a change to a live piece counts. The frames in which the holder has none reset the
        // handle without adding to the count.
        if (now && !(now == last)) ++created;
        last = now;
    }
    EXPECT_EQ(created, 1);
}

}  // namespace
