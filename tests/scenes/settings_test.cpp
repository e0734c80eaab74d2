/*
 * Writes small settings files, loads them and checks both the values read and the warnings logged,
 * then follows the values into the installed platform services. The loader changes a settings
 * object in place, so what a file does not name keeps its earlier value. When a world is involved
 * the order matters: fill its settings, install the services, then load scenes, since each step
 * uses what the one before left. The last test runs two worlds side by side to show that settings
 * belong to a world and not to the process.
 */
#include "scenes/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "ads/admanager.h"
#include "backend/headless/headless_runtime.h"
#include "engine/log.h"
#include "platform/services.h"
#include "platform/social_services.h"
#include "platform/url_opener.h"
#include "scenes/scenes.h"
#include "screens/privacy_script.h"
#include "screens/rate_us.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so folder, log and settings start fresh
// and no test sees another's file or warnings.
class SettingsFile : public ::testing::Test {
public:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dicefuse-settings-XXXXXX").string();
        // mkdtemp fills in the X's inside the string's buffer and creates the folder, so parallel
        // runs of the tests get different ones.
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // The error code form of remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Uses the same file name on every call, so a second write replaces the first text. The
    // temporary stream is closed before the path is returned, so the caller can load it at once.
    std::string write(const std::string& text) {
        const std::string p = dir + "/settings.ini";
        std::ofstream(p) << text;
        return p;
    }
    std::string dir;
    engine::Log log;
    /// What a run would start with before the file is read over it.
    scenes::Settings read;
};

TEST_F(SettingsFile, DefaultsHoldWithoutAFile) {
    // A missing file is an ordinary start: the loader returns false, but logs nothing.
    EXPECT_FALSE(scenes::loadSettingsFile(read, dir + "/absent.ini", log));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(read.storeIdentifier, "com.dicefuse.game");
    EXPECT_EQ(read.privacyPolicyUrl, "");
    EXPECT_FALSE(read.gameServiceSignedIn);
    EXPECT_TRUE(read.gameServiceSignInSucceeds);
}

TEST_F(SettingsFile, AFileOverridesWhatItNamesAndSkipsWhatItCannotRead) {
    const std::string p = write(
        "# publisher settings\n"
        "store_identifier = org.example.dice\n"
        "privacy_policy_url=https://example.org/privacy?a=1=2\n"
        "\n"
        "game_service.signed_in = yes\n"
        "game_service.sign_in_succeeds = maybe\n"
        "colour = blue\n"
        "just words\n");
    // Lines that cannot be read do not make the load fail; it returns true and the good lines
    // around them count.
    ASSERT_TRUE(scenes::loadSettingsFile(read, p, log));
    EXPECT_EQ(read.storeIdentifier, "org.example.dice");
    // The line is split at its first equals sign, so those inside the address stay part of the
    // value.
    EXPECT_EQ(read.privacyPolicyUrl, "https://example.org/privacy?a=1=2");
    EXPECT_TRUE(read.gameServiceSignedIn);
    EXPECT_TRUE(read.gameServiceSignInSucceeds) << "a bad value leaves the default";
    EXPECT_TRUE(log.contains(p + ":6: bad value for \"game_service.sign_in_succeeds\""));
    EXPECT_TRUE(log.contains(p + ":7: unknown key \"colour\""));
    EXPECT_TRUE(log.contains(p + ":8: not a \"key = value\" line"));
}

TEST_F(SettingsFile, APathThatIsNotARegularFileIsNotRead) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo}) {
        SCOPED_TRACE(path);
        // A log for each path, so a warning about the folder cannot satisfy the check for the
        // FIFO.
        engine::Log l;
        // A FIFO with no writer would block start-up for ever; it is refused before it is opened.
        EXPECT_FALSE(scenes::loadSettingsFile(read, path, l));
        EXPECT_TRUE(l.contains("warning: settings " + path + ": not a regular file, not read"));
        EXPECT_FALSE(l.contains("settings read from"));
    }
}

TEST_F(SettingsFile, WhatTheFileSaysIsQuotedAndCutInTheLog) {
    // The first key holds an escape sequence that sets a terminal's title, the second is 300 bytes
    // long. Printed raw, the first would act on the terminal of whoever reads the log.
    const std::string p = write("colour\x1b]0;owned\x07 = blue\n" + std::string(300, 'k') + " = 1\n");
    ASSERT_TRUE(scenes::loadSettingsFile(read, p, log));
    // Control bytes appear as visible text, here a backslash, an x and two hex digits.
    EXPECT_TRUE(log.contains(p + ":1: unknown key \"colour\\x1b]0;owned\\x07\", skipped"));
    // The first 200 bytes are shown, followed by the full length, so the reader can see that
    // something was cut.
    EXPECT_TRUE(log.contains(p + ":2: unknown key \"" + std::string(200, 'k') + "...\" (300 bytes), skipped"));
    for (const std::string& l : log.lines()) EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
}

