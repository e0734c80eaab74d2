#pragma once
// The mute switch: a button whose picture shows the sound state. One tap flips AppController::isSound for
// the rest of the run, stopping or resuming the music player "BgMusic" at once. The switch repaints from the
// flag every frame, so a switch in a newly loaded scene shows what was chosen on an earlier screen.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

/// What a tap on the switch does to the run: flips AppController::isSound and stops or resumes the music
/// player's source at once. Without a music player (an object without a source) nothing changes: false.
bool flipMute(engine::World& w, engine::Object* music);

class SoundVolume : public engine::Component {
    ENGINE_COMPONENT(SoundVolume)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The button's picture while sound is on (muted has no picture of its own: the same one, greyed).
    std::string PlaySprite = "icon.sound.on";
    /// The music player object, looked up by the name "BgMusic" at creation.
    engine::Handle<engine::Object> SoundSources;
    /// Scene data, may be empty: a stroke drawn over the picture, shown exactly while muted, so the muted
    /// switch reads as a speaker struck through and not only as a greyed one.
    engine::Handle<engine::Image> mutedStroke;

    static constexpr engine::Color kMutedTint{0.5f, 0.5f, 0.5f, 1};
    static constexpr engine::Color kSoundTint{1, 1, 1, 1};

    void awake() override;
    void update() override;
    /// The tap handler. Plays no click of its own.
    void MusicOff();

private:
    void paint(const engine::Color& tint, bool showPlaySprite);
};
