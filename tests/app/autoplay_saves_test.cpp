// The autoplay options of the kill test: saving as the app goes to the background and back, and the states
// the store file goes through, as the file itself holds them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "scenes/scenes.h"

namespace {

std::vector<std::string> savedLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("saved: ", 0) == 0) lines.push_back(l.substr(7));
    return lines;
}

TEST(AutoplaySaves, PrintsEveryStateOfTheFileFromTheStoreItFinds) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dicefuse-autoplay-saves-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string store = (dir / "store.sqlite").string();
    auto play = [&](const std::string& seed) {
        std::ostringstream out, err;
        const int status = app::autoplayCommand(
            {"--mode", "3", "--games", "1", "--seed", seed, "--store", store, "--save-every", "1", "--saves"},
            registerScenes, out, err);
        EXPECT_EQ(status, 0) << err.str();
        return savedLines(out.str());
    };
    const std::vector<std::string> first = play("3");
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first.front(), "");  // a new store holds no saved game
    // Saves during play write the board with its score; the game over leaves the score 0 and no board.
    EXPECT_TRUE(first[1].rfind("3NewScore=", 0) == 0 && first[1].find(" GridTile3") != std::string::npos) << first[1];
    EXPECT_EQ(first.back(), "3NewScore=0");
    for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]);  // only changes are printed

    // The next run finds the file as the first one left it.
    const std::vector<std::string> second = play("4");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), first.back());
    std::filesystem::remove_all(dir);
}

TEST(AutoplaySaves, RefusesWhatCannotWork) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--saves"}, {"--save-every", "0"}, {"--save-every", "x"}, {"--kill-at-frame", "0"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(app::autoplayCommand(args, registerScenes, out, err), 2) << args[0];
        EXPECT_EQ(err.str().rfind("error: " + args[0], 0), 0u) << err.str();
    }
}

}  // namespace
