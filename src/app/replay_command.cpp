#include "app/replay_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "backend/headless/headless_runtime.h"
#include "engine/object.h"
#include "game/game_manager.h"
#include "game/game_record.h"

namespace app {

namespace {

/// Where the window's ad viewer held the screen, a replay holds it with an empty object of its own: the
/// touches and the back key the viewer took reach nothing, as they reached nothing of the game then. Ads of
/// the two networks can be up at once; the screen is given back when the last one closes.
struct AdCover {
    int open = 0;
    engine::Handle<engine::Object> owner;

    void opened(engine::World& w) {
        if (open++ > 0) return;
        engine::Object& o = w.createObject("ReplayAdCover");
        owner = &o;
        w.setModal(&o, [] {});  // the back key closed the ad in the window; here the record's adclosed does
    }
    void closed(engine::World& w) {
        if (open == 0 || --open > 0) return;
        w.clearModal();
        if (engine::Object* o = owner.get()) w.destroy(o);
    }
};

/// Hands the inputs of one step to the world, as the recorded game received them.
void deliver(engine::World& w, const GameRecord::Input& in, AdCover& cover) {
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
        case K::AdOpened: cover.opened(w); break;
        case K::AdClosed: cover.closed(w); break;
    }
}

std::string hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

}  // namespace

const char* buildVersion() { return DF_VERSION; }

void recordGamesInto(engine::World& w, const std::string& folder) {
    auto& rec = w.run().get<GameRecording>();
    rec.folder = folder;
    rec.version = buildVersion();
}

std::string recordsBeside(const std::string& storePath) {
    return (std::filesystem::path(storePath).parent_path() / "records").string();
}

int replayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::ostream& out, std::ostream& err) {
    const char* usage = "usage: dicefuse replay FILE [--verify]\n";
    std::string file;
    bool verify = false;
    for (const auto& a : args) {
        if (a == "--verify") verify = true;
        else if (file.empty() && a.rfind("--", 0) != 0) file = a;
        else {
            err << "error: unknown argument " << a << "\n" << usage;
            return 2;
        }
    }
    if (file.empty()) {
        err << "error: replay needs a record file\n" << usage;
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "error: cannot read " << file << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const std::optional<GameRecord> record = parseRecord(text.str(), why);
    if (!record) {
        err << "error: " << file << " is not a game record: " << why << "\n";
        return 2;
    }

    // A fresh world on a temporary store: the record gives the board everything it reads.
    engine::HeadlessRuntime rt;
    engine::World& w = rt.world();
    if (registerScenes) registerScenes(w);
    const int board = w.sceneIndex("GamePlay");
    if (board < 0) {
        err << "error: the build has no GamePlay scene\n";
        return 1;
    }
    auto& rec = w.run().get<GameRecording>();
    rec.replaying = &*record;
    GameManager::currentMode_ID(w) = record->mode;
    w.loadSceneNow(board);

    // Inputs with step s were handed over when the game had run s frames. A game with an end is played to
    // its recorded length (and no further: one that has not ended by then does not match); one without an
    // end, to its last input.
    const uint64_t last = record->end ? record->end->steps : record->inputs.empty() ? 0 : record->inputs.back().step;
    size_t next = 0;
    AdCover cover;
    for (uint64_t s = 0;; ++s) {
        while (next < record->inputs.size() && record->inputs[next].step == s) deliver(w, record->inputs[next++], cover);
        if (rec.replayEnd || s >= last) break;
        rt.step();
    }
    GameManager* gm = GameManager::instance(w).get();
    const int score = rec.replayEnd ? rec.replayEnd->score : gm ? gm->NewSCore : 0;
    const uint64_t steps = rec.replayEnd ? rec.replayEnd->steps : last;
    out << "score " << score << ", steps " << steps << (rec.replayEnd ? ", game over" : ", game not over") << "\n";

    if (!record->end) {
        out << "the record has no end (the game was left or killed): nothing to match\n";
        return verify ? 1 : 0;
    }
    const GameRecord::End& want = *record->end;
    std::vector<std::string> wrong;
    if (record->version != buildVersion())
        wrong.push_back("recorded by dicefuse " + record->version + ", this is " + buildVersion());
    if (want.inputsDigest != inputsDigest(record->inputs)) wrong.push_back("the inputs do not match their digest");
    if (!rec.replayEnd) wrong.push_back("the game did not end in " + std::to_string(want.steps) + " steps");
    else {
        if (score != want.score) wrong.push_back("score " + std::to_string(score) + ", recorded " + std::to_string(want.score));
        if (steps != want.steps) wrong.push_back("steps " + std::to_string(steps) + ", recorded " + std::to_string(want.steps));
        if (rec.replayEnd->boardHash != want.boardHash)
            wrong.push_back("board hash " + hex(rec.replayEnd->boardHash) + ", recorded " + hex(want.boardHash));
    }
    if (wrong.empty()) {
        out << "match: score, steps and board hash are the recorded ones\n";
        return 0;
    }
    for (const auto& m : wrong) out << "mismatch: " << m << "\n";
    return 1;
}

}  // namespace app
