// The power-up die, driven through the board scene's own buttons: the power-up button, the dialog's value
// buttons and its close button, all tapped through the world's touch path.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animator.h"
#include "engine/widgets.h"
#include "board/board_fixture.h"
#include "game/fake_ad_facade.h"
#include "game/store_codec.h"
#include "scenes/powerup_dialog.h"
#include "screens/ui_controller.h"

using boardtest::BoardFixture;
using boardtest::FakeAdFacade;

namespace {


engine::Object& dialog(BoardFixture& f) { return *f.gm().powerUpDialogue.get(); }
bool powerBadge(BoardFixture& f) { return f.gm().powerUpBtn->child(1)->activeSelf(); }

void tapAt(BoardFixture& f, engine::Vec3 p) { f.rt().tap(p); }
void tapPowerButton(BoardFixture& f) { tapAt(f, f.gm().powerUpBtn->position()); }
void tapValue(BoardFixture& f, int v) { tapAt(f, scenes::powerUpButtonPosition(v)); }

int closeTriggers(BoardFixture& f) {
    const auto& h = dialog(f).getComponent<engine::Animator>()->triggerHistory();
    return int(std::count(h.begin(), h.end(), "Close"));
}

struct Offered {
    const char* what;
    std::vector<int> piece;
};

class PowerUpChoice : public ::testing::TestWithParam<Offered> {};

TEST_P(PowerUpChoice, ReplacesTheOfferedPieceBySingleDieOnTheTimeline) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece(GetParam().piece);
    engine::Object* offered = f.piece();

    tapPowerButton(f);
    ASSERT_TRUE(dialog(f).activeSelf());
    EXPECT_TRUE(AppController::of(f.world()).isDialogue);
    tapValue(f, 5);  // 0 s: the dialog starts closing, the charge is taken and stored
    EXPECT_EQ(closeTriggers(f), 1);
    EXPECT_EQ(f.gm().powerUpCounter, 1);
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 1);
    EXPECT_EQ(f.gm().powerUpCounterText->text, "1");
    EXPECT_FALSE(powerBadge(f));

    f.advance(0.6);
    EXPECT_EQ(f.piece(), offered) << "not replaced before 0.7 s";
    f.advance(0.15);  // 0.75 s
    EXPECT_NE(f.piece(), offered);
    EXPECT_EQ(f.gm().TilePlaceHolder->childCount(), 1u);
    ASSERT_EQ(f.piece()->childCount(), 1u);
    f.advance(0.1);  // 0.85 s: the value is shown
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{5}));
    EXPECT_TRUE(dialog(f).activeSelf()) << "still closing";
    f.advance(0.4);  // 1.25 s
    EXPECT_FALSE(dialog(f).activeSelf());
    EXPECT_FALSE(AppController::of(f.world()).isDialogue);
    // The chosen die plays like any piece.
    f.dropAndWait(3, 3);
    EXPECT_EQ(f.value(3, 3), 5);
}

INSTANTIATE_TEST_SUITE_P(Pieces, PowerUpChoice,
                         ::testing::Values(Offered{"single", {2}}, Offered{"pair", {1, 3}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PowerUp, TheLastChargeShowsTheBadgeAtOnceAndTheNextPressAsksForAVideo) {
    BoardFixture f(2, 1, [](engine::KeyValueStore& s) { s.setInt(kPowerUpChargesKey, 1); });
    f.settle();
    tapPowerButton(f);
    tapValue(f, 3);
    EXPECT_EQ(f.gm().powerUpCounterText->text, "0");
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 0);
    EXPECT_TRUE(f.gm().watchAd_powerUp);
    EXPECT_TRUE(powerBadge(f));
    f.advance(1.3);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{3}));

    // Without a facade: one log line and the dialog stays shut.
    f.rt().takeLog();
    tapPowerButton(f);
    const auto log = f.rt().takeLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("rewarded video requested for power-up") != std::string::npos;
                            }),
              1);
    EXPECT_FALSE(dialog(f).activeSelf());

    engine::Object& adObj = f.world().createObject("admanager");
    auto& facade = adObj.addComponent<FakeAdFacade>();
    UI_Controller::adFacade(f.world()) = &facade;
    tapPowerButton(f);
    EXPECT_EQ(facade.requests, (std::vector<int>{0}));
    EXPECT_FALSE(dialog(f).activeSelf());
}

