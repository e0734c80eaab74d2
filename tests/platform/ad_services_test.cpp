// The run's two ad networks over one world: a full-screen ad covers the game with the application pause, and
// however many cover it at once, the game gets one pause when the first opens and one resume when the last
// closes; the screen watcher hears each network's opening and close after that.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"
#include "platform/services.h"

namespace {

using platform::AdEnding;
using platform::AdNetworkId;

class PauseProbe : public engine::Component {
    ENGINE_COMPONENT(PauseProbe)
public:
    static void bindMethods(engine::MethodTable&) {}
    std::vector<bool> pauses;
    void onAppPause(bool paused) override { pauses.push_back(paused); }
};

TEST(AdServices, AdsCoveringTogetherGiveOnePauseAndTheResumeComesWithTheLastClose) {
    engine::World w;
    PauseProbe& probe = w.createObject("Game").addComponent<PauseProbe>();
    auto& first = platform::firstAdNetwork(w);
    auto& second = platform::secondAdNetwork(w);
    std::vector<std::pair<AdNetworkId, bool>> heard;
    platform::setAdScreenWatcher(w, [&heard](AdNetworkId n, bool covered) { heard.emplace_back(n, covered); });
    first.settings().fill = true;
    second.setFill(true);
    second.initialize("1234");
    first.loadRewarded("unit");
    auto frame = [&] {
        w.step(engine::kFixedStep);
        first.pump();
        second.pump();
    };
    for (int i = 0; i < 40; i++) frame();  // past both load times
    ASSERT_TRUE(first.isRewardedLoaded());
    ASSERT_TRUE(second.isReady("rewardedVideo"));

    first.showRewarded();
    second.show("rewardedVideo");
    frame();
    EXPECT_EQ(probe.pauses, std::vector<bool>{true});
    first.endShown(AdEnding::Close);
    frame();
    EXPECT_EQ(probe.pauses, std::vector<bool>{true}) << "the second ad still covers the game";
    second.endShown(AdEnding::Finish);
    frame();
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));
    const std::vector<std::pair<AdNetworkId, bool>> expected = {
        {AdNetworkId::First, true}, {AdNetworkId::Second, true}, {AdNetworkId::First, false}, {AdNetworkId::Second, false}};
    EXPECT_EQ(heard, expected);
}

TEST(AdServices, AFullScreenAdHoldsTheGamesSoundAndClockUntilItCloses) {
    // The music must not play on under the ad, and the game's timers must not run on (a scene load the pause
    // dialog's home asked for would happen under the ad): the ad covers the world while it is up.
    engine::World w;
    auto& first = platform::firstAdNetwork(w);
    first.settings().fill = true;
    const platform::AdId inter = first.createInterstitial("unit", {});
    first.loadInterstitial(inter);
    auto frame = [&] {
        w.step(engine::kFixedStep);
        first.pump();
    };
    for (int i = 0; i < 40; i++) frame();
    ASSERT_TRUE(first.isInterstitialLoaded(inter));
    first.showInterstitial(inter);
    frame();
    ASSERT_TRUE(w.covered());
    EXPECT_TRUE(w.recordedAudio().paused);
    const double before = w.time().time;
    for (int i = 0; i < 60; i++) frame();
    EXPECT_EQ(w.time().time, before);
    first.endShown(AdEnding::Close);
    frame();
    EXPECT_FALSE(w.covered());
    EXPECT_FALSE(w.recordedAudio().paused);
    frame();
    EXPECT_GT(w.time().time, before);
}

}  // namespace
