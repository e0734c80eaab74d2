#include "engine/world.h"

#include <algorithm>
#include <cassert>

#include "engine/collider.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace engine {

namespace {
template <class V, class P>
void eraseIf(V& v, P pred) {
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}
}  // namespace

World::World()
    : store_(std::make_unique<KeyValueStore>(log_, &notices_)), tweens_(std::make_unique<Tweens>(*this)) {}

World::~World() {
    // Tear everything down with the normal lifecycle so components can let go of what they hold.
    scheduler_.clearCalls();
    for (Object* o : roots()) destroyNow(o);
    compact();
    scheduler_.clearRoutines();
    tweens_->clear();
}

// ---------------------------------------------------------------- objects

Object& World::createObject(const std::string& name, Object* parent) {
    auto* o = objects_.emplace_back(std::make_unique<Object>(*this, name)).get();
    o->join(slots_.table());
    if (parent) o->setParent(parent);
    return *o;
}

Object& World::instantiate(const Template& tmpl, Object* parent) {
    std::vector<Component*> batch;
    batches_.push_back(&batch);
    Object& root = tmpl(*this);
    batches_.pop_back();
    if (parent) root.setParent(parent);
    for (auto* c : batch) c->inBatch_ = false;
    for (auto* c : batch) awakeAndEnable(c);
    return root;
}

void World::componentAdded(Component* c) {
    c->join(slots_.table());
    c->createdFrame_ = time_.frame;
    components_.push_back(c);
    if (c->starts_ || c->updates_) unstarted_.push_back(c);
    if (c->updates_) updaters_.push_back(c);
    if (!batches_.empty()) {
        c->inBatch_ = true;
        batches_.back()->push_back(c);
    } else {
        awakeAndEnable(c);
    }
}

void World::awakeAndEnable(Component* c) {
    if (c->inBatch_ || c->destroying_ || !c->gameObject().activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
    }
    if (c->enabled_ && !c->enabledSent_ && !c->destroying_ && c->gameObject().activeInHierarchy()) {
        c->enabledSent_ = true;
        c->onEnable();
    }
}

void World::activationChanged(Object* root, bool nowActive) {
    // Walk a snapshot of the subtree: callbacks may re-parent or create objects.
    std::vector<Handle<Object>> subtree;
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o != root && !o->activeSelf()) continue;  // its own flag keeps it as it was
        subtree.push_back(o);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    for (auto& h : subtree) {
        Object* o = h.get();
        if (!o || o->activeInHierarchy() != nowActive) continue;
        std::vector<Handle<Component>> comps(o->components().begin(), o->components().end());
        for (auto& hc : comps) {
            Component* c = hc.get();
            if (!c) continue;
            if (nowActive) {
                awakeAndEnable(c);
            } else {
                if (c->enabledSent_) {
                    c->enabledSent_ = false;
                    c->onDisable();
                }
                stopRoutines(c);  // routines end with their object's deactivation
            }
        }
    }
}

void World::destroy(Object* obj, double delay) {
    if (!obj) return;
    if (delay > 0) {
        scheduler_.destroyLater(obj, delay);
        return;
    }
    if (obj->destroying_) return;
    obj->destroying_ = true;
    destroyQueue_.push_back(obj);
}

void World::destroy(Component* c) {
    if (!c || c->destroying_) return;
    c->destroying_ = true;
    loneDestroyed_.push_back(c);
    needsCompact_ = true;
}

Object* World::find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

Object* World::findIncludingInactive(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroying_ && o->name() == name) return o.get();
    return nullptr;
}

Component* World::findComponent(const std::string& className) const {
    Component* inactive = nullptr;
    for (auto* c : components_) {
        if (c->destroying() || className != c->className()) continue;
        if (c->gameObject().activeInHierarchy()) return c;
        if (!inactive) inactive = c;
    }
    return inactive;
}

std::vector<Object*> World::roots() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->parent()) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- the frame

