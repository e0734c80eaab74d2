#include "replay/replay_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/object.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"

namespace replay {

/// Hands one input to the world, as the recorded game received it.
void ReplayRun::deliver(const GameRecord::Input& in) {
    engine::World& w = rt_.world();
    using K = GameRecord::Input::Kind;
    const engine::Vec3 p{engine::fromInputGrid(in.x), engine::fromInputGrid(in.y), engine::fromInputGrid(in.z)};
    switch (in.kind) {
        case K::Down: w.touchDown(p); break;
        case K::Move: w.touchMove(p); break;
        case K::Up: w.touchUp(p); break;
        case K::Back: w.pressBack(); break;
        case K::Key: w.pressKey({engine::KeyPress::Code(in.key), char(in.ch)}); break;
        case K::Pause: w.notifyPause(true); break;
        case K::Resume: w.notifyPause(false); break;
        case K::Reward:
            if (GameManager* gm = GameManager::instance(w).get()) {
                if (in.purpose == 0) gm->CompleteReward();
                else gm->CompleteUnod();
            }
            break;
        case K::AdOpened: adOpened(); break;
        case K::AdClosed: adClosed(); break;
        case K::Staged: break;  // what the script set up is not in the record: the replay goes its own way
        case K::Quit: w.notifyQuit(); break;  // the quit handlers: the game's save
    }
}

// Where the window's ad viewer held the screen, a replay holds it with an empty object of its own: the
// touches and the back key the viewer took reach nothing, as they reached nothing of the game then. Ads of
// the two networks can be up at once; the screen is given back when the last one closes.
void ReplayRun::adOpened() {
    if (adsUp_++ > 0) return;
    engine::World& w = rt_.world();
    // The game's clock stood under the ad as it does here: the record's timings after it depend on that.
    w.cover(true);
    engine::Object& o = w.createObject("ReplayAdCover");
    adCover_ = &o;
    w.setModal(&o, [] {});  // the back key closed the ad in the window; here the record's adclosed does
}

void ReplayRun::adClosed() {
    if (adsUp_ == 0 || --adsUp_ > 0) return;
    engine::World& w = rt_.world();
    w.cover(false);
    w.clearModal();
    if (engine::Object* o = adCover_.get()) w.destroy(o);
}

std::optional<GameRecord> readRecordFile(const std::string& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read " + file;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::optional<GameRecord> record = parseRecord(text.str(), why);
    if (!record) why = file + " is not a game record: " + why;
    return record;
}

std::vector<GameRecord> readGameFile(const std::string& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot read " + file;
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<GameRecord> game = parseGame(text.str(), why);
    if (game.empty()) why = file + " is not a game record: " + why;
    return game;
}

ReplayRun::ReplayRun(GameRecord record, const engine::SceneBuilder& registerScenes, uint64_t maxSteps)
    : record_(std::move(record)) {
    engine::World& w = rt_.world();
    if (registerScenes) registerScenes(w);
    const int board = w.sceneIndex("GamePlay");
    // A sitting left for the menu (format 2) is played one frame past its last input: the frame that input
    // came in is where the game acted on it (the home button's save), and the next sitting starts from there.
    const uint64_t lastInput = record_.inputs.empty() ? 0 : record_.inputs.back().step + (record_.format >= 2 ? 1 : 0);
    length_ = std::min(record_.end ? record_.end->steps : lastInput, maxSteps);
    if (board < 0) {
        done_ = true;
        return;
    }
    ready_ = true;
    w.run().get<GameRecording>().replaying = &record_;
    GameManager::currentMode_ID(w) = record_.mode;
    w.loadSceneNow(board);
}

bool ReplayRun::step() {
    if (done_) return false;
    while (next_ < record_.inputs.size() && record_.inputs[next_].step == step_) deliver(record_.inputs[next_++]);
    if (ended() || step_ >= length_) {
        done_ = true;
        return false;
    }
    rt_.step();
    ++step_;
    return true;
}

const std::optional<GameRecord::End>& ReplayRun::ended() {
    return rt_.world().run().get<GameRecording>().replayEnd;
}

int ReplayRun::score() {
    if (ended()) return ended()->score;
    GameManager* gm = GameManager::instance(world()).get();
    return gm ? gm->NewSCore : 0;
}

}  // namespace replay
