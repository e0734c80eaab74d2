/*
 * Puts by-name arguments into words and decides which values a parameter may take. The acceptance
 * test has to match convert in the header, which silently passes a default value when the
 * argument's type does not fit.
 */
#include "engine/methods.h"

#include <sstream>

#include "engine/object.h"

namespace engine {

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

std::string describeArg(const Arg& a) {
    std::ostringstream s;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // Bool needs its own branch ahead of the general one, or it would print as 1 or 0. A
            // handle is followed only after it tests true.
            if constexpr (std::is_same_v<V, std::monostate>) s << "(none)";
            else if constexpr (std::is_same_v<V, bool>) s << (v ? "true" : "false");
            else if constexpr (std::is_same_v<V, Handle<Object>>) s << (v ? "object " + v->name() : "(destroyed object)");
            else s << v;
        },
        a);
    return s.str();
}

bool MethodTable::accepts(ArgKind param, const Arg& a) {
    if (std::holds_alternative<std::monostate>(a)) return true;
    switch (param) {
        case ArgKind::None: return false;
        case ArgKind::Int: return std::holds_alternative<int>(a);
        // An int 3 arrives as 3.0f. The reverse is refused, since convert would turn a float into
        // 0.
        case ArgKind::Float: return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
        case ArgKind::Bool: return std::holds_alternative<bool>(a);
        case ArgKind::String: return std::holds_alternative<std::string>(a);
        case ArgKind::Object: return std::holds_alternative<Handle<Object>>(a);
    }
    return false;
}

}  // namespace engine
