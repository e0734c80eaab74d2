#pragma once
// The world: every object of the running scene and of the kept objects, the frame loop, scenes, time,
// the scheduler of delayed calls and routines, input, overlap areas and the services (store, random,
// log, audio). One frame runs in this fixed order (World::step):
//
//   0. start       start() of components created (or first enabled) before this frame, in creation order
//   1. input       queued touch down / move / up, the wheel and the back key, in arrival order; the frame's key presses
//   2. overlap     one overlap step: exit for pairs that ended, then stay for every overlapping pair
//   3. update      update() of every started, enabled component on an active object, in creation order
//   4. calls       delayed calls that are due (scheduled on an earlier frame), by due time then order
//   5. routines    routines whose wait is over (begun on an earlier frame), in the order they waited
//   6. animation   tweens, animators, particle effects
//   7. end         destructions (children with their parent), then a pending scene load, then a store flush
//                  when something changed
//
// Each phase walks a snapshot of handles, so any callback may create, destroy or re-parent objects.
// Objects created during a frame exist at once (awake and onEnable run inside the creating call) and are
// first updated on the next frame. Destruction waits for the end of the frame; until then a handle still
// resolves but the object gets no more calls.
//
// World::step (world.cpp) is the one place this order is written. The phases live with their concepts:
// input in touch_router, overlap in overlap_step, calls and routines in scheduler; world.cpp keeps the
// objects' lifecycle and world_scenes.cpp the scene loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/frame_time.h"
#include "engine/log.h"
#include "engine/notices.h"
#include "engine/object.h"
#include "engine/overlap_step.h"
#include "engine/random.h"
#include "engine/run_state.h"
#include "engine/scheduler.h"
#include "engine/screen.h"
#include "engine/store.h"
#include "engine/touch_router.h"

namespace engine {

class Collider;
class Tweens;
class Widget;

/// The world's objects in creation order, seen as plain pointers: the world owns them, callers only look.
class ObjectView {
public:
    using Owned = std::vector<std::unique_ptr<Object>>;
    class Iterator {
    public:
        explicit Iterator(Owned::const_iterator it) : it_(it) {}
        Object* operator*() const { return it_->get(); }
        Iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return it_ == o.it_; }

    private:
        Owned::const_iterator it_;
    };
    explicit ObjectView(const Owned& owned) : owned_(&owned) {}
    Iterator begin() const { return Iterator(owned_->begin()); }
    Iterator end() const { return Iterator(owned_->end()); }
    size_t size() const { return owned_->size(); }

private:
    const Owned* owned_;
};