void World::step(double dt) {
    part_ = FramePart::Phases;
    ++time_.frame;
    // Under a cover the game's own clock stands; the time scale the game set is kept for when it goes.
    const double scale = covered() ? 0.0 : double(time_.scale);
    time_.unscaledDelta = float(dt);
    time_.delta = float(dt * scale);
    time_.unscaledTime += dt;
    time_.time += dt * scale;

    runStart();                        // 0. start
    touch_.run(widgets_, colliders_);  // 1. input
    overlaps_.run(colliders_);         // 2. overlap
    runUpdate();                       // 3. update
    scheduler_.runCalls(*this);        // 4. calls (and delayed destructions)
    scheduler_.runRoutines();          // 5. routines
    runAnimation();                    // 6. animation
    part_ = FramePart::End;
    runEnd();                          // 7. end
    part_ = FramePart::Outside;
}

void World::runStart() {
    // By index up to the count at the start of the phase: components added meanwhile only append (and were
    // made this frame, so they wait for the next), and nothing is deleted before runEnd.
    const size_t n = unstarted_.size();
    bool anyStarted = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = unstarted_[i];
        if (c->started_ || !c->awoken_ || c->createdFrame_ >= time_.frame || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        anyStarted = true;
        c->start();
    }
    if (anyStarted) eraseIf(unstarted_, [](const Component* c) { return c->started_; });
}

void World::runUpdate() {
    // A copy of the list, not an index walk: it measured faster in engine_frame_bench, and it leaves
    // updates free to add components. The copy goes into a buffer kept from frame to frame.
    updateSnapshot_.assign(updaters_.begin(), updaters_.end());
    for (auto* c : updateSnapshot_) {
        if (!c->started_ || !c->isActiveAndEnabled()) continue;  // isActiveAndEnabled: not destroying either
        c->update();
    }
}

void World::registerAnimated(Component* c, std::function<void(float)> tick) {
    animated_.push_back({c, std::make_unique<std::function<void(float)>>(std::move(tick))});
}

void World::runAnimation() {
    tweens_->tick(time_.delta);
    const size_t n = animated_.size();  // entries added during ticks start next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = animated_[i].owner.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // The vector may grow during the call; the function itself stays where it is.
        std::function<void(float)>& tick = *animated_[i].tick;
        tick(time_.delta);
    }
}

void World::runEnd() {
    destroyQueued();
    compact();
    if (pendingScene_ >= 0) replaceScene(pendingScene_);
    if (store_->dirty()) store_->flush();
}

bool World::guardRefuses(bool unsafeNow, const char* operation) {
    if (!unsafeNow) return false;
    log_.error(std::string(operation) + " asked for while the frame walks the object lists; it waits for the end "
                                        "of the frame");
    assert(!guardAsserts_ && "a structural operation was asked for while the frame walks the object lists");
    return true;
}

void World::destroyQueued() {
    if (guardRefuses(part_ == FramePart::Phases, "destroying objects now")) return;  // the queue stays for the end
    // Whatever the onDestroy handlers destroy goes in the same pass.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto* o : queue) destroyNow(o);
    }
}

void World::destroyNow(Object* obj) {
    // Gather the subtree as it is now: children go with their parent.
    std::vector<Object*> doomed;
    std::vector<Object*> stack{obj};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->dead_) continue;
        doomed.push_back(o);
        o->destroying_ = true;
        for (auto* ch : o->children()) stack.push_back(ch);
    }
    for (auto* o : doomed)
        for (auto& c : o->components())
            if (c->enabledSent_) {
                c->enabledSent_ = false;
                c->onDisable();
            }
    for (auto* o : doomed)
        for (auto& c : o->components()) {
            stopRoutines(c.get());
            c->onDestroy();
        }
    for (auto* o : doomed) o->dead_ = true;
    if (Object* p = obj->parent()) {
        auto& sib = p->children_;
        sib.erase(std::find(sib.begin(), sib.end(), obj));
        obj->parent_ = nullptr;
        obj->placed();
        obj->refreshActiveInHierarchy();
    }
    needsCompact_ = true;
}

