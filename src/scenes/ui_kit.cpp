/*
 * Builds the reusable interface pieces as objects in the given world, each call adding a named
 * object with its components and returning one of them for further tuning. The image, text and
 * button builders are the base; the icon button, background, sound switch and toast are composed
 * from them. Fields are filled in after a component is attached, so the builders count on
 * components starting only later. Order of attachment matters for the music and advertising
 * objects. A finished dialog is an existing object given its two scale clips and a shade beneath
 * its controls.
 */
#include "scenes/ui_kit.h"

#include "ads/admanager.h"
#include "ads/admob_ads.h"
#include "scenes/settings.h"
#include "engine/audio.h"
#include "engine/object.h"
#include "screens/is_dialogue.h"
#include "screens/rest_pose.h"
#include "screens/sound_player.h"
#include "screens/sound_volume.h"
#include "screens/toast.h"
#include "seams/app_controller.h"

namespace scenes::ui {

using engine::Vec2;
using engine::Vec3;

engine::Image& image(engine::World& w, const std::string& name, engine::Object* parent, const std::string& sprite,
                     Vec3 pos, Vec2 size, int layer, engine::Color tint) {
    engine::Object& o = w.createObject(name, parent);
    o.setLocalPosition(pos);
    auto& img = o.addComponent<engine::Image>();
    img.sprite = sprite;
    img.size = size;
    img.layer = layer;
    img.color = tint;
    return img;
}

engine::Text& text(engine::World& w, const std::string& name, engine::Object* parent, const std::string& words,
                   Vec3 pos, float fontSize, int layer, engine::Color colour) {
    engine::Object& o = w.createObject(name, parent);
    o.setLocalPosition(pos);
    auto& t = o.addComponent<engine::Text>();
    t.text = words;
    t.fontSize = fontSize;
    // The default box is 5 wide and 1.4 times the font size high, so a 0.36 font gets a height of
    // about 0.5. Callers needing another box overwrite size on the returned text.
    t.size = {5, fontSize * 1.4f};
    t.layer = layer;
    t.color = colour;
    return t;
}

engine::Button& button(engine::World& w, const std::string& name, engine::Object* parent, const std::string& sprite,
                       Vec3 pos, Vec2 size, int layer, const std::string& label, float fontSize) {
    engine::Object& o = w.createObject(name, parent);
    o.setLocalPosition(pos);
    auto& b = o.addComponent<engine::Button>();
    b.sprite = sprite;
    b.size = size;
    b.layer = layer;
    // An empty label creates no child at all, which is how the icon buttons stay textless. A label
    // goes one layer above its button, so a button on layer 10 has its words on 11.
    if (!label.empty()) {
        auto& t = text(w, "Label", &o, label, {0, 0, 0}, fontSize, layer + 1);
        // Replaces the default 5-wide text box with the button's own, so the words are laid out
        // within the button.
        t.size = {size.x, size.y};
    }
    return b;
}

engine::Button& iconButton(engine::World& w, const std::string& name, engine::Object* parent, const std::string& icon,
                           Vec3 pos, float diameter, int layer) {
    return button(w, name, parent, icon, pos, {diameter, diameter}, layer);
}

engine::Image& background(engine::World& w, engine::Object* parent, int theme) {
    // The theme number becomes part of the sprite id, so theme 2 shows "theme.bg.2". Layer -10
    // keeps the picture below controls on layer 0.
    return image(w, "Background", parent, "theme.bg." + std::to_string(theme), {0, 0, 0}, kFullScreen, -10);
}

engine::Object& musicPlayer(engine::World& w) {
    engine::Object& o = w.createObject("BgMusic");
    // SoundPlayer first: a duplicate switches its source off before the source would start on enable.
    o.addComponent<SoundPlayer>();
    auto& src = o.addComponent<engine::AudioSource>();
    src.clip = "music";
    src.loop = true;
    src.playOnAwake = true;
    src.volume = 0.6f;
    return o;
}

engine::Object& adServices(engine::World& w) {
    engine::Object& o = w.createObject("AdManager");
    // The adapter first: it registers itself at creation, and the facade asks it for loads when it starts.
    o.addComponent<AdmobAds>();
    auto& facade = o.addComponent<admanager>();
    // The flags must reach the facade before it starts, because its first loads already depend on
    // them.
    const Settings& from = settings(w);
    facade.AdmobPriorityInter = from.adsAdmobPriorityInter;
    facade.SecondPriorityInter = from.adsSecondPriorityInter;
    facade.AdmobPriorityRewarded = from.adsAdmobPriorityRewarded;
    facade.SecondPriorityRewarded = from.adsSecondPriorityRewarded;
    return o;
}

engine::Button& soundSwitch(engine::World& w, engine::Object* parent, Vec3 pos, int layer) {
    engine::Button& b = iconButton(w, "SoundButton", parent, "icon.sound.on", pos, 0.8f, layer);
    auto& sv = b.gameObject().addComponent<SoundVolume>();
    sv.PlaySprite = "icon.sound.on";
    // A child of the button, one layer up, so it moves with the icon and draws over it.
    sv.mutedStroke = &image(w, "MutedStroke", &b.gameObject(), "icon.stroke", {0, 0, 0}, {0.62f, 0.62f}, layer + 1);
    sv.mutedStroke->setEnabled(AppController::of(w).isSound);
    b.bind(sv, "MusicOff");
    return b;
}

engine::Object& messageToast(engine::World& w) {
    engine::Object& o = w.createObject("Toast");
    auto& strip = image(w, "Strip", &o, "panel", {0, 0, 0}, {5.2f, 0.62f}, Toast::kLayer, {0.08f, 0.08f, 0.12f, 0.88f});
    auto& words = text(w, "Words", &o, "", {0, 0, 0}, 0.22f, Toast::kLayer + 1);
    words.size = {5.0f, 0.5f};
    // Only the two components are switched off, not their objects, and the root stays active to
    // carry Toast.
    strip.setEnabled(false);
    words.setEnabled(false);
    auto& toast = o.addComponent<Toast>();
    toast.strip = &strip;
    toast.label = &words;
    return o;
}

engine::AnimationClip closeClip() {
    engine::AnimationClip c;
    c.length = kCloseSeconds;
    // With a length of 0.35 s the scale swells to 1.06 at 0.105 s, then shrinks to 0 at the end. Z
    // stays 1 throughout.
    c.tracks.push_back({engine::AnimationClip::Channel::LocalScale,
                        {{0, {1, 1, 1}}, {kCloseSeconds * 0.3f, {1.06f, 1.06f, 1}}, {kCloseSeconds, {0, 0, 1}}}});
    return c;
}

engine::AnimationClip restClip() {
    engine::AnimationClip c;
    c.length = 0;
    // A single key at time 0 in a clip of no length sets full scale at once, undoing the zero
    // scale that "Close" ends on.
    c.tracks.push_back({engine::AnimationClip::Channel::LocalScale, {{0, {1, 1, 1}}}});
    return c;
}

// Both clips write absolute scales, so a dialog is expected to rest at scale 1; its own controls
// belong on layers above kDialogLayer.
void makeDialog(engine::World& w, engine::Object& dialog) {
    auto& anim = dialog.addComponent<engine::Animator>();
    anim.clips["Close"] = closeClip();
    anim.clips["Rest"] = restClip();
    dialog.addComponent<RestPose>();
    dialog.addComponent<IsDialogue>();
    // The shade is a button with no bindings: it takes the touches that miss the dialog's controls, so
    // nothing behind an open dialog can be pressed.
    engine::Object& shade = w.createObject("Shade", &dialog);
    // As a child of the dialog, the shade shrinks along with it during "Close".
    auto& b = shade.addComponent<engine::Button>();
    b.sprite = "panel";
    b.color = {0, 0, 0, 0.55f};
    b.size = kFullScreen;
    b.layer = kDialogLayer;
}

}  // namespace scenes::ui
