// Score count-up and the best score, through collapses driven by touches and through game over.
#include <gtest/gtest.h>

#include <climits>

#include "board/board_fixture.h"
#include "game/store_codec.h"

using boardtest::BoardFixture;

namespace {

TEST(Score, ThreeTwosCountUpSixPointsOnePerThreeHundredthsWithAPulse) {
    BoardFixture f(3);
    f.placeBoard({".....", ".....", ".....", ".....", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    auto& text = *f.gm().NewScoreText_TopField;
    ASSERT_GT(f.framesUntil([&] { return f.plays("merge") == 1; }, 40), 0);
    // The collapse frame: the text pulses to 1.5 and still shows the old score.
    EXPECT_EQ(text.gameObject().localScale(), engine::Vec3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(text.text, "0");
    std::vector<double> pointTimes;
    const double t0 = f.world().time().time;
    int last = 0;
    for (int i = 0; i < 30; ++i) {
        f.frames(1);
        EXPECT_EQ(text.text, std::to_string(f.gm().NewSCore)) << "the text never shows a score the game lacks";
        if (f.gm().NewSCore != last) {
            EXPECT_EQ(f.gm().NewSCore, last + 1);
            pointTimes.push_back(f.world().time().time - t0);
            last = f.gm().NewSCore;
            // Each point is shown at scale 1 and the pulse for the next one starts at once.
            EXPECT_EQ(text.gameObject().localScale().x, last < 6 ? 1.5f : 1.0f);
        }
    }
    ASSERT_EQ(pointTimes.size(), 6u);
    for (size_t i = 0; i < pointTimes.size(); ++i)
        EXPECT_GE(pointTimes[i], 0.03 * double(i + 1) - 1e-9) << "point " << i;
    EXPECT_EQ(f.gm().NewSCore, 6);
    EXPECT_EQ(f.gm().BestScore, 6);
    EXPECT_EQ(f.gm().NewScoreText_goverDb->text, "6");
    // Past the stored best (0), the best on the board follows the score; the store keeps it for game over.
    EXPECT_EQ(f.gm().BestScoreTex_TopField->text, "6");
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(3), 0), 0);
}

TEST(Score, TheBestOnTheBoardTicksUpOnlyOnceTheScorePassesIt) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) { s.setInt(bestScoreKey(3), 3); });
    f.settle();
    auto& best = *f.gm().BestScoreTex_TopField;
    EXPECT_EQ(best.text, "3");
    f.gm().startRoutine(f.gm().SetNewScore(6));
    std::vector<std::string> shown;
    for (int i = 0; i < 30; ++i) {
        f.frames(1);
        if (shown.empty() || shown.back() != best.text) shown.push_back(best.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "4", "5", "6"}));
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(3), 0), 3) << "stored only when the game ends";
}

TEST(Score, AChainIsCalledOutAndItsLaterStepsSwellTheScoreMore) {
    // Three 2s along the bottom make a 3 on cell 2, which makes three 3s up the middle column: a chain of two.
    BoardFixture f(3);
    f.placeBoard({".....", ".....", "..3..", "..3..", "22..."});
    f.settle();
    f.replacePiece({2});
    ASSERT_TRUE(f.dropAt(0, 2));
    auto& score = *f.gm().NewScoreText_TopField;
    ASSERT_GT(f.framesUntil([&] { return f.plays("merge") == 1; }, 40), 0);
    EXPECT_EQ(score.gameObject().localScale().x, GameManager::kScorePop);
    EXPECT_EQ(f.gm().chainCalloutShown(), "") << "one collapse is no chain";
    // The second step: the merge a whole tone higher, a bigger swell, and the callout.
    ASSERT_GT(f.framesUntil([&] { return f.plays("merge2") == 1; }, 120), 0);
    EXPECT_EQ(f.plays("merge"), 1);
    EXPECT_EQ(score.gameObject().localScale().x, GameManager::scorePopOf(2));
    EXPECT_GT(GameManager::scorePopOf(2), GameManager::kScorePop);
    EXPECT_GT(GameManager::scorePopOf(3), GameManager::scorePopOf(2));
    EXPECT_EQ(f.gm().chainCalloutShown(), "Chain ×2!");
    f.advance(GameManager::kChainCalloutSeconds + 0.1);
    EXPECT_EQ(f.gm().chainCalloutShown(), "") << "the callout goes by itself";
    EXPECT_EQ(f.gm().NewSCore, 12);
    EXPECT_EQ(f.value(0, 2), 4);
}

