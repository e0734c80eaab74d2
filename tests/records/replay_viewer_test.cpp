// Watching a record: the viewer plays it at 1, 2 or 4 world steps per drawn frame, pauses, shows how far it
// is and where the recorded finger is, stays on the final board when it is over and leaves on back; its game
// ends as `dicefuse replay` says, and watching from the menu leaves the player's store and world as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/replay_command.h"
#include "replay/replay_run.h"
#include "app/replay_viewer.h"
#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "engine/widgets.h"
#include "game/store_codec.h"
#include "records/record_format.h"
#include "records/records_folder.h"
#include "scenes/scenes.h"
#include "screens/replay_controls.h"
#include "screens/sound_player.h"
#include "seams/app_controller.h"
#include "screens/toast.h"
#include "screens/watch_best_game.h"

namespace fs = std::filesystem;

namespace {

using View = ReplayControls::View;

/// One bot game of the hard board, recorded once for every test here.
class ReplayViewerTest : public ::testing::Test {
protected:
    // Runs once before the tests of the suite. It lets the bot play one game through the same
    // command as `dicefuse autoplay`, then keeps the parsed record in a static that the tests
    // share. The process id in the folder name keeps test processes that run side by side out of
    // each other's files.
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("dicefuse-viewer-" + std::to_string(::getpid()));
        // A process id can come round again, so whatever a former run left under this name goes
        // first.
        fs::remove_all(folder_);
        std::ostringstream out, err;
        ASSERT_EQ(app::autoplayCommand({"--mode", "3", "--games", "1", "--seed", "7", "--records", folder_.string()},
                                       registerScenes, out, err),
                  0)
            << err.str();
        std::string why;
        // The run holds a single game, so the mode's best copy is that game, and its path is known
        // without searching the folder for the name of the game's own file.
        record_ = replay::readRecordFile(bestRecordPath(folder_.string(), 3), why);
        ASSERT_TRUE(record_) << why;
        // The tests read the end's score, steps and board hash without checking for it, so a
        // record without an end must stop the suite here.
        ASSERT_TRUE(record_->end);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    static const GameRecord& record() { return *record_; }
    static fs::path bestFile() { return bestRecordPath(folder_.string(), 3); }

    // Finds a control by its object name. The check is an EXPECT because gtest's ASSERT returns
    // without a value and cannot stand in a function that returns a reference.
    static engine::Button& button(app::ReplayViewer& v, const std::string& name) {
        engine::Object* o = v.controls().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->getComponent<engine::Button>();
    }
    // Looks among the inactive objects too, as the mark has to be reachable also while it is
    // hidden.
    static engine::Image& fingerMark(app::ReplayViewer& v) {
        return *v.controls().findIncludingInactive("FingerMark")->getComponent<engine::Image>();
    }
    static std::string status(app::ReplayViewer& v) {
        return v.controls().find("Status")->getComponent<engine::Text>()->text;
    }

    /// The status line and its panel leave the replayed game's tray (and the piece in it) uncovered: both
    /// worlds share the camera, so their world boxes compare directly.
    static void expectStatusClearOfTheTray(app::ReplayViewer& v) {
        // Positions are box centres and y grows upwards, so an edge is the centre plus or minus
        // half the height. The panel's height is first scaled by its object's world scale: at y 5
        // with height 2 and scale 0.5, its bottom is 5 - 2 * 0.5 / 2 = 4.5, which must lie above
        // the tray's top.
        engine::Object* back = v.controls().find("StatusBack");
        engine::Object* tray = v.replay().find("TilePlaceHolder");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(tray, nullptr);
        const engine::Vec2 size = back->getComponent<engine::Image>()->size;
        const float backBottom = back->position().y - size.y * back->lossyScale().y / 2;
        const float trayTop = tray->position().y + tray->getComponent<engine::SpriteRenderer>()->size.y / 2;
        EXPECT_GT(backBottom, trayTop) << "the status panel lies on the tray";
    }

