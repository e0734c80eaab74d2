#pragma once
// Touch routing: the queued touch events and the back key, delivered in arrival order in the input phase.
// Interface widgets take a touch first; otherwise touch-down goes to the object of the nearest touch area
// under the pointer (smallest world z), and the matching touch-up to that same object wherever it ends.
//
// A modal owner (an object that takes the whole screen, such as a full-screen ad) narrows this while it is
// live and active: a touch-down reaches only the widgets of its own tree, never a widget outside it nor a
// touch area, and the back key goes to its handler instead of backPressed(). A touch already held when it
// takes the screen is let go where the pointer is, as a phone cancels a touch when another screen comes up.
// Other key presses are only collected here: the presses of a frame are readable during that frame, and
// what a key means is the game's business; while a modal owner holds the screen they reach nobody.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/input_record.h"
#include "engine/math.h"

namespace engine {

class Collider;
class Object;
class Widget;

struct TouchEvent {
    enum class Kind { Down, Move, Up, Wheel } kind;
    Vec3 point;  ///< world coordinates
    float notches = 0;  ///< the wheel only: how far it turned, positive away from the player
};

/// A key press as the back ends pass it on: the keys with a name of their own, or any other key that types a
/// character as `Char` with that character (letters in lower case, Space as ' ', '?' as typed).
struct KeyPress {
    enum class Code : uint8_t { Char, Left, Right, Up, Down, Enter };
    Code code = Code::Char;
    char ch = 0;
    bool operator==(const KeyPress&) const = default;
};

class TouchRouter {
public:
    void queue(const TouchEvent& ev) { events_.push_back(ev); }
    void pressBack() { backQueued_ = true; }
    /// The mouse wheel turned `notches` with the pointer at `point`: delivered in arrival order with the
    /// touches, to the topmost widget under the point that takes the wheel (a scroll view), under a modal
    /// owner only one of its tree. It neither moves nor presses the pointer.
    void queueWheel(const Vec3& point, float notches) { events_.push_back({TouchEvent::Kind::Wheel, point, notches}); }
    void pressKey(const KeyPress& k) { keysQueued_.push_back(k); }

    /// The widget a touch down at this point goes to, or nullptr (then the touch areas are asked): the
    /// topmost live one that is not inert, and under a modal owner only one of the owner's tree.
    Widget* widgetAt(const std::vector<Widget*>& widgets, const Vec3& point) const;

    /// `owner` takes the screen (replacing an earlier modal owner); `onBack` runs in the input phase of a
    /// frame in which the back key was pressed. It lapses when the owner is destroyed or deactivated.
    void setModal(Handle<Object> owner, std::function<void()> onBack);
    void clearModal();
    /// The live, active modal owner, or nullptr.
    Object* modal() const;

    /// Frame phase "input": the back key for this frame, then every queued event in arrival order.
    void run(const std::vector<Widget*>& widgets, const std::vector<Collider*>& colliders);
    /// A scene load lets go of whatever the pointer held.
    /// Hears the back key, the other keys and every touch as they are delivered (frame left 0: the world fills it in); while
    /// set, touch points are snapped to the input grid first. An empty function stops it.
    void setListener(InputListener l) { listener_ = std::move(l); }

    void forgetTargets() {
        touchTarget_.reset();
        widgetTarget_.reset();
    }

    const Vec3& pointer() const { return pointer_; }
    bool pointerDown() const { return pointerDown_; }
    bool backPressed() const { return backThisFrame_; }
    /// The keys pressed for this frame, in arrival order.
    const std::vector<KeyPress>& keysPressed() const { return keysThisFrame_; }

private:
    void deliver(const TouchEvent& ev, const std::vector<Widget*>& widgets, const std::vector<Collider*>& colliders);

    std::vector<TouchEvent> events_;
    Vec3 pointer_{0, 0, 0};
    bool pointerDown_ = false;
    bool backQueued_ = false;
    bool backThisFrame_ = false;
    std::vector<KeyPress> keysQueued_;
    std::vector<KeyPress> keysThisFrame_;
    Handle<Object> touchTarget_;
    Handle<Widget> widgetTarget_;
    Handle<Object> modal_;
    std::function<void()> modalBack_;
    InputListener listener_;
};

}  // namespace engine