TEST(PowerUp, TheCloseButtonTakesNoChargeAndLeavesThePiece) {
    BoardFixture f(3);
    f.settle();
    f.replacePiece({4, 4});
    engine::Object* offered = f.piece();
    tapPowerButton(f);
    tapAt(f, scenes::powerUpCloseButtonPosition());
    EXPECT_EQ(closeTriggers(f), 1);
    f.advance(0.9);
    EXPECT_TRUE(dialog(f).activeSelf());
    f.advance(0.2);
    EXPECT_FALSE(dialog(f).activeSelf());
    EXPECT_EQ(f.piece(), offered);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{4, 4}));
    EXPECT_EQ(f.gm().powerUpCounter, 2);
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 2);
    // It opens again, at full size.
    tapPowerButton(f);
    EXPECT_TRUE(dialog(f).activeSelf());
    EXPECT_EQ(dialog(f).localScale().x, 1.0f);
}

TEST(PowerUp, AVideoRewardGivesAStoredCharge) {
    BoardFixture f(1, 1, [](engine::KeyValueStore& s) { s.setInt(kPowerUpChargesKey, 0); });
    f.settle();
    EXPECT_TRUE(powerBadge(f));
    f.gm().CompleteReward();
    EXPECT_EQ(f.gm().powerUpCounterText->text, "1");
    EXPECT_FALSE(powerBadge(f));
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 1) << "the player watched a video for it";
    tapPowerButton(f);
    EXPECT_TRUE(dialog(f).activeSelf());
    f.advance(0.5);
    tapAt(f, scenes::powerUpCloseButtonPosition());
    f.advance(1.1);
    // The board scene is created again before the charge was used: the charge is still there.
    f.world().loadSceneNow(f.world().sceneIndex("GamePlay"));
    EXPECT_EQ(f.gm().powerUpCounter, 1);
    EXPECT_FALSE(f.gm().watchAd_powerUp);
    EXPECT_FALSE(powerBadge(f));
}

TEST(PowerUp, ASecondTapWhileTheDialogClosesTakesNothing) {
    BoardFixture f(1);
    f.settle();
    tapPowerButton(f);
    tapValue(f, 5);
    tapValue(f, 2);  // the dialog has only begun to shrink
    f.advance(1.0);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{5}));
    EXPECT_EQ(f.gm().powerUpCounter, 1);
    EXPECT_EQ(f.world().store().getInt(kPowerUpChargesKey, -1), 1);
}

TEST(PowerUp, TheBoardControlsWaitWhileTheDialogIsClosing) {
    BoardFixture f(1);
    f.settle();
    f.replacePiece({6});
    f.dropAndWait(2, 2);
    tapPowerButton(f);
    tapValue(f, 1);
    f.advance(0.4);  // shrunk to nothing, but not yet gone: its shade no longer covers the undo button
    f.rt().tap(f.gm().UndoBtn->position());
    f.advance(1.0);
    EXPECT_EQ(f.value(2, 2), 6);
    EXPECT_EQ(f.gm().UndoCounter, 2);
    EXPECT_EQ(f.pieceValues(), (std::vector<int>{1}));
}

TEST(PowerUp, AValueOutsideOneToSevenTakesNothing) {
    BoardFixture f(1);
    f.settle();
    engine::Object* offered = f.piece();
    for (int v : {0, 8, -1}) {
        f.gm().callMethod("PowerButton", v);
        EXPECT_TRUE(f.world().log().contains("power-up: no die of value " + std::to_string(v)));
    }
    // A binding without its argument passes 0 as well.
    f.gm().callMethod("PowerButton");
    f.advance(1.0);
    EXPECT_EQ(f.piece(), offered);
    EXPECT_EQ(f.gm().powerUpCounter, 2);
}

TEST(PowerUp, TheChosenDieGetsTheGameOverTestOnAFullBoard) {
    BoardFixture f(3);
    f.settle();  // the offered piece's own test has passed on the empty board
    f.placeBoard({"12121", "21212", "12121", "21212", "12121"});
    tapPowerButton(f);
    tapValue(f, 6);
    f.advance(0.75);  // swapped
    ASSERT_EQ(f.piece()->childCount(), 1u);
    f.advance(0.7);  // 1.45 s: its test is due at 1.5 s
    EXPECT_FALSE(f.gm().isInvoking("ActieGridDice_Animation"));
    f.advance(0.1);
    EXPECT_TRUE(f.gm().isInvoking("ActieGridDice_Animation"));
    ASSERT_GT(f.framesUntil([&] { return f.gm().GameOverDB->activeSelf(); }, 600), 0);
}

}  // namespace