    static inline fs::path folder_;
    // Empty until the suite's set-up has read the file, hence optional. A test that wants a
    // changed record takes a copy, since this one serves them all.
    static inline std::optional<GameRecord> record_;
};

TEST_F(ReplayViewerTest, EachSpeedIsThatManyWorldStepsPerDrawnFrame) {
    struct Case {
        const char* how;
        int speed;
        bool byKey;
    };
    // Speed 1 is asked for by key alone. That case shows that pressing the speed already in force
    // changes nothing.
    for (const Case& c : {Case{"key 1", 1, true}, Case{"key 2", 2, true}, Case{"key 4", 4, true},
                          Case{"button 2x", 2, false}, Case{"button 4x", 4, false}}) {
        SCOPED_TRACE(c.how);
        app::ReplayViewer v(record(), registerScenes);
        ASSERT_TRUE(v.ready());
        v.frame();
        EXPECT_EQ(v.run().steps(), 1u) << "1x until asked";
        // The digit's character is built from the speed, so 4 gives '4'; the buttons carry the
        // same number in their names, as in Speed4Button.
        if (c.byKey) v.controls().pressKey({engine::KeyPress::Code::Char, char('0' + c.speed)});
        else button(v, "Speed" + std::to_string(c.speed) + "Button").click();
        for (int i = 0; i < 10; ++i) v.frame();
        // One step came from the frame before the press, then ten frames at the asked speed: at 4x
        // that is 1 + 10 * 4 = 41. A speed that took hold one frame late would give 38.
        EXPECT_EQ(v.run().steps(), uint64_t(1 + 10 * c.speed)) << "from the frame of the press on";
        EXPECT_EQ(v.replay().time().frame, v.run().steps()) << "every step is one world frame";
    }
}

TEST_F(ReplayViewerTest, PauseHoldsTheReplayAndGoesOnFromTheSameStep) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Space" : "pause button");
        app::ReplayViewer v(record(), registerScenes);
        // Presses and then draws one frame, because the press is acted on in a frame. Steps
        // counted after a toggle therefore include that frame.
        auto toggle = [&] {
            if (byKey) v.controls().pressKey({engine::KeyPress::Code::Char, ' '});
            else button(v, "PauseButton").click();
            v.frame();
        };
        for (int i = 0; i < 30; ++i) v.frame();
        const uint64_t held = v.run().steps();
        toggle();
        EXPECT_EQ(v.run().steps(), held) << "the frame of the press already holds";
        // Thirty more frames show that the hold lasts and is not just one skipped frame.
        for (int i = 0; i < 30; ++i) v.frame();
        EXPECT_EQ(v.run().steps(), held);
        EXPECT_EQ(status(v), "Paused");
        expectStatusClearOfTheTray(v);
        // While paused the button offers the opposite action, so its icon is the play sign.
        EXPECT_EQ(button(v, "PauseButton").sprite, "icon.play");
        toggle();
        // The frame inside the toggle already steps: held at 30, the count is 31 right after it.
        EXPECT_EQ(v.run().steps(), held + 1) << "the frame that goes on steps at once";
        EXPECT_EQ(status(v), "");
    }
}

TEST_F(ReplayViewerTest, ProgressGrowsToTheEndWhereTheFinalBoardStaysWithTheReplayedScore) {
    app::ReplayViewer v(record(), registerScenes);
    const View& view = ReplayControls::view(v.controls());
    v.controls().pressKey({engine::KeyPress::Code::Char, '4'});
    const uint64_t length = record().end->steps;
    ASSERT_EQ(v.run().length(), length);
    // Below any real progress, so that the first frame passes the check for growth too.
    float last = -1;
    int frames = 0;
    // The cap ends the loop if the replay never finishes; the assertion after the loop then fails
    // instead of the test hanging.
    while (!view.finished && frames < 100000) {
        v.frame();
        ++frames;
        // The flag is read again because the frame just drawn may have finished the replay. That
        // frame is left out here, and the end state has its own checks below.
        if (!view.finished) {
            EXPECT_FLOAT_EQ(view.progress, float(v.run().steps()) / float(length));
            EXPECT_GT(view.progress, last);
        }
        last = view.progress;
    }
    ASSERT_TRUE(view.finished);
    EXPECT_FLOAT_EQ(view.progress, 1.0f);
    EXPECT_EQ(status(v), "Replay finished");
    expectStatusClearOfTheTray(v);
    // The fill spans the whole track now.
    const engine::Image& fill = *v.controls().find("Fill")->getComponent<engine::Image>();
    // The fill's width stands for the progress, so at 1.0 it must equal the track's full width.
    EXPECT_FLOAT_EQ(fill.size.x, v.controls().find("ReplayControls")->getComponent<ReplayControls>()->trackWidth);

    // The game ends as the record says and as `dicefuse replay` plays it.
    ASSERT_TRUE(v.run().ended());
    EXPECT_EQ(v.run().ended()->score, record().end->score);
    EXPECT_EQ(v.run().ended()->boardHash, record().end->boardHash);
    std::ostringstream out, err;
    // A second, separate run of the same record through the command; status 0 means that its check
    // against the end line passed as well.
    ASSERT_EQ(app::replayCommand({bestFile().string(), "--verify"}, registerScenes, out, err), 0) << out.str();
    std::smatch m;
    const std::string printed = out.str();
    // The match keeps iterators into the searched string, so the printed text must be a named
    // string that outlives the match.
    ASSERT_TRUE(std::regex_search(printed, m, std::regex("score ([0-9]+), steps ([0-9]+)")));
    EXPECT_EQ(v.run().score(), std::stoi(m[1]));
    EXPECT_EQ(v.run().steps(), std::stoull(m[2]));

    // It stays there until back: more frames change nothing.
    const uint64_t frame = v.replay().time().frame;
    // The world's frame number is compared, not just the score, so that a replay which kept on
    // stepping a finished board would be caught.
    for (int i = 0; i < 60; ++i) v.frame();
    EXPECT_EQ(v.replay().time().frame, frame);
    EXPECT_FALSE(v.leaving());
}