void World::compact() {
    if (!needsCompact_ || guardRefuses(part_ == FramePart::Phases, "compacting the object lists")) return;
    needsCompact_ = false;
    // Components destroyed on their own (not with their object), object by object in creation order. Only
    // a frame that destroyed one walks the objects for them.
    const bool lone = !loneDestroyed_.empty();
    loneDestroyed_.clear();
    if (lone)
        for (auto& o : objects_) {
            if (o->dead_) continue;
            auto& comps = o->components_;
            for (auto& c : comps)
                if (c->destroying_ && c->enabledSent_) {
                    c->enabledSent_ = false;
                    c->onDisable();
                }
            for (auto& c : comps)
                if (c->destroying_) {
                    stopRoutines(c.get());
                    c->onDestroy();
                }
        }
    // Every listed component belongs to an object still in objects_, so its flags say whether it goes.
    auto isDead = [](const Component* c) { return c->destroying_ || c->object_->dead_; };
    eraseIf(components_, isDead);
    eraseIf(unstarted_, isDead);
    eraseIf(updaters_, isDead);
    eraseIf(colliders_, isDead);
    eraseIf(widgets_, isDead);
    eraseIf(animated_, [&](const Animated& a) { return !a.owner || isDead(a.owner.get()); });
    scheduler_.endRoutinesOf(isDead);
    std::vector<std::unique_ptr<Object>> deadObjs;
    for (auto& o : objects_)
        if (o->dead_) deadObjs.push_back(std::move(o));
    eraseIf(objects_, [](const std::unique_ptr<Object>& o) { return !o; });
    if (lone)
        for (auto& o : objects_)
            eraseIf(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroying_; });
    // Dead objects may still point at each other as parent and child; clear that before they go.
    for (auto& o : deadObjs) {
        o->children_.clear();
        o->parent_ = nullptr;
    }
    for (auto& o : deadObjs) o.reset();  // deleted in creation order
}

// ---------------------------------------------------------------- registration

void World::registerCollider(Collider* c) { colliders_.push_back(c); }

void World::registerWidget(Widget* w) { widgets_.push_back(w); }

// ---------------------------------------------------------------- application notifications

void World::setInputListener(InputListener l) {
    inputListener_ = std::move(l);
    if (!inputListener_) {
        touch_.setListener(nullptr);
        return;
    }
    // Touches and back are heard in the input phase of a frame: the frames before it are the completed ones.
    touch_.setListener([this](const InputRecord& r) {
        InputRecord withFrame = r;
        withFrame.frame = time_.frame - 1;
        inputListener_(withFrame);
    });
}

void World::notifyPause(bool paused) {
    if (inputListener_)
        inputListener_({paused ? InputRecord::Kind::Pause : InputRecord::Kind::Resume, {0, 0, 0}, time_.frame});
    const std::vector<Component*> snapshot = components_;
    std::vector<Handle<Component>> handles(snapshot.begin(), snapshot.end());
    for (auto& h : handles)
        if (Component* c = h.get(); c && !c->destroying() && c->isActiveAndEnabled()) c->onAppPause(paused);
    store_->flush();
}

void World::cover(bool covered) {
    if (covered) {
        if (covers_++ == 0) audio_->setPaused(true);
    } else if (covers_ > 0 && --covers_ == 0) {
        audio_->setPaused(false);
    }
}

bool World::resizeScreen(int width, int height) {
    if (width == screen_.width && height == screen_.height) return false;
    screen_.width = width;
    screen_.height = height;
    std::vector<Handle<Component>> handles(components_.begin(), components_.end());
    for (auto& h : handles)
        if (Component* c = h.get(); c && !c->destroying() && c->isActiveAndEnabled()) c->onScreenResize();
    return true;
}

void World::notifyQuit() {
    if (quit_) return;
    std::vector<Handle<Component>> handles(components_.begin(), components_.end());
    for (auto& h : handles)
        if (Component* c = h.get(); c && !c->destroying() && c->isActiveAndEnabled()) c->onAppQuit();
    store_->flush();
    quit_ = true;
}

void World::quitApplication() {
    log_.info("application quit requested");
    notifyQuit();
}

}  // namespace engine
