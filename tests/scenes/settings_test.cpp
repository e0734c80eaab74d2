/*
 * Checks how settings are read from a "key = value" file and what the platform services make of
 * them. The file tests write a small file into a temporary folder, load it, then look at the
 * settings object and at the lines left in the log. The settings object is shared by the whole
 * process, so the fixture resets it around each test. The tests of the services install them into
 * a world after the settings are in place.
 */
#include "scenes/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "platform/services.h"
#include "platform/social_services.h"

namespace {

namespace fs = std::filesystem;

// Gives each test default settings, a new empty folder and its own log. gtest builds a new fixture
// object per test, so log lines do not carry over.
class SettingsFile : public ::testing::Test {
public:
    void SetUp() override {
        scenes::resetSettings();
        // mkdtemp replaces the six X's in place, so it needs the writable buffer that tmpl.data()
        // gives.
        std::string tmpl = (fs::temp_directory_path() / "dicefuse-settings-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        scenes::resetSettings();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string write(const std::string& text) {
        const std::string p = dir + "/settings.ini";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. A second call in the same test overwrites the
        // first text.
        std::ofstream(p) << text;
        return p;
    }
    std::string dir;
    engine::Log log;
};

TEST_F(SettingsFile, DefaultsHoldWithoutAFile) {
    EXPECT_FALSE(scenes::loadSettingsFile(dir + "/absent.ini", log));
    // A missing file is an ordinary case: the load returns false but logs nothing, unlike a path
    // of the wrong kind.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(scenes::settings().storeIdentifier, "com.dicefuse.game");
    EXPECT_EQ(scenes::settings().privacyPolicyUrl, "");
    EXPECT_FALSE(scenes::settings().gameServiceSignedIn);
    EXPECT_TRUE(scenes::settings().gameServiceSignInSucceeds);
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
    ASSERT_TRUE(scenes::loadSettingsFile(p, log));
    EXPECT_EQ(scenes::settings().storeIdentifier, "org.example.dice");
    // The line is split at its first '=', so the later ones stay in the value.
    EXPECT_EQ(scenes::settings().privacyPolicyUrl, "https://example.org/privacy?a=1=2");
    EXPECT_TRUE(scenes::settings().gameServiceSignedIn);
    EXPECT_TRUE(scenes::settings().gameServiceSignInSucceeds) << "a bad value leaves the default";
    EXPECT_TRUE(log.contains(p + ":6: bad value for \"game_service.sign_in_succeeds\""));
    EXPECT_TRUE(log.contains(p + ":7: unknown key \"colour\""));
    EXPECT_TRUE(log.contains(p + ":8: not a \"key = value\" line"));
}

TEST_F(SettingsFile, APathThatIsNotARegularFileIsNotRead) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo}) {
        SCOPED_TRACE(path);
        engine::Log l;
        // A FIFO with no writer would block start-up for ever; it is refused before it is opened.
        EXPECT_FALSE(scenes::loadSettingsFile(path, l));
        EXPECT_TRUE(l.contains("warning: settings " + path + ": not a regular file, not read"));
        EXPECT_FALSE(l.contains("settings read from"));
    }
}

TEST_F(SettingsFile, WhatTheFileSaysIsQuotedAndCutInTheLog) {
    const std::string p = write("colour\x1b]0;owned\x07 = blue\n" + std::string(300, 'k') + " = 1\n");
    ASSERT_TRUE(scenes::loadSettingsFile(p, log));
    // The control bytes are logged as the visible text \x1b and \x07, so printing the log cannot
    // trigger a terminal escape sequence.
    EXPECT_TRUE(log.contains(p + ":1: unknown key \"colour\\x1b]0;owned\\x07\", skipped"));
    EXPECT_TRUE(log.contains(p + ":2: unknown key \"" + std::string(200, 'k') + "...\" (300 bytes), skipped"));
    for (const std::string& l : log.lines()) EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
}

TEST_F(SettingsFile, ALineBeyondTheLengthLimitEndsTheReading) {
    const std::string p = write("store_identifier = org.example.dice\nprivacy_policy_url = " + std::string(5000, 'z') +
                                "\ngame_service.signed_in = yes\n");
    EXPECT_TRUE(scenes::loadSettingsFile(p, log));
    EXPECT_EQ(scenes::settings().storeIdentifier, "org.example.dice");
    EXPECT_EQ(scenes::settings().privacyPolicyUrl, "");
    EXPECT_FALSE(scenes::settings().gameServiceSignedIn) << "nothing after the long line is read";
    EXPECT_TRUE(log.contains(p + ":2: the line is longer than 4096 bytes; the rest of the file is not read"));
}

TEST_F(SettingsFile, TheDefaultPathFollowsTheEnvironment) {
    const char* old = std::getenv("DICEFUSE_SETTINGS");
    // Copied at once, because the setenv and unsetenv calls below may invalidate the pointer from
    // getenv.
    const std::string saved = old ? old : "";
    setenv("DICEFUSE_SETTINGS", "/somewhere/else.ini", 1);
    EXPECT_EQ(scenes::defaultSettingsPath(), "/somewhere/else.ini");
    unsetenv("DICEFUSE_SETTINGS");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(scenes::defaultSettingsPath(), "/cfg/dicefuse/settings.ini");
    // An empty copy stands for both unset and set to nothing; either way the variable ends up
    // unset.
    if (savedXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (!saved.empty()) setenv("DICEFUSE_SETTINGS", saved.c_str(), 1);
}

TEST_F(SettingsFile, ThePlatformStandInsAreInstalledFromTheSettings) {
    scenes::settings().gameServiceSignedIn = true;
    scenes::settings().gameServiceSignInSucceeds = false;
    engine::World w;
    scenes::installPlatformServices(w, scenes::Services::Desktop);
    EXPECT_NE(dynamic_cast<platform::SystemUrlOpener*>(&platform::urlOpener(w)), nullptr);
    EXPECT_TRUE(platform::gameService(w).isLocalUserSignedIn(log));
    // Installing again on the same world replaces the opener that the first call put there.
    scenes::installPlatformServices(w, scenes::Services::Headless);
    EXPECT_NE(dynamic_cast<platform::RecordingUrlOpener*>(&platform::urlOpener(w)), nullptr);
}

TEST_F(SettingsFile, ALeaderboardAddressSelectsTheScoreServerClient) {
    const std::string p = write(
        "leaderboard.url = ftp://scores.example.org\n"
        "social.token_key = s3cret\n");
    ASSERT_TRUE(scenes::loadSettingsFile(p, log));
    EXPECT_EQ(scenes::settings().leaderboardUrl, "");  // not http(s): skipped with a warning
    EXPECT_EQ(scenes::settings().socialTokenKey, "s3cret");
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    {
        engine::World w;
        scenes::installPlatformServices(w, scenes::Services::Headless);
        EXPECT_EQ(platform::networkLeaderboardService(w), nullptr);
        EXPECT_EQ(platform::socialNetwork(w).settings().tokenKey, "s3cret");
    }
    ASSERT_TRUE(scenes::loadSettingsFile(write("leaderboard.url = http://127.0.0.1:1\n"), log));
    engine::World w;
    scenes::installPlatformServices(w, scenes::Services::Headless);
    EXPECT_NE(platform::networkLeaderboardService(w), nullptr);
    // With an address set, asking for the plain leaderboard service throws instead of returning
    // one, so code that may run in either setup has to look at networkLeaderboardService first.
    EXPECT_THROW(platform::leaderboardService(w), std::logic_error);
}

}  // namespace