TEST_F(ReplayViewerTest, ARecordWithoutAnEndPlaysToItsLastInput) {
    // A copy, because the suite's record is shared and has to keep its end for the other tests.
    GameRecord unfinished = record();
    unfinished.end.reset();  // a game left for the menu, or killed
    app::ReplayViewer v(unfinished, registerScenes);
    const View& view = ReplayControls::view(v.controls());
    // A sitting of this build's format plays the frame its last input came in too: that is where the game
    // acted on it (a button's save before the next sitting).
    ASSERT_EQ(unfinished.format, 2);
    // With no end line, the length comes from the last input. Steps count from 0, so an input at
    // step 40 is played in the 41st frame and the length is 41.
    const uint64_t last = unfinished.inputs.back().step + 1;
    ASSERT_EQ(v.run().length(), last);
    while (!view.finished) {
        v.frame();
        // Also bounds the loop: a replay that ran past its length would stop the test here.
        ASSERT_LE(v.run().steps(), last);
    }
    EXPECT_EQ(v.run().steps(), last);
    EXPECT_FLOAT_EQ(view.progress, 1.0f);
    EXPECT_EQ(status(v), "Replay finished");
}

TEST_F(ReplayViewerTest, TheAskedRecordIsTakenOnceAndOneThatCannotBeReadIsToldOfAndNotWatched) {
    engine::HeadlessRuntime game;
    engine::World& w = game.world();
    EXPECT_EQ(app::takeWatchRequest(w, registerScenes), nullptr) << "nothing asked";

    // The request is just a file path kept in the world's run state; an empty path means that
    // nothing is asked.
    w.run().get<WatchRequest>().record = bestFile().string();
    std::unique_ptr<app::ReplayViewer> viewer = app::takeWatchRequest(w, registerScenes);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->ready());
    EXPECT_EQ(viewer->run().record().end->score, record().end->score);
    // Taking a request clears it, so a second call finds an empty path and gives no viewer.
    EXPECT_EQ(app::takeWatchRequest(w, registerScenes), nullptr) << "taken: asked once, watched once";

    const fs::path damaged = folder_ / "damaged.rec";
    // Head lines of the right form, but with a mode out of range on the third line, so the refusal
    // can be checked down to the line and the field.
    std::ofstream(damaged, std::ios::binary) << "dicefuse-record 1\nversion 1.0.0\nmode 9\n";
    w.run().get<WatchRequest>().record = damaged.string();
    EXPECT_EQ(app::takeWatchRequest(w, registerScenes), nullptr);
    // A request that failed is cleared too, or the same file would be tried and told of again at
    // the next call.
    EXPECT_EQ(w.run().get<WatchRequest>().record, "");
    EXPECT_EQ(Toast::current(w), app::kCannotWatch);
    bool logged = false;
    // Both parts must stand in the same log line: that watching failed, and the parser's reason
    // for it.
    for (const std::string& line : game.takeLog()) logged |= line.find("cannot watch") != std::string::npos &&
                                                             line.find("bad field: line 3: mode") != std::string::npos;
    EXPECT_TRUE(logged) << "the log says why";
}

