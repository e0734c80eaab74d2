// The ad network adapter: banner slots, the box position, the interstitial's renewal, the rewarded video's
// loads and the consent keys.
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "engine/store.h"
#include "game/store_codec.h"

namespace {

using adstest::AdsFixture;
using adstest::Fill;
using adstest::Flags;
using platform::AdEnding;
using platform::BannerPosition;

// The corner's slot holds one view at a time, and a new request destroys the old view before
// taking its place. The first view is replaced while its load is still pending, which is why the
// log counts no load for it.
TEST(AdmobAdsBanners, TwoRequestsForOneCornerLeaveOneBannerTheSecondLoaded) {
    AdsFixture f({}, {true, false});
    f.facade().showbannerbottomLeft();
    // Kept because the slot is overwritten by the second request, and the old view can then be
    // looked up only by this id.
    const platform::AdId firstView = f.adapter().bannerAdBottomLeft;
    f.frames(3);
    f.facade().showbannerbottomLeft();
    EXPECT_NE(f.adapter().bannerAdBottomLeft, firstView);
    EXPECT_EQ(f.first().banner(firstView), nullptr);  // the old view is gone, not just hidden
    f.settle();
    ASSERT_EQ(f.first().visibleBanners().size(), 1u);
    EXPECT_EQ(f.first().visibleBanners()[0].position, BannerPosition::BottomLeft);
    EXPECT_EQ(f.first().visibleBanners()[0].size, platform::kStandardBanner);
    EXPECT_EQ(f.logCount("first network: ad loaded"), 2);  // the start-up interstitial and the second view only
}

TEST(AdmobAdsBanners, EachCornerHasItsSlotAndHidingEmptiesIt) {
    AdsFixture f({}, {true, false});
    f.facade().showbannerbottomLeft();
    f.facade().showbannerbottomRight();
    f.facade().showbannerTopLeft();
    f.facade().showbannerTopRight();
    f.settle();
    EXPECT_EQ(f.first().visibleBanners().size(), 4u);
    f.facade().hideTopLeftBanner();
    f.facade().hideTopLeftBanner();  // an empty slot: nothing
    // 0 is the id of an empty slot.
    EXPECT_EQ(f.adapter().bannerAdTopLeft, 0);
    EXPECT_EQ(f.first().visibleBanners().size(), 3u);
    // The count of three alone would also pass if the wrong corner had been emptied.
    for (const auto& b : f.first().visibleBanners()) EXPECT_NE(b.position, BannerPosition::TopLeft);
}

// The index follows the adapter's own enum, not the network's positions, and two pairs of entries
// share a place: 0 and 4 both give BottomLeft, 1 and 5 both give BottomRight.
TEST(AdmobAdsBanners, TheBoxIndexPicksItsPositionInItsOwnOrder) {
    struct Case {
        int index;
        BannerBoxPos pos;
        BannerPosition where;
    };
    // The order of the rows matters. An index outside 0 to 7 leaves the adapter's last position as
    // it was, so 9 and -1 give TopRight only because the row for 7 ran just before them.
    const Case cases[] = {
        {0, BannerBoxPos::CenterLeft, BannerPosition::BottomLeft},
        {1, BannerBoxPos::CenterRight, BannerPosition::BottomRight},
        {2, BannerBoxPos::Top, BannerPosition::Top},
        {3, BannerBoxPos::Bottom, BannerPosition::Bottom},
        {4, BannerBoxPos::bottomleft, BannerPosition::BottomLeft},
        {5, BannerBoxPos::bottomRight, BannerPosition::BottomRight},
        {6, BannerBoxPos::TopLeft, BannerPosition::TopLeft},
        {7, BannerBoxPos::TopRight, BannerPosition::TopRight},
        {9, BannerBoxPos::TopRight, BannerPosition::TopRight},   // out of range: the last position again
        {-1, BannerBoxPos::TopRight, BannerPosition::TopRight},
    };
    // One fixture serves all the rows, since the out-of-range ones depend on the position left by
    // the row before.
    AdsFixture f({}, {true, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        f.facade().showBoxBanner(c.index);
        EXPECT_EQ(f.adapter().boxbannerpos, c.pos);
        const auto* box = f.first().banner(f.adapter().BannerAdBox);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->position, c.where);
        EXPECT_EQ(box->size, platform::kMediumRectangle);
    }
}

// No index from 0 to 7 selects Center. The test sets it on the adapter directly, then passes 8,
// which is out of range and so leaves that setting in force.
TEST(AdmobAdsBanners, TheCentreIsReachedOnlyFromTheAdaptersOwnSetting) {
    AdsFixture f({}, {true, false});
    f.adapter().boxbannerpos = BannerBoxPos::Center;
    f.facade().showBoxBanner(8);
    EXPECT_EQ(f.first().banner(f.adapter().BannerAdBox)->position, BannerPosition::Center);
}

TEST(AdmobAdsInterstitial, AClosedInterstitialLeavesANewOneRequested) {
    AdsFixture f({true, false, false, false}, {true, false});
    f.settle();
    // The id tells the interstitial that was shown from its replacement.
    const platform::AdId shown = f.adapter().interstitial;
    ASSERT_TRUE(f.adapter().interstitialLoaded());
    f.facade().ShowGenericVideoAd();
    ASSERT_EQ(f.showing(), "first.interstitial");
    // end() runs two frames, enough for the close to reach the adapter and a new request to go
    // out, but too few for it to load. Hence a new id that is not yet loaded, until settle()
    // passes the load time.
    f.end(AdEnding::Close);
    EXPECT_NE(f.adapter().interstitial, shown);
    EXPECT_FALSE(f.adapter().interstitialLoaded());
    f.settle();
    EXPECT_TRUE(f.adapter().interstitialLoaded());
}

TEST(AdmobAdsInterstitial, AFailedLoadIsLoggedWithTheMessageAndNotRetried) {
    // The default fill is false for both networks, so the load requested below fails.
    AdsFixture f;
    // The network's message as it words it; the log line puts one space before it.
    f.first().settings().failureMessage = "(no inventory)";
    f.adapter().requestInterstital();
    f.settle();
    // Five more seconds leave room for a retry; the load count staying at 3 shows that none was
    // made.
    f.advance(5);
    EXPECT_EQ(f.logCount("couldnt load ad (no inventory)"), 1);
    EXPECT_EQ(f.first().loadsStarted(), 3);  // the facade's two start-up loads and this one
}

// The load count goes 1 at start-up, still 1 after the video is watched, then 2 when a show finds
// nothing ready. That show only logs and starts the load, so the viewer gets a video on the
// following one.
TEST(AdmobAdsRewarded, AfterAWatchedVideoTheNextShowLoadsAndTheOneAfterShows) {
    AdsFixture f({false, false, true, false}, {true, false});
    f.settle();
    f.adapter().showAdmobRewardedVideoAd();
    ASSERT_EQ(f.showing(), "first.rewarded");
    f.end(AdEnding::Finish);
    EXPECT_EQ(f.first().rewardedLoadsStarted(), 1);  // closing does not reload
    // Called on the adapter itself, an unready show starts a load. The facade's request with only
    // the first network's rewarded flag set does not, as the table in the facade's tests has it.
    f.adapter().showAdmobRewardedVideoAd();
    EXPECT_EQ(f.showing(), "");
    EXPECT_EQ(f.logCount("Rewarded Video ad not loaded"), 1);
    EXPECT_EQ(f.first().rewardedLoadsStarted(), 2);
    f.settle();
    f.adapter().showAdmobRewardedVideoAd();
    EXPECT_EQ(f.showing(), "first.rewarded");
}

// With the default fill the second network has nothing ready for either kind, and the two shows
// log different messages, one line apiece.
TEST(AdmobAdsSecond, NotReadyShowsNothingAndSaysSo) {
    AdsFixture f;
    f.settle();
    f.adapter().showSecondInterstitialAd();
    f.adapter().ShowSecondRewardedVideo();
    EXPECT_EQ(f.showing(), "");
    EXPECT_EQ(f.logCount("Interstitial ad not ready at the moment! Please try again later!"), 1);
    EXPECT_EQ(f.logCount("Rewarded video is not ready at the moment! Please try again later!"), 1);
}

TEST(AdmobAdsSecond, AFailedVideoIsAWarning) {
    // Only the fill matters here: the priority flags belong to the facade, and this test calls the
    // adapter directly.
    AdsFixture f({}, {false, true});
    f.settle();
    f.adapter().ShowSecondRewardedVideo();
    f.end(AdEnding::Fail);
    EXPECT_EQ(f.logCount("warning: The ad did not finish due to an error."), 1);
}

// The user's choice is stored as 1 for accept and 2 for deny, so a refusal still counts as a
// choice made and differs from Unset. The two consents have separate keys: answering one leaves
// the other unanswered.
TEST(AdmobAdsConsent, StoredAndReadBack) {
    AdsFixture f;
    AdmobAds& a = f.adapter();
    EXPECT_EQ(a.GetUserConsent(), UserConsent::Unset);
    EXPECT_FALSE(a.UserConsentWasSet());
    EXPECT_FALSE(a.CCPAConsentWasSet());
    a.SetUserConsent(false);
    EXPECT_EQ(f.world().store().getInt(kUserConsentKey, -1), 2);
    EXPECT_EQ(a.GetUserConsent(), UserConsent::Deny);
    EXPECT_TRUE(a.UserConsentWasSet());
    EXPECT_FALSE(a.CCPAConsentWasSet());
    a.SetUserConsent(true);
    EXPECT_EQ(f.world().store().getInt(kUserConsentKey, -1), 1);
    EXPECT_EQ(a.GetUserConsent(), UserConsent::Accept);
    a.SetCCPAConsent(true);
    EXPECT_EQ(f.world().store().getInt(kCcpaConsentKey, -1), 1);
    EXPECT_TRUE(a.CCPAConsentWasSet());
}

// Ads are personalised only when both choices are yes, and both networks are told while running,
// not just at start-up.
TEST(AdmobAdsConsent, BothChoicesReachTheNetworks) {
    struct Case {
        bool user, ccpa, personalised;
    };
    // The row with both choices true comes first, so the next one has to switch personalised ads
    // off again instead of finding them off from the start.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    AdsFixture f;
    EXPECT_FALSE(f.first().personalisedAds());  // nothing chosen: started without consent
    for (const Case& c : cases) {
        // Prints the two choices as digits: user true with ccpa false reads "10".
        SCOPED_TRACE(std::to_string(c.user) + std::to_string(c.ccpa));
        f.adapter().SetUserConsent(c.user);
        f.adapter().SetCCPAConsent(c.ccpa);
        EXPECT_EQ(f.first().personalisedAds(), c.personalised);
        EXPECT_EQ(f.second().personalisedAds(), c.personalised);
    }
}

// The fixture's constructor has already run one frame, and that is enough for all of this. The
// loads are only asked for by then, so the test checks for a non-zero interstitial id and a
// started rewarded load, not for an ad that is ready.
TEST(AdmobAdsStartUp, BothNetworksAreInitialisedAndTheFacadeAsksForTheFirstLoads) {
    AdsFixture f;
    EXPECT_TRUE(AdmobAds::initialized(f.world()));
    EXPECT_TRUE(f.first().initialized());
    EXPECT_TRUE(f.second().initialized());
    EXPECT_NE(f.adapter().interstitial, 0);
    EXPECT_EQ(f.first().rewardedLoadsStarted(), 1);
    EXPECT_EQ(f.first().rewardedUnitId(), "ca-app-pub-3940256099942544/5224354917");
}

}  // namespace
