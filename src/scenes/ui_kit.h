#pragma once
// Building blocks of the menu scenes and dialogs: images, texts, buttons with labels, the music player, the
// mute switch and the dialogs' animations. Sizes are world units for the camera size 5 (the screen shows
// y from -5 to 5 and, on a 9:16 phone, x from about -2.8 to 2.8), so the menus keep clear of |x| > 2.5.
//
// Interface layers: the screens' own controls sit on layer 0; a dialog's shade (which also swallows every
// touch that misses the dialog's buttons) on kDialogLayer, its panel and controls above it.
#include <string>

#include "engine/animator.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace scenes::ui {

inline constexpr float kCameraSize = 5;
inline constexpr int kDialogLayer = 10;
/// Full-screen size that covers the widest and the tallest screens the camera shows.
inline constexpr engine::Vec2 kFullScreen{8, 13};
/// Length of every dialog's "Close" clip; the delayed hide that follows it (0.5 s or 1 s) is longer.
inline constexpr float kCloseSeconds = 0.35f;

engine::Image& image(engine::World& w, const std::string& name, engine::Object* parent, const std::string& sprite,
                     engine::Vec3 pos, engine::Vec2 size, int layer = 0, engine::Color tint = {1, 1, 1, 1});
engine::Text& text(engine::World& w, const std::string& name, engine::Object* parent, const std::string& words,
                   engine::Vec3 pos, float fontSize, int layer = 0, engine::Color colour = {1, 1, 1, 1});
/// A button showing `sprite`, with an optional label text as its child "Label".
engine::Button& button(engine::World& w, const std::string& name, engine::Object* parent, const std::string& sprite,
                       engine::Vec3 pos, engine::Vec2 size, int layer = 0, const std::string& label = "",
                       float fontSize = 0.36f);
/// A round icon button.
engine::Button& iconButton(engine::World& w, const std::string& name, engine::Object* parent, const std::string& icon,
                           engine::Vec3 pos, float diameter = 0.8f, int layer = 0);

/// The screen's background picture, behind everything.
engine::Image& background(engine::World& w, engine::Object* parent, int theme);

/// The music player "BgMusic" (a scene root): SoundPlayer, then the looping "music" source that plays on
/// enable. Every scene brings one, so any scene opened first has music; the first one made is kept.
engine::Object& musicPlayer(engine::World& w);

/// The advertising services "AdManager" (a scene root kept across loads): the network adapter AdmobAds, then
/// the facade admanager, whose start asks the adapter for its first loads, with the priority flags of the
/// settings. The first scene brings it; it lives the whole run.
engine::Object& adServices(engine::World& w);

/// The mute switch: a round button with SoundVolume, its tap bound to MusicOff.
engine::Button& soundSwitch(engine::World& w, engine::Object* parent, engine::Vec3 pos, int layer = 0);

/// The message toast "Toast" (a scene root kept across loads; see screens/toast.h): a dark strip and its
/// words, both hidden until there is a message. The menus and the board bring one; the first one made is kept.
engine::Object& messageToast(engine::World& w);

/// Turns `dialog` into a closable dialog: an animator with "Close" (shrinks to nothing in kCloseSeconds)
/// and "Rest" (the rest pose, instantly), RestPose, and the IsDialogue marker; plus a full-screen shade
/// child "Shade" that swallows touches outside the dialog's own controls.
void makeDialog(engine::World& w, engine::Object& dialog);

engine::AnimationClip closeClip();
engine::AnimationClip restClip();

}  // namespace scenes::ui
