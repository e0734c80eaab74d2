// The world's scenes: the build list, loads at the end of a frame, and the tear-down of one scene before
// the next is built (kept objects stay).
#include "engine/world.h"

namespace engine {

void World::registerScene(const std::string& name, SceneBuilder build) {
    scenes_.push_back({name, std::move(build)});
}

int World::sceneIndex(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return int(i);
    return -1;
}

const std::string& World::sceneName(int index) const {
    static const std::string none;
    return index >= 0 && index < int(scenes_.size()) ? scenes_[size_t(index)].name : none;
}

void World::loadScene(const std::string& name) {
    const int i = sceneIndex(name);
    if (i < 0) {
        log_.error("no scene named \"" + name + "\" in the build");
        return;
    }
    pendingScene_ = i;
}

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        log_.error("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildIndex;
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        log_.error("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    if (inFrame_) {
        // The phases walk the live lists by index; tearing the scene down under them is never safe, so a
        // request from inside a frame waits for its end like any other load.
        pendingScene_ = buildIndex;
        return;
    }
    pendingScene_ = -1;
    tearDownScene();
    buildScene(buildIndex);
}

void World::tearDownScene() {
    for (Object* o : roots())
        if (!o->kept_ && !o->destroying_) destroy(o);
    // Run the destructions (and whatever their onDestroy destroys) now, before the new scene is built.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto* o : queue) destroyNow(o);
    }
    compact();
    touch_.forgetTargets();
}

void World::buildScene(int index) {
    std::vector<Component*> batch;
    batches_.push_back(&batch);
    activeScene_ = scenes_[size_t(index)].name;
    scenes_[size_t(index)].build(*this);
    batches_.pop_back();
    ++sceneLoads_;
    for (auto* c : batch) c->inBatch_ = false;
    for (auto* c : batch) awakeAndEnable(c);
}

}  // namespace engine
