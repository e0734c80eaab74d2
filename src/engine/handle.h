#pragma once
// Generational weak handles. Every reference between objects and components is a Handle: it reads as empty
// once its target has been destroyed (at the end of the frame that destroyed it), so "does it still exist"
// is always a handle test and no raw pointer outlives a frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

/// Base of everything a handle may point at (objects and components). Registers itself in the slot table
/// for its whole life; the slot's generation changes when it goes, which empties every handle to it.
class Entity {
public:
    Entity();
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return gen_; }

private:
    uint32_t slot_;
    uint32_t gen_;
};

namespace detail {
/// Process-wide table from slot index to the live entity and its generation. Generation 0 is never used,
/// so a default handle is always empty.
class SlotTable {
public:
    void add(Entity* e, uint32_t& slot, uint32_t& gen);
    void remove(uint32_t slot);
    Entity* get(uint32_t slot, uint32_t gen) const {
        return slot < slots_.size() && slots_[slot].gen == gen ? slots_[slot].ptr : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        Entity* ptr = nullptr;
        uint32_t gen = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};
SlotTable& slotTable();
/// Dereferencing an empty handle is a bug in the caller, never a state to carry on from: report and stop.
[[noreturn]] void emptyHandleDereferenced();
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            slot_ = target->slotIndex();
            gen_ = target->slotGeneration();
        }
    }
    Handle(T& target) : Handle(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const std::unique_ptr<U>& owner) : Handle(static_cast<T*>(owner.get())) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    /// The target, or nullptr once it has been destroyed.
    T* get() const { return static_cast<T*>(detail::slotTable().get(slot_, gen_)); }
    T* operator->() const { return get(); }
    /// The target, which must exist: an empty handle stops the program with a message, in every build.
    T& operator*() const {
        T* t = get();
        if (!t) detail::emptyHandleDereferenced();
        return *t;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { slot_ = gen_ = 0; }

    /// Identity, independent of liveness: two handles made from the same target compare equal forever.
    bool operator==(const Handle& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
    bool operator<(const Handle& o) const { return slot_ != o.slot_ ? slot_ < o.slot_ : gen_ < o.gen_; }
    uint64_t id() const { return (uint64_t(gen_) << 32) | slot_; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace engine