// Watching is heard as the board is when it is played: the replayed game's music and effects come out of the
// player's sound output, the menu's music holds meanwhile (one tune, not two) and comes back after; a player
// who muted the game hears nothing of either.
TEST_F(ReplayViewerTest, WatchingPlaysTheGamesMusicAndEffectsInPlaceOfTheMenusAndKeepsTheMute) {
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        engine::HeadlessRuntime game;
        engine::World& w = game.world();
        registerScenes(w);
        // The flag reads the other way round from its name: true is the muted case.
        AppController::of(w).isSound = muted;
        w.loadSceneNow(w.sceneIndex("MainMenue"));
        game.frames(2);
        const engine::RecordingAudio& heard = w.recordedAudio();
        // The menu's music is told apart by the id of its audio source. The replayed game's sounds
        // land in the same recording, so any playing loop from another source belongs to the
        // replay.
        const uint64_t menuMusic = engine::Handle<engine::Component>(
                                       SoundPlayer::Instace(w)->getComponent<engine::AudioSource>())
                                       .id();
        // Lists the clips of the loops now playing: the replay's when the argument is true, the
        // menu's when it is false.
        auto playing = [&](bool replays) {
            std::vector<std::string> clips;
            for (const auto& l : heard.loops)
                if (l.playing && (l.source != menuMusic) == replays) clips.push_back(l.clip);
            return clips;
        };
        const std::vector<std::string> music = muted ? std::vector<std::string>{} : std::vector<std::string>{"music"};
        ASSERT_EQ(playing(false), music) << "the menu's music";

        w.run().get<WatchRequest>().record = bestFile().string();
        std::unique_ptr<app::ReplayViewer> viewer = app::takeWatchRequest(w, registerScenes);
        ASSERT_NE(viewer, nullptr);
        // The recording of effects keeps growing, so the replay's own are found by comparing the
        // count before and after.
        const size_t effectsBefore = heard.plays.size();
        viewer->controls().pressKey({engine::KeyPress::Code::Char, '4'});
        for (int i = 0; i < 300; ++i) viewer->frame();
        EXPECT_EQ(playing(false), std::vector<std::string>{}) << "the menu's music holds while watching";
        EXPECT_EQ(playing(true), music) << "the watched game's music";
        // Tests both directions at once: with sound on the count must have grown, and when muted
        // it must not have.
        EXPECT_EQ(heard.plays.size() > effectsBefore, !muted) << "the watched game's effects";

        // Destroying the viewer is what hands the sound back. No frame of the menu's world runs
        // before the checks, so the change has to come from the destruction itself.
        viewer.reset();
        EXPECT_EQ(playing(true), std::vector<std::string>{}) << "the watched game's music goes with it";
        EXPECT_EQ(playing(false), music) << "the menu's music comes back";
    }
}

TEST_F(ReplayViewerTest, BackLeavesWhetherByKeyOrButton) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        app::ReplayViewer v(record(), registerScenes);
        v.frame();
        EXPECT_FALSE(v.leaving());
        if (byKey) v.controls().pressBack();
        else button(v, "BackButton").click();
        // The press is handled in the next frame, so leaving is asked about only after one.
        v.frame();
        EXPECT_TRUE(v.leaving());
    }
}

TEST_F(ReplayViewerTest, TheFingerMarkFollowsTheRecordedTouchAndFadesOnUp) {
    app::ReplayViewer v(record(), registerScenes);
    const View& view = ReplayControls::view(v.controls());
    engine::Image& mark = fingerMark(v);
    // Through the whole game: while the recorded finger is down the mark is on it at full strength; after
    // each up it fades and is gone after the fade's frames, unless the finger comes down first.
    const int fadeFrames = int(ReplayControls::kFadeSeconds / engine::kFixedStep);
    int downFrames = 0, fades = 0;
    int upFor = -1;  ///< frames since the finger went up while the mark still shows; -1: no mark
    while (!view.finished) {
        v.frame();
        if (view.fingerDown) {
            ++downFrames;
            // Set anew in each frame of a touch, so a finger that comes down again during a fade
            // cancels it and the count starts over at the next up.
            upFor = 0;
            ASSERT_TRUE(mark.isActiveAndEnabled());
            EXPECT_FLOAT_EQ(mark.color.a, 1.0f);
            // The mark lives in the controls' world and the pointer in the replayed one. Their
            // coordinates compare directly because both cameras have the same size, which is
            // checked after the loop.
            EXPECT_FLOAT_EQ(mark.gameObject().position().x, v.replay().pointer().x);
            EXPECT_FLOAT_EQ(mark.gameObject().position().y, v.replay().pointer().y);
            continue;
        }
        // No touch yet, or the last fade is over: the mark must stay hidden until the finger comes
        // down.
        if (upFor < 0) {
            EXPECT_FALSE(mark.isActiveAndEnabled());
            continue;
        }
        ++upFor;
        // The two branches meet at the fade's length: the mark may show up to and including that
        // frame and may be gone from that frame on. Its first hidden frame is thus that one or the
        // next, which leaves room for the rounding of seconds to frames.
        if (mark.isActiveAndEnabled()) {
            EXPECT_LT(mark.color.a, 1.0f);
            EXPECT_LE(upFor, fadeFrames);
        } else {
            EXPECT_GE(upFor, fadeFrames) << "a short fade, not a blink";
            ++fades;
            upFor = -1;
        }
    }
    EXPECT_FLOAT_EQ(v.controls().camera().size, v.replay().camera().size) << "both worlds map alike to the screen";
    EXPECT_GT(downFrames, 0) << "the bot's game has touches";
    EXPECT_GT(fades, 0) << "and pauses between them longer than the fade";
}

