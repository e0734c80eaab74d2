#include "app/replay_command.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/replay_run.h"
#include "game/game_record.h"

namespace app {

namespace {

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
    std::string why;
    const std::optional<GameRecord> record = readRecordFile(file, why);
    if (!record) {
        err << "error: " << why << "\n";
        return 2;
    }

    // A fresh world on a temporary store: the record gives the board everything it reads.
    ReplayRun run(*record, registerScenes);
    if (!run.ready()) {
        err << "error: the build has no GamePlay scene\n";
        return 1;
    }
    while (run.step()) {
    }
    const std::optional<GameRecord::End>& ended = run.ended();
    const int score = run.score();
    const uint64_t steps = ended ? ended->steps : run.length();
    out << "score " << score << ", steps " << steps << (ended ? ", game over" : ", game not over") << "\n";

    if (!record->end) {
        out << "the record has no end (the game was left or killed): nothing to match\n";
        return verify ? 1 : 0;
    }
    const GameRecord::End& want = *record->end;
    std::vector<std::string> wrong;
    if (record->version != buildVersion())
        wrong.push_back("recorded by dicefuse " + record->version + ", this is " + buildVersion());
    if (want.inputsDigest != inputsDigest(record->inputs)) wrong.push_back("the inputs do not match their digest");
    if (!ended) wrong.push_back("the game did not end in " + std::to_string(want.steps) + " steps");
    else {
        if (score != want.score) wrong.push_back("score " + std::to_string(score) + ", recorded " + std::to_string(want.score));
        if (steps != want.steps) wrong.push_back("steps " + std::to_string(steps) + ", recorded " + std::to_string(want.steps));
        if (ended->boardHash != want.boardHash)
            wrong.push_back("board hash " + hex(ended->boardHash) + ", recorded " + hex(want.boardHash));
    }
    if (wrong.empty()) {
        out << "match: score, steps and board hash are the recorded ones\n";
        return 0;
    }
    for (const auto& m : wrong) out << "mismatch: " << m << "\n";
    return 1;
}

}  // namespace app
