// InitFb and FbLogin, the widgets that talk to the social network's SDK directly.
#include "game/store_codec.h"
#include "social/fb_login.h"
#include "social/init_fb.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

using Answer = platform::LocalSocialNetwork::Answer;

// Runs InitFb and FbLogin against the local social network without opening a scene: the texts,
// pictures and friend list they fill are objects made by the tests. A login goes through the
// dialog and then the name and picture queries, whose answers arrive some frames later, so checks
// on them come after stepping frames. Both widgets share the world's one network, so its
// initialised state, session and app events carry over from one step to the next.
class SocialWidgetsTest : public SocialTest {
public:
    // The base SetUp has to run first, as network() needs the world it creates. Ann is the account
    // a login signs in, and her friends are made in the order the friend list is expected in.
    void SetUp() override {
        SocialTest::SetUp();
        network().putAccount("ann", "Ann Lee");
        network().putAccount("bo", "Bo Berg");
        network().putAccount("cy", "Cy Cole");
        network().putAccount("di", "Di Dahl");
        network().makeFriends("ann", "bo");
        network().makeFriends("ann", "cy");
        network().makeFriends("ann", "di");
        network().setProfileAccount("ann");
    }
    InitFb& initFb() {
        engine::Object& o = world().createObject("Social");
        auto& fb = o.addComponent<InitFb>();
        fb.FB_userName = &world().createObject("Name", &o).addComponent<engine::Text>();
        fb.FB_useerDp = &world().createObject("Picture", &o).addComponent<engine::Image>();
        fb.GetFriendsPos = &world().createObject("Friends", &o);
        // Makes a new row on each call. The offset lets a test see whether a row keeps its own
        // position under GetFriendsPos, and the label must be the row's first child because
        // friendNames reads child 0.
        fb.friendstxtprefab = [](engine::World& w) -> engine::Object& {
            engine::Object& row = w.createObject("Friend");
            row.setLocalPosition({0.5f, -0.25f, 0});
            w.createObject("Label", &row).addComponent<engine::Text>();
            return row;
        };
        return fb;
    }
    std::vector<std::string> friendNames(InitFb& fb) {
        std::vector<std::string> out;
        for (engine::Object* row : fb.GetFriendsPos->children())
            out.push_back(row->children().at(0)->getComponent<engine::Text>()->text);
        return out;
    }
    void logIn(InitFb& fb) {
        fb.FBLogin();
        answerWhenShown(Answer::Accept);
        frames(15);
    }
};

TEST_F(SocialWidgetsTest, LoginShowsTheFirstNameAndThe128PixelPicture) {
    InitFb& fb = initFb();
    logIn(fb);
    EXPECT_EQ(fb.FB_userName->text, "Ann");
    EXPECT_EQ(fb.FB_useerDp->sprite, platform::LocalSocialNetwork::avatarSprite("ann", "Ann Lee"));
    EXPECT_FALSE(world().store().hasKey(kLoggedInKey)) << "nothing kept in the store";
}

TEST_F(SocialWidgetsTest, CreationInitialisesTheSdkAndTheGameStandsStillUnderItsDialogs) {
    InitFb& fb = initFb();
    EXPECT_TRUE(network().isInitialized());
    frames(2);
    // Ends the test here if no event was logged, since the next line indexes the list.
    ASSERT_EQ(network().events().size(), 1u);
    EXPECT_EQ(network().events()[0].name, "fb_mobile_activate_app");
    fb.FBLogin();
    ASSERT_TRUE(until([&] { return network().dialog().has_value(); }, 10));
    EXPECT_EQ(world().time().scale, 0.0f);
    // Answered directly and not through answerWhenShown, so the time scale can be read while the
    // dialog is open. It must be back at 1 as soon as answer() returns.
    network().answer(Answer::Cancel);
    EXPECT_EQ(world().time().scale, 1.0f);
    frames(15);
    EXPECT_EQ(fb.FB_userName->text, "") << "a cancelled login changes nothing";
}

TEST_F(SocialWidgetsTest, CallLogoutWhileNotLoggedInClearsPictureAndNameAtOnce) {
    InitFb& fb = initFb();
    fb.FB_userName->text = "Someone";
    fb.FB_useerDp->sprite = "avatar.none";
    fb.CallLogout();
    EXPECT_EQ(fb.FB_userName->text, "");
    EXPECT_EQ(fb.FB_useerDp->sprite, "");
}