TEST_F(SettingsFile, ALineBeyondTheLengthLimitEndsTheReading) {
    const std::string p = write("store_identifier = org.example.dice\nprivacy_policy_url = " + std::string(5000, 'z') +
                                "\ngame_service.signed_in = yes\n");
    // The result is still true, as the line before the long one was read and applied.
    EXPECT_TRUE(scenes::loadSettingsFile(read, p, log));
    EXPECT_EQ(read.storeIdentifier, "org.example.dice");
    // The long line is dropped whole: no shortened address is stored, which could have pointed
    // somewhere else.
    EXPECT_EQ(read.privacyPolicyUrl, "");
    EXPECT_FALSE(read.gameServiceSignedIn) << "nothing after the long line is read";
    EXPECT_TRUE(log.contains(p + ":2: the line is longer than 4096 bytes; the rest of the file is not read"));
}

TEST_F(SettingsFile, TheDefaultPathFollowsTheEnvironment) {
    const char* old = std::getenv("DICEFUSE_SETTINGS");
    // Copied into a string before the variable is changed, because the pointer getenv returns may
    // not survive setenv. The environment belongs to the whole process, so both variables are put
    // back at the end.
    const std::string saved = old ? old : "";
    setenv("DICEFUSE_SETTINGS", "/somewhere/else.ini", 1);
    EXPECT_EQ(scenes::defaultSettingsPath(), "/somewhere/else.ini");
    // This variable wins over XDG_CONFIG_HOME, so it has to be gone before the second path can be
    // checked.
    unsetenv("DICEFUSE_SETTINGS");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(scenes::defaultSettingsPath(), "/cfg/dicefuse/settings.ini");
    // An empty saved value counts as not set, so the variable is removed instead of being left at
    // the test's value.
    if (savedXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (!saved.empty()) setenv("DICEFUSE_SETTINGS", saved.c_str(), 1);
}

TEST_F(SettingsFile, ThePlatformStandInsAreInstalledFromTheSettings) {
    engine::World w;
    // Signed in, yet with sign-in set to fail: the two settings are independent, and an existing
    // sign-in is reported whatever a new attempt would do.
    scenes::settings(w).gameServiceSignedIn = true;
    scenes::settings(w).gameServiceSignInSucceeds = false;
    scenes::installPlatformServices(w, scenes::Services::Desktop);
    // A pointer cast gives null for another type, so a wrong opener fails the check instead of
    // throwing.
    EXPECT_NE(dynamic_cast<platform::SystemUrlOpener*>(&platform::urlOpener(w)), nullptr);
    EXPECT_TRUE(platform::gameService(w).isLocalUserSignedIn(log));
    // Installing again on the same world replaces the opener, so the last call decides which kind
    // answers.
    scenes::installPlatformServices(w, scenes::Services::Headless);
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(w)), nullptr);
}

TEST_F(SettingsFile, ALeaderboardAddressSelectsTheScoreServerClient) {
    const std::string p = write(
        "leaderboard.url = ftp://scores.example.org\n"
        "social.token_key = s3cret\n");
    ASSERT_TRUE(scenes::loadSettingsFile(read, p, log));
    EXPECT_EQ(read.leaderboardUrl, "");  // not http(s): skipped with a warning
    EXPECT_EQ(read.socialTokenKey, "s3cret");
    // The token key is a secret: the loader may store it, but no log line may repeat its value.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    {
        engine::World w;
        scenes::settings(w) = read;
        scenes::installPlatformServices(w, scenes::Services::Headless);
        // The refused address left the setting empty, and with an empty address no score server
        // client is installed.
        EXPECT_EQ(platform::networkLeaderboardService(w), nullptr);
        EXPECT_EQ(platform::socialNetwork(w).settings().tokenKey, "s3cret");
    }
    // A second file read over the same values keeps what it does not name.
    engine::World w;
    scenes::settings(w) = read;
    // The world's settings already hold the key from the first file. write replaces that file's
    // text, so the key checked next can only come from the earlier values.
    ASSERT_TRUE(scenes::loadSettingsFile(scenes::settings(w), write("leaderboard.url = http://127.0.0.1:1\n"), log));
    EXPECT_EQ(scenes::settings(w).socialTokenKey, "s3cret");
    scenes::installPlatformServices(w, scenes::Services::Headless);
    EXPECT_NE(platform::networkLeaderboardService(w), nullptr);
    // With the server client chosen, asking for the other leaderboard service is a programming
    // error and throws; callers have to check for the network one first.
    EXPECT_THROW(platform::leaderboardService(w), std::logic_error);
}

