// The window's test-ad overlay over the real ad services and the board: what it shows, how a rewarded
// video counts down and pays only when watched to the end, how the close button and the back key end a
// full-screen ad, and that the game under it gets the pause and no input until it closes.
#include "platform/stand_in_ad_overlay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ads/ads_fixture.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "scenes/settings.h"
#include "screens/ui_controller.h"

namespace {

using adstest::AdsFixture;
using engine::Object;
using platform::AdNetworkId;
using platform::StandInAdOverlay;

/// Records the application pauses the game gets.
class PauseProbe : public engine::Component {
    ENGINE_COMPONENT(PauseProbe)
public:
    static void bindMethods(engine::MethodTable&) {}
    // The calls are kept in order, so {true, false} means exactly one pause and then one resume; a
    // repeated call would make the list longer and fail the comparison.
    std::vector<bool> pauses;
    void onAppPause(bool paused) override { pauses.push_back(paused); }
};

class ClickCounter : public engine::Component {
    ENGINE_COMPONENT(ClickCounter)
public:
    // A button binds to its target by method name, so Count has to be in this table for
    // bind(counter, "Count") to refer to it.
    static void bindMethods(engine::MethodTable& t) { t.add("Count", &ClickCounter::Count); }
    int clicks = 0;
    void Count() { ++clicks; }
};

std::string textOf(Object* view, const char* child) {
    Object* o = view ? view->findChild(child) : nullptr;
    engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

/// The board with no charges left, an overlay playing 3 s videos, and a probe for the game's pauses.
struct OverlayOnBoard {
    // Members are initialised in the order they are declared, not in the order of this list. The
    // fixture f has to come first, because the overlay, the board and the probe are all made in
    // its world.
    explicit OverlayOnBoard(bool firstNetwork)
        : f({firstNetwork, !firstNetwork, firstNetwork, !firstNetwork}, {firstNetwork, !firstNetwork}),
          overlay(platform::addStandInAdOverlay(f.world(), 3)),
          gm(f.openBoardWithoutCharges()),
          probe(f.world().createObject("Probe").addComponent<PauseProbe>()) {
        f.settle();
    }
    // The newest full-screen ad is the last in the list. The result is null when none is up, and
    // it has to be asked for again after frames have run, since closing an ad or rebuilding its
    // view changes it.
    Object* top() { return overlay.fullScreen().empty() ? nullptr : overlay.fullScreen().back().view.get(); }
    // This relies on the board opened by the constructor: the UI_Controller found in the world is
    // used without a null check.
    Object* pauseDialog() { return f.world().findComponent<UI_Controller>()->pauseDb.get(); }
    // The close goes through a real tap at the button's position, then two frames for its effects.
    // The assertion returns only from this helper, so the test's own checks still run afterwards.
    void tapClose() {
        Object* close = top() ? top()->findChild("CloseButton") : nullptr;
        ASSERT_NE(close, nullptr);
        f.rt().tap(close->position());
        f.frames(2);
    }

    // f stays the first member: the three references below point into its world and must not
    // outlive it.
    AdsFixture f;
    StandInAdOverlay& overlay;
    GameManager& gm;
    PauseProbe& probe;
};

TEST(StandInAdOverlay, ARewardedVideoCountsDownAndPaysWhenClosedAfterItsEnd) {
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first" : "second");
        OverlayOnBoard b(firstNetwork);
        b.f.facade().ShowRewardedVideAdGeneric(1);
        b.f.frames(1);
        // This must stop the test on failure, since back() on an empty list is undefined.
        ASSERT_EQ(b.overlay.fullScreen().size(), 1u);
        // The reference is read only while the ad is up. Closing the ad empties the list, so
        // nothing below the close may use it.
        const StandInAdOverlay::FullScreen& ad = b.overlay.fullScreen().back();
        EXPECT_TRUE(ad.rewarded);
        EXPECT_EQ(ad.network, firstNetwork ? AdNetworkId::First : AdNetworkId::Second);
        EXPECT_EQ(textOf(b.top(), "Title"), "Test ad");
        EXPECT_EQ(textOf(b.top(), "Kind"), "Rewarded video");
        EXPECT_EQ(textOf(b.top(), "Network"), firstNetwork ? "first network" : "second network");
        EXPECT_EQ(textOf(b.top(), "Unit"), firstNetwork ? "unit ca-app-pub-3940256099942544/5224354917"
                                                        : "placement rewardedVideo");
        EXPECT_EQ(textOf(b.top(), "Personalised"), "Ads: not personalised");
        EXPECT_EQ(textOf(b.top(), "Countdown"), "Reward in 3 s");
        EXPECT_EQ(textOf(b.top(), "Hint"), "Closing early gives no reward");
        EXPECT_EQ(b.f.world().modal(), b.top());
        EXPECT_EQ(b.probe.pauses, std::vector<bool>{true});

        b.f.advance(1.5);
        // About 1.5 s of the 3 s are left and the text says 2, so a part of a second counts as a
        // whole one.
        EXPECT_EQ(textOf(b.top(), "Countdown"), "Reward in 2 s");
        EXPECT_EQ(b.gm.UndoCounter, 0) << "nothing before the end";
        // 1.5 + 1.6 = 3.1 s, just over the 3 s length.
        b.f.advance(1.6);  // past the end: the video waits on its last picture for the player
        EXPECT_EQ(textOf(b.top(), "Countdown"), "Reward earned");
        EXPECT_EQ(textOf(b.top(), "Hint"), "Close the ad to collect it");
        EXPECT_EQ(b.gm.UndoCounter, 0);
        b.f.advance(10);
        ASSERT_NE(b.top(), nullptr) << "it never closes by itself";
        // Each network takes a different way out, so the two passes cover both the close button
        // and the back key after the end.
        if (firstNetwork) {
            b.tapClose();
        } else {
            b.f.rt().back();  // the back key collects as well
            b.f.frames(2);
        }
        // The charge comes with the close, not with the end of the video: the count was still 0
        // while the text said "Reward earned". The store is checked as well, so the charge is not
        // only in memory.
        EXPECT_EQ(b.gm.UndoCounter, 1);
        EXPECT_EQ(b.f.world().store().getInt("UndoCounter", -1), 1);
        EXPECT_TRUE(b.overlay.fullScreen().empty());
        EXPECT_EQ(b.f.world().modal(), nullptr);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro's arguments at the comma.
        EXPECT_EQ(b.probe.pauses, (std::vector<bool>{true, false}));
    }
}

TEST(StandInAdOverlay, TheCloseButtonOrTheBackKeyEndsAVideoEarlyWithNothingGrantedAndTheGameHearsNeither) {
    struct Case {
        const char* what;
        bool firstNetwork;
        bool backKey;
    };
    // Both networks are paired with both ways of closing, four cases in all, each on a new board.
    for (const Case& c : {Case{"first, close", true, false}, Case{"first, back", true, true},
                          Case{"second, close", false, false}, Case{"second, back", false, true}}) {
        SCOPED_TRACE(c.what);
        OverlayOnBoard b(c.firstNetwork);
        b.f.facade().ShowRewardedVideAdGeneric(1);
        // One second into a 3 s video, so the close is well before the end.
        b.f.advance(1);
        ASSERT_NE(b.top(), nullptr);
        if (c.backKey) {
            b.f.rt().back();
            b.f.frames(2);
        } else {
            b.tapClose();
        }
        EXPECT_TRUE(b.overlay.fullScreen().empty());
        EXPECT_EQ(b.f.showing(), "");
        // 1 + 3 = 4 s is past the 3 s length, so a countdown that went on running after the close
        // would have paid by now.
        b.f.advance(3);  // long past where the video would have ended
        EXPECT_EQ(b.gm.UndoCounter, 0);
        EXPECT_TRUE(b.gm.watchAd_undo);
        EXPECT_FALSE(b.pauseDialog()->activeSelf()) << "the back key did not reach the board";
        EXPECT_EQ(b.probe.pauses, (std::vector<bool>{true, false}));
    }
}

TEST(StandInAdOverlay, AnInterstitialKeepsTheGameFromTouchesUntilItIsClosed) {
    OverlayOnBoard b(true);
    b.f.facade().ShowGenericVideoAd();
    b.f.frames(1);
    ASSERT_NE(b.top(), nullptr);
    EXPECT_EQ(textOf(b.top(), "Kind"), "Interstitial");
    EXPECT_EQ(textOf(b.top(), "Countdown"), "<none>");
    // A tap on the board's pause button, under the ad, reaches nothing; the ad stays up with no countdown.
    Object* pauseButton = b.f.world().find("PauseBtn");
    // The same object gives the position for both taps, under the ad and after it, so only the ad
    // can explain the different results.
    ASSERT_NE(pauseButton, nullptr);
    b.f.rt().tap(pauseButton->position());
    b.f.advance(10);
    EXPECT_FALSE(b.pauseDialog()->activeSelf());
    EXPECT_EQ(b.f.showing(), "first.interstitial");
    // The back key is used up by the ad: the ad goes, and the pause dialog is still closed
    // afterwards.
    b.f.rt().back();
    b.f.frames(2);
    EXPECT_EQ(b.f.showing(), "");
    EXPECT_TRUE(b.overlay.fullScreen().empty());
    EXPECT_FALSE(b.pauseDialog()->activeSelf());
    EXPECT_EQ(b.probe.pauses, (std::vector<bool>{true, false}));
    // With the ad gone the same tap opens the pause dialog, and the closed interstitial has a successor.
    b.f.rt().tap(pauseButton->position());
    b.f.frames(1);
    EXPECT_TRUE(b.pauseDialog()->activeSelf());
    // Settling gives the next interstitial time to load before the check.
    b.f.settle();
    EXPECT_TRUE(b.f.adapter().interstitialLoaded());
}

TEST(StandInAdOverlay, AnAdUpWhileTheSceneChangesItsCameraLooksTheSameOnScreen) {
    OverlayOnBoard b(true);
    b.f.facade().ShowGenericVideoAd();
    b.f.frames(1);
    engine::World& w = b.f.world();
    auto onScreen = [&w](Object* o) { return w.camera().worldToScreen(w.screen(), o->position()); };
    auto fontPixels = [&w](Object* o) {
        // Camera size is half the visible height in world units, so the screen height is spread
        // over 2 * size units. A font of 0.5 at scale 1 with size 5 on a 1920-pixel screen gives
        // 0.5 * 1920 / 10 = 96 pixels.
        return o->getComponent<engine::Text>()->fontSize * o->lossyScale().y * float(w.screen().height) /
               (2 * w.camera().size);
    };
    ASSERT_NE(b.top(), nullptr);
    // Only numbers are kept from before the zoom. The view is rebuilt, so object pointers taken
    // here could not be relied on afterwards.
    const engine::Vec2 close = onScreen(b.top()->findChild("CloseButton"));
    const float title = fontPixels(b.top()->findChild("Title"));
    // A view left alone would shrink to 1 / 1.3, about 77 % of its size on screen, and its close
    // button would move towards the middle. The overlay has to scale by 1.3 to cancel that.
    w.camera().size *= 1.3f;
    b.f.frames(1);
    ASSERT_NE(b.top(), nullptr);
    EXPECT_NEAR(onScreen(b.top()->findChild("CloseButton")).x, close.x, 0.5f);
    EXPECT_NEAR(onScreen(b.top()->findChild("CloseButton")).y, close.y, 0.5f);
    EXPECT_NEAR(fontPixels(b.top()->findChild("Title")), title, 0.1f);
    EXPECT_EQ(w.modal(), b.top()) << "the rebuilt view still holds the screen";
}

TEST(StandInAdOverlay, TheWindowsOverlayIsKeptOncePerRunWithTheSettingsVideoLength) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "dicefuse-overlay-settings-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in place, so it needs the writable buffer of
    // tmpl.
    const std::string dir = mkdtemp(tmpl.data());
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the loader reads it.
    std::ofstream(dir + "/settings.ini") << "ads.video_seconds = 2.5\n";
    engine::Log log;
    engine::World w;
    ASSERT_TRUE(scenes::loadSettingsFile(scenes::settings(w), dir + "/settings.ini", log));
    scenes::installStandInAdOverlay(w);
    // The second call must find the overlay of the first and add nothing, as the count below
    // checks.
    scenes::installStandInAdOverlay(w);
    std::error_code ec;
    // With an error code a failed clean-up does not throw. The settings have been read by now, so
    // the file is no longer needed.
    fs::remove_all(dir, ec);
    int overlays = 0;
    // Each comparison adds 1 for an object that carries an overlay and 0 for one that does not.
    for (Object* o : w.objects()) overlays += o->getComponent<StandInAdOverlay>() != nullptr;
    EXPECT_EQ(overlays, 1);
    // The per-run record must point at the live overlay, and its object must be marked as kept.
    StandInAdOverlay* overlay = w.run().get<StandInAdOverlay::PerRun>().live.get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->videoSeconds, 2.5);
    EXPECT_TRUE(overlay->gameObject().kept());
}