/// A template builds an object tree (with its components and fields) and returns its root.
using Template = std::function<Object&(World&)>;
/// A scene builder creates the scene's objects.
using SceneBuilder = std::function<void(World&)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    /// A new active object, a scene root unless a parent is given (appended as its last child).
    Object& createObject(const std::string& name, Object* parent = nullptr);
    /// Builds the template as one batch: awake and onEnable of all its components run after the whole tree
    /// exists (so the template may set fields first), before this call returns.
    Object& instantiate(const Template& tmpl, Object* parent = nullptr);
    /// Marks the object (and its children) for destruction at the end of the frame, or after a delay.
    void destroy(Object* obj, double delay = 0);
    void destroy(Component* c);
    /// First active object with this name, in creation order; nullptr when none.
    Object* find(const std::string& name) const;
    /// The same, also among inactive objects.
    Object* findIncludingInactive(const std::string& name) const;
    /// First live component of the class (by class name), active objects first.
    Component* findComponent(const std::string& className) const;
    template <class T>
    T* findComponent() const {
        Component* c = findComponent(T::kClassName);
        return c ? c->as<T>() : nullptr;
    }
    std::vector<Object*> roots() const;
    ObjectView objects() const { return ObjectView(objects_); }
    size_t objectCount() const { return objects_.size(); }

    // --- scenes ---
    /// Registers a scene; its build position is the registration order (0 first).
    void registerScene(const std::string& name, SceneBuilder build);
    int sceneCount() const { return int(scenes_.size()); }
    int sceneIndex(const std::string& name) const;
    const std::string& sceneName(int index) const;
    /// Replaces the scene at the end of this frame. Unknown names are logged and ignored. Of the requests in
    /// one frame the last wins, except that one made before the frame (between frames) stands against the
    /// frame's own, which are logged and dropped.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    /// Replaces the scene now (used to start the application outside a frame).
    void loadSceneNow(int buildIndex);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneLoadPending() const { return pendingScene_ >= 0; }
    uint64_t sceneLoads() const { return sceneLoads_; }

    // --- the frame ---
    void step(double dt);
    const FrameTime& time() const { return time_; }
    void setTimeScale(float s) { time_.scale = s < 0 ? 0 : s; }
    /// True while inside step().
    bool inFrame() const { return part_ != FramePart::Outside; }
    /// Structural operations (loading a scene now, tearing one down, destroying objects now, compacting the
    /// lists) must never run while the frame walks the lists. Asked for at such a time they are a bug in the
    /// caller: Debug builds stop at an assertion; Release builds log an error line and fall back safely (the
    /// work waits for the end of the frame). Tests switch the assertion off to watch the fallback.
    void setGuardAsserts(bool on) { guardAsserts_ = on; }

    // --- input (world coordinates) ---
    void touchDown(const Vec3& p) { touch_.queue({TouchEvent::Kind::Down, p}); }
    void touchMove(const Vec3& p) { touch_.queue({TouchEvent::Kind::Move, p}); }
    void touchUp(const Vec3& p) { touch_.queue({TouchEvent::Kind::Up, p}); }
    void pressBack() { touch_.pressBack(); }
    /// The mouse wheel, turned `notches` (positive away from the player) with the pointer at `p`.
    void wheel(const Vec3& p, float notches) { touch_.queueWheel(p, notches); }
    /// Current pointer position in world coordinates (the latest touch event).
    const Vec3& pointer() const { return touch_.pointer(); }
    bool pointerDown() const { return touch_.pointerDown(); }
    /// True during the frame in which the back key was pressed (and no modal owner took it).
    bool backPressed() const { return touch_.backPressed(); }
    /// A modal owner takes every touch-down and the back key while it is live and active (touch_router.h).
    void setModal(Object* owner, std::function<void()> onBack) { touch_.setModal(owner, std::move(onBack)); }
    void clearModal() { touch_.clearModal(); }
    Object* modal() const { return touch_.modal(); }
    /// Any other key: pressed now, readable through keysPressed() during the next frame.
    void pressKey(const KeyPress& k) { touch_.pressKey(k); }
    const std::vector<KeyPress>& keysPressed() const { return touch_.keysPressed(); }
    /// The interface widget that a touch down here would go to, or nullptr.
    Widget* widgetAt(const Vec3& p) const { return touch_.widgetAt(widgets_, p); }

    /// Hears every input this world hands over (input_record.h), with the frames completed at that moment;
    /// nullptr stops it.
    void setInputListener(InputListener l);

    // --- application notifications ---
    void notifyPause(bool paused);
    /// Something of the platform covers the game and has the screen and the sound to itself (a full-screen
    /// ad): while any cover is on, the game's clock stands (scaled time and delta stay 0 whatever the time
    /// scale, so delayed calls, routines, tweens and animations wait) and the audio output is paused. The
    /// unscaled clock runs on, for what covers the game. Covers are counted: the game carries on when the
    /// last one goes. The pause notification is the caller's to give, as a phone gives it with the cover.
    void cover(bool covered);
    bool covered() const { return covers_ > 0; }
    void notifyQuit();
    /// The game asks to end the application: quit handlers run, the store is flushed, the run ends.
    void quitApplication();
    bool quitRequested() const { return quit_; }

    // --- services ---
    Log& log() { return log_; }
    /// What the player should hear about from below the game (the store's troubles); the game shows them.
    Notices& notices() { return notices_; }
    KeyValueStore& store() { return *store_; }
    Random& random() { return random_; }
    Screen& screen() { return screen_; }
    /// The back end's screen size in pixels, every frame or whenever it may have changed. A change is told
    /// to every enabled component (onScreenResize), so what was fitted to the old size fits again. Returns
    /// whether the size changed.
    bool resizeScreen(int width, int height);
    Camera& camera() { return camera_; }
    Tweens& tweens() { return *tweens_; }
    AudioOut& audio() { return *audio_; }
    /// The back end's audio output; the world keeps the default recorder when none is given.
    void setAudio(AudioOut* out) {
        audio_ = out ? out : &recorder_;
        if (covered()) audio_->setPaused(true);
    }
    RecordingAudio& recordedAudio() { return recorder_; }
    /// State of this run of the application (see run_state.h); destroyed after every object of the world.
    RunState& run() { return run_; }

    // --- internal registration (components call these) ---
    void registerCollider(Collider* c);
    void registerWidget(Widget* w);
    void registerAnimated(Component* c, std::function<void(float)> tick);
    void scheduleCall(Component* owner, const std::string& method, double delay, const Arg& arg) {
        scheduler_.scheduleCall(owner, method, delay, arg);
    }
    void cancelCalls(Component* owner, const std::string* method) { scheduler_.cancelCalls(owner, method); }
    bool hasCall(const Component* owner, const std::string& method) const {
        return scheduler_.hasCall(owner, method);
    }
    void startRoutine(Component* owner, Routine r) { scheduler_.startRoutine(owner, std::move(r)); }
    void stopRoutines(Component* owner) { scheduler_.stopRoutines(owner); }
    void componentAdded(Component* c);
    void activationChanged(Object* root, bool nowActive);
    size_t pendingCallCount() const { return scheduler_.callCount(); }
    size_t routineCount() const { return scheduler_.routineCount(); }

    /// The colliders currently registered (overlap and touch use them).
    const std::vector<Collider*>& colliders() const { return colliders_; }
    const std::vector<Widget*>& widgets() const { return widgets_; }