TEST(Score, ConcurrentCountUpsAddUp) {
    BoardFixture f(3);
    f.settle();
    f.gm().startRoutine(f.gm().SetNewScore(5));
    f.gm().startRoutine(f.gm().SetNewScore(3));
    f.gm().startRoutine(f.gm().SetNewScore(0));
    f.advance(0.5);
    EXPECT_EQ(f.gm().NewSCore, 8);
    EXPECT_EQ(f.gm().NewScoreText_TopField->text, "8");
}

/// Fills a 5 x 5 board so that a pair fits nowhere and no merge can happen, runs to the game-over dialog.
void runToGameOver(BoardFixture& f) {
    f.placeBoard({"12121", "21212", "12.21", "21212", "12121"});
    f.frames(1);
    f.replacePiece({1, 2});
    f.advance(0.8 + 0.2 + 24 * 0.05 + 1.0 + 0.2);
    ASSERT_TRUE(f.gm().GameOverDB->activeSelf());
}

TEST(BestScore, GameOverAboveTheStoredBestStoresItAndShowsNoConfetti) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) {
        s.setInt(savedScoreKey(3), 75);
        s.setInt(bestScoreKey(3), 40);
    });
    runToGameOver(f);
    auto& gm = f.gm();
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(3), 0), 75);
    EXPECT_EQ(gm.BestScoreTex_TopField->text, "75");
    EXPECT_EQ(gm.BestScoreText_goverDb->text, "75");
    EXPECT_EQ(gm.NewScoreText_goverDb->text, "75");
    f.advance(1.5);
    EXPECT_FALSE(gm.conffeties_GameOver->activeSelf());
    EXPECT_FALSE(gm.conffeties_GameOver_Common->activeSelf());
}

TEST(BestScore, GameOverWithoutANewBestShowsTheSecondConfettiOneSecondLater) {
    BoardFixture f(3, 1, [](engine::KeyValueStore& s) { s.setInt(bestScoreKey(3), 40); });
    runToGameOver(f);
    auto& gm = f.gm();
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(3), 0), 40);
    EXPECT_EQ(gm.BestScoreText_goverDb->text, "40");
    EXPECT_EQ(gm.NewScoreText_goverDb->text, "0");
    EXPECT_FALSE(gm.conffeties_GameOver->activeSelf());
    EXPECT_FALSE(gm.conffeties_GameOver_Common->activeSelf());
    f.advance(1.0);
    EXPECT_TRUE(gm.conffeties_GameOver_Common->activeSelf());
}

