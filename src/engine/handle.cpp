#include "engine/handle.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace detail {

namespace {
// Tables whose world has ended, waiting for the next world. Never freed: a handle may outlive its world and
// still point here. Worlds may be made on more than one thread (a test runner's, a tool's), hence the lock.
struct SparePool {
    std::mutex lock;
    std::vector<SlotTable*> tables;
};
SparePool& spares() {
    static auto* pool = new SparePool;  // never destroyed, like the tables it holds
    return *pool;
}

uint32_t nextGeneration(uint32_t gen) { return gen + 1 == 0 ? 1 : gen + 1; }  // 0 means "never a target"
}  // namespace

void SlotTable::add(Entity* e, uint32_t& slot, uint32_t& gen) {
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.gen = nextGeneration(s.gen);
    s.ptr = e;
    gen = s.gen;
}

void SlotTable::remove(uint32_t slot) {
    Slot& s = slots_[slot];
    s.ptr = nullptr;
    s.gen = nextGeneration(s.gen);  // every outstanding handle now misses
    free_.push_back(slot);
}

void SlotTable::recycle() {
    // Handles from the ended world miss every slot from now on. The free list is rebuilt so that slots are
    // handed out 0, 1, 2 ... and, once those run out, appended: the numbering of a fresh table.
    free_.clear();
    for (size_t i = slots_.size(); i-- > 0;) {
        assert(!slots_[i].ptr && "an entity outlived its world");
        slots_[i].ptr = nullptr;
        slots_[i].gen = nextGeneration(slots_[i].gen);
        free_.push_back(static_cast<uint32_t>(i));
    }
}

SlotTableLease::SlotTableLease() {
    SparePool& pool = spares();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.tables.empty()) {
        table_ = new SlotTable;
    } else {
        table_ = pool.tables.back();
        pool.tables.pop_back();
    }
}

SlotTableLease::~SlotTableLease() {
    table_->recycle();
    SparePool& pool = spares();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.tables.push_back(table_);
}

void emptyHandleDereferenced() {
    std::fprintf(stderr, "fatal: dereferenced an empty handle (its target was destroyed, or it never had one)\n");
    std::abort();
}

}  // namespace detail

void Entity::join(detail::SlotTable& table) {
    table_ = &table;
    table.add(this, slot_, gen_);
}

Entity::~Entity() {
    if (table_) table_->remove(slot_);
}

}  // namespace engine
