// The two ad network stand-ins on a clock the test moves: events come only from pump(), on a later pump than
// the call that caused them, once their time has come; the placement network readies itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/placement_ad_network.h"
#include "platform/unit_ad_network.h"

namespace {

using platform::AdEnding;
using platform::AdNetworkSettings;

// Time moves only when a test changes now. The function handed out keeps a pointer to this object
// and reads now at each call, so a Clock must outlive the network using it and must not be moved.
struct Clock {
    double now = 0;
    platform::AdClock fn() {
        return [this] { return now; };
    }
};

// Fill on and a load time of 0.5 s unless told otherwise; the remaining settings keep their
// defaults.
AdNetworkSettings filling(double delay = 0.5) {
    AdNetworkSettings s;
    s.fill = true;
    s.loadDelay = delay;
    return s;
}

// Every handler adds a word to events, so one comparison of the whole list checks which events
// came, how often and in what order. The clock is declared before the network because the
// network's initialiser uses it, and it is destroyed after it.
struct UnitNetwork : ::testing::Test {
    Clock clock;
    std::vector<std::string> events;
    platform::LocalUnitAdNetwork net{clock.fn(), filling()};
    /// One frame later by `seconds`, then the frame's pump.
    void frame(double seconds = 1.0 / 60) {
        // The clock moves before the pump, so the pump sees the new time; the other way round,
        // events would come a frame late.
        clock.now += seconds;
        net.pump();
    }
    platform::InterstitialEvents interstitialEvents() {
        // The handlers are matched to the struct's fields by position, so this order has to follow
        // its declaration; two swapped handlers of the same type would still compile.
        return {[this] { events.push_back("loaded"); },
                [this](const std::string& m) { events.push_back("failed:" + m); },
                [this] { events.push_back("opening"); },
                [this] { events.push_back("closed"); },
                [this] { events.push_back("leaving"); }};
    }
    // The same words as for an interstitial, with "rewarded" added between closed and leaving.
    platform::RewardedEvents rewardedEvents() {
        return {[this] { events.push_back("loaded"); },
                [this](const std::string& m) { events.push_back("failed:" + m); },
                [this] { events.push_back("opening"); },
                [this] { events.push_back("closed"); },
                [this] { events.push_back("rewarded"); },
                [this] { events.push_back("leaving"); }};
    }
};

TEST_F(UnitNetwork, ALoadReportsAfterItsDelayAndNeverInsideTheCall) {
    const platform::AdId id = net.createInterstitial("unit", interstitialEvents());
    net.loadInterstitial(id);
    net.pump();  // same moment as the call: nothing yet
    EXPECT_TRUE(events.empty());
    // 0.49 s is just short of the 0.5 s load time, and the next 0.01 s reaches it; this pins the
    // moment from both sides.
    frame(0.49);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net.isInterstitialLoaded(id));
    frame(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(net.isInterstitialLoaded(id));
}

TEST_F(UnitNetwork, AZeroDelayStillWaitsForTheNextFrame) {
    // settings() gives access to the network's own settings, so a change made before the load call
    // applies to that load.
    net.settings().loadDelay = 0;
    net.setRewardedEvents(rewardedEvents());
    net.loadRewarded("unit");
    net.pump();
    EXPECT_TRUE(events.empty());
    frame();
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
}

TEST_F(UnitNetwork, WithoutFillALoadFailsWithTheMessage) {
    net.settings().fill = false;
    net.settings().failureMessage = "out of ads";
    const platform::AdId id = net.createInterstitial("unit", interstitialEvents());
    net.loadInterstitial(id);
    // A failure takes the load time too: it is reported after the same 0.5 s as a success.
    frame(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"failed:out of ads"});
    EXPECT_FALSE(net.isInterstitialLoaded(id));
}

// One network runs through all four endings. Showing uses the loaded ad up, so each round loads a
// new one, and events is cleared so that the expected list starts at "loaded" again.
TEST_F(UnitNetwork, TheRewardComesOnlyWhenWatchedToTheEnd) {
    struct Case {
        AdEnding how;
        std::vector<std::string> after;
    };
    // Finish is the only ending that adds "rewarded", and it comes before "closed", so a game that
    // acts on closing already knows whether the reward was earned.
    const Case cases[] = {{AdEnding::Finish, {"rewarded", "closed"}},
                          {AdEnding::Skip, {"closed"}},
                          {AdEnding::Close, {"closed"}},
                          {AdEnding::Fail, {"closed"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::adEndingName(c.how));
        events.clear();
        net.setRewardedEvents(rewardedEvents());
        net.loadRewarded("unit");
        frame(0.5);
        ASSERT_TRUE(net.isRewardedLoaded());
        net.showRewarded();
        EXPECT_EQ(net.showing(), platform::LocalUnitAdNetwork::Showing::Rewarded);
        EXPECT_FALSE(net.isRewardedLoaded());  // used up by showing it
        // This frame delivers "opening"; the frame after endShown() delivers the events of the
        // ending.
        frame();
        EXPECT_TRUE(net.endShown(c.how));
        EXPECT_EQ(net.showing(), platform::LocalUnitAdNetwork::Showing::None);
        EXPECT_FALSE(net.endShown(c.how));  // nothing on screen any more
        frame();
        std::vector<std::string> expected = {"loaded", "opening"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(events, expected);
    }
}

TEST_F(UnitNetwork, AConfiguredEndingEndsTheAdByItself) {
    // With an ending set beforehand nobody calls endShown(): two frames after the show call, the
    // opening and the ending have both been reported.
    net.settings().ending = AdEnding::Finish;
    net.setRewardedEvents(rewardedEvents());
    net.loadRewarded("unit");
    frame(0.5);
    net.showRewarded();
    frame();
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));
}