TEST_F(SocialWidgetsTest, APictureAnswerWithoutATextureLeavesTheImageAsItWas) {
    InitFb& fb = initFb();
    fb.FBLogin();
    answerWhenShown(Answer::Accept);
    fb.FB_useerDp->sprite = "before";
    // Logged out before the queries are answered: they come back with an error and no texture.
    ASSERT_TRUE(until([&] { return network().isLoggedIn(); }, 5));
    // One frame lets the queries go out; the logout right after it leaves them without a session
    // when they are answered. More frames here could let the picture through.
    frames(1);
    network().logOut();
    frames(15);
    EXPECT_EQ(fb.FB_useerDp->sprite, "before");
    EXPECT_TRUE(logged("error: not logged in"));
}

TEST_F(SocialWidgetsTest, TwoPressesOfTheFriendsButtonListEveryFriendTwiceInTheirOwnPlace) {
    InitFb& fb = initFb();
    logIn(fb);
    // Both requests go out before a frame is stepped, and each answer adds its rows without
    // removing earlier ones: 3 friends listed twice make 6 rows.
    fb.GetFriendsPlayingThisGame();
    fb.GetFriendsPlayingThisGame();
    frames(12);
    EXPECT_EQ(friendNames(fb),
              (std::vector<std::string>{"Bo Berg", "Cy Cole", "Di Dahl", "Bo Berg", "Cy Cole", "Di Dahl"}));
    for (engine::Object* row : fb.GetFriendsPos->children()) EXPECT_EQ(row->localPosition().x, 0.5f);
}

TEST(InitFbTest, AFriendsAnswerThatIsNoObjectWithADataListGivesNoRows) {
    using Names = std::optional<std::vector<std::string>>;
    struct Case {
        const char* raw;
        Names names;
    };
    // An answer that cannot be used gives nullopt, while an empty data list gives an empty vector.
    // In the first case the entry without a name and the one whose name is the number 3 each keep
    // their place as an empty string, so three entries give three names.
    const Case cases[] = {
        {R"({"data":[{"name":"Bo"},{"id":"7"},{"name":3}]})", Names{{"Bo", "", ""}}},
        {R"({"data":[]})", Names{std::vector<std::string>{}}},
        {R"({"data":{"name":"Bo"}})", std::nullopt},
        {R"([{"name":"Bo"}])", std::nullopt},
        {R"({"friends":[]})", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(InitFb::friendNames(c.raw), c.names) << c.raw;
}

TEST_F(SocialWidgetsTest, AShareThatFailsOrIsCancelledStillLogsTheAppEvent) {
    InitFb& fb = initFb();
    logIn(fb);
    struct Case {
        Answer answer;
        const char* logLine;
    };
    for (const Case& c : {Case{Answer::Fail, "error: the link could not be shared"},
                          Case{Answer::Cancel, "info: {\"cancelled\":true}"},
                          Case{Answer::Accept, "info: {\"posted\":\"https://dicefuse.example/play\"}"}}) {
        // Counted anew in each pass, because the start-up and the shares before this one have
        // already added events.
        const size_t before = network().events().size();
        fb.FacebookSharefeed();
        answerWhenShown(c.answer);
        frames(2);
        ASSERT_EQ(network().events().size(), before + 1);
        const platform::AppEvent& e = network().events().back();
        EXPECT_EQ(e.name, "fb_mobile_spent_credits");
        EXPECT_EQ(e.value, 2.0f);
        EXPECT_EQ(e.parameters.at("fb_content_id"), "sharelink");
        EXPECT_TRUE(logged(c.logLine)) << c.logLine;
    }
}

TEST_F(SocialWidgetsTest, FbLoginShowsAuthAndTheErrorWhenTheLoginFails) {
    engine::Object& o = world().createObject("Login");
    auto& login = o.addComponent<FbLogin>();
    auto& name = world().createObject("Name", &o).addComponent<engine::Text>();
    login.usernametxt = &name;
    login.dp = &world().createObject("Picture", &o).addComponent<engine::Image>();
    login.FbLoginFunction();
    frames(2);
    EXPECT_EQ(name.text, "Auth the social network is not initialised") << "FbLogin does not initialise the SDK";
    // Creating an InitFb initialises the network that FbLogin also uses, so the same login object
    // now gets as far as the dialog.
    initFb();
    login.FbLoginFunction();
    answerWhenShown(Answer::Fail);
    frames(2);
    EXPECT_EQ(name.text, "Auth the social network could not be reached");
    login.FbLoginFunction();
    answerWhenShown(Answer::Accept);
    frames(15);
    EXPECT_EQ(name.text, "Ann");
    EXPECT_EQ(login.dp->sprite, platform::LocalSocialNetwork::avatarSprite("ann", "Ann Lee"));
}

}  // namespace
}  // namespace socialtest
