/*
 * Switches components on and off and calls their operations by name. An immediate call is looked
 * up in the class's method table and run here, while delayed calls and routines are handed to the
 * world under this component.
 */
#include "engine/component.h"

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

const MethodTable& Component::methods() const {
    static const MethodTable empty;
    return empty;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The new setting is already stored, so switching before awake or under an inactive object
    // changes the flag without calling a hook.
    if (!awoken_ || destroying_ || !object_->activeInHierarchy()) return;
    if (on && !enabledSent_) {
        // Set before the hook runs: if onEnable switches the component off again, the nested call
        // sees true and still delivers onDisable.
        enabledSent_ = true;
        onEnable();
    } else if (!on && enabledSent_) {
        enabledSent_ = false;
        onDisable();
    }
}

void Component::invoke(const std::string& method, double delay, const Arg& arg) {
    world().scheduleCall(this, method, delay, arg);
}

void Component::cancelInvoke(const std::string& method) { world().cancelCalls(this, &method); }

void Component::cancelInvokes() { world().cancelCalls(this, nullptr); }

bool Component::isInvoking(const std::string& method) const { return world().hasCall(this, method); }

bool Component::callMethod(const std::string& method, const Arg& arg) {
    const MethodTable::Entry* e = methods().find(method);
    if (!e) {
        world().log().error(std::string(className()) + " on " + object_->name() + " has no operation \"" + method +
                            "\"");
        return false;
    }
    // Checked before the call, so a mismatched argument is logged and never reaches the operation.
    if (!MethodTable::accepts(e->kind, arg)) {
        world().log().error(std::string(className()) + "." + method + " takes " + argKindName(e->kind) +
                            ", not " + describeArg(arg));
        return false;
    }
    e->call(*this, arg);
    return true;
}

void Component::startRoutine(Routine routine) { world().startRoutine(this, std::move(routine)); }

void Component::stopRoutines() { world().stopRoutines(this); }

}  // namespace engine
