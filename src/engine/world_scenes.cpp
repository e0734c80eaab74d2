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
        log_.error("no scene named " + quoted(name) + " in the build");
        return;
    }
    requestScene(i);
}

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        log_.error("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    requestScene(buildIndex);
}

void World::requestScene(int index) {
    // Within a frame the last request wins. A request made between frames (a host, a script) was made with
    // the scene as it stood, and the frame that carries it out is the replaced scene's last: what that scene
    // asks for on it (the splash handing over on its first frame) does not override it.
    if (inFrame() && pendingBetweenFrames_) {
        log_.info("scene \"" + sceneName(index) + "\" not loaded: \"" + sceneName(pendingScene_) +
                  "\" was asked for before this frame");
        return;
    }
    pendingScene_ = index;
    pendingBetweenFrames_ = !inFrame();
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(scenes_.size())) {
        log_.error("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    // The phases walk the live lists by index and the end phase walks its own, so a request from inside a
    // frame waits for its end like any other load.
    if (guardRefuses(inFrame(), "loading a scene now")) {
        requestScene(buildIndex);
        return;
    }
    replaceScene(buildIndex);
}

void World::replaceScene(int index) {
    if (guardRefuses(part_ == FramePart::Phases, "replacing the scene")) {
        pendingScene_ = index;
        return;
    }
    pendingScene_ = -1;
    pendingBetweenFrames_ = false;
    tearDownScene();
    buildScene(index);
}

void World::tearDownScene() {
    for (Object* o : roots())
        if (!o->kept_ && !o->destroying_) destroy(o);
    // Run the destructions now, before the new scene is built.
    destroyQueued();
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