TEST(StandInAdOverlay, BannersSitAtTheirCornersAtTheirSizesAndSayWhetherTheyArePersonalised) {
    AdsFixture f({}, {true, false});
    StandInAdOverlay& overlay = platform::addStandInAdOverlay(f.world(), 3);
    // The size of the screen and the camera is set before the banners are shown, because the
    // expected numbers follow from it: 10 units high, and 10 * 1080 / 1920 = 5.625 wide.
    f.world().screen().width = 1080, f.world().screen().height = 1920;
    f.world().camera().size = 5;  // 640 dp tall: 64 dp a unit; 2.8125 units either side of the middle
    f.facade().showbannerbottomLeft();
    f.facade().showBoxBanner(6);  // TopLeft
    f.settle();
    ASSERT_EQ(overlay.banners().size(), 2u);
    struct Expected {
        const char* name;
        float x, y, w, h;
    };
    // At 64 dp a unit, 320 x 50 dp is 5 x 0.78125 units and 300 x 250 dp is 4.6875 x 3.90625.
    // Positions are centres, so each is the screen edge plus or minus half the size: the first
    // banner's x is -2.8125 + 2.5 = -0.3125.
    const Expected expected[] = {{"Banner", -2.8125f + 2.5f, -5 + 0.390625f, 5, 0.78125f},
                                 {"BoxBanner", -2.8125f + 2.34375f, 5 - 1.953125f, 4.6875f, 3.90625f}};
    // Views are matched by index, so the list must follow the order in which the banners were
    // shown.
    for (size_t i = 0; i < 2; i++) {
        Object* view = overlay.banners()[i].get();
        ASSERT_NE(view, nullptr);
        SCOPED_TRACE(view->name());
        EXPECT_EQ(view->name(), expected[i].name);
        EXPECT_NEAR(view->position().x, expected[i].x, 1e-4);
        EXPECT_NEAR(view->position().y, expected[i].y, 1e-4);
        auto* face = view->getComponent<engine::Image>();
        ASSERT_NE(face, nullptr);
        EXPECT_NEAR(face->size.x, expected[i].w, 1e-4);
        EXPECT_NEAR(face->size.y, expected[i].h, 1e-4);
        EXPECT_EQ(textOf(view, "Title"), "Test ad");
        EXPECT_EQ(textOf(view, "Network"), "first network  ·  not personalised");
        EXPECT_GE(face->layer, StandInAdOverlay::kBannerLayer);
    }
    // Both consents are given while the banners are up. One frame later the text has changed, with
    // no banner shown again.
    f.adapter().SetUserConsent(true);
    f.adapter().SetCCPAConsent(true);
    f.frames(1);
    ASSERT_EQ(overlay.banners().size(), 2u);
    EXPECT_EQ(textOf(overlay.banners()[0].get(), "Network"), "first network  ·  personalised");
    f.facade().hideBottomLeftBanner();
    f.frames(1);
    // Hiding one banner takes only its own entry out, so the box moves from index 1 to index 0.
    ASSERT_EQ(overlay.banners().size(), 1u);
    EXPECT_EQ(overlay.banners()[0].get()->name(), "BoxBanner");
    f.facade().hideBoxBanner();
    f.frames(1);
    EXPECT_TRUE(overlay.banners().empty());
}

TEST(StandInAdOverlay, ABannerSwallowsTheTapOnItButNotTheOnesBesideIt) {
    AdsFixture f({}, {true, false});
    platform::addStandInAdOverlay(f.world(), 3);
    f.facade().showbannerbottomLeft();
    f.settle();
    // A button of the game half under the banner's right end.
    Object& o = f.world().createObject("GameButton");
    // The button's centre lies on the banner's right edge, x = 2.1875, and its width of 1 covers
    // 1.6875 to 2.6875. The taps at 1.8875 and 2.4875 both land on the button, so only the banner
    // can make the first one miss.
    o.setPosition({-2.8125f + 5, -5 + 0.39f, 0});
    auto& button = o.addComponent<engine::Button>();
    button.size = {1, 0.78f};
    auto& counter = o.addComponent<ClickCounter>();
    button.bind(counter, "Count");
    f.frames(1);
    f.rt().tap({-2.8125f + 5 - 0.3f, -4.6f, 0});  // on the banner
    EXPECT_EQ(counter.clicks, 0);
    f.rt().tap({-2.8125f + 5 + 0.3f, -4.6f, 0});  // beside it
    EXPECT_EQ(counter.clicks, 1);
}

}  // namespace
