#include "screens/toast.h"

#include "engine/object.h"

std::string Toast::wordsFor(const engine::Notice& n) {
    switch (n.kind) {
        case engine::NoticeKind::StoreMemoryOnly: return "Progress will not be kept this session";
        case engine::NoticeKind::StoreNotSaved: return "Could not save progress; will retry";
        case engine::NoticeKind::StoreMovedAside: return "A damaged save was set aside";
        case engine::NoticeKind::StoreReplaced: return "Save file replaced; progress kept";
        case engine::NoticeKind::ServiceRefused: return n.detail;
    }
    return "";
}

void Toast::awake() { engine::keepFirst(world().run().get<PerRun>().live, *this); }

void Toast::update() {
    // Only the kept toast puts notices into words: a copy on its way out must not take them.
    if (world().run().get<PerRun>().live.get() != this) return;
    if (!world().notices().empty())
        for (const engine::Notice& n : world().notices().take()) show(world(), wordsFor(n));
    // Painting again what is on screen already changes nothing: most frames have no message and no new camera.
    const ToastSeam& message = ToastSeam::of(world());
    const engine::Camera& cam = world().camera();
    const bool on = message.on(world());
    if (painted_.valid && painted_.on == on && (!on || painted_.words == message.message) &&
        painted_.camPosition == cam.position && painted_.camSize == cam.size && painted_.strip == strip.id() &&
        painted_.label == label.id())
        return;
    paint();
    painted_ = {true, on, on ? message.message : std::string(), cam.position, cam.size, strip.id(), label.id()};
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
