// The sign-in check of the difficulty dialog, rate us, the privacy link and the animation stopper.
#include "engine/animator.h"
#include "platform/url_opener.h"
#include "screens/animation_stoper.h"
#include "screens/rate_us.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

/// A game service that counts what it is asked and answers as told.
class CountingGameService : public platform::GameService {
public:
    // The counters are pointers because the world takes ownership of the service through a
    // unique_ptr, while the test still has to read the counts. They are not owned here, so the
    // ints must stay alive for as long as the service may be called.
    CountingGameService(bool signedIn, bool succeeds, int* queries, int* requests)
        : signedIn_(signedIn), succeeds_(succeeds), queries_(queries), requests_(requests) {}
    bool isLocalUserSignedIn(engine::Log&) override {
        ++*queries_;
        return signedIn_;
    }
    // Answers before returning, so the caller's completion code has already run when this call
    // ends and no extra frame is needed to see its effect.
    void signInLocalUser(engine::Log&, std::function<void(bool)> done) override {
        ++*requests_;
        done(succeeds_);
    }

private:
    bool signedIn_, succeeds_;
    int *queries_, *requests_;
};

class SmallWidgets : public ScreensTest {
public:
    // Looks the opener up in the current world on each call, so it stays right after restart().
    // The cast is to a reference: any other kind of opener throws std::bad_cast instead of giving
    // null.
    platform::RecordingUrlOpener& opener() {
        return dynamic_cast<platform::RecordingUrlOpener&>(platform::urlOpener(world()));
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test carries on with its next
    // line.
    void openDifficultyDialog() {
        open("MainMenue");
        tap("PlayButton");
        ASSERT_TRUE(shown("DifficultyDialog"));
    }
};

TEST_F(SmallWidgets, SignInCheckRunsSevenTenthsOfASecondAfterTheDialogIsCreated) {
    int queries = 0, requests = 0;
    platform::setGameService(world(), std::make_unique<CountingGameService>(true, true, &queries, &requests));
    openDifficultyDialog();
    // Brackets the delay: this stops 2/60 s short, at about 0.667 s, where no query may have been
    // made, and the next advance brings the total to 0.7 s, where exactly one must have been.
    rt->advance(0.7 - 2.0 / 60);
    EXPECT_EQ(queries, 0);
    rt->advance(2.0 / 60);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(store().getInt("IsFirstTimePlayed"), 1);
}

TEST_F(SmallWidgets, SignInCheckByStoredFlagAndPlatformAnswer) {
    struct Case {
        const char* what;
        int storedFlag;  // -1: absent
        bool signedIn, succeeds;
        int queries, requests, flagAfter;
        const char* logLine;  // empty: no completion line
    };
    // The flag records the answer to the query, not the outcome of the request. In the second row
    // the query says no, one request is made and succeeds, and the flag still reads 0; only a
    // later query that says yes sets it to 1.
    const Case cases[] = {
        {"first time, signed in", -1, true, true, 1, 0, 1, ""},
        {"first time, not signed in, sign-in succeeds", -1, false, true, 1, 1, 0, "sign-in finished: success"},
        {"first time, not signed in, sign-in declined", -1, false, false, 1, 1, 0, "sign-in finished: failure"},
        {"found signed in before: never asks again, even signed out", 1, false, true, 0, 0, 1, ""},
        {"stored 0 is the same as absent", 0, true, true, 1, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        int queries = 0, requests = 0;
        // Has to follow restart(), which replaces the world and its services, and precede the
        // dialog, whose check will call it.
        platform::setGameService(world(),
                                 std::make_unique<CountingGameService>(c.signedIn, c.succeeds, &queries, &requests));
        if (c.storedFlag >= 0) store().setInt("IsFirstTimePlayed", c.storedFlag);
        openDifficultyDialog();
        rt->advance(0.8);
        EXPECT_EQ(queries, c.queries);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(store().getInt("IsFirstTimePlayed"), c.flagAfter);  // absent reads as 0
        if (*c.logLine) {
            EXPECT_TRUE(logHas(std::string("game service ") + c.logLine));
        } else {
            // Looks for the shorter text, so a completion line of either outcome fails the case.
            EXPECT_FALSE(logHas("sign-in finished"));
        }
    }
}

TEST_F(SmallWidgets, ADeclinedSignInAsksAgainTheNextTimeTheDialogIsCreated) {
    int queries = 0, requests = 0;
    platform::setGameService(world(), std::make_unique<CountingGameService>(false, false, &queries, &requests));
    openDifficultyDialog();
    rt->advance(0.8);
    // Shown again in the same scene: the component was already created, no new check.
    tapIn("DifficultyDialog", "BackButton");
    rt->advance(1.1);
    tap("PlayButton");
    rt->advance(0.8);
    // The second showing also lasted 0.8 s, longer than the 0.7 s delay, so a repeated check would
    // have made this 2.
    EXPECT_EQ(requests, 1);
    // A new main menu creates a new dialog: it asks again.
    open("MainMenue");
    tap("PlayButton");
    rt->advance(0.8);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(store().getInt("IsFirstTimePlayed"), 0);
}

TEST_F(SmallWidgets, OurStandInGameServiceSignsTheUserInForTheRunAfterASuccessfulRequest) {
    platform::useHeadlessServices(world(), {/*signedIn=*/false, /*signInSucceeds=*/true});
    openDifficultyDialog();
    rt->advance(0.8);
    EXPECT_EQ(store().getInt("IsFirstTimePlayed"), 0);
    EXPECT_TRUE(logHas("game service: local user signed in: no"));
    EXPECT_TRUE(logHas("game service sign-in finished: success"));
    // Reloads the scene without restart(): the service must keep its signed-in state in the same
    // world, so that the new dialog's query is answered yes.
    open("MainMenue");
    tap("PlayButton");
    rt->advance(0.8);
    EXPECT_EQ(store().getInt("IsFirstTimePlayed"), 1);
}

TEST_F(SmallWidgets, RatedIsWrittenOnceAndThePressOpensTheStorePage) {
    scenes::settings(world()).storeIdentifier = "org.example.dice";
    open("MainMenue");
    // The default of -1 tells a missing key from a stored 0, so reading 0 proves that opening the
    // menu wrote it.
    EXPECT_EQ(store().getInt("Rated", -1), 0);
    EXPECT_FALSE(store().dirty()) << "flushed at once";
    tap("RateButton");
    tapIn("RateDialog", "RateNowButton");
    EXPECT_EQ(store().getInt("Rated"), 1);
    EXPECT_FALSE(store().dirty());
    EXPECT_EQ(opener().opened, std::vector<std::string>{"market://details?id=org.example.dice"});
    EXPECT_FALSE(shown("RateDialog"));
    // The menu is created again: "Rated" stays 1.
    open("MainMenue");
    rt->step();
    EXPECT_EQ(store().getInt("Rated"), 1);
}

// No scene is loaded here, so the component stands alone on a bare object and gets the store
// identifier from its constructor argument.
TEST_F(SmallWidgets, RateUsWithoutADialogStillStoresAndOpens) {
    engine::Object& o = world().createObject("Rate");
    auto& r = o.addComponent<RateUs>("com.dicefuse.game");
    rt->step();
    r.Clicked();
    EXPECT_EQ(store().getInt("Rated"), 1);
    EXPECT_EQ(opener().opened.back(), "market://details?id=com.dicefuse.game");
}

TEST_F(SmallWidgets, PrivacyButtonHandsTheAddressToTheOpenerAsItStands) {
    for (const std::string address : {"", "https://dicefuse.example/privacy?lang=en&x=1"}) {
        SCOPED_TRACE(address);
        // Each address gets a new world, so the opener's list starts empty and the comparison
        // below also proves that one press opens exactly one address.
        restart();
        scenes::settings(world()).privacyPolicyUrl = address;
        open("MainMenue");
        tap("PrivacyButton");
        EXPECT_EQ(opener().opened, std::vector<std::string>{address});
    }
}

TEST_F(SmallWidgets, AnimationStoperFreezesTheAnimationInItsCurrentPose) {
    engine::Object& o = world().createObject("Spinner");
    auto& a = o.addComponent<engine::Animator>();
    engine::AnimationClip clip;
    clip.length = 1;
    // The angle is in the first component of each key: 0 at the start, 90 at 1 s. Halfway, a
    // straight line between them gives 45, so the bound of 30 below leaves room for frame
    // rounding.
    clip.tracks.push_back({engine::AnimationClip::Channel::LocalEulerZ, {{0, {0, 0, 0}}, {1, {90, 0, 0}}}});
    a.clips["Spin"] = clip;
    auto& stopper = o.addComponent<AnimationStoper>();
    a.setTrigger("Spin");
    rt->advance(0.5);
    ASSERT_TRUE(stopper.callMethod("CloseAnimator"));
    const float pose = o.localEuler().z;
    EXPECT_GT(pose, 30);
    // Another half second would carry a running clip to its end at 1 s, so an unchanged angle
    // shows that it really stopped.
    rt->advance(0.5);
    EXPECT_FLOAT_EQ(o.localEuler().z, pose);
    EXPECT_FALSE(a.enabled());
}

}  // namespace
}  // namespace screenstest
