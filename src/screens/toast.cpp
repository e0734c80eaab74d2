#include "screens/toast.h"

#include "engine/object.h"

void Toast::show(engine::World& w, const std::string& words) {
    auto& run = w.run().get<PerRun>();
    run.message = words;
    run.until = w.time().time + kSeconds;
}

std::string Toast::current(engine::World& w) {
    const auto& run = w.run().get<PerRun>();
    return w.time().time < run.until ? run.message : std::string();
}

std::string Toast::wordsFor(const engine::Notice& n) {
    switch (n.kind) {
        case engine::NoticeKind::StoreMemoryOnly: return "Progress will not be kept this session";
        case engine::NoticeKind::StoreNotSaved: return "Could not save progress; will retry";
        case engine::NoticeKind::StoreMovedAside: return "A damaged save was set aside";
        case engine::NoticeKind::StoreReplaced: return "Save file replaced; progress kept";
    }
    return "";
}

void Toast::awake() { engine::keepFirst(world().run().get<PerRun>().live, *this); }

void Toast::update() {
    // Only the kept toast puts notices into words: a copy on its way out must not take them.
    if (world().run().get<PerRun>().live.get() != this) return;
    for (const engine::Notice& n : world().notices().take()) show(world(), wordsFor(n));
    paint();
}

void Toast::paint() {
    const std::string words = current(world());
    // Each scene has its own camera: the strip keeps its place near the bottom edge and its size on screen.
    const engine::Camera& cam = world().camera();
    const float k = cam.size / 5.0f;
    gameObject().setPosition({cam.position.x, cam.position.y - cam.size * 0.87f, 0});
    gameObject().setLocalScale({k, k, 1});
    if (auto* s = strip.get()) s->setEnabled(!words.empty());
    if (auto* t = label.get()) {
        t->text = words;
        t->setEnabled(!words.empty());
    }
}
