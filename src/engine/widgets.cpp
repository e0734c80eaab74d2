#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

namespace {
// A component on its way out (destroyed itself, or its object was) still resolves until the frame ends, but
// gets no more calls.
bool leaving(const Component& c) { return c.destroying() || c.gameObject().destroying(); }
}  // namespace

void Widget::awake() { world().registerWidget(this); }

bool Widget::contains(const Vec3& p) const {
    const Object& obj = gameObject();
    const Vec3 centre = obj.position();
    const Vec3 s = obj.lossyScale();
    const float halfW = size.x * std::fabs(s.x) * 0.5f;
    const float halfH = size.y * std::fabs(s.y) * 0.5f;
    return std::fabs(p.x - centre.x) <= halfW && std::fabs(p.y - centre.y) <= halfH;
}

void Button::bind(Component& target, const std::string& method, const Arg& arg) {
    onClick.push_back({Handle<Component>(&target), method, arg});
}

void Button::click() {
    // A binding may destroy this button, rebind it or load a scene: walk a copy and keep the world at hand.
    const std::vector<Binding> bindings = onClick;
    World& w = world();
    const std::string name = gameObject().name();
    for (const auto& b : bindings) {
        Component* target = b.target.get();
        if (!target || leaving(*target)) {
            w.log().error("Button " + name + ": the target of \"" + b.method + "\" is gone");
            continue;
        }
        target->callMethod(b.method, b.arg);  // logs an unknown name itself
    }
}

void Button::touchUp(const Vec3&, bool inside) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    // A button switched off or made non-interactable while held does not fire.
    if (wasPressed && inside && interactable && isActiveAndEnabled()) click();
}

void Slider::touchMove(const Vec3& p) {
    if (!interactable) return;
    const Object& obj = gameObject();
    const float width = size.x * std::fabs(obj.lossyScale().x);
    if (width <= 0) return;
    const float left = obj.position().x - width * 0.5f;
    value = std::clamp((p.x - left) / width, 0.0f, 1.0f);
    if (wholeNumbers) value = value < 0.5f ? 0.0f : 1.0f;
}

void ScrollView::touchMove(const Vec3& p) {
    const float dy = p.y - lastY_;
    lastY_ = p.y;
    // Offset grows as the finger pushes the list up, revealing what is further down.
    scrollBy(dy);
}

float ScrollView::maxOffset() const { return std::max(0.0f, contentHeight - size.y); }

void ScrollView::scrollBy(float dy) {
    if (!vertical || verticalLocked) return;
    const float most = maxOffset();
    const float next = std::clamp(offset + dy, 0.0f, most);
    const float moved = next - offset;
    offset = next;
    if (Object* c = content.get()) {
        // Move by the change rather than set the offset: the content keeps whatever rest position it has.
        Vec3 lp = c->localPosition();
        lp.y += moved;
        c->setLocalPosition(lp);
    }
    if (Scrollbar* bar = scrollbar.get()) bar->value = most > 0 ? 1.0f - offset / most : 1.0f;
}

}  // namespace engine
