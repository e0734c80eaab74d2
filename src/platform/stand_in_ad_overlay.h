#pragma once
// What the window shows of the stand-in ad networks, in place of the screens a phone's ad SDKs would put up:
// test ads, marked as such, with the network, the unit or placement id and whether they are personalised.
//
//   - Banners: every banner view the first network has loaded and not hidden, at its corner or edge and its
//     size (320 x 50, the box 300 x 250), in density-independent pixels of a phone whose screen is 640 of
//     them tall, so they scale with the camera like the rest of the interface; one wider than the screen
//     keeps its aspect and is shown smaller, to the screen's width. A banner swallows the taps on it, as a
//     phone's banner view does (a real one would open the advertiser's page). Banners lie under the game's
//     dialogs and messages.
//   - Full-screen ads, from the moment the network reports them open until it reports them closed: an
//     interstitial covers the screen with a close button; a rewarded video covers it with a countdown of
//     `videoSeconds` and a close button. Closed before the countdown is over it ends early, with nothing
//     granted; once the countdown is over it shows "Reward earned" and stays up, and closing it then ends it
//     as watched to the end (the reward follows from the network). The ad never closes by itself, so a tap
//     meant for its close button never lands on the game's button under it. The back key does what the
//     close button does.
//     While one is up it is the world's modal owner: the game under it hears no touch and no back key. (The
//     application pause that goes with it comes from the networks' screen cover, services.h.)
//
// Everything is built from ordinary interface widgets on one kept object, the full-screen ads on layers
// above every screen and dialog; the overlay follows the camera and rebuilds its views when the visible area
// changes.
//
// Only the window build has this viewer. Without it a shown ad stays on screen until something ends it (a
// script's ad-end), so headless runs decide every ending themselves. A headless script run holds the screen
// all the same (holdScreenDuringAds): the game under an ad hears no touch and no back key there either, and
// the record says so as it does for the viewer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/services.h"

namespace platform {

class StandInAdOverlay : public engine::Component {
    ENGINE_COMPONENT(StandInAdOverlay)
public:
    static void bindMethods(engine::MethodTable& t);

    /// Layers: banners on kBannerLayer and the two above it, above a screen's own controls and hints (the
    /// game keeps those below 7) and below its dialogs and its message strip (10 and up), which a banner
    /// must never hide. Each full-screen ad is 10 layers above the one before, above everything.
    static constexpr int kBannerLayer = 7;
    static constexpr int kBannerTopLayer = kBannerLayer + 2;
    static constexpr int kFullScreenLayer = 1010;

    /// Hears the viewer take the screen for a full-screen ad (`covering`) and give it back, with the way the
    /// player ended it (empty when the network ended it by itself). A game record listens: while the viewer
    /// holds the screen the game hears no touch and no back key, and a replay has no viewer to hold it.
    struct Answer {
        bool covering = false;
        AdNetworkId network = AdNetworkId::First;
        std::optional<AdEnding> ending;
    };
    using AnswerListener = std::function<void(const Answer&)>;

    struct PerRun {
        engine::Handle<StandInAdOverlay> live;
        AnswerListener answers;
    };

    /// Seconds a rewarded video plays before it counts as watched to the end.
    double videoSeconds = 5;

    void awake() override;
    void update() override;
    void onDestroy() override;

    /// The close button and the back key: ends the full-screen ad on top; a rewarded video as watched to the
    /// end once its countdown is over, else early (nothing granted).
    void CloseAd();

    /// What is up, for tests and the curious: full-screen ads in opening order (the last on top).
    struct FullScreen {
        AdNetworkId network = AdNetworkId::First;
        bool rewarded = false;
        std::string id;  ///< unit id (first network) or placement id (second)
        bool personalised = false;
        double openedAt = 0;  ///< the world's unscaled time
        engine::Handle<engine::Object> view;
        engine::Handle<engine::Text> countdown;
        engine::Handle<engine::Image> progress;
        engine::Handle<engine::Text> hint;
        bool ended = false;  ///< asked the network to end it; its close is on the way
        std::optional<AdEnding> ending;  ///< how, once ended
    };
    const std::vector<FullScreen>& fullScreen() const { return shown_; }
    /// The banner views drawn now.
    const std::vector<engine::Handle<engine::Object>>& banners() const { return bannerViews_; }

private:
    void onScreen(AdNetworkId network, bool covered);
    void layOut();
    void buildBanners();
    void buildFullScreen(FullScreen& ad, size_t depth);
    void tickCountdown();
    /// Whether `ad` is a rewarded video played to its end.
    bool watched(const FullScreen& ad) const;
    void end(FullScreen& ad, AdEnding how);
    void claimScreen();
    void tell(const Answer& a);

    float halfW_ = 0, halfH_ = 0;  // the camera's visible half extents the views were built for
    std::string bannerKey_;        // what the banner views show, to rebuild them only when it changes
    std::vector<engine::Handle<engine::Object>> bannerViews_;
    std::vector<FullScreen> shown_;
};

/// Puts the window's test-ad viewer into the world: a kept object "TestAds" with a StandInAdOverlay playing
/// rewarded videos for `videoSeconds`. A second call finds the first and changes nothing.
StandInAdOverlay& addStandInAdOverlay(engine::World& w, double videoSeconds);

/// Sets (or, with an empty function, removes) the run's listener of the viewer's answers.
void setAdAnswerListener(engine::World& w, StandInAdOverlay::AnswerListener listener);

/// The viewer's hold on the screen without its views, for a run with no window: while a full-screen ad of
/// either network is up an empty kept object "AdScreenHold" is the world's modal owner (touches and the back
/// key reach nothing; the ad ends only as the run ends it), and the answer listener hears the screen taken
/// and given back (as ended by the network), so the game's record has the same lines as a window game's.
/// Nothing when the run already has a viewer; a second call changes nothing.
void holdScreenDuringAds(engine::World& w);

}  // namespace platform