TEST_F(ReplayViewerTest, WatchingFromTheMenuLeavesThePlayersStoreAndWorldAsTheyWere) {
    // The player's world: a store of its own, records beside it holding only the hard board's best game.
    const fs::path home = folder_ / "player";
    fs::create_directories(home / "records");
    // Only mode 3 gets a file, so the chooser has two modes without a best game and one with.
    fs::copy_file(bestFile(), bestRecordPath((home / "records").string(), 3));
    engine::HeadlessRuntime player((home / "store.sqlite").string());
    engine::World& w = player.world();
    // The player's world does record games into this folder, so a replay wrongly treated as a
    // played game would show up in the file comparison below.
    app::recordGamesInto(w, (home / "records").string());
    registerScenes(w);
    // A best score of 1 is beaten by nearly any game, so a replay that wrote its best into this
    // store would change the entry.
    w.store().setInt(bestScoreKey(3), 1);
    w.loadSceneNow(w.sceneIndex("MainMenue"));
    player.frames(2);
    auto* chooser = w.findComponent<WatchBestGame>();
    ASSERT_NE(chooser, nullptr);
    chooser->OpenWatchChooser();
    ASSERT_EQ(chooser->modeLabels.size(), 3u);
    EXPECT_EQ(chooser->modeLabels[0]->text, std::string("Easy: ") + WatchBestGame::kNoBestNote);
    EXPECT_EQ(chooser->modeLabels[1]->text, std::string("Medium: ") + WatchBestGame::kNoBestNote);
    EXPECT_EQ(chooser->modeLabels[2]->text, "Hard");
    EXPECT_FALSE(chooser->modeButtons[0]->interactable);
    EXPECT_TRUE(chooser->modeButtons[2]->interactable);
    // Called directly, past the disabled button, to show that the method itself refuses a mode
    // without a best game.
    chooser->WatchBestOf(1);
    EXPECT_EQ(w.run().get<WatchRequest>().record, "") << "a mode without a best game asks for nothing";
    chooser->WatchBestOf(3);
    ASSERT_EQ(w.run().get<WatchRequest>().record, bestRecordPath((home / "records").string(), 3));
    // Written out before the snapshot, so that a late write of the player's own changes is not
    // taken for one by the replay.
    w.store().flush();

    const auto storeBefore = w.store().entries();
    // Reads the folder anew at each call, in spite of its name: once for the snapshot and once
    // after watching. It maps each file's path to its size, so files that were added, removed or
    // resized show up.
    const auto folderBefore = [&] {
        std::map<std::string, uintmax_t> files;
        for (const auto& e : fs::recursive_directory_iterator(home))
            if (e.is_regular_file()) files[e.path().string()] = e.file_size();
        return files;
    };
    const auto filesBefore = folderBefore();
    const uint64_t frameBefore = w.time().frame;
    {
        // The block ends the viewer's life before the comparisons, so anything written while it is
        // torn down is counted too.
        std::string why;
        auto rec = replay::readRecordFile(w.run().get<WatchRequest>().record, why);
        ASSERT_TRUE(rec) << why;
        app::ReplayViewer v(std::move(*rec), registerScenes);
        EXPECT_NE(v.replay().store().path(), w.store().path());
        v.controls().pressKey({engine::KeyPress::Code::Char, '4'});
        while (!ReplayControls::view(v.controls()).finished) v.frame();
        // Makes the store comparison mean something: the replay did pass the player's best of 1,
        // yet that entry must still be there unchanged.
        EXPECT_GT(v.run().score(), 1) << "the replay reaches a best of its own, in its own store";
    }
    EXPECT_EQ(w.store().entries(), storeBefore);
    EXPECT_EQ(folderBefore(), filesBefore) << "nothing written beside the player's store, no record of the replay";
    // The player's world stands still while the viewer runs its own worlds, so not one frame may
    // have passed in it.
    EXPECT_EQ(w.time().frame, frameBefore);
    EXPECT_EQ(w.activeScene(), "MainMenue");
}

}  // namespace
