#include "engine/audio.h"

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {
// A component on its way out (destroyed itself, or its object was) still resolves until the frame ends, but
// gets no more calls.
bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }
}  // namespace

void RecordingAudio::setLoop(uint64_t source, const std::string& clip, bool playing, float volume) {
    Loop* entry = nullptr;
    for (auto& l : loops)
        if (l.source == source) entry = &l;
    if (!entry) {
        loops.push_back({source, clip, false, volume, 0});
        entry = &loops.back();
    }
    // A change of clip on a playing source is a new start too: a different tune begins.
    if (playing && (!entry->playing || entry->clip != clip)) ++entry->starts;
    entry->clip = clip;
    entry->playing = playing;
    entry->volume = volume;
}

void AudioSource::bindMethods(MethodTable& t) {
    t.add("Play", &AudioSource::play);
    t.add("Stop", &AudioSource::stop);
}

bool AudioSource::audible() const {
    return !mute_ && !leaving(*this) && isActiveAndEnabled();
}

void AudioSource::play() {
    if (!loop) {
        // A source that does not loop plays its clip once; there is nothing for the back end to keep going.
        playOneShot(clip);
        return;
    }
    playing_ = true;
    report();
}

void AudioSource::stop() {
    if (!loop && !playing_) return;
    playing_ = false;
    report();
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    report();
}

void AudioSource::setVolume(float v) {
    volume = v;
    report();
}

void AudioSource::playOneShot(const std::string& oneShot, float volumeScale) {
    if (!audible()) return;
    world().audio().playOneShot(oneShot, volume * volumeScale);
}

void AudioSource::onEnable() {
    if (playOnAwake && !autoPlayed_) {
        autoPlayed_ = true;
        play();
        return;
    }
    // A looping source switched off and on again carries on.
    if (playing_) report();
}

void AudioSource::onDisable() { sendLoop(false); }

void AudioSource::onDestroy() { sendLoop(false); }

void AudioSource::report() { sendLoop(playing_ && audible()); }

void AudioSource::sendLoop(bool on) {
    // Sources that never looped have nothing at the back end; keep its table to the ones that did.
    if (!on && !reported_) return;
    reported_ = true;
    world().audio().setLoop(Handle<Component>(this).id(), clip, on, volume);
}

}  // namespace engine
