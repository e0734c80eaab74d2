#include "engine/touch_router.h"

#include "engine/collider.h"
#include "engine/object.h"
#include "engine/widgets.h"

namespace engine {

void TouchRouter::setModal(Handle<Object> owner, std::function<void()> onBack) {
    // The release queued below waits in the queue: set from a touch handler, it is delivered in
    // the next run; set from a back handler, later in the same run.
    modal_ = owner;
    modalBack_ = std::move(onBack);
    // Whatever the pointer holds lets go now, where it is: the owner's screen is not where it was pressed.
    if (pointerDown_) queue({TouchEvent::Kind::Up, pointer_});
}

void TouchRouter::clearModal() {
    modal_.reset();
    modalBack_ = nullptr;
}

Object* TouchRouter::modal() const {
    // An inactive owner is only ignored, not forgotten, so it holds the screen again if it is
    // reactivated before clearModal().
    Object* o = modal_.get();
    return o && !o->destroying() && o->activeInHierarchy() ? o : nullptr;
}

void TouchRouter::run(const std::vector<Widget*>& widgets, const std::vector<Collider*>& colliders) {
    const bool back = backQueued_;
    backQueued_ = false;
    if (back && listener_) listener_({InputRecord::Kind::Back, {0, 0, 0}, 0});
    Object* owner = modal();
    backThisFrame_ = back && !owner;
    if (back && owner && modalBack_) {
        auto onBack = modalBack_;  // the handler may end the modal, which drops the stored function
        onBack();
    }
    if (listener_)
        for (const KeyPress& k : keysQueued_) listener_({InputRecord::Kind::Key, {0, 0, 0}, 0, uint8_t(k.code), k.ch});
    // Keys other than back are the game's; a modal owner keeps them from the screens beneath it.
    keysThisFrame_ = owner ? std::vector<KeyPress>{} : std::move(keysQueued_);
    keysQueued_.clear();
    auto events = std::move(events_);
    events_.clear();
    for (auto ev : events) {
        // The wheel scrolls lists, never the board, so a game's record has no use for it.
        if (listener_ && ev.kind != TouchEvent::Kind::Wheel) {
            ev.point = snapToInputGrid(ev.point);
            static constexpr InputRecord::Kind kKinds[] = {InputRecord::Kind::Down, InputRecord::Kind::Move,
                                                            InputRecord::Kind::Up};
            listener_({kKinds[int(ev.kind)], ev.point, 0});
        }
        deliver(ev, widgets, colliders);
    }
}

Widget* TouchRouter::widgetAt(const std::vector<Widget*>& widgets, const Vec3& point) const {
    Object* owner = modal();
    Widget* best = nullptr;
    for (auto* w : widgets) {
        if (w->destroying() || !w->isActiveAndEnabled() || w->inert || !w->takesTouches() || !w->contains(point))
            continue;
        // Under a modal owner only its own tree can be touched.
        if (owner && &w->gameObject() != owner && !w->gameObject().isDescendantOf(owner)) continue;
        // On equal layers the later widget wins: layers 2, 5, 5 pick the third.
        if (!best || w->layer >= best->layer) best = w;
    }
    return best;
}

void TouchRouter::deliver(const TouchEvent& ev, const std::vector<Widget*>& widgets,
                          const std::vector<Collider*>& colliders) {
    if (ev.kind == TouchEvent::Kind::Wheel) {
        Object* owner = modal();
        Widget* best = nullptr;
        for (auto* w : widgets) {
            if (w->destroying() || !w->isActiveAndEnabled() || w->inert || !w->takesWheel() || !w->contains(ev.point))
                continue;
            if (owner && &w->gameObject() != owner && !w->gameObject().isDescendantOf(owner)) continue;
            if (!best || w->layer >= best->layer) best = w;
        }
        if (best) best->wheel(ev.notches);
        return;
    }
    pointer_ = ev.point;
    auto sendToObject = [](Object* o, bool down) {
        if (!o || o->destroying() || !o->activeInHierarchy()) return;
        std::vector<Handle<Component>> comps(o->components().begin(), o->components().end());
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (down) c->onTouchDown();
            else c->onTouchUp();
        }
    };
    switch (ev.kind) {
        case TouchEvent::Kind::Down: {
            pointerDown_ = true;
            Object* owner = modal();
            if (Widget* best = widgetAt(widgets, ev.point)) {
                widgetTarget_ = best;
                best->touchDown(ev.point);
                return;
            }
            if (owner) return;  // nothing under the owner's screen can be touched
            Collider* hit = nullptr;
            float hitZ = 0;
            for (auto* c : colliders) {
                if (c->destroying() || !c->isActiveAndEnabled() || !c->touchable || !c->containsPoint(ev.point))
                    continue;
                const float z = c->gameObject().position().z;
                if (!hit || z <= hitZ) {
                    hit = c;
                    hitZ = z;
                }
            }
            if (hit) {
                touchTarget_ = &hit->gameObject();
                sendToObject(&hit->gameObject(), true);
            }
            break;
        }
        case TouchEvent::Kind::Move:
            if (Widget* w = widgetTarget_.get(); w && !w->destroying()) w->touchMove(ev.point);
            break;
        case TouchEvent::Kind::Up: {
            pointerDown_ = false;
            if (Widget* w = widgetTarget_.get()) {
                widgetTarget_.reset();
                // A widget switched off (or made inert) while held still hears the release (as outside), so
                // it lets go.
                const bool live = !w->destroying() && w->isActiveAndEnabled() && !w->inert;
                w->touchUp(ev.point, live && w->contains(ev.point));
                return;
            }
            Object* target = touchTarget_.get();
            touchTarget_.reset();
            sendToObject(target, false);
            break;
        }
        case TouchEvent::Kind::Wheel: break;  // taken above
    }
}

}  // namespace engine
