// Component lookup by class: getComponent, getComponents, getComponentInChildren and World::findComponent
// answer exactly as a dynamic_cast over the object's components would, for exact classes, subclasses asked
// for as their base, unrelated classes, final classes and components waiting for their destruction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/collider.h"
#include "engine/widgets.h"

using engine::Component;
using engine::HeadlessRuntime;
using engine::Object;

namespace {

struct Base : Component {
    ENGINE_COMPONENT(Base)
public:
    static void bindMethods(engine::MethodTable&) {}
};

// A subclass that keeps the base's class name, as a game class that only overrides behaviour would.
struct Derived : Base {};

struct MoreDerived : Derived {};

// A second base ahead of the component part, so a cast has to move the pointer.
struct Mixin {
    virtual ~Mixin() = default;
    int padding = 7;
};
struct Shifted : Mixin, Base {};

struct Other : Component {
    ENGINE_COMPONENT(Other)
public:
    static void bindMethods(engine::MethodTable&) {}
};

struct Leaf final : Component {
    ENGINE_COMPONENT(Leaf)
public:
    static void bindMethods(engine::MethodTable&) {}
};

enum class Kind { Base, Derived, MoreDerived, Shifted, Other, Leaf, Circle, Box, Text };

Component& add(Object& o, Kind k) {
    switch (k) {
        case Kind::Base: return o.addComponent<Base>();
        case Kind::Derived: return o.addComponent<Derived>();
        case Kind::MoreDerived: return o.addComponent<MoreDerived>();
        case Kind::Shifted: return o.addComponent<Shifted>();
        case Kind::Other: return o.addComponent<Other>();
        case Kind::Leaf: return o.addComponent<Leaf>();
        case Kind::Circle: return o.addComponent<engine::CircleArea>();
        case Kind::Box: return o.addComponent<engine::BoxArea>();
        case Kind::Text: return o.addComponent<engine::Text>();
    }
    return o.addComponent<Other>();
}

/// What the lookups answered before class tags: the first live component for which dynamic_cast succeeds.
template <class T>
std::vector<T*> reference(const Object& o) {
    std::vector<T*> out;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) out.push_back(t);
    return out;
}

template <class T>
void expectSameAsCast(const Object& o, const char* query) {
    SCOPED_TRACE(query);
    const std::vector<T*> want = reference<T>(o);
    EXPECT_EQ(o.getComponents<T>(), want);
    EXPECT_EQ(o.getComponent<T>(), want.empty() ? nullptr : want.front());
}

void expectEveryQuerySameAsCast(const Object& o) {
    expectSameAsCast<Component>(o, "Component");
    expectSameAsCast<Base>(o, "Base");
    expectSameAsCast<Derived>(o, "Derived");
    expectSameAsCast<MoreDerived>(o, "MoreDerived");
    expectSameAsCast<Shifted>(o, "Shifted");
    expectSameAsCast<Mixin>(o, "Mixin");
    expectSameAsCast<Other>(o, "Other");
    expectSameAsCast<Leaf>(o, "Leaf");
    expectSameAsCast<engine::Collider>(o, "Collider");
    expectSameAsCast<engine::CircleArea>(o, "CircleArea");
    expectSameAsCast<engine::BoxArea>(o, "BoxArea");
    expectSameAsCast<engine::Widget>(o, "Widget");
    expectSameAsCast<engine::Text>(o, "Text");
}

struct Layout {
    const char* name;
    std::vector<Kind> components;
    std::vector<size_t> destroyed;  // indexes destroyed (waiting for the end of the frame) before the queries
};

const Layout kLayouts[] = {
    {"empty", {}, {}},
    {"exact class only", {Kind::Base}, {}},
    {"subclass before its base", {Kind::Derived, Kind::Base}, {}},
    {"base before its subclass", {Kind::Base, Kind::Derived}, {}},
    {"two levels down", {Kind::Other, Kind::MoreDerived, Kind::Derived}, {}},
    {"cast moves the pointer", {Kind::Shifted, Kind::Base}, {}},
    {"unrelated classes around", {Kind::Other, Kind::Leaf, Kind::Derived, Kind::Other}, {}},
    {"engine subclasses", {Kind::Text, Kind::Circle, Kind::Box}, {}},
    {"the first match is going", {Kind::Derived, Kind::Base, Kind::Leaf}, {0}},
    {"every match is going", {Kind::Base, Kind::Derived, Kind::Other}, {0, 1}},
    {"a final class is going", {Kind::Leaf, Kind::Leaf}, {0}},
};

}  // namespace

TEST(ComponentLookup, EveryLayoutAndQueryAnswersAsADynamicCast) {
    HeadlessRuntime rt;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Object& o = rt.world().createObject(l.name);
        std::vector<Component*> made;
        for (Kind k : l.components) made.push_back(&add(o, k));
        for (size_t i : l.destroyed) rt.world().destroy(made[i]);
        expectEveryQuerySameAsCast(o);
    }
}

TEST(ComponentLookup, SubclassAnswersDoNotDependOnWhichClassWasAskedFirst) {
    // The lookup learns per class whether it derives from the class asked for; asking in the other order on
    // fresh objects must give the same answers.
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    a.addComponent<Other>();
    Derived& d = a.addComponent<Derived>();
    EXPECT_EQ(a.getComponent<Base>(), &d);
    EXPECT_EQ(a.getComponent<Other>(), a.getComponents<Other>().front());
    EXPECT_EQ(a.getComponent<Leaf>(), nullptr);
    Object& b = rt.world().createObject("b");
    Derived& d2 = b.addComponent<Derived>();
    Base& b2 = b.addComponent<Base>();
    EXPECT_EQ(b.getComponent<Base>(), &d2);
    EXPECT_EQ(b.getComponents<Base>(), (std::vector<Base*>{&d2, &b2}));
    EXPECT_EQ(b.getComponent<Derived>(), &d2);
    EXPECT_EQ(b.getComponent<MoreDerived>(), nullptr);
}

TEST(ComponentLookup, ChildrenAndWorldLookupsFollowTheSameRule) {
    HeadlessRuntime rt;
    engine::World& w = rt.world();
    Object& root = w.createObject("root");
    root.addComponent<Other>();
    Object& kid = w.createObject("kid", &root);
    Shifted& s = kid.addComponent<Shifted>();
    Object& grandkid = w.createObject("grandkid", &kid);
    Base& b = grandkid.addComponent<Base>();
    EXPECT_EQ(root.getComponentInChildren<Base>(), static_cast<Base*>(&s));
    EXPECT_EQ(root.getComponentInChildren<Mixin>(), static_cast<Mixin*>(&s));
    EXPECT_EQ(root.getComponentInChildren<Leaf>(), nullptr);
    // By class name: Shifted carries the name "Base" too, and it was made first.
    EXPECT_EQ(w.findComponent<Base>(), static_cast<Base*>(&s));
    w.destroy(&s);
    EXPECT_EQ(root.getComponentInChildren<Base>(), &b);
    EXPECT_EQ(w.findComponent<Base>(), &b);
    EXPECT_EQ(w.findComponent<Leaf>(), nullptr);
}
