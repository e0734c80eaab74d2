#include "engine/handle.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace detail {

void SlotTable::add(Entity* e, uint32_t& slot, uint32_t& gen) {
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.gen = s.gen + 1 == 0 ? 1 : s.gen + 1;  // generation 0 means "never a target"
    s.ptr = e;
    gen = s.gen;
}

void SlotTable::remove(uint32_t slot) {
    Slot& s = slots_[slot];
    s.ptr = nullptr;
    ++s.gen;  // every outstanding handle now misses
    if (s.gen == 0) s.gen = 1;
    free_.push_back(slot);
}

SlotTable& slotTable() {
    static SlotTable table;
    return table;
}

void emptyHandleDereferenced() {
    std::fprintf(stderr, "fatal: dereferenced an empty handle (its target was destroyed, or it never had one)\n");
    std::abort();
}

}  // namespace detail

Entity::Entity() { detail::slotTable().add(this, slot_, gen_); }
Entity::~Entity() { detail::slotTable().remove(slot_); }

}  // namespace engine
