/*
 * Sizes the camera, then builds music, toast and ad services as root objects of their own, and the
 * background, logo and title under "Splash", whose component comes last.
 */
#include "scenes/splash_scene.h"

#include "engine/object.h"
#include "scenes/ui_kit.h"
#include "screens/splash.h"

namespace scenes {

void buildSplash(engine::World& w) {
    w.camera().size = ui::kCameraSize;
    ui::musicPlayer(w);
    ui::messageToast(w);
    ui::adServices(w);
    engine::Object& root = w.createObject("Splash");
    ui::background(w, &root, 0);
    ui::image(w, "Logo", &root, "logo", {0, 0.6f, 0}, {2.8f, 2.8f});
    ui::text(w, "Title", &root, "Dice Fuse", {0, -1.5f, 0}, 0.7f);
    root.addComponent<Splash>();
}

}  // namespace scenes
