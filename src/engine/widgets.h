#pragma once
// Interface widgets as data plus a little behaviour. They live on objects in world space like everything
// else (the camera maps them to the screen); a widget's rectangle is `size` around its object's position,
// scaled by the object's world scale. Buttons, sliders and scroll views take touches before any overlap area.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Widget : public Component {
public:
    Vec2 size{1, 1};
    /// Higher layers are on top for drawing and touches; ties go to the later created widget.
    int layer = 0;
    /// Takes no touch while set, whatever it is, and still draws as it is: a dialog covered by another one
    /// stays in sight beneath it but cannot be pressed through it.
    bool inert = false;
    /// Takes touches (buttons, sliders, scroll views; a text or image does not).
    virtual bool takesTouches() const { return false; }
    bool contains(const Vec3& worldPoint) const;
    virtual void touchDown(const Vec3&) {}
    virtual void touchMove(const Vec3&) {}
    virtual void touchUp(const Vec3&, bool inside) { (void)inside; }
    /// Takes the mouse wheel (scroll views): `notches` turned while the pointer is over it, positive away
    /// from the player (up the list).
    virtual bool takesWheel() const { return false; }
    virtual void wheel(float notches) { (void)notches; }
    void awake() override;
};

class Text : public Widget {
    ENGINE_COMPONENT(Text)
public:
    static void bindMethods(MethodTable&) {}
    std::string text;
    float fontSize = 0.4f;  ///< world units
    Color color{1, 1, 1, 1};
    enum class Align { Left, Centre, Right } align = Align::Centre;
    /// A one-line text wider than the widget is drawn smaller until it fits (a name beside a score),
    /// instead of running past the widget's sides.
    bool fitWidth = false;
};

class Image : public Widget {
    ENGINE_COMPONENT(Image)
public:
    static void bindMethods(MethodTable&) {}
    std::string sprite;
    Color color{1, 1, 1, 1};
};

/// A tap (down and up inside) calls each binding: an operation by name on a component, with its argument.
class Button : public Widget {
    ENGINE_COMPONENT(Button)
public:
    static void bindMethods(MethodTable&) {}
    struct Binding {
        Handle<Component> target;
        std::string method;
        Arg arg;
    };
    std::vector<Binding> onClick;
    bool interactable = true;
    std::string sprite;
    Color color{1, 1, 1, 1};

    void bind(Component& target, const std::string& method, const Arg& arg = {});
    /// Runs the bindings as a tap would (logs and skips dead targets or unknown names).
    void click();
    bool pressed() const { return pressed_; }

    bool takesTouches() const override { return interactable; }
    void touchDown(const Vec3&) override { pressed_ = true; }
    void touchUp(const Vec3&, bool inside) override;

private:
    bool pressed_ = false;
};

/// A value in [0, 1] set by dragging along the width.
class Slider : public Widget {
    ENGINE_COMPONENT(Slider)
public:
    static void bindMethods(MethodTable&) {}
    float value = 0;
    bool interactable = true;
    /// Only 0 and 1: the value goes to the nearer end as it moves, so a switch of two positions never
    /// rests between them (where the knob would show one choice and the value mean the other).
    bool wholeNumbers = false;
    bool takesTouches() const override { return interactable; }
    void touchDown(const Vec3& p) override { touchMove(p); }
    void touchMove(const Vec3& p) override;
};

class Scrollbar : public Widget {
    ENGINE_COMPONENT(Scrollbar)
public:
    static void bindMethods(MethodTable&) {}
    float value = 1;  ///< 1 = top
};

/// A vertical list whose content moves with the finger unless locked.
class ScrollView : public Widget {
    ENGINE_COMPONENT(ScrollView)
public:
    static void bindMethods(MethodTable&) {}
    bool vertical = true;
    bool verticalLocked = false;
    float contentHeight = 0;  ///< world units; scrolling is possible when it exceeds size.y
    float offset = 0;         ///< how far the content is scrolled down, 0 … max
    Handle<Scrollbar> scrollbar;
    Handle<Object> content;

    /// World units one notch of the mouse wheel scrolls.
    float wheelStep = 0.5f;

    bool takesTouches() const override { return true; }
    void touchDown(const Vec3& p) override {
        lastY_ = p.y;
        held_ = true;
    }
    void touchMove(const Vec3& p) override;
    void touchUp(const Vec3&, bool) override { held_ = false; }
    /// A finger is on the list (from its touch down to its touch up).
    bool held() const { return held_; }
    bool takesWheel() const override { return vertical && !verticalLocked; }
    void wheel(float notches) override { scrollBy(-notches * wheelStep); }
    /// Moves the content by `dy` world units (positive: further down the list), within its ends, and the
    /// scrollbar with it; nothing while locked. The finger, the wheel and the keys all scroll through here.
    void scrollBy(float dy);
    /// How far the content can be scrolled down, 0 when it fits.
    float maxOffset() const;

private:
    float lastY_ = 0;
    bool held_ = false;
};

/// How canvases follow the screen: 0 matches the reference width, 1 the reference height.
class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler)
public:
    static void bindMethods(MethodTable&) {}
    float matchWidthOrHeight = 0;
    Vec2 referenceResolution{1080, 1920};
};

}  // namespace engine
