// The login screen "01_MainMenu" (MainMenu) and its variant CheckFb, on the real scene and the real
// social network and leaderboard service stand-ins.
#include "game/store_codec.h"
#include "social/check_fb.h"
#include "social/main_menu.h"
#include "seams/toast_seam.h"
#include "social_fixture.h"

namespace socialtest {
namespace {

using Answer = platform::LocalSocialNetwork::Answer;

// Runs the login screen through whole flows in a headless world, from first start and stored login
// to logout, failed logins and re-entry, and runs CheckFb on an object built by hand. A test
// prepares accounts, kLoggedInKey or service settings first, because opening the scene may start a
// login at once. It then steps frames until an answer arrives and reads the texts, pictures, scene
// and store. The stored flag and the social network's session are separate states that both
// outlive restart().
class LoginScreenTest : public SocialTest {
public:
    // Looks the component up anew on each call, so no pointer is kept across a change of scene.
    // Callers dereference the result unchecked, so 01_MainMenu must be the open scene.
    MainMenu* menu() { return world().findComponent<MainMenu>(); }
};

TEST_F(LoginScreenTest, FirstStartHidesTheLoadingLineAndDoesNotLogIn) {
    open("01_MainMenu");
    EXPECT_FALSE(shown("Loading"));
    // A login started by mistake would have its dialog up by now; answerWhenShown allows only 10
    // frames for one.
    frames(30);
    EXPECT_FALSE(network().dialog().has_value());
    EXPECT_FALSE(client().isLoggedOnSocial());
    EXPECT_EQ(world().activeScene(), "01_MainMenu");
    // Nobody is logged in: the account part shows a guest, not a placeholder name and an unknown player.
    EXPECT_EQ(text("NameText")->text, "Guest");
    EXPECT_EQ(image("ProfileImage")->sprite, SocialLoginScreen::kGuestPicture);
}

TEST_F(LoginScreenTest, StoredLoginLogsInAtCreationAndOpensTheMainMenuWhenTheServiceLoginCompletes) {
    network().putAccount("ann", "Ann Lee");
    network().setProfileAccount("ann");
    // Must be stored before open(): the screen reads it on creation, and that is what brings up
    // the loading line and the dialog without a button press.
    world().store().setInt(kLoggedInKey, 1);
    open("01_MainMenu");
    EXPECT_TRUE(shown("Loading"));
    answerWhenShown(Answer::Accept);
    ASSERT_TRUE(until([&] { return client().isLoggedOnSocial(); }, 5));
    // until() steps one frame at a time and stops at the first that meets the condition, so this
    // looks at the moment just after the social login.
    EXPECT_FALSE(client().isLoggedOnService()) << "the service login comes some frames later";
    ASSERT_TRUE(until([&] { return text("NameText")->text == "Ann Lee"; }, 30)) << "the full name";
    EXPECT_EQ(world().activeScene(), "01_MainMenu");
    ASSERT_TRUE(until([&] { return world().activeScene() == "MainMenue"; }, 40));
    EXPECT_TRUE(client().isLoggedOnService());
    EXPECT_EQ(world().store().getInt(kLoggedInKey), 1);
}

TEST_F(LoginScreenTest, AfterPlayingAsGuestARestartDoesNotLogInEvenWithTheSessionKept) {
    logInFromLoginScreen("ann", "Ann Lee");
    open("01_MainMenu");
    // Clears the stored flag but leaves the social session open, which is the state the restart
    // below has to meet.
    world().findComponent("MainMenu")->callMethod("PlayAsGuest");
    frames(1);
    EXPECT_EQ(world().store().getInt(kLoggedInKey), 0);
    restart();
    open("01_MainMenu");
    // As many frames as the stored-login tests allow for the main menu to open, so a login that
    // did start would show.
    frames(40);
    EXPECT_TRUE(network().isLoggedIn()) << "the social network keeps its own session";
    EXPECT_FALSE(client().isLoggedOnSocial());
    EXPECT_FALSE(shown("Loading"));
    EXPECT_EQ(world().activeScene(), "01_MainMenu");
}

TEST_F(LoginScreenTest, RestartWithTheStoredLoginLogsInWithoutADialog) {
    logInFromLoginScreen("ann", "Ann Lee");
    restart();
    open("01_MainMenu");
    // Nothing answers a dialog here, so a login that asked for one would run out of the 40 frames.
    ASSERT_TRUE(until([&] { return world().activeScene() == "MainMenue"; }, 40));
    EXPECT_FALSE(network().dialog().has_value());
    EXPECT_EQ(client().socialUserId(), "ann");
}

TEST_F(LoginScreenTest, LogoutShowsTheGuestsNameAndPictureAndHidesThePostLoginControls) {
    logInFromLoginScreen("ann", "Ann Lee");
    open("01_MainMenu");
    ASSERT_TRUE(shown("PostLoginActions"));
    // No frame is stepped before the checks: guest name, picture, hidden controls, cleared flag
    // and closed session must all be in place when the call returns.
    menu()->callMethod("Logout");
    EXPECT_EQ(text("NameText")->text, "Guest");
    EXPECT_EQ(image("ProfileImage")->sprite, SocialLoginScreen::kGuestPicture);
    EXPECT_FALSE(shown("PostLoginActions"));
    EXPECT_EQ(world().store().getInt(kLoggedInKey), 0);
    EXPECT_FALSE(client().isLoggedOnSocial());
    EXPECT_FALSE(network().isLoggedIn());
    restart();
    open("01_MainMenu");
    frames(30);
    EXPECT_FALSE(network().dialog().has_value()) << "the next start waits for the player";
}

TEST_F(LoginScreenTest, EnteringAgainWhileSignedInShowsNameAndPictureAtOnceAndStays) {
    logInFromLoginScreen("ann", "Ann Lee");
    // The picture can come after the main menu has opened. Waiting here gives the client one to
    // keep, which matters because the comparison below dereferences the optional.
    ASSERT_TRUE(until([&] { return client().playerPicture().has_value(); }, 30));
    open("01_MainMenu");
    // No login is made, so no loading line: the way on is the main-menu button in the login button's place.
    EXPECT_FALSE(shown("Loading"));
    EXPECT_FALSE(shown("LoginButton"));
    EXPECT_TRUE(shown("MainMenuButton"));
    EXPECT_TRUE(shown("PostLoginActions"));
    EXPECT_EQ(text("NameText")->text, "Ann Lee");
    EXPECT_EQ(image("ProfileImage")->sprite, client().playerPicture()->sprite);
    frames(90);
    EXPECT_FALSE(network().dialog().has_value()) << "no new login";
    EXPECT_EQ(world().activeScene(), "01_MainMenu") << "the main menu does not open by itself";
    menu()->callMethod("OpenMainMenu");
    frames(1);
    EXPECT_EQ(world().activeScene(), "MainMenue");
    EXPECT_EQ(world().store().getInt(kLoggedInKey), 1) << "the player goes on logged in";
}

TEST_F(LoginScreenTest, PostsTheScoreTextOnlyWhenItIsADecimalNumber) {
    logInFromLoginScreen("ann", "Ann Lee");
    open("01_MainMenu");
    struct Case {
        const char* text;
        bool posts;
    };
    for (const Case& c : {Case{"0", true}, Case{"42", true}, Case{"12a", false}, Case{"", false}, Case{"4 2", false}}) {
        // Empties the log, so a line from the login or from the case before cannot count for this
        // one.
        world().log().take();
        text("ScoreText")->text = c.text;
        menu()->callMethod("PostScoreOnPlayFab");
        frames(12);
        const auto lines = world().log().take();
        const bool posted = std::find(lines.begin(), lines.end(),
                                      std::string("info: leaderboard service: posted Default ") + c.text) != lines.end();
        EXPECT_EQ(posted, c.posts) << "score text \"" << c.text << "\"";
        // The player's own post says when it has landed.
        EXPECT_EQ(ToastSeam::current(world()), c.posts ? "Score posted" : "") << "score text \"" << c.text << "\"";
        // Ends the toast by hand. Left showing, the "Score posted" of the 42 case could still be
        // there when 12a expects an empty toast.
        ToastSeam::of(world()).until = -1;
    }
}

TEST_F(LoginScreenTest, AnEmptyTitleIdLogsAndChangesNothing) {
    client().titleId.clear();
    world().store().setInt(kLoggedInKey, 1);
    open("01_MainMenu");
    // Logged by the time open() returns. The flag is 1, so a login was due, and the empty title id
    // stops it before the dialog.
    EXPECT_TRUE(logged("error: PlayFabTitleId is null."));
    frames(20);
    EXPECT_FALSE(network().dialog().has_value());
    EXPECT_TRUE(shown("Loading")) << "the loading line stays";
}

TEST_F(LoginScreenTest, ACancelledLoginLeavesTheScreenAsItWas) {
    world().store().setInt(kLoggedInKey, 1);
    open("01_MainMenu");
    answerWhenShown(Answer::Cancel);
    frames(40);
    EXPECT_TRUE(shown("Loading"));
    EXPECT_FALSE(client().isLoggedOnSocial());
    EXPECT_EQ(text("NameText")->text, "Guest");
    // A cancel is not a logout: the flag keeps its 1, unlike after PlayAsGuest or Logout.
    EXPECT_EQ(world().store().getInt(kLoggedInKey), 1);
    menu()->callMethod("PlayAsGuest");
    frames(1);
    EXPECT_EQ(world().activeScene(), "MainMenue") << "play as guest still works";
}

TEST_F(LoginScreenTest, AFailedServiceLoginShowsTheNameButNoPictureAndStays) {
    platform::leaderboardService(world()).settings().loginSucceeds = false;
    network().putAccount("ann", "Ann Lee");
    network().setProfileAccount("ann");
    open("01_MainMenu");
    menu()->callMethod("LoginWithFacebook");
    answerWhenShown(Answer::Accept);
    frames(90);
    EXPECT_TRUE(logged("error: leaderboard service login failed: the service refused the login"));
    EXPECT_EQ(text("NameText")->text, "Ann Lee");
    EXPECT_EQ(image("ProfileImage")->sprite, "avatar.none") << "no picture came, and Ann is no guest";
    EXPECT_EQ(world().activeScene(), "01_MainMenu");
    menu()->callMethod("PostScoreOnPlayFab");
    EXPECT_TRUE(logged("error: leaderboard service: cannot post Default: not logged in to the service"));
    // Not stuck: logout is shown, and the login button tries the service again from the kept session.
    EXPECT_TRUE(shown("PostLoginActions"));
    EXPECT_TRUE(shown("LoginButton"));
    platform::leaderboardService(world()).settings().loginSucceeds = true;
    menu()->callMethod("LoginWithFacebook");
    // Here until() is expected to run out: it returns false only when no dialog showed in any of
    // the 5 frames.
    EXPECT_FALSE(until([&] { return network().dialog().has_value(); }, 5)) << "no new question";
    ASSERT_TRUE(until([&] { return world().activeScene() == "MainMenue"; }, 60));
    EXPECT_TRUE(client().isLoggedOnService());
}

TEST_F(LoginScreenTest, NoTokenOrTicketEverReachesTheLog) {
    logInFromLoginScreen("ann", "Ann Lee");
    frames(30);
    const std::string token = network().accessToken();
    // find() with an empty string matches at position 0 of every line, so an empty token would
    // make the loop below fail on harmless lines.
    ASSERT_FALSE(token.empty());
    for (const auto& line : world().log().lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(LoginScreenTest, CheckFbShowsTheNameAndPictureTwoSecondsAfterItStarts) {
    logInFromLoginScreen("ann", "Ann Lee");
    ASSERT_TRUE(until([&] { return client().playerPicture().has_value(); }, 30));
    world().store().setInt(kLoggedInKey, 1);
    engine::Object& o = world().createObject("Check");
    auto& name = world().createObject("Name", &o).addComponent<engine::Text>();
    auto& picture = world().createObject("Picture", &o).addComponent<engine::Image>();
    engine::Object& post = world().createObject("Post", &o);
    engine::Object& board = world().createObject("Board", &o);
    // Starts hidden, so the check for an active board can pass only if something turned it on
    // after this.
    board.setActive(false);
    auto& check = o.addComponent<CheckFb>();
    // CheckFb gets its fields between addComponent and the first frame, so it can rely on them
    // only once frames run.
    check._nameText = &name;
    check._profileImage = &picture;
    check._postLoginActions = &post;
    check.leaderboard = &board;
    frames(2);
    EXPECT_TRUE(name.gameObject().activeSelf());
    EXPECT_FALSE(post.activeSelf());
    EXPECT_TRUE(board.activeSelf());
    EXPECT_EQ(name.text, "");
    // 1.9 s plus the two frames above stays under 2 s; the further 0.2 s makes at least 2.1 s and
    // crosses it.
    rt->advance(1.9);
    EXPECT_EQ(name.text, "") << "not before 2 s";
    rt->advance(0.2);
    EXPECT_EQ(name.text, "Ann Lee");
    EXPECT_EQ(picture.sprite, client().playerPicture()->sprite);
    EXPECT_EQ(world().activeScene(), "MainMenue") << "CheckFb never logs in or leaves by itself";
}

}  // namespace
}  // namespace socialtest