private:
    struct Animated {
        Handle<Component> owner;
        std::unique_ptr<std::function<void(float)>> tick;  // by pointer: it stays put while the list grows
    };

    void awakeAndEnable(Component* c);
    void runStart();
    void runUpdate();
    void runAnimation();
    void runEnd();
    /// True (after logging, and in Debug builds asserting) when `operation` must not run now.
    bool guardRefuses(bool unsafeNow, const char* operation);
    void destroyQueued();
    void destroyNow(Object* obj);
    void requestScene(int index);
    void replaceScene(int index);
    void tearDownScene();
    void buildScene(int index);
    void compact();

    // First, so it is given back last: every entity of this world has gone by then.
    detail::SlotTableLease slots_;
    Log log_;
    Notices notices_;  // before the store, which posts to it
    std::unique_ptr<KeyValueStore> store_;
    Random random_;
    Screen screen_;
    Camera camera_;
    std::unique_ptr<Tweens> tweens_;
    RecordingAudio recorder_;
    AudioOut* audio_ = &recorder_;
    RunState run_;  // declared before the objects' storage, so it outlives them however they are torn down

    // Creation order. An object destroyed at the end of a frame stays here, marked dead, until the next
    // compaction drops it (and so deletes it) with the components destroyed on their own.
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;  // creation order
    // Components not started yet whose class has a start or an update, in creation order: the start phase
    // walks these, not every component (for the others starting changes nothing). A component leaves the
    // list when it starts or goes; one that waits (disabled, or on an inactive object) stays until it can.
    std::vector<Component*> unstarted_;
    // Components whose class has its own update, in creation order: the update phase walks these.
    std::vector<Component*> updaters_;
    std::vector<Component*> updateSnapshot_;  // the update phase's copy of updaters_, its storage kept
    // Components destroyed on their own (not with their object) since the last compaction.
    std::vector<Component*> loneDestroyed_;
    std::vector<Collider*> colliders_;
    std::vector<Widget*> widgets_;
    std::vector<Animated> animated_;
    std::vector<std::vector<Component*>*> batches_;  // components waiting for awake while a batch builds
    bool needsCompact_ = false;

    std::vector<Object*> destroyQueue_;

    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    std::vector<SceneEntry> scenes_;
    std::string activeScene_;
    int pendingScene_ = -1;
    bool pendingBetweenFrames_ = false;  // pendingScene_ was asked for outside a frame
    uint64_t sceneLoads_ = 0;

    FrameTime time_;
    // Where step() is: the phases walk the lists (no structural operation may run), the end phase does the
    // structural work itself (only a request from one of its callbacks must wait).
    enum class FramePart { Outside, Phases, End };
    FramePart part_ = FramePart::Outside;
    bool guardAsserts_ = true;

    Scheduler scheduler_{time_, log_};
    TouchRouter touch_;
    OverlapStep overlaps_;
    InputListener inputListener_;
    bool quit_ = false;
    int covers_ = 0;
    // Ticks once for every change of any object's transform (object.h): a cache keyed by a tick is fresh
    // while the tick is the same.
    friend class Object;
    uint64_t transformClock_ = 0;
};

}  // namespace engine
