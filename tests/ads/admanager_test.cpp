// The ad facade: which network shows a full-screen ad under which priority flags, what "RewardKey" holds, and
// how an earned reward reaches the board controller.
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "engine/store.h"
#include "game/store_codec.h"
#include "seams/ad_seam.h"

namespace {

using adstest::AdsFixture;
using adstest::Fill;
using adstest::Flags;
using platform::AdEnding;

// One row of the table behind NetworkChoice. `what` becomes the test's name suffix, so it has to
// be unique and made of letters, digits and underscores. `shown` uses the spelling of
// AdsFixture::showing(), where "" means an empty screen.
struct Choice {
    const char* what;
    Flags flags;
    Fill fill;      // which networks have an ad ready once the first loads are done
    bool rewarded;  // a rewarded video (for undo), else an interstitial
    const char* shown;
    bool newFirstLoad;  // the request itself started a first-network rewarded load
};

class NetworkChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(NetworkChoice, FollowsTheFlagsAndWhatIsReady) {
    const Choice& c = GetParam();
    AdsFixture f(c.flags, c.fill);
    f.settle();
    // Taken after settle(), so the rewarded load the facade asks for at start-up is already in the
    // count. The difference below then holds just what the request itself started.
    const int loadsBefore = f.first().rewardedLoadsStarted();
    if (c.rewarded)
        f.facade().ShowRewardedVideAdGeneric(1);
    else
        f.facade().ShowGenericVideoAd();
    // No frame runs between the request and this check, so the choice of network and the show have
    // to happen inside the call.
    EXPECT_EQ(f.showing(), c.shown);
    EXPECT_EQ(f.first().rewardedLoadsStarted() - loadsBefore, c.newFirstLoad ? 1 : 0);
    // Checked in the rewarded rows where nothing shows too: the key is written whether or not a
    // video follows. The default of -1 tells a missing key from a stored one.
    if (c.rewarded) {
        EXPECT_EQ(f.world().store().getInt(kRewardPurposeKey, -1), 1);
    }
}

// Flags read as first interstitial, second interstitial, first rewarded, second rewarded; Fill as
// first network, second network. With both flags of a kind set and both networks ready, the two
// kinds differ: an interstitial comes from the first network, a rewarded video from the second.
// With one flag set, the other network still serves as the fallback.
const Choice kChoices[] = {
    {"all_flags_off_interstitial", {}, {true, true}, false, "", false},
    {"all_flags_off_rewarded_still_writes_the_key", {}, {true, true}, true, "", false},
    {"both_interstitial_flags_prefer_the_first", {true, true, false, false}, {true, true}, false, "first.interstitial", false},
    {"both_rewarded_flags_prefer_the_second", {false, false, true, true}, {true, true}, true, "second.rewardedVideo", false},
    {"first_interstitial_missing_falls_to_the_second", {true, false, false, false}, {false, true}, false, "second.video", false},
    {"second_interstitial_missing_falls_to_the_first", {false, true, false, false}, {true, false}, false, "first.interstitial", false},
    {"first_rewarded_missing_falls_to_the_second", {false, false, true, false}, {false, true}, true, "second.rewardedVideo", false},
    {"second_rewarded_missing_falls_to_the_first", {false, false, false, true}, {true, false}, true, "first.rewarded", false},
    {"admob_rewarded_alone_nothing_ready_starts_no_load", {false, false, true, false}, {}, true, "", false},
    {"second_rewarded_alone_nothing_ready_starts_a_load", {false, false, false, true}, {}, true, "", true},
    {"interstitial_nothing_ready_shows_nothing", {true, true, false, false}, {}, false, "", false},
};
INSTANTIATE_TEST_SUITE_P(Flags, NetworkChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(AdFacade, ARewardedRequestWritesTheKeyWithoutFlushingTheStore) {
    AdsFixture f;
    // Leaves the store with nothing pending, so the dirty mark checked at the end can come from
    // the request alone.
    f.world().store().flush();
    f.facade().ShowRewardedVideAdGeneric(0);
    EXPECT_EQ(f.world().store().getInt(kRewardPurposeKey, -1), 0);
    EXPECT_TRUE(f.world().store().dirty());  // written to disk with the frame, not by the request
}

// The purpose is read when the reward arrives, not when the video starts. The store holds 0 at the
// show and 1 at the finish, so the one video watched refills the undo and leaves the power-up at
// 0.
TEST(AdFacade, ARewardFollowsTheLatestRequest) {
    AdsFixture f({false, false, false, true}, {false, true});
    GameManager& gm = f.openBoardWithoutCharges();
    f.settle();
    f.facade().ShowRewardedVideAdGeneric(0);  // power-up: the second network's video shows
    ASSERT_EQ(f.showing(), "second.rewardedVideo");
    f.facade().ShowRewardedVideAdGeneric(1);  // undo: nothing more can show while one is on screen
    f.end(AdEnding::Finish);
    EXPECT_EQ(gm.UndoCounter, 1);
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 1);
    EXPECT_EQ(gm.powerUpCounter, 0);
    // The power-up still asks for a video, because its counter stayed at 0.
    EXPECT_TRUE(gm.watchAd_powerUp);
}

// A reward brings the counter to 1 instead of adding 1 to it, so a network that reports the same
// video twice gives no second charge.
TEST(AdFacade, ARewardDeliveredTwiceEqualsOne) {
    AdsFixture f;
    GameManager& gm = f.openBoardWithoutCharges();
    for (int purpose : {0, 1}) {
        SCOPED_TRACE(purpose);
        f.world().store().setInt(kRewardPurposeKey, purpose);
        f.facade().rewardOfRewardedVideo();
        const int undo = gm.UndoCounter, power = gm.powerUpCounter;
        // The whole store is compared, not just the two charge keys, so a write to another key by
        // the second delivery would show as well.
        const auto stored = f.world().store().entries();
        f.facade().rewardOfRewardedVideo();
        EXPECT_EQ(gm.UndoCounter, undo);
        EXPECT_EQ(gm.powerUpCounter, power);
        EXPECT_EQ(f.world().store().entries(), stored);
    }
    EXPECT_EQ(gm.UndoCounter, 1);
    EXPECT_EQ(gm.powerUpCounter, 1);
}

// 7 matches neither purpose and changes nothing, while a missing key acts like 0, the power-up.
// The unknown value goes first because both counters must still be 0 for its check.
TEST(AdFacade, ARewardWithoutAStoredKeyRefillsThePowerUpAndAnUnknownOneNothing) {
    AdsFixture f;
    GameManager& gm = f.openBoardWithoutCharges();
    f.world().store().setInt(kRewardPurposeKey, 7);
    f.facade().rewardOfRewardedVideo();
    EXPECT_EQ(gm.UndoCounter, 0);
    EXPECT_EQ(gm.powerUpCounter, 0);
    f.world().store().deleteKey(kRewardPurposeKey);
    f.facade().rewardOfRewardedVideo();
    EXPECT_EQ(gm.powerUpCounter, 1);
    EXPECT_EQ(gm.UndoCounter, 0);
}

// `firstNetwork` picks both the flag and the fill, so a single network is able to show the video.
struct EarlyEnd {
    const char* what;
    bool firstNetwork;
    AdEnding how;
};

class RewardedEndedEarly : public ::testing::TestWithParam<EarlyEnd> {};

TEST_P(RewardedEndedEarly, GrantsNothingAndKeepsTheKey) {
    const EarlyEnd& c = GetParam();
    // For firstNetwork = true this gives flags {false, false, true, false} and fill {true, false};
    // for false, the last two flags and the fill swap.
    AdsFixture f({false, false, c.firstNetwork, !c.firstNetwork}, {c.firstNetwork, !c.firstNetwork});
    GameManager& gm = f.openBoardWithoutCharges();
    f.settle();
    f.facade().ShowRewardedVideAdGeneric(1);
    ASSERT_EQ(f.showing(), c.firstNetwork ? "first.rewarded" : "second.rewardedVideo");
    f.end(c.how);
    EXPECT_EQ(f.showing(), "");
    EXPECT_EQ(gm.UndoCounter, 0);
    EXPECT_TRUE(gm.watchAd_undo);
    // The 0 is the one openBoardWithoutCharges() stored, so an early end wrote no charge. The key
    // on the next line keeps its 1, as only the request sets it here.
    EXPECT_EQ(f.world().store().getInt(kUndoChargesKey, -1), 0);
    EXPECT_EQ(f.world().store().getInt(kRewardPurposeKey, -1), 1);
}

const EarlyEnd kEarlyEnds[] = {
    {"first_closed", true, AdEnding::Close},   {"first_skipped", true, AdEnding::Skip},
    {"first_failed", true, AdEnding::Fail},    {"second_closed", false, AdEnding::Close},
    {"second_skipped", false, AdEnding::Skip}, {"second_failed", false, AdEnding::Fail},
};
INSTANTIATE_TEST_SUITE_P(Endings, RewardedEndedEarly, ::testing::ValuesIn(kEarlyEnds),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(AdFacade, AVideoWatchedToTheEndOnEitherNetworkRefillsTheUndo) {
    // A new fixture for each network, so the charge earned in the first pass cannot satisfy the
    // second.
    for (bool firstNetwork : {true, false}) {
        SCOPED_TRACE(firstNetwork ? "first" : "second");
        AdsFixture f({false, false, firstNetwork, !firstNetwork}, {firstNetwork, !firstNetwork});
        GameManager& gm = f.openBoardWithoutCharges();
        f.settle();
        f.facade().ShowRewardedVideAdGeneric(1);
        // One frame with the video on screen, to rule out a reward given at the show.
        f.frames(1);
        EXPECT_EQ(gm.UndoCounter, 0) << "nothing before the video ends";
        f.end(AdEnding::Finish);
        EXPECT_EQ(gm.UndoCounter, 1);
        EXPECT_FALSE(gm.watchAd_undo);
    }
}

TEST(AdFacade, AFinishedSecondNetworkInterstitialEarnsNothing) {
    AdsFixture f({false, true, false, false}, {false, true});
    GameManager& gm = f.openBoardWithoutCharges();
    f.settle();
    // Plants the undo purpose so that a stray reward would land on the counter checked below. With
    // no key stored it would go to the power-up, which this test does not look at.
    f.world().store().setInt(kRewardPurposeKey, 1);
    f.facade().ShowGenericVideoAd();
    ASSERT_EQ(f.showing(), "second.video");
    f.end(AdEnding::Finish);
    EXPECT_EQ(gm.UndoCounter, 0);
}

TEST(AdFacade, TheFirstIsKeptAcrossLoadsAndALaterCopyDestroysItself) {
    AdsFixture f;
    EXPECT_EQ(AdSeam::facadeOf(f.world()).get(), &f.facade());
    engine::Object& copy = f.world().createObject("AdManager");
    // Adapter first, then facade, in the same order as the fixture builds the kept object.
    copy.addComponent<AdmobAds>();
    copy.addComponent<admanager>();
    // The copy removes itself during a frame, so the lookups by name and by instance have to come
    // after it.
    f.frames(1);
    EXPECT_EQ(f.world().find("AdManager"), &f.facade().gameObject());
    EXPECT_EQ(admanager::instance(f.world()).get(), &f.facade());
    EXPECT_EQ(AdmobAds::instance(f.world()).get(), &f.adapter());
    // Loads the board scene, which the kept object must survive with the seam still pointing at
    // the same facade.
    f.openBoardWithoutCharges();
    EXPECT_EQ(AdSeam::facadeOf(f.world()).get(), &f.facade());
    EXPECT_EQ(f.first().rewardedLoadsStarted(), 1);  // the copy asked for no loads of its own
}

}  // namespace
