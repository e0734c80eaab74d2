// PushScore, ShowScore and PSActivate, each on an object of its own in a world with the real stand-ins.
#include "game/store_codec.h"
#include "platform/services.h"
#include "social/ps_activate.h"
#include "social/push_score.h"
#include "social/show_score.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

// Puts PushScore, ShowScore and PSActivate on bare objects and reads what each does when shown
// from the log, the text or the service's request count. The best-score keys in the store are the
// input, so a test writes them before it shows the object. A post is answered some frames later
// and posts() drains the log as it reads, so after a login a test steps frames and calls posts()
// once to drop older lines before the post it wants to count.
class ScorePushTest : public SocialTest {
public:
    /// The "posted" lines of the log since the last call.
    std::vector<std::string> posts() {
        std::vector<std::string> out;
        // The refusal "cannot post Default" does not contain "posted Default", so only posts that
        // landed are counted.
        for (auto& l : world().log().take())
            if (l.find("posted Default") != std::string::npos) out.push_back(l);
        return out;
    }
    engine::Object& pusher() {
        engine::Object& o = world().createObject("Pusher");
        o.addComponent<PushScore>();
        return o;
    }
};

TEST_F(ScorePushTest, PostsTheGreatestBestOfTheThreeDifficulties) {
    logInFromLoginScreen("ann", "Ann Lee");
    struct Case {
        std::vector<std::pair<std::string, int>> bests;
        const char* posted;
    };
    const Case cases[] = {
        // No game played: a 0 that no record backs is no score to post.
        {{}, nullptr},
        {{{bestScoreKey(1), 120}, {bestScoreKey(2), 300}, {bestScoreKey(3), 80}},
         "info: leaderboard service: posted Default 300"},
        {{{bestScoreKey(1), 90}, {bestScoreKey(2), 90}, {bestScoreKey(3), 90}},
         "info: leaderboard service: posted Default 90"},
    };
    for (const Case& c : cases) {
        // Removes the keys rather than storing 0, since a missing record is what the first case is
        // about.
        for (int mode = 1; mode <= 3; ++mode) world().store().deleteKey(bestScoreKey(mode));
        for (const auto& [k, v] : c.bests) world().store().setInt(k, v);
        frames(12);
        posts();
        engine::Object& o = pusher();
        frames(12);
        // The whole list is compared, so three equal bests of 90 must give one post of 90, not
        // three.
        EXPECT_EQ(posts(), c.posted ? std::vector<std::string>{c.posted} : std::vector<std::string>{});
        world().destroy(&o);
    }
}

TEST_F(ScorePushTest, PostsEachTimeItsObjectIsShownAlsoWithoutANewBest) {
    logInFromLoginScreen("ann", "Ann Lee");
    world().store().setInt(bestScoreKey(2), 40);
    frames(12);
    posts();  // the main menu's own push
    engine::Object& o = pusher();
    frames(12);
    EXPECT_EQ(posts().size(), 1u);
    EXPECT_EQ(o.getComponent<PushScore>()->num2, 40);
    // Hiding and showing the same component is what triggers the second post; the stored 40 has
    // not changed.
    o.setActive(false);
    o.setActive(true);
    frames(12);
    EXPECT_EQ(posts(), std::vector<std::string>{"info: leaderboard service: posted Default 40"});
}

TEST_F(ScorePushTest, NotSignedInToTheServiceOnlyLogsAnError) {
    pusher();
    frames(12);
    EXPECT_TRUE(posts().empty());
    EXPECT_TRUE(logged("error: leaderboard service: cannot post Default: not logged in to the service"));
}

TEST_F(ScorePushTest, ShowScoreShowsTheStoredIntegerAndZeroForAKeyNeverStored) {
    world().store().setInt(bestScoreKey(3), 77);
    struct Case {
        std::string key;
        const char* shown;
    };
    for (const Case& c : {Case{bestScoreKey(3), "77"}, Case{"NeverStored", "0"}}) {
        engine::Object& o = world().createObject("Score");
        auto& t = o.addComponent<engine::Text>();
        // Hidden while ShowScore is added, so that prefsID is set before the component is first
        // shown. The text is then checked without stepping a frame, as showing the object fills it
        // at once.
        o.setActive(false);
        o.addComponent<ShowScore>().prefsID = c.key;
        o.setActive(true);
        EXPECT_EQ(t.text, c.shown) << c.key;
    }
}

TEST_F(ScorePushTest, ShowScoreRefreshesEachTimeItIsShown) {
    engine::Object& o = world().createObject("Score");
    auto& t = o.addComponent<engine::Text>();
    o.setActive(false);
    o.addComponent<ShowScore>().prefsID = bestScoreKey(1);
    o.setActive(true);
    EXPECT_EQ(t.text, "0");
    world().store().setInt(bestScoreKey(1), 12);
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(t.text, "12");
}

TEST_F(ScorePushTest, PSActivateAsksForASignInOnlyWhenThePlayerIsNotSignedIn) {
    for (bool signedIn : {false, true}) {
        platform::setGameService(world(), std::make_unique<platform::LocalGameService>(
                                               platform::LocalGameService::Answers{signedIn, false}));
        // The cast holds because a LocalGameService was installed just above. The reference is
        // meant for this pass only: the next pass installs another service, whose request count
        // starts afresh.
        auto& service = static_cast<platform::LocalGameService&>(platform::gameService(world()));
        world().createObject("Sign-in").addComponent<PSActivate>();
        frames(2);
        EXPECT_EQ(service.signInRequests(), signedIn ? 0 : 1) << "signed in: " << signedIn;
        if (!signedIn) {
            EXPECT_TRUE(logged("info: PSActivate: game service sign-in failed"));
        }
    }
}

}  // namespace
}  // namespace socialtest
