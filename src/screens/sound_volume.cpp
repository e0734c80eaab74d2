#include "screens/sound_volume.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "screens/app_controller.h"

void SoundVolume::bindMethods(engine::MethodTable& t) { t.add("MusicOff", &SoundVolume::MusicOff); }

void SoundVolume::paint(const engine::Color& tint, bool showPlaySprite) {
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

void SoundVolume::MusicOff() {
    // A switch in a dialog never shown yet has not woken up (the keyboard's M reaches it all the same).
    if (!SoundSources.get()) SoundSources = world().find("BgMusic");
    engine::Object* music = SoundSources.get();
    engine::AudioSource* source = music ? music->getComponent<engine::AudioSource>() : nullptr;
    // Without a music player the switch has nothing to switch: the state stays as it is.
    if (!source) return;
    bool& muted = AppController::of(world()).isSound;
    if (muted) {
        source->setEnabled(true);
        muted = false;
        paint(kSoundTint, true);
    } else {
        source->setEnabled(false);
        muted = true;
        paint(kMutedTint, false);
    }
}