// The rules show no confetti of their own for a new best; the dialog celebrates it with its own words and
// confetti in front of it, and only then.
TEST(BestScore, TheGameOverDialogCelebratesANewBestAndOnlyANewBest) {
    struct Case {
        const char* what;
        int saved, best;  // the saved game's score and the stored best
        bool celebrated;
    };
    const Case cases[] = {
        {"above the stored best", 75, 40, true},
        {"a first game with points", 12, -1, true},
        {"equal to the stored best", 40, 40, false},
        {"below the stored best", 10, 40, false},
        {"no points at all", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardFixture f(3, 1, [&](engine::KeyValueStore& s) {
            s.setInt(savedScoreKey(3), c.saved);
            if (c.best >= 0) s.setInt(bestScoreKey(3), c.best);
        });
        auto& gm = f.gm();
        ASSERT_TRUE(gm.newBestCelebration);
        EXPECT_FALSE(gm.newBestCelebration->activeInHierarchy());
        runToGameOver(f);
        EXPECT_EQ(gm.newBestCelebration->activeInHierarchy(), c.celebrated);
        if (!c.celebrated) continue;
        engine::Object* words = gm.newBestCelebration->findChild("Words");
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->getComponent<engine::Text>()->text, "New best!");
        // In front of the dialog: every confetti piece is an interface piece above the dialog's own controls.
        int pieces = 0;
        for (engine::Object* p : gm.newBestCelebration->children()) {
            if (p->name() != "Piece") continue;
            ++pieces;
            EXPECT_GT(p->getComponent<engine::Image>()->layer, 13);
        }
        EXPECT_GT(pieces, 0);
    }
}

TEST(BestScore, TheCelebrationLeavesTheRunsRandomSourceAlone) {
    // The same game over with a new best, celebrated or not (the scene's celebration taken away): what the
    // run's random source draws next agrees, so no later piece depends on it.
    auto nextDraw = [](bool celebrate) {
        BoardFixture f(3, 1, [&](engine::KeyValueStore& s) {
            s.setInt(savedScoreKey(3), 30);
            s.setInt(bestScoreKey(3), 10);
        });
        if (!celebrate) f.gm().newBestCelebration = {};
        runToGameOver(f);
        f.advance(1.5);
        return f.world().random().range(0, 1 << 30);
    };
    EXPECT_EQ(nextDraw(true), nextDraw(false));
}

TEST(BestScore, TheLeaderboardFlavourOfTheCheck) {
    // With the flag set: a new best hides the second confetti and shows the first a second later; no new
    // best does nothing.
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setInt(bestScoreKey(1), 10); });
    f.frames(1);
    auto& gm = f.gm();
    gm.conffeties_GameOver_Common->setActive(true);
    gm.BestScore = 5;
    gm.CheckBestScore(1, true);
    EXPECT_TRUE(gm.conffeties_GameOver_Common->activeSelf());
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(1), 0), 10);
    gm.BestScore = 12;
    gm.CheckBestScore(1, true);
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(1), 0), 12);
    EXPECT_FALSE(gm.conffeties_GameOver_Common->activeSelf());
    EXPECT_FALSE(gm.conffeties_GameOver->activeSelf());
    f.advance(1.0);
    EXPECT_TRUE(gm.conffeties_GameOver->activeSelf());
    gm.CheckBestScore(7, false);  // no key for that mode: nothing
    EXPECT_FALSE(f.world().store().hasKey("BestScore_7"));
}

TEST(BestScore, EachModeKeepsItsOwnKey) {
    BoardFixture f(2, 1, [](engine::KeyValueStore& s) {
        s.setInt(savedScoreKey(2), 33);
        s.setInt(bestScoreKey(1), 5);
        s.setInt(bestScoreKey(3), 7);
    });
    f.gm().CheckBestScore(2, false);
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(2), 0), 33);
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(1), 0), 5);
    EXPECT_EQ(f.world().store().getInt(bestScoreKey(3), 0), 7);
}

// ---------------------------------------------------------------- stored numbers that cannot be trusted

// What the store holds under the saved score, the best score and the charges, and what a new board makes of it.
// No game comes near the highest score, and a score only grows from 0, so a number above the one or below the
// other is damage: refused with a log line, replaced by its default in the store (so it is refused once, not
// every session). Near INT_MIN a game would end on a score its own record's end line cannot hold.
struct StoredNumber {
    std::string key;
    int stored;
    int loaded;  // what the board takes
    bool refused;
};

class StoredNumbers : public ::testing::TestWithParam<StoredNumber> {};

