#include "scenes/login_scene.h"

#include "engine/object.h"
#include "scenes/ui_kit.h"
#include "social/main_menu.h"

namespace scenes {

void buildLogin(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 2);
    ui::image(w, "Logo", &canvas, "logo", {0, 2.4f, 0}, {2.2f, 2.2f});
    ui::text(w, "Title", &canvas, "Dice Fuse", {0, 0.8f, 0}, 0.7f);
    ui::text(w, "Subtitle", &canvas, "Merge the dice, chase the 7", {0, 0.1f, 0}, 0.3f, 0, {1, 1, 1, 0.85f});

    engine::Object& controllerObj = w.createObject("LoginMenu");
    auto& controller = controllerObj.addComponent<MainMenu>();

    auto& guest = ui::button(w, "GuestButton", &canvas, "button", {0, -1.4f, 0}, {3.4f, 0.9f}, 0, "Play as Guest", 0.4f);
    guest.bind(controller, "PlayAsGuest");
    auto& board = ui::button(w, "LeaderboardButton", &canvas, "button", {0, -2.6f, 0}, {3.4f, 0.9f}, 0, "Leaderboard", 0.36f);
    board.bind(controller, "SeeLeaderboard");
    // Icon on the left, the label moved right to make room for it.
    ui::image(w, "LeaderboardIcon", &board.gameObject(), "icon.leaderboard", {-1.3f, 0, 0}, {0.55f, 0.55f}, 2);
    board.gameObject().findChild("Label")->setLocalPosition({0.22f, 0, 0});
}

}  // namespace scenes
