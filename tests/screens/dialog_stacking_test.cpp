// Dialogs shown over each other: the one shown last draws wholly above the ones beneath and takes the
// touches; a dialog beneath takes none until it is on top again.
#include <algorithm>
#include <climits>
#include <map>

#include "scenes/powerup_dialog.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

class DialogStacking : public ScreensTest {
public:
    void SetUp() override {
        ScreensTest::SetUp();
        open("GamePlay");
        rt->advance(1.1);
    }
    void pressBack() {
        rt->back();
        rt->step();
    }
    /// The pause dialog over whatever is shown, as its button's ActiveDB shows it (the back key closes the
    /// dialog on top instead, and the button lies under the other dialogs' shades).
    void showPause() {
        world().findIncludingInactive("PauseDB")->setActive(true);
        rt->step();
    }
    /// Every widget of a dialog, shown or not, with its layer.
    std::map<const engine::Widget*, int> layersOf(const std::string& dialog) {
        std::map<const engine::Widget*, int> out;
        engine::Object* d = world().findIncludingInactive(dialog);
        EXPECT_NE(d, nullptr) << dialog;
        if (d) collect(*d, out);
        return out;
    }
    static void collect(engine::Object& o, std::map<const engine::Widget*, int>& out) {
        for (const auto& c : o.components())
            if (auto* w = dynamic_cast<const engine::Widget*>(c.get())) out[w] = w->layer;
        for (engine::Object* ch : o.children()) collect(*ch, out);
    }
    static int lowest(const std::map<const engine::Widget*, int>& m) {
        int v = INT_MAX;
        for (const auto& [w, layer] : m) v = std::min(v, layer);
        return v;
    }
    static int highest(const std::map<const engine::Widget*, int>& m) {
        int v = INT_MIN;
        for (const auto& [w, layer] : m) v = std::max(v, layer);
        return v;
    }
};

TEST_F(DialogStacking, ThePauseDialogOverPickYourDieDrawsAboveItAndTakesTheTouches) {
    const auto powerUpAlone = layersOf("PowerUpDialogue");
    tap("PowerUpBtn");
    ASSERT_TRUE(shown("PowerUpDialogue"));
    EXPECT_EQ(layersOf("PowerUpDialogue"), powerUpAlone) << "a dialog alone keeps its scene's layers";
    showPause();
    ASSERT_TRUE(shown("PauseDB"));
    EXPECT_GT(lowest(layersOf("PauseDB")), highest(layersOf("PowerUpDialogue")))
        << "every part of the pause dialog is above every part of the power-up dialog";

    // The power-up close button lies on the pause panel, clear of its buttons: the pause dialog's shade
    // takes the tap, and the power-up dialog stays.
    rt->tap(scenes::powerUpCloseButtonPosition());
    rt->advance(1.2);
    EXPECT_TRUE(shown("PowerUpDialogue"));
    // Die 1 lies under Resume: the tap resumes, and no charge goes.
    rt->tap(scenes::powerUpButtonPosition(1));
    EXPECT_EQ(gm()->powerUpCounter, 2);
    EXPECT_FALSE(gm()->isInvoking("OpenPowerUpDB"));
    rt->advance(0.6);
    EXPECT_FALSE(shown("PauseDB"));
    ASSERT_TRUE(shown("PowerUpDialogue"));

    // On top again: its layers are its own, and its buttons answer.
    EXPECT_EQ(layersOf("PowerUpDialogue"), powerUpAlone);
    rt->tap(scenes::powerUpButtonPosition(1));
    EXPECT_EQ(gm()->powerUpCounter, 1);
    EXPECT_TRUE(gm()->isInvoking("OpenPowerUpDB"));
}

TEST_F(DialogStacking, ADialogBeneathTakesNoTouchWhereTheOneAboveHasNoShade) {
    // The game-over dialog has no shade: the pause dialog's buttons lie open around and under its panel.
    pressBack();
    ASSERT_TRUE(shown("PauseDB"));
    world().findIncludingInactive("GameOverDB")->setActive(true);
    EXPECT_GT(lowest(layersOf("GameOverDB")), highest(layersOf("PauseDB")));
    tapIn("PauseDB", "HomeButton");
    rt->advance(0.6);
    EXPECT_EQ(scene(), "GamePlay") << "the covered pause dialog's home button did nothing";
    EXPECT_TRUE(shown("PauseDB"));

    // The game-over dialog goes: the pause dialog is on top again and takes the touch.
    world().findIncludingInactive("GameOverDB")->setActive(false);
    tapIn("PauseDB", "HomeButton");
    rt->advance(0.6);
    EXPECT_EQ(scene(), "MainMenue");
}

TEST_F(DialogStacking, HidingTheDialogBeneathLeavesTheTopOneInCharge) {
    tap("PowerUpBtn");
    showPause();
    ASSERT_TRUE(shown("PauseDB"));
    world().findIncludingInactive("PowerUpDialogue")->setActive(false);
    EXPECT_TRUE(AppController::of(world()).isDialogue);
    // A third dialog now goes over the pause dialog, not level with it.
    world().findIncludingInactive("GameOverDB")->setActive(true);
    EXPECT_GT(lowest(layersOf("GameOverDB")), highest(layersOf("PauseDB")));
    world().findIncludingInactive("GameOverDB")->setActive(false);
    tapIn("PauseDB", "ResumeButton");
    rt->advance(0.6);
    EXPECT_FALSE(shown("PauseDB")) << "the pause dialog answered once it was on top again";
}

}  // namespace
}  // namespace screenstest
