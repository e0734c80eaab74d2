#pragma once
// The advertising on the headless runtime: the kept "AdManager" object of the first scene (adapter, then
// facade) with the priority flags a test chooses, over the run's two ad network stand-ins, whose fill the test
// sets before the first loads. Optionally the board scene, so rewards have a controller to reach.
#include <gtest/gtest.h>

#include <string>

#include "ads/admanager.h"
#include "ads/admob_ads.h"
#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "game/store_codec.h"
#include "platform/services.h"
#include "scenes/scenes.h"

namespace adstest {

struct Flags {
    bool admobInter = false, secondInter = false, admobRewarded = false, secondRewarded = false;
};

struct Fill {
    bool first = false, second = false;
};

class AdsFixture {
public:
    explicit AdsFixture(Flags flags = {}, Fill fill = {}) {
        first().settings().fill = fill.first;
        second().setFill(fill.second);
        engine::Object& o = world().createObject("AdManager");
        adapter_ = &o.addComponent<AdmobAds>();
        facade_ = &o.addComponent<admanager>();
        admanager* f = facade_.get();
        f->AdmobPriorityInter = flags.admobInter;
        f->SecondPriorityInter = flags.secondInter;
        f->AdmobPriorityRewarded = flags.admobRewarded;
        f->SecondPriorityRewarded = flags.secondRewarded;
        rt_.step();  // start: the facade asks for the first loads
    }

    engine::HeadlessRuntime& rt() { return rt_; }
    engine::World& world() { return rt_.world(); }
    AdmobAds& adapter() { return *adapter_.get(); }
    admanager& facade() { return *facade_.get(); }
    platform::LocalUnitAdNetwork& first() { return platform::firstAdNetwork(world()); }
    platform::LocalPlacementAdNetwork& second() { return platform::secondAdNetwork(world()); }
    void advance(double seconds) { rt_.advance(seconds); }
    void frames(int n) { rt_.frames(n); }
    /// Past every load time.
    void settle() { rt_.advance(0.6); }

    /// The board scene in mode 1 with no charges left, so a reward shows as a charge coming back.
    GameManager& openBoardWithoutCharges() {
        world().store().setInt(kUndoChargesKey, 0);
        world().store().setInt(kPowerUpChargesKey, 0);
        registerScenes(world());
        world().loadSceneNow(world().sceneIndex("GamePlay"));
        rt_.step();
        GameManager* gm = GameManager::instance(world()).get();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }

    /// What is on screen: "first.interstitial", "first.rewarded", "second.<placement>" or "".
    std::string showing() {
        switch (first().showing()) {
            case platform::LocalUnitAdNetwork::Showing::Interstitial: return "first.interstitial";
            case platform::LocalUnitAdNetwork::Showing::Rewarded: return "first.rewarded";
            case platform::LocalUnitAdNetwork::Showing::None: break;
        }
        return second().showing() ? "second." + *second().showing() : "";
    }
    /// The viewer ends whatever is on screen; then two frames carry the network's events to the game.
    void end(platform::AdEnding how) {
        const bool ended = first().endShown(how) || second().endShown(how);
        EXPECT_TRUE(ended) << "no ad on screen";
        frames(2);
    }

    int logCount(const std::string& text) {
        int n = 0;
        for (const auto& l : world().log().lines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    engine::HeadlessRuntime rt_;
    engine::Handle<AdmobAds> adapter_;
    engine::Handle<admanager> facade_;
};

}  // namespace adstest
