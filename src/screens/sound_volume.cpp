#include "screens/sound_volume.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "seams/app_controller.h"

void SoundVolume::bindMethods(engine::MethodTable& t) { t.add("MusicOff", &SoundVolume::MusicOff); }

void SoundVolume::paint(const engine::Color& tint, bool showPlaySprite) {
    if (auto* stroke = mutedStroke.get()) stroke->setEnabled(AppController::of(world()).isSound);
    // The switch's image is the button's own picture; a switch drawn by a plain image works the same.
    if (auto* button = getComponent<engine::Button>()) {
        button->color = tint;
        if (showPlaySprite) button->sprite = PlaySprite;
    } else if (auto* image = getComponent<engine::Image>()) {
        image->color = tint;
        if (showPlaySprite) image->sprite = PlaySprite;
    }
}

void SoundVolume::awake() {
    SoundSources = world().find("BgMusic");
    if (AppController::of(world()).isSound)
        paint(kMutedTint, false);
    else
        paint(kSoundTint, true);
}

void SoundVolume::update() { paint(AppController::of(world()).isSound ? kMutedTint : kSoundTint, false); }

bool flipMute(engine::World& w, engine::Object* music) {
    engine::AudioSource* source = music ? music->getComponent<engine::AudioSource>() : nullptr;
    // Without a music player there is nothing to switch: the state stays as it is.
    if (!source) return false;
    bool& muted = AppController::of(w).isSound;
    muted = !muted;
    source->setEnabled(!muted);
    return true;
}

void SoundVolume::MusicOff() {
    if (!flipMute(world(), SoundSources.get())) return;
    if (AppController::of(world()).isSound)
        paint(kMutedTint, false);
    else
        paint(kSoundTint, true);
}
