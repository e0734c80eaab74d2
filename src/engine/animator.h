#pragma once
// Animators: named triggers start clips. A clip is a set of procedural tracks (position, scale, rotation,
// colour, activation of a child) sampled by time, and events that call an operation by name on the
// animator's object at given times. Switching the animator off freezes it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

struct AnimationClip {
    float length = 1;
    bool loop = false;
    struct Key {
        float time;
        Vec3 value;
    };
    enum class Channel { LocalPosition, LocalScale, LocalEulerZ, SpriteColorAlpha, WidgetScale };
    struct Track {
        Channel channel;
        std::vector<Key> keys;  ///< sorted by time; linear between keys
    };
    struct Activation {
        float time;
        std::string child;  ///< child name, empty for the object itself
        bool active;
    };
    struct Event {
        float time;
        std::string method;
        Arg arg;
    };
    std::vector<Track> tracks;
    std::vector<Activation> activations;
    std::vector<Event> events;

    static Vec3 sample(const std::vector<Key>& keys, float t);
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    static void bindMethods(MethodTable& t);

    std::map<std::string, AnimationClip> clips;  ///< by trigger name
    /// Starts the clip bound to the trigger from its beginning; unknown triggers are logged.
    void setTrigger(const std::string& trigger);
    /// The clip last started by a trigger (it stays named after a non-looping clip has ended).
    const std::string& playing() const { return current_; }
    /// True while the clip advances; false before any trigger and once a non-looping clip has ended.
    bool running() const { return running_; }
    float clipTime() const { return t_; }
    /// Every trigger fired so far, in order (tests and the driver read it).
    const std::vector<std::string>& triggerHistory() const { return history_; }

    void awake() override;

private:
    void tick(float dt);
    /// Samples the tracks at `to` and runs the activations and events in the window from `from` to `to`.
    /// False when something it ran stopped this clip (switched off, destroyed, or another trigger).
    bool apply(const AnimationClip& c, float from, float to, uint64_t playId);
    void fireEvent(Object& obj, const std::string& method, const Arg& arg);
    static Object* findPath(Object& root, const std::string& path);
    std::string current_;
    float t_ = 0;
    bool running_ = false;
    bool fresh_ = false;    // the next window includes its start instant (keys at the clip's or loop's start)
    uint64_t playId_ = 0;   // changes with every started clip
    std::vector<std::string> history_;
};

}  // namespace engine