TEST_P(StoredNumbers, AreTakenWhenSaneAndRefusedWithALogLineWhenNot) {
    const StoredNumber c = GetParam();
    BoardFixture f(1, 1, [&](engine::KeyValueStore& s) { s.setInt(c.key, c.stored); });
    auto& gm = f.gm();
    const std::string key = c.key;
    const int loaded = key == savedScoreKey(1) ? gm.NewSCore
                     : key == bestScoreKey(1)  ? gm.BestScore
                     : key == kUndoChargesKey ? gm.UndoCounter
                                              : gm.powerUpCounter;
    EXPECT_EQ(loaded, c.loaded);
    const bool logged = f.world().log().contains(key + " holds " + std::to_string(c.stored));
    EXPECT_EQ(logged, c.refused);
    if (c.refused) {
        EXPECT_EQ(f.world().store().getInt(key, -1), c.loaded) << "replaced by its default";
        EXPECT_EQ(f.world().log().lines().size(), 1u) << "one line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Score, StoredNumbers,
    ::testing::Values(StoredNumber{savedScoreKey(1), INT_MAX, 0, true},
                      StoredNumber{savedScoreKey(1), kHighestScore + 1, 0, true},
                      StoredNumber{savedScoreKey(1), kHighestScore, kHighestScore, false},
                      StoredNumber{savedScoreKey(1), -40, 0, true},
                      StoredNumber{savedScoreKey(1), INT_MIN, 0, true},
                      StoredNumber{savedScoreKey(1), 0, 0, false},
                      StoredNumber{bestScoreKey(1), INT_MAX, 0, true},
                      StoredNumber{bestScoreKey(1), -1, 0, true},
                      StoredNumber{bestScoreKey(1), 1234, 1234, false},
                      StoredNumber{kUndoChargesKey, INT_MAX, 2, true}, StoredNumber{kUndoChargesKey, 3, 2, true},
                      StoredNumber{kUndoChargesKey, 1, 1, false}, StoredNumber{kPowerUpChargesKey, INT_MAX, 2, true},
                      StoredNumber{kPowerUpChargesKey, 2, 2, false}));

TEST(Score, CountingUpAtTheIntegerLimitStopsThereInsteadOfWrappingAround) {
    BoardFixture f(3);
    f.settle();
    auto& gm = f.gm();
    gm.NewSCore = INT_MAX - 2;
    // Called by name with any number: several count-ups whose points together pass the limit.
    gm.startRoutine(gm.SetNewScore(5));
    gm.startRoutine(gm.SetNewScore(INT_MAX));
    EXPECT_EQ(gm.scoreToSave(), INT_MAX);
    f.advance(0.5);
    EXPECT_EQ(gm.NewSCore, INT_MAX);
    EXPECT_EQ(gm.scoreToSave(), INT_MAX);
    EXPECT_EQ(gm.NewScoreText_TopField->text, std::to_string(INT_MAX));
}

// Text where a number belongs reads as the default; it used to do so without a word, and stayed in the store.
TEST(Score, TextUnderANumberKeyIsLoggedOnceAndReplacedByTheDefault) {
    const std::vector<std::pair<std::string, int>> keys = {
        {savedScoreKey(1), 0}, {bestScoreKey(1), 0}, {kUndoChargesKey, 2}, {kPowerUpChargesKey, 2}};
    for (const auto& [key, fallback] : keys) {
        SCOPED_TRACE(key);
        BoardFixture f(1, 1, [&](engine::KeyValueStore& s) { s.setString(key, "0"); });
        EXPECT_EQ(f.world().store().getInt(key, -1), fallback) << "an integer now";
        EXPECT_TRUE(f.world().log().contains(key + " holds text")) << testing::PrintToString(f.world().log().lines());
        EXPECT_EQ(f.world().log().lines().size(), 1u);
    }
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setString(kUndoChargesKey, "0"); });
    EXPECT_EQ(f.gm().UndoCounter, 2);
}

}  // namespace
