#pragma once
// Audio: sources on objects and the back end's output. The headless output records every play.
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

/// What the back end does with sound. The window build mixes it; headless runs record it.
class AudioOut {
public:
    virtual ~AudioOut() = default;
    virtual void playOneShot(const std::string& clip, float volume) = 0;
    /// A looping source started, changed volume or mute, or stopped. `source` identifies it.
    virtual void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) = 0;
    /// Everything that sounds holds where it is (paused) or carries on: the world covered by something of
    /// the platform (World::cover), such as a full-screen ad, which has the phone's sound to itself.
    virtual void setPaused(bool paused) = 0;
};

class RecordingAudio : public AudioOut {
public:
    struct Play {
        std::string clip;
        float volume;
    };
    void playOneShot(const std::string& clip, float volume) override { plays.push_back({clip, volume}); }
    void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) override;
    void setPaused(bool p) override {
        if (p && !paused) ++pauses;
        paused = p;
    }

    std::vector<Play> plays;
    bool paused = false;
    int pauses = 0;  ///< how often the output went from sounding to paused
    struct Loop {
        uint64_t source;
        std::string clip;
        bool playing;
        float volume;
        int starts = 0;  ///< how often it went from silent to playing: music must not restart on scene loads
    };
    std::vector<Loop> loops;
};

/// An audio source on an object: a clip, a volume, mute, looping; one-shot plays of any clip.
class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    static void bindMethods(MethodTable& t);

    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    /// Starts the looping clip (reported to the output, which keeps it going). A source that does not loop
    /// plays its clip once instead.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    void setMute(bool m);
    bool mute() const { return mute_; }
    void setVolume(float v);
    /// Plays the clip once (silent while muted or disabled).
    void playOneShot(const std::string& clip, float volumeScale = 1);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    /// Tells the output what this source's loop should do now.
    void report();
    void sendLoop(bool on);
    bool audible() const;
    bool playing_ = false;
    bool mute_ = false;
    bool autoPlayed_ = false;  // playOnAwake fires on the first enable only
    bool reported_ = false;    // the output has heard of this source
};

}  // namespace engine
