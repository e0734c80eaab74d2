// The ad settings: the build's priority flags, and the stand-in networks as the window and the headless runs
// install them, changed by the settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ads/admanager.h"
#include "backend/headless/headless_runtime.h"
#include "engine/log.h"
#include "engine/object.h"
#include "platform/services.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"

namespace {

namespace fs = std::filesystem;

// Loading scene 0 and stepping once is enough for the facade to exist, so the lookup comes after
// both. The OR on a pair passes when at least one of its flags is set. The facade's object must be
// kept, because later scenes look up the same one.
TEST(AdSettings, TheBuildSetsOneFlagOfEachPairOnTheFirstScenesFacade) {
    engine::HeadlessRuntime rt;
    registerScenes(rt.world());
    rt.world().loadSceneNow(0);
    rt.step();
    admanager* facade = admanager::instance(rt.world()).get();
    ASSERT_NE(facade, nullptr);
    EXPECT_TRUE(facade->AdmobPriorityInter || facade->SecondPriorityInter);
    EXPECT_TRUE(facade->AdmobPriorityRewarded || facade->SecondPriorityRewarded);
    EXPECT_TRUE(facade->gameObject().kept());
}

// Fill is the one setting here that depends on which services are installed: true for Desktop,
// false for Headless. The load delay is 0.5 for both.
TEST(AdSettings, TheWindowsNetworksFillAndHeadlessOnesDoNot) {
    for (auto which : {scenes::Services::Desktop, scenes::Services::Headless}) {
        engine::World w;
        scenes::installPlatformServices(w, which);
        const bool desktop = which == scenes::Services::Desktop;
        EXPECT_EQ(platform::firstAdNetwork(w).settings().fill, desktop);
        EXPECT_EQ(platform::secondAdNetwork(w).settings().fill, desktop);
        EXPECT_DOUBLE_EQ(platform::firstAdNetwork(w).settings().loadDelay, 0.5);
    }
}

TEST(AdSettings, TheFileChangesTheNetworksAndTheFlags) {
    std::string tmpl = (fs::temp_directory_path() / "dicefuse-ad-settings-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer and not a
    // literal.
    const std::string dir = mkdtemp(tmpl.data());
    const std::string path = dir + "/settings.ini";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the loader opens the file.
    std::ofstream(path) << "ads.first.fill = false\nads.first.delay = 1.5\nads.first.error = sold out\n"
                           "ads.second.fill = yes\nads.second.delay = -1\nads.admob_priority_inter = false\n"
                           "ads.second_priority_inter = true\n";
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    engine::Log log;
    EXPECT_TRUE(scenes::loadSettingsFile(scenes::settings(w), path, log));
    EXPECT_TRUE(log.contains("bad value for \"ads.second.delay\""));
    // The networks take their values from the world's settings at this call, so the file has to be
    // loaded first. The second network fills although Headless alone would leave it off.
    scenes::installPlatformServices(w, scenes::Services::Headless);
    EXPECT_FALSE(platform::firstAdNetwork(w).settings().fill);
    EXPECT_DOUBLE_EQ(platform::firstAdNetwork(w).settings().loadDelay, 1.5);
    EXPECT_EQ(platform::firstAdNetwork(w).settings().failureMessage, "sold out");
    EXPECT_TRUE(platform::secondAdNetwork(w).settings().fill);
    // The delay of -1 was refused with a warning, so the default 0.5 remains.
    EXPECT_DOUBLE_EQ(platform::secondAdNetwork(w).settings().loadDelay, 0.5);
    // The flags reach the facade the first scene builds.
    registerScenes(w);
    w.loadSceneNow(0);
    rt.step();
    admanager* facade = admanager::instance(w).get();
    ASSERT_NE(facade, nullptr);
    EXPECT_FALSE(facade->AdmobPriorityInter);
    EXPECT_TRUE(facade->SecondPriorityInter);
    EXPECT_FALSE(facade->AdmobPriorityRewarded) << "not named in the file: the default";
    EXPECT_TRUE(facade->SecondPriorityRewarded);
    // With an error code, a failed removal does not throw and so cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