// Two runs side by side in one process, each started from a settings file of its own: the menu's rate and
// privacy buttons, the ad facade and the game service of each answer from that run's settings alone, and a
// world made after them starts from the defaults.
TEST_F(SettingsFile, TwoWorldsInOneProcessNeverSeeEachOthersSettings) {
    // What one run is given and what it must then show; the two runs differ in each field.
    struct Run {
        std::string file;
        std::vector<std::string> opened;  // after a press on rate-now, then on the privacy button
        bool admobFirst;
        bool signedIn;
    };
    // The second file names no privacy address, so its button must open the empty default. If
    // settings were shared, the first run's address would turn up there.
    const std::vector<Run> runs = {
        {"store_identifier = org.example.one\nprivacy_policy_url = https://one.example/privacy\n"
         "game_service.signed_in = yes\n",
         {"market://details?id=org.example.one", "https://one.example/privacy"}, true, true},
        {"store_identifier = org.example.two\nads.admob_priority_inter = no\nads.second_priority_inter = yes\n",
         {"market://details?id=org.example.two", ""}, false, false},
    };
    // Both runtimes stay alive to the end of the test. Held by pointer, they keep their addresses
    // when the vector grows.
    std::vector<std::unique_ptr<engine::HeadlessRuntime>> rts;
    for (size_t i = 0; i < runs.size(); ++i) {
        engine::World& w = rts.emplace_back(std::make_unique<engine::HeadlessRuntime>())->world();
        const std::string path = dir + "/run" + std::to_string(i) + ".ini";
        std::ofstream(path) << runs[i].file;
        // Each world is filled and given its services before its scenes are registered, and no
        // scene is loaded until both worlds are ready. A value shared between them would by then
        // hold the second file's text.
        ASSERT_TRUE(scenes::loadSettingsFile(scenes::settings(w), path, w.log()));
        scenes::installPlatformServices(w, scenes::Services::Headless);
        registerScenes(w);
    }
    // Both runs start (the splash builds the kept ad facade) and open their menus only after both files are read.
    for (auto& rt : rts) {
        // The splash has to run first, because the ad facade looked up later is built there and
        // carried over into the menu.
        rt->world().loadSceneNow(0);
        rt->step();
        rt->world().loadSceneNow(rt->world().sceneIndex("MainMenue"));
        rt->step();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        engine::World& w = rts[i]->world();
        RateUs* rate = w.findComponent<RateUs>();
        privacyScript* privacy = w.findComponent<privacyScript>();
        admanager* facade = admanager::instance(w).get();
        ASSERT_TRUE(rate && privacy && facade);
        // The order of the two presses matters, as the opener's list is compared entry by entry
        // with the expected one.
        rate->Clicked();
        ASSERT_TRUE(privacy->callMethod("OpenPrivacyPilcyLink"));
        // The comparison covers the whole list, so an extra opening fails as well. The reference
        // cast throws if another kind of opener is installed.
        EXPECT_EQ(dynamic_cast<platform::RecordingUrlOpener&>(platform::urlOpener(w)).opened, runs[i].opened);
        EXPECT_EQ(facade->AdmobPriorityInter, runs[i].admobFirst);
        // The files set the two flags to opposite values, or leave them at opposite defaults, so
        // one expected bool covers both.
        EXPECT_EQ(facade->SecondPriorityInter, !runs[i].admobFirst);
        EXPECT_EQ(platform::gameService(w).isLocalUserSignedIn(log), runs[i].signedIn);
    }
    // Made after both runs have loaded and used their files, so a file that had changed the
    // defaults themselves would show here.
    engine::World fresh;
    EXPECT_EQ(scenes::settings(fresh).storeIdentifier, "com.dicefuse.game");
    EXPECT_EQ(scenes::settings(fresh).privacyPolicyUrl, "");
    EXPECT_TRUE(scenes::settings(fresh).adsAdmobPriorityInter);
    EXPECT_FALSE(scenes::settings(fresh).gameServiceSignedIn);
}

}  // namespace
