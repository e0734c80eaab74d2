// What a game played in the window meets that a headless replay does not, and how the record makes up for
// it. The window's test-ad viewer holds the screen while a full-screen ad is up: the touches and the back key
// of that time are the viewer's, so the record says when it held the screen (adopened / adclosed) and the
// replay keeps those inputs from the game as the viewer did. The window's size is not needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/autoplay.h"
#include "app/replay_command.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "game/game_manager.h"
#include "platform/stand_in_ad_overlay.h"
#include "records/record_format.h"
#include "scenes/scenes.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Replayed {
    int status;
    std::string out;
};

Replayed replayText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    std::ostringstream out, err;
    const int status = app::replayCommand({file.string(), "--verify"}, registerScenes, out, err);
    return {status, out.str() + err.str()};
}

/// The newest game record of a folder.
fs::path newestRecord(const fs::path& dir) {
    fs::path record;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("game-", 0) == 0 && e.path() > record) record = e.path();
    return record;
}

TEST(WindowGameRecord, TouchesTheAdViewerTookReachNothingInTheReplay) {
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-adviewer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::HeadlessRuntime rt;
        engine::World& w = rt.world();
        registerScenes(w);
        app::recordGamesInto(w, dir.string());
        platform::StandInAdOverlay& viewer = platform::addStandInAdOverlay(w, 0.5);
        std::ostringstream out;
        app::ScriptDriver d(w, [&rt] { rt.step(); }, out);
        // Hard mode, one drop, then the undo button with no charge left asks for a rewarded video.
        for (const char* line : {"ad-config second fill true", "set-int UndoCounter 0", "start", "advance 0.1",
                                 "press MainMenu.PlayAsGuest", "press UI_Controller.ActiveDB DifficultyDialog",
                                 "press UI_Controller.GamePlay 3", "advance 1.6", "drop 12", "advance 2",
                                 "press GameManager.UnodButtonFun", "advance 0.2"})
            d.execute(line);
        ASSERT_EQ(viewer.fullScreen().size(), 1u) << "the video is up";
        // While it plays, the player drags the piece to a free cell: the viewer takes the drag.
        d.execute("drop 6");
        d.execute("advance 0.6");
        ASSERT_EQ(viewer.fullScreen().size(), 1u);
        viewer.CloseAd();  // watched to the end: the undo charge is granted
        d.execute("advance 1");
        ASSERT_TRUE(viewer.fullScreen().empty());
        app::AutoplayBot bot(w, [&d] { d.step(); }, 7);
        bot.playGame();
    }
    const fs::path record = newestRecord(dir);
    ASSERT_FALSE(record.empty());
    const std::string text = readFile(record);
    std::string why;
    // It reads back: the reward comes in the same frame as the resume and the viewer's close, after them,
    // and its step does not go back.
    const auto parsed = parseRecord(text, why);
    ASSERT_TRUE(parsed && parsed->end) << why << "\n" << text;
    const auto count = [&](GameRecord::Input::Kind k) {
        return std::count_if(parsed->inputs.begin(), parsed->inputs.end(), [k](const auto& in) { return in.kind == k; });
    };
    using K = GameRecord::Input::Kind;
    EXPECT_EQ(count(K::AdOpened), 1);
    EXPECT_EQ(count(K::AdClosed), 1);
    EXPECT_NE(text.find("\nadclosed "), std::string::npos);
    EXPECT_NE(text.find(" 1 0\n"), std::string::npos) << "the second network's video, watched to the end";
    EXPECT_EQ(count(K::Reward), 1);

    const Replayed same = replayText(dir / "same.rec", text);
    EXPECT_EQ(same.status, 0) << same.out;

    // The same record without the viewer's lines (and its digest made again to fit): the drag the viewer
    // took now reaches the board, and the replay no longer ends as the game did.
    GameRecord bare = *parsed;
    std::erase_if(bare.inputs, [](const auto& in) { return in.kind == K::AdOpened || in.kind == K::AdClosed; });
    GameRecord::End end = *bare.end;
    end.inputsDigest = inputsDigest(bare.inputs);
    std::string edited = formatRecordHead(bare);
    for (const auto& in : bare.inputs) edited += formatRecordInput(in);
    edited += formatRecordEnd(end);
    const Replayed without = replayText(dir / "bare.rec", edited);
    EXPECT_EQ(without.status, 1) << without.out;
    EXPECT_EQ(without.out.find("digest"), std::string::npos) << without.out;
    fs::remove_all(dir);
}

