// The first board's hints: what they hide behind, what sends them away and when they are stored as done.
#include <algorithm>
#include <cmath>

#include "engine/frame_time.h"
#include "game/store_codec.h"
#include "screens/how_to_play.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

class HowToPlayTest : public ScreensTest {
public:
    HowToPlay& hints() { return *world().findComponent<HowToPlay>(); }
    void openBoard() {
        GameManager::currentMode_ID(world()) = 3;
        open("GamePlay");
        rt->advance(1.2);
    }
    /// Offers a piece of these values in place of the current one, as undo and the power-up do.
    void offer(const std::vector<int>& values) {
        if (engine::Object* p = gm()->TilePlaceHolder->child(0)) world().destroy(p);
        rt->step();
        gm()->SpawnDiceNumberlist = values;
        gm()->DiceInit_ToSpawnFun();
        rt->advance(0.4);
    }
};

TEST_F(HowToPlayTest, ADialogHidesTheHintAndTapsOnItSendNothingAway) {
    openBoard();
    ASSERT_EQ(hints().shown(), HowToPlay::Drag);
    tap("PauseBtn");  // a tap beside the hint: it goes, and the next waits behind the dialog
    rt->step();
    ASSERT_TRUE(shown("PauseDB"));
    EXPECT_EQ(hints().step(), HowToPlay::Merge);
    EXPECT_EQ(hints().shown(), HowToPlay::Done) << "nothing shows over a dialog";
    EXPECT_FALSE(shown("HintMerge"));
    tapIn("PauseDB", "ResumeButton");
    rt->advance(0.6);
    ASSERT_FALSE(shown("PauseDB"));
    EXPECT_EQ(hints().shown(), HowToPlay::Merge) << "the taps on the dialog sent no hint away";
    EXPECT_TRUE(shown("HintMerge"));
}

TEST_F(HowToPlayTest, TheTurnHintWaitsForAPairAndTheKeyIsStoredOnlyWhenTheLastHintGoes) {
    openBoard();
    offer({4});
    const engine::Vec3 beside{2.5f, 3, 0};
    rt->tap(beside);
    rt->tap(beside);
    EXPECT_EQ(hints().step(), HowToPlay::Turn);
    EXPECT_EQ(hints().shown(), HowToPlay::Done) << "a single die does not turn: the hint waits unseen";
    rt->tap(beside);
    EXPECT_EQ(hints().step(), HowToPlay::Turn) << "a tap while it is unseen sends nothing away";
    EXPECT_FALSE(store().hasKey(kHowToPlayDoneKey)) << "a player who leaves now sees them all next time";
    offer({2, 5});
    EXPECT_EQ(hints().shown(), HowToPlay::Turn);
    EXPECT_TRUE(shown("HintTurn"));
    rt->tap(beside);
    EXPECT_EQ(hints().step(), HowToPlay::Done);
    EXPECT_FALSE(shown("HintTurn"));
    EXPECT_EQ(store().getInt(kHowToPlayDoneKey), 1);
}

TEST_F(HowToPlayTest, TheArrowBobsAFewTimesEachTimeItsHintComesOnAndThenHoldsStill) {
    // How far the arrow strays from where it rests over the next `seconds`, one sample a frame.
    auto reach = [&](const char* hint, double seconds) {
        engine::Object* h = world().find(hint);
        engine::Object* arrow = h ? h->findChild("Pointer")->findChild("Arrow") : nullptr;
        float most = -1;
        for (double t = 0; t < seconds && arrow; t += engine::kFixedStep) {
            rt->step();
            most = std::max(most, std::fabs(arrow->localPosition().y));
        }
        return most;
    };
    const double bobs = HowToPlay::kBobs * 2 * 3.14159265358979 / HowToPlay::kBobRate;
    GameManager::currentMode_ID(world()) = 3;
    open("GamePlay");
    rt->step();
    ASSERT_EQ(hints().shown(), HowToPlay::Drag);
    EXPECT_GT(reach("HintDrag", bobs * 0.5), 0.9f * HowToPlay::kBobReach) << "it bobs as it comes on";
    rt->advance(bobs * 0.5 + 0.05);
    EXPECT_EQ(reach("HintDrag", 2.0), 0.0f) << "and rests after its bobs";
    tap("PauseBtn");  // sends the drag hint away; the merge hint waits behind the dialog
    rt->advance(3.0);
    tapIn("PauseDB", "ResumeButton");
    rt->advance(0.6);
    ASSERT_EQ(hints().shown(), HowToPlay::Merge);
    EXPECT_GT(reach("HintMerge", bobs * 0.4), 0.9f * HowToPlay::kBobReach) << "the next hint bobs when it comes on";
    rt->advance(bobs);
    EXPECT_EQ(reach("HintMerge", 2.0), 0.0f);
}

TEST_F(HowToPlayTest, AStoredKeyMeansNoHintAtAll) {
    store().setInt(kHowToPlayDoneKey, 1);
    openBoard();
    EXPECT_EQ(hints().step(), HowToPlay::Done);
    for (const char* h : {"HintDrag", "HintMerge", "HintTurn"}) EXPECT_FALSE(shown(h)) << h;
}

}  // namespace
}  // namespace screenstest
