#include "scenes/leaderboard_scene.h"

#include "engine/object.h"
#include "scenes/ui_kit.h"
#include "social/leaderboard_menu.h"

namespace scenes {

void buildLeaderboard(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    engine::Object& canvas = w.createObject("Canvas");
    canvas.addComponent<engine::CanvasScaler>();
    ui::background(w, &canvas, 3);
    ui::text(w, "Title", &canvas, "Leaderboard", {0, 3.35f, 0}, 0.55f);
    ui::image(w, "Panel", &canvas, "panel", {0, -0.4f, 0}, {5.0f, 6.6f});
    ui::text(w, "Empty", &canvas, "Log in to see the scores", {0, -0.4f, 0}, 0.28f, 1);

    engine::Object& controllerObj = w.createObject("LeaderboardMenu");
    auto& controller = controllerObj.addComponent<LeaderboardMenu>();
    auto& back = ui::iconButton(w, "BackButton", &canvas, "icon.back", {-2.1f, 4.4f, 0});
    back.bind(controller, "Back");
}

}  // namespace scenes
