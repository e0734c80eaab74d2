// Handles: what an empty one does when dereferenced, and how handles behave across worlds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/collider.h"
#include "engine/world.h"

using engine::Handle;
using engine::HeadlessRuntime;
using engine::Object;

TEST(HandleDeathTest, DereferencingAnEmptyHandleStopsWithAMessage) {
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    Handle<Object> gone(a);
    rt.world().destroy(&a);
    rt.step();
    const Handle<Object> never;
    EXPECT_DEATH((void)(*gone).name(), "dereferenced an empty handle");
    EXPECT_DEATH((void)(*never).name(), "dereferenced an empty handle");
}

TEST(HandleTest, DereferencingALiveHandleReachesItsTarget) {
    HeadlessRuntime rt;
    Object& a = rt.world().createObject("a");
    const Handle<Object> h(a);
    EXPECT_EQ(&*h, &a);
}

TEST(HandleTest, EachWorldNumbersItsSlotsFromTheStart) {
    // Whatever an earlier world did (many entities, some freed in the middle), the next one numbers as a
    // fresh process would: objects and components in the order they join, freed slots reused last-in first.
    auto numbering = [] {
        HeadlessRuntime rt;
        engine::World& w = rt.world();
        std::vector<uint32_t> slots;
        Object& a = w.createObject("a");
        Object& b = w.createObject("b");
        auto& area = b.addComponent<engine::BoxArea>();
        slots = {a.slotIndex(), b.slotIndex(), area.slotIndex()};
        w.destroy(&a);
        rt.step();
        slots.push_back(w.createObject("c").slotIndex());
        slots.push_back(w.createObject("d").slotIndex());
        return slots;
    };
    {
        HeadlessRuntime before;
        for (int i = 0; i < 40; ++i) before.world().createObject("filler" + std::to_string(i));
        before.world().destroy(before.world().find("filler7"));
        before.step();
    }
    const std::vector<uint32_t> expected{0, 1, 2, 0, 3};
    EXPECT_EQ(numbering(), expected);
    EXPECT_EQ(numbering(), expected);
}

TEST(HandleTest, AHandleOfAnEndedWorldReadsEmptyEvenWhenItsSlotIsTakenAgain) {
    Handle<Object> outlived;
    Handle<engine::Component> outlivedArea;
    {
        HeadlessRuntime first;
        Object& a = first.world().createObject("a");
        outlived = a;
        outlivedArea = &a.addComponent<engine::BoxArea>();
    }
    EXPECT_FALSE(outlived);
    EXPECT_FALSE(outlivedArea);
    HeadlessRuntime second;
    Object& b = second.world().createObject("b");
    auto& area = b.addComponent<engine::BoxArea>();
    ASSERT_EQ(b.slotIndex(), 0u);  // the very slots the old handles name
    ASSERT_EQ(area.slotIndex(), 1u);
    EXPECT_FALSE(outlived);
    EXPECT_FALSE(outlivedArea);
    EXPECT_FALSE(outlived == Handle<Object>(b));
}