// The handler destroys the very ad whose event is being delivered, then creates and loads another.
// The pump therefore has to cope with its ads changing while it calls a handler.
TEST_F(UnitNetwork, AClosedHandlerMayReplaceItsOwnInterstitial) {
    platform::AdId current = 0;
    auto ev = interstitialEvents();
    ev.closed = [&] {
        events.push_back("closed");
        net.destroyInterstitial(current);
        // The replacement gets the plain handlers, so closing it would not create a third ad.
        current = net.createInterstitial("unit", interstitialEvents());
        net.loadInterstitial(current);
    };
    current = net.createInterstitial("unit", ev);
    net.loadInterstitial(current);
    frame(0.5);
    const platform::AdId first = current;
    net.showInterstitial(first);
    EXPECT_FALSE(net.isInterstitialLoaded(first));
    frame();
    net.endShown(AdEnding::Close);
    // The closed handler runs in this frame, so the second load starts here and is due 0.5 s
    // later.
    frame();
    EXPECT_NE(current, first);
    frame(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed", "loaded"}));
    EXPECT_TRUE(net.isInterstitialLoaded(current));
}

TEST_F(UnitNetwork, ADestroyedBannerReportsNothingAndOnlyLoadedUnhiddenBannersShow) {
    auto bannerEvents = [this](const std::string& tag) {
        // The tag is captured by value because the parameter is gone by the time a load reports.
        return platform::BannerEvents{[this, tag] { events.push_back(tag + " loaded"); },
                                      [this, tag](const std::string&) { events.push_back(tag + " failed"); }};
    };
    const platform::AdId gone = net.createBanner("a", platform::kStandardBanner, platform::BannerPosition::TopLeft,
                                                 bannerEvents("gone"));
    net.loadBanner(gone);
    // Destroyed while its load is still pending: "gone loaded" must not turn up when the 0.5 s are
    // over.
    net.destroyBanner(gone);
    const platform::AdId kept = net.createBanner("b", platform::kMediumRectangle, platform::BannerPosition::Top,
                                                 bannerEvents("kept"));
    net.loadBanner(kept);
    EXPECT_TRUE(net.visibleBanners().empty());  // not loaded yet
    frame(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"kept loaded"});
    ASSERT_EQ(net.visibleBanners().size(), 1u);
    EXPECT_EQ(net.visibleBanners()[0].size, platform::kMediumRectangle);
    // Hiding works at once, without a pump.
    net.hideBanner(kept);
    EXPECT_TRUE(net.visibleBanners().empty());
}

// Turns each callback into one line of text, such as "finish video Skipped", so that order and
// arguments are compared together.
struct Listener : platform::PlacementListener {
    std::vector<std::string> events;
    void onAdsReady(const std::string& p) override { events.push_back("ready " + p); }
    void onAdsError(const std::string& m) override { events.push_back("error " + m); }
    void onAdsStart(const std::string& p) override { events.push_back("start " + p); }
    void onAdsFinish(const std::string& p, platform::ShowResult r) override {
        events.push_back("finish " + p + " " + platform::showResultName(r));
    }
};

struct PlacementNetwork : ::testing::Test {
    Clock clock;
    Listener listener;
    // Clock and listener are declared first, so both outlive the network that holds on to them.
    platform::LocalPlacementAdNetwork net{clock.fn(), filling()};
    void SetUp() override { net.setListener(&listener); }
    void frame(double seconds = 1.0 / 60) {
        clock.now += seconds;
        net.pump();
    }
};

