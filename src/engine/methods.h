#pragma once
// Operations by name. Each component class binds its public operations in one table; delayed calls,
// button bindings, animation events and the script driver all call through it. An unknown name or an
// argument of the wrong kind is a logged error, never a crash.
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "engine/handle.h"

namespace engine {

class Object;
class Component;

/// Argument of a by-name call: none, int, float, bool, string or an object reference.
using Arg = std::variant<std::monostate, int, float, bool, std::string, Handle<Object>>;

enum class ArgKind { None, Int, Float, Bool, String, Object };

const char* argKindName(ArgKind k);
/// Text form of an argument for log lines.
std::string describeArg(const Arg& a);

class MethodTable {
public:
    struct Entry {
        ArgKind kind = ArgKind::None;
        std::function<void(Component&, const Arg&)> call;
    };

    template <class C>
    void add(const std::string& name, void (C::*m)()) {
        entries_[name] = {ArgKind::None, [m](Component& c, const Arg&) { (static_cast<C&>(c).*m)(); }};
    }
    template <class C, class A>
    void add(const std::string& name, void (C::*m)(A)) {
        using P = std::remove_cvref_t<A>;
        entries_[name] = {kindOf<P>(), [m](Component& c, const Arg& a) { (static_cast<C&>(c).*m)(convert<P>(a)); }};
    }
    /// Operations that return a value are callable by name too; the value is dropped.
    template <class C, class R>
    void add(const std::string& name, R (C::*m)()) {
        entries_[name] = {ArgKind::None, [m](Component& c, const Arg&) { (void)(static_cast<C&>(c).*m)(); }};
    }

    template <class C, class R>
    void add(const std::string& name, R (C::*m)() const) {
        entries_[name] = {ArgKind::None, [m](Component& c, const Arg&) { (void)(static_cast<C&>(c).*m)(); }};
    }
    template <class C, class R, class A>
    void add(const std::string& name, R (C::*m)(A)) {
        using P = std::remove_cvref_t<A>;
        entries_[name] = {kindOf<P>(), [m](Component& c, const Arg& a) { (void)(static_cast<C&>(c).*m)(convert<P>(a)); }};
    }

    const Entry* find(const std::string& name) const {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Entry>& entries() const { return entries_; }

    /// True when an argument can be passed to a parameter of this kind (an int widens to a float; a missing
    /// argument passes the parameter's default value, as a button bound without an argument does).
    static bool accepts(ArgKind param, const Arg& a);

private:
    template <class P>
    static constexpr ArgKind kindOf() {
        if constexpr (std::is_same_v<P, int>) return ArgKind::Int;
        else if constexpr (std::is_same_v<P, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<P, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<P, std::string>) return ArgKind::String;
        else if constexpr (std::is_same_v<P, Handle<Object>>) return ArgKind::Object;
        else static_assert(sizeof(P) == 0, "unsupported by-name argument type");
    }
    template <class P>
    static P convert(const Arg& a) {
        if constexpr (std::is_same_v<P, float>) {
            if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        }
        if (auto* v = std::get_if<P>(&a)) return *v;
        return P{};
    }

    std::map<std::string, Entry> entries_;
};

}  // namespace engine

/// Put inside a component class: gives it its class name and its method table, filled by the class's
/// static `bindMethods(engine::MethodTable&)`.
#define ENGINE_COMPONENT(Class)                                                      \
public:                                                                              \
    static constexpr const char* kClassName = #Class;                                \
    const char* className() const override { return kClassName; }                    \
    static const ::engine::MethodTable& staticMethods() {                            \
        static const ::engine::MethodTable table = [] {                              \
            ::engine::MethodTable t;                                                 \
            Class::bindMethods(t);                                                   \
            return t;                                                                \
        }();                                                                         \
        return table;                                                                \
    }                                                                                \
    const ::engine::MethodTable& methods() const override { return staticMethods(); } \
                                                                                     \
private:
