/*
 * Builds the login screen's object tree in one pass and leaves the behaviour to the MainMenu
 * component. That controller is created before the buttons, since each button binds to it by
 * operation name. The stored best scores and login flag are read once during the build, to fill in
 * the score and decide whether the post and logout row starts visible. The widgets the controller
 * works on are handed to it at the end, once they exist.
 */
#include "scenes/login_scene.h"

#include <algorithm>

#include "engine/object.h"
#include "game/store_codec.h"
#include "platform/social_services.h"
#include "scenes/ui_kit.h"
#include "social/main_menu.h"

namespace scenes {

void buildLogin(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 2);
    ui::image(w, "Logo", &canvas, "logo", {0, 3.3f, 0}, {1.7f, 1.7f});
    ui::text(w, "Title", &canvas, "Dice Fuse", {0, 2.1f, 0}, 0.62f);
    ui::text(w, "Subtitle", &canvas, "Merge the dice, chase the 7", {0, 1.55f, 0}, 0.26f, 0, {1, 1, 1, 0.85f});

    engine::Object& controllerObj = w.createObject("LoginMenu");
    auto& controller = controllerObj.addComponent<MainMenu>();

    // The player card: picture and name (a guest's until someone logs in), and (once logged in) the best score
    // to post and the logout.
    ui::image(w, "PlayerCard", &canvas, "panel", {0, 0.5f, 0}, {4.9f, 1.5f});
    auto& picture =
        ui::image(w, "ProfileImage", &canvas, SocialLoginScreen::kGuestPicture, {-1.75f, 0.5f, 0}, {1.1f, 1.1f}, 1);
    auto& name = ui::text(w, "NameText", &canvas, SocialLoginScreen::kGuestName, {0.5f, 0.8f, 0}, 0.3f, 1);
    // Centred at x 0.5 and 3.4 wide, the name's box runs from -1.2, the picture's right edge, to
    // 2.2, inside the card's edge at 2.45.
    name.size = {3.4f, 0.5f};
    engine::Object& post = w.createObject("PostLoginActions", &canvas);
    ui::text(w, "BestLabel", &post, "Best", {-1.0f, 0.22f, 0}, 0.24f, 1, {1, 1, 1, 0.75f});
    const auto& store = w.store();
    // The highest of the three difficulties' stored bests: 120, 340 and 90 would show 340.
    const int best = std::max({store.getInt(bestScoreKey(1)), store.getInt(bestScoreKey(2)), store.getInt(bestScoreKey(3))});
    auto& score = ui::text(w, "ScoreText", &post, std::to_string(best), {-0.2f, 0.22f, 0}, 0.3f, 1);
    auto& postButton = ui::button(w, "PostScoreButton", &post, "button", {0.75f, 0.22f, 0}, {0.9f, 0.48f}, 1, "Post", 0.24f);
    postButton.bind(controller, "PostScoreOnPlayFab");
    auto& logout = ui::button(w, "LogoutButton", &post, "button", {1.8f, 0.22f, 0}, {1.0f, 0.48f}, 1, "Logout", 0.24f);
    logout.bind(controller, "Logout");
    // Either sign is enough to show the row: the client reporting a social login now, or the
    // stored flag being exactly 1.
    post.setActive(platform::leaderboardClient(w).isLoggedOnSocial() || store.getInt(kLoggedInKey) == 1);

    auto& login = ui::button(w, "LoginButton", &canvas, "button", {0, -0.75f, 0}, {3.4f, 0.9f}, 0, "Log in with Facebook", 0.26f);
    login.bind(controller, "LoginWithFacebook");
    // Once logged in to the scores, the way on takes the login button's place.
    auto& onward = ui::button(w, "MainMenuButton", &canvas, "button", {0, -0.75f, 0}, {3.4f, 0.9f}, 0, "Main menu", 0.36f);
    onward.bind(controller, "OpenMainMenu");
    // It has the login button's exact place and size, so it starts hidden; the two must not be
    // active together.
    onward.gameObject().setActive(false);
    // The column steps down by 1.1 with buttons 0.9 high, which leaves a gap of 0.2 between
    // neighbours.
    auto& guest = ui::button(w, "GuestButton", &canvas, "button", {0, -1.85f, 0}, {3.4f, 0.9f}, 0, "Play as Guest", 0.4f);
    guest.bind(controller, "PlayAsGuest");
    auto& board = ui::button(w, "LeaderboardButton", &canvas, "button", {0, -2.95f, 0}, {3.4f, 0.9f}, 0, "Leaderboard", 0.36f);
    board.bind(controller, "SeeLeaderboard");
    // Icon on the left, the label moved right to make room for it.
    ui::image(w, "LeaderboardIcon", &board.gameObject(), "icon.leaderboard", {-1.3f, 0, 0}, {0.55f, 0.55f}, 2);
    board.gameObject().findChild("Label")->setLocalPosition({0.22f, 0, 0});
    auto& loading = ui::text(w, "Loading", &canvas, "Logging in...", {0, -3.9f, 0}, 0.28f, 0, {1, 1, 1, 0.8f});

    controller._nameText = &name;
    controller._profileImage = &picture;
    controller._noProfileSprite = "avatar.none";
    controller._postLoginActions = &post;
    controller._scoreText = &score;
    // From here on whole objects are passed instead of components, so the controller can switch
    // each one on or off together with its label.
    controller.leaderboard = &board.gameObject();
    controller.loading = &loading.gameObject();
    controller.loginButton = &login.gameObject();
    controller.mainMenuButton = &onward.gameObject();
}

}  // namespace scenes