TEST_F(PlacementNetwork, APlacementIsReadyOnlyOnceItsLoadTimeHasPassedSinceTheLatestStart) {
    EXPECT_FALSE(net.isReady());  // not initialised
    // Starting at 10 shows that the load time counts from initialize() and not from the clock's
    // zero: not ready at 10.49, ready at 10.5.
    clock.now = 10;
    net.initialize("1234");
    frame(0.49);
    EXPECT_FALSE(net.isReady());
    frame(0.01);
    EXPECT_TRUE(net.isReady());
    EXPECT_EQ(listener.events, std::vector<std::string>{"ready video"});

    // Turning fill off takes readiness away at once. It comes back on at 15.5, so the placement is
    // not ready at 15.99 and is ready at 16.0.
    net.setFill(false);
    EXPECT_FALSE(net.isReady());
    frame(5);
    net.setFill(true);  // switching fill on starts the load time anew
    frame(0.49);
    EXPECT_FALSE(net.isReady());
    frame(0.01);
    EXPECT_TRUE(net.isReady());
    EXPECT_TRUE(net.isReady("rewardedVideo"));
}

TEST_F(PlacementNetwork, AShownPlacementIsNotReadyUntilItsLoadTimeAfterClosing) {
    net.initialize("1234");
    frame(0.5);
    // Drops the "ready video" of the first load, so the list compared below starts with the show
    // call.
    listener.events.clear();
    net.show("rewardedVideo");
    EXPECT_FALSE(net.isReady("rewardedVideo"));
    EXPECT_FALSE(net.isReady());  // one ad on screen at a time
    EXPECT_TRUE(listener.events.empty());
    frame();
    EXPECT_TRUE(net.endShown(AdEnding::Finish));
    frame();
    // The default placement did not close: it is ready again as soon as nothing is on screen.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"start rewardedVideo", "finish rewardedVideo Finished", "ready video"}));
    EXPECT_TRUE(net.isReady());
    EXPECT_FALSE(net.isReady("rewardedVideo"));
    // The closed placement loads again from its close, so half a second later it is ready.
    frame(0.5);
    EXPECT_TRUE(net.isReady("rewardedVideo"));
}

TEST_F(PlacementNetwork, TheViewersEndingGivesTheResult) {
    const std::pair<AdEnding, const char*> cases[] = {{AdEnding::Finish, "Finished"},
                                                      {AdEnding::Skip, "Skipped"},
                                                      {AdEnding::Close, "Skipped"},
                                                      {AdEnding::Fail, "Failed"}};
    net.initialize("1234");
    for (auto [how, result] : cases) {
        // Covers the first load after initialize() and, in later rounds, the reload of the
        // placement closed in the round before.
        frame(0.5);
        listener.events.clear();
        net.show();
        frame();
        net.endShown(how);
        frame();
        // The finish is the last event because the placement just closed has to load again before
        // it can report ready.
        EXPECT_EQ(listener.events.back(), std::string("finish video ") + result);
    }
}

TEST_F(PlacementNetwork, ShowingWhatIsNotReadyReportsAnErrorAndShowsNothing) {
    net.initialize("1234");
    // No time has passed since initialize(), so the load is still pending. Even this error waits
    // for the next pump.
    net.show("rewardedVideo");
    EXPECT_FALSE(net.showing());
    EXPECT_TRUE(listener.events.empty());
    frame();
    ASSERT_EQ(listener.events.size(), 1u);
    // Only the start of the text is fixed; the wording after "error " may change.
    EXPECT_EQ(listener.events[0].rfind("error ", 0), 0u);
}

}  // namespace

namespace {

TEST(AdScreenCover, AFullScreenAdCoversTheGameFromItsOpeningToItsCloseOnEitherNetwork) {
    Clock clock;
    std::vector<bool> covers;
    // Both networks report to the same list, cleared between the two halves. No ad handlers or
    // listener are set, so the cover has to work without them.
    auto record = [&covers](bool covered) { covers.push_back(covered); };

    platform::LocalUnitAdNetwork first(clock.fn(), filling());
    first.setScreenCover(record);
    first.loadRewarded("unit");
    clock.now += 0.5;
    first.pump();
    first.showRewarded();
    EXPECT_TRUE(covers.empty());  // never inside the show call
    clock.now += 0.1;
    first.pump();
    EXPECT_EQ(covers, std::vector<bool>{true});
    first.endShown(AdEnding::Close);
    clock.now += 0.1;
    first.pump();
    EXPECT_EQ(covers, (std::vector<bool>{true, false}));

    covers.clear();
    platform::LocalPlacementAdNetwork second(clock.fn(), filling());
    second.setScreenCover(record);
    // The clock stands at 0.7 here, so the placement is due at 1.2, which the next step reaches.
    second.initialize("1234");
    clock.now += 0.5;
    second.pump();
    second.show();
    clock.now += 0.1;
    second.pump();
    second.endShown(AdEnding::Finish);
    clock.now += 0.1;
    second.pump();
    EXPECT_EQ(covers, (std::vector<bool>{true, false}));
}

}  // namespace
