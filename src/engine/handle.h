#pragma once
// Generational weak handles. Every reference between objects and components is a Handle: it reads as empty
// once its target has been destroyed (at the end of the frame that destroyed it), so "does it still exist"
// is always a handle test and no raw pointer outlives a frame.
//
// Each world numbers its entities in its own slot table, so slot numbers (and with them handle ids and the
// handle order) never depend on what an earlier world in the same process did. A handle carries a pointer
// to its table; tables are never freed, only recycled for the next world once theirs has ended, so a handle
// that outlives its world stays safe to test and reads empty.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class World;

namespace detail {
class SlotTable;
}

/// Base of everything a handle may point at (objects and components). Its world gives it a slot when it
/// joins (objects when made, components when attached to an object); the slot's generation changes when it
/// goes, which empties every handle to it. Until it joins, a handle to it reads empty.
class Entity {
public:
    Entity() = default;
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return gen_; }
    const detail::SlotTable* slotTable() const { return table_; }

private:
    friend class World;
    void join(detail::SlotTable& table);

    detail::SlotTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

namespace detail {
/// One world's table from slot index to the live entity and its generation. Generation 0 is never used,
/// so a default handle is always empty.
class SlotTable {
public:
    void add(Entity* e, uint32_t& slot, uint32_t& gen);
    void remove(uint32_t slot);
    Entity* get(uint32_t slot, uint32_t gen) const {
        return slot < slots_.size() && slots_[slot].gen == gen ? slots_[slot].ptr : nullptr;
    }

private:
    friend class SlotTableLease;
    /// The world has ended: every handle into the table goes empty and slots are handed out from 0 again.
    void recycle();

    struct Slot {
        Entity* ptr = nullptr;
        uint32_t gen = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

/// A world's hold on a slot table for the world's whole life: a recycled table when one is spare, else a new
/// one. Given back when the world's last entity has gone.
class SlotTableLease {
public:
    SlotTableLease();
    ~SlotTableLease();
    SlotTableLease(const SlotTableLease&) = delete;
    SlotTableLease& operator=(const SlotTableLease&) = delete;
    SlotTable& table() const { return *table_; }

private:
    SlotTable* table_;
};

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
            table_ = target->slotTable();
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
    T* get() const { return table_ ? static_cast<T*>(table_->get(slot_, gen_)) : nullptr; }
    T* operator->() const { return get(); }
    /// The target, which must exist: an empty handle stops the program with a message, in every build.
    T& operator*() const {
        T* t = get();
        if (!t) detail::emptyHandleDereferenced();
        return *t;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() {
        table_ = nullptr;
        slot_ = gen_ = 0;
    }

    /// Identity, independent of liveness: two handles made from the same target compare equal forever.
    bool operator==(const Handle& o) const { return slot_ == o.slot_ && gen_ == o.gen_ && table_ == o.table_; }
    bool operator<(const Handle& o) const {
        if (slot_ != o.slot_) return slot_ < o.slot_;
        if (gen_ != o.gen_) return gen_ < o.gen_;
        return std::less<const detail::SlotTable*>()(table_, o.table_);
    }
    /// Unique among the handles of one world.
    uint64_t id() const { return (uint64_t(gen_) << 32) | slot_; }

private:
    const detail::SlotTable* table_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace engine
