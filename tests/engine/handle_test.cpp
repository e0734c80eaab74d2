// Handles: what an empty one does when dereferenced, and how handles behave across worlds.
#include <gtest/gtest.h>

#include "backend/headless/headless_runtime.h"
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