// A script run has no viewer but holds the screen as the viewer does: the drag under the video reaches
// nothing, the record gets the same screen lines (closed by the network: the script's ad-end), and it
// replays and verifies.
TEST(WindowGameRecord, AHeadlessScriptHoldsTheScreenUnderAnAdAndItsRecordVerifies) {
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-adhold-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        engine::HeadlessRuntime rt;
        engine::World& w = rt.world();
        registerScenes(w);
        app::recordGamesInto(w, dir.string());
        platform::holdScreenDuringAds(w);
        std::ostringstream out;
        app::ScriptDriver d(w, [&rt] { rt.step(); }, out);
        for (const char* line : {"ad-config second fill true", "set-int UndoCounter 0", "start", "advance 0.1",
                                 "press MainMenu.PlayAsGuest", "press UI_Controller.ActiveDB DifficultyDialog",
                                 "press UI_Controller.GamePlay 3", "advance 1.6", "drop 12", "advance 2",
                                 "press GameManager.UnodButtonFun", "advance 0.2", "drop 6", "key back", "advance 0.6"})
            d.execute(line);
        GameManager* gm = GameManager::instance(w).get();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->boardModel().die[6], 0) << "the drag under the video reached the board";
        EXPECT_FALSE(gm->PauseDB->activeSelf()) << "the back key under the video reached the board";
        d.execute("ad-end finish");
        d.execute("advance 1");
        EXPECT_EQ(w.modal(), nullptr) << "the screen is given back";
        app::AutoplayBot bot(w, [&d] { d.step(); }, 7);
        bot.playGame();
    }
    const fs::path record = newestRecord(dir);
    ASSERT_FALSE(record.empty());
    const std::string text = readFile(record);
    std::string why;
    const auto parsed = parseRecord(text, why);
    ASSERT_TRUE(parsed && parsed->end) << why << "\n" << text;
    using K = GameRecord::Input::Kind;
    std::vector<GameRecord::Input> lines;
    for (const auto& in : parsed->inputs)
        if (in.kind == K::AdOpened || in.kind == K::AdClosed) lines.push_back(in);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0].kind, K::AdOpened);
    EXPECT_EQ(lines[1].kind, K::AdClosed);
    EXPECT_EQ(lines[1].network, 1);
    EXPECT_EQ(lines[1].ending, GameRecord::Input::kEndedByNetwork);
    const Replayed same = replayText(dir / "same.rec", text);
    EXPECT_EQ(same.status, 0) << same.out;
    fs::remove_all(dir);
}

// A record holds no screen size: touches are in world units, and what the screen's shape changes on the
// board (the camera's size on tall or wide screens, where the toasts and the ad viewer sit) is drawing only.
// Games played on screens of other shapes than the replay's therefore replay as they were played.
TEST(WindowGameRecord, AGamePlayedOnAScreenOfAnotherShapeReplaysOnTheReplaysScreen) {
    const fs::path dir = fs::temp_directory_path() / ("dicefuse-screens-" + std::to_string(::getpid()));
    const engine::Screen screens[] = {{720, 1600, 0}, {1200, 1920, 0}, {1536, 2048, 0}, {1920, 1080, 0}};
    for (const engine::Screen& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        fs::remove_all(dir);
        {
            engine::HeadlessRuntime rt;
            engine::World& w = rt.world();
            registerScenes(w);
            w.screen() = screen;
            app::recordGamesInto(w, dir.string());
            GameManager::currentMode_ID(w) = 3;
            w.loadSceneNow(w.sceneIndex("GamePlay"));
            app::AutoplayBot bot(w, [&rt] { rt.step(); }, 11);
            bot.playGame();
        }
        const fs::path record = newestRecord(dir);
        ASSERT_FALSE(record.empty()) << size;
        const Replayed r = replayText(dir / "copy.rec", readFile(record));
        EXPECT_EQ(r.status, 0) << size << "\n" << r.out;
    }
    fs::remove_all(dir);
}

}  // namespace
