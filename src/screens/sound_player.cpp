#include "screens/sound_player.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/world.h"
#include "seams/app_controller.h"

void SoundPlayer::awake() {
    engine::AudioSource* source = getComponent<engine::AudioSource>();
    if (!IsGamOver && !engine::keepFirst(Instace(world()), *this)) {
        // The kept player plays on. This one goes at the end of the frame; its source is switched off at once
        // so it cannot start a second copy of the music in the meantime.
        if (source) source->setEnabled(false);
        return;
    }
    // Music plays exactly when sound is on.
    if (source) source->setEnabled(!AppController::of(world()).isSound);
}
