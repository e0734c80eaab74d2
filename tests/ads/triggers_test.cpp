// The screens' ad triggers: banner handlers, the interstitial of a shown dialog, and the two marked moments.
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "ads/game_loop_end_chart_boost.h"
#include "ads/main_menu_chart_boost.h"
#include "ads/new_banner_handler.h"
#include "ads/show_the_ad.h"
#include "seams/app_controller.h"

namespace {

using adstest::AdsFixture;
using adstest::Fill;
using platform::BannerPosition;

/// A hidden screen object carrying a banner handler with these flags.
engine::Object& screenWith(AdsFixture& f, const std::string& name, bool bottomLeft, bool topLeft, bool box,
                           int boxPos = 0) {
    engine::Object& o = f.world().createObject(name);
    // The object is switched off before the handler is added, so the handler first becomes active
    // when a test switches the screen on, with its flags already set.
    o.setActive(false);
    auto& h = o.addComponent<NewBannerHandler>();
    h.bannerBottomLeft = bottomLeft;
    h.bannerTopLeft = topLeft;
    h.BannerBox = box;
    h.bannerBoxPos = boxPos;
    return o;
}

TEST(BannerHandler, TopLeftAndTheBoxAtSixShowAtTheTopLeftAndGoWithTheHandler) {
    AdsFixture f({}, {true, false});
    engine::Object& screen = screenWith(f, "Screen", false, true, true, 6);
    screen.setActive(true);
    f.settle();
    const auto visible = f.first().visibleBanners();
    // The entries are read by index below, so the test must stop here if there are fewer than two.
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].position, BannerPosition::TopLeft);
    // Both banners report the same corner, so the size is what tells them apart.
    EXPECT_EQ(visible[0].size, platform::kStandardBanner);
    EXPECT_EQ(visible[1].position, BannerPosition::TopLeft);
    EXPECT_EQ(visible[1].size, platform::kMediumRectangle);
    screen.setActive(false);
    // No frame runs in between: the banners must be gone as soon as the screen is switched off.
    EXPECT_TRUE(f.first().visibleBanners().empty());
}

TEST(BannerHandler, WithNoFlagItDoesNothing) {
    AdsFixture f({}, {true, false});
    engine::Object& screen = screenWith(f, "Screen", false, false, false);
    screen.setActive(true);
    f.settle();
    screen.setActive(false);
    // The count is taken after both showing and hiding, so a load started by either would raise it
    // above 2.
    EXPECT_EQ(f.first().loadsStarted(), 2);  // only the facade's start-up interstitial and rewarded video
}

TEST(BannerHandler, TwoHandlersShareACornerAndDisablingEitherHidesIt) {
    AdsFixture f({}, {true, false});
    engine::Object& a = screenWith(f, "A", true, false, false);
    engine::Object& b = screenWith(f, "B", true, false, false);
    a.setActive(true);
    b.setActive(true);  // reloads the corner: still one banner
    f.settle();
    EXPECT_EQ(f.first().visibleBanners().size(), 1u);
    // B is still active here and its banner goes all the same: a corner does not count the
    // handlers that asked for it.
    a.setActive(false);
    EXPECT_TRUE(f.first().visibleBanners().empty());
    EXPECT_EQ(f.adapter().bannerAdBottomLeft, 0);
}

TEST(ShowTheADTrigger, ADialogOpenedThreeTimesAsksThreeTimes) {
    AdsFixture f({true, false, false, false});  // nothing fills: each request ends in the fallback's log line
    engine::Object& dialog = f.world().createObject("Dialog");
    dialog.setActive(false);
    dialog.addComponent<ShowTheAD>();
    // The same dialog is used three times, so the trigger has to act on each showing and not only
    // on the first. A frame follows each switch so that it can run.
    for (int i = 0; i < 3; ++i) {
        dialog.setActive(true);
        f.frames(1);
        dialog.setActive(false);
        f.frames(1);
    }
    EXPECT_EQ(f.logCount("Interstitial ad not ready at the moment!"), 3);
}

TEST(GameLoopEndTrigger, AnnouncesTheMoment1Point4SecondsAfterEachShowingAndShowsNoAd) {
    AdsFixture f({true, false, false, false}, {true, false});
    // Start-up loads finish before the trigger exists, so an empty showing() at the end does not
    // just mean an ad was still loading.
    f.settle();
    engine::Object& dialog = f.world().createObject("GameOver");
    dialog.addComponent<GameLoopEndChartBoost>();
    // 1.35 s is just short of the 1.4 s delay, and the further 0.1 s makes 1.45 s, just past it.
    // The two checks hold the moment between those times.
    f.advance(1.35);
    EXPECT_EQ(f.logCount("GameOver Ads :  interstitial Show"), 0);
    f.advance(0.1);
    EXPECT_EQ(f.logCount("GameOver Ads :  interstitial Show"), 1);
    EXPECT_EQ(f.showing(), "");
}

TEST(MainMenuTrigger, ConsumesTheMarkOnceAndShowsNoAd) {
    // The unmarked pass is the control: it must log nothing, so the line in the other pass comes
    // from the mark.
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        AdsFixture f({true, false, false, false}, {true, false});
        f.settle();
        // The mark is set before the component is added, so it is there when the trigger first
        // runs.
        AppController::of(f.world()).chartBoostMainMenu = marked;
        f.world().createObject("Menu").addComponent<MainMenuChartBoost>();
        f.frames(1);
        // The mark is down after one frame in both passes, so a later visit to the menu would not
        // find it again.
        EXPECT_FALSE(AppController::of(f.world()).chartBoostMainMenu);
        EXPECT_EQ(f.logCount("MainMenu Ads : interstitial Show"), marked ? 1 : 0);
        EXPECT_EQ(f.showing(), "");
    }
}

}  // namespace
